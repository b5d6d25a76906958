#include "app/qt_file_panels.h"

#include <QAbstractItemView>
#include <QFileDialog>

namespace {

std::optional<QString> firstChoice(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.front();
}

}  // namespace

std::optional<QString> QtFilePanels::save(const QString& name, const QList<FileType>& types) {
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(FileTypes::nameFilters(types));
    if (!types.isEmpty() && !types.front().suffixes.isEmpty()) dialog.setDefaultSuffix(types.front().suffixes.front());
    dialog.selectFile(name);
    return firstChoice(dialog);
}

std::optional<QString> QtFilePanels::open(const QList<FileType>& types, bool folders, const QString& message) {
    QFileDialog dialog(parent_, message);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (folders) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(FileTypes::nameFilters(types));
    }
    const std::optional<QString> chosen = firstChoice(dialog);
    // A name typed past the filter is not a file of the types asked for.
    if (chosen && !folders && !FileTypes::accepts(types, *chosen)) return std::nullopt;
    return chosen;
}

QStringList QtFilePanels::openFiles(const QString& message) {
    QFileDialog dialog(parent_, message);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Directory mode shows files too; with its views set to extended selection the user can
    // pick files and folders together, and every selected entry is returned.
    dialog.setFileMode(QFileDialog::Directory);
    for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>())
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}
