#include "app/qt_file_panels.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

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
    FilesAndFoldersDialog dialog(parent_, message);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

namespace {
const QString chooseLabel = QStringLiteral("Choose");
}  // namespace

FilesAndFoldersDialog::FilesAndFoldersDialog(QWidget* parent, const QString& message) : QFileDialog(parent, message) {
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    // Files mode enables the button for files; a selected folder enables it too, but Qt
    // then names it "Open" and would enter the folder (see accept()).
    setFileMode(QFileDialog::ExistingFiles);
    setLabelText(QFileDialog::Accept, chooseLabel);
    // After Qt's own updates of the button, which are connected first.
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        connect(name, &QLineEdit::textChanged, this, &FilesAndFoldersDialog::keepChooseLabel);
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>())
        if (view->selectionModel())
            connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                    &FilesAndFoldersDialog::keepChooseLabel);
}

void FilesAndFoldersDialog::keepChooseLabel() {
    if (auto* box = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
        if (QPushButton* button = box->button(QDialogButtonBox::Open)) button->setText(chooseLabel);
}

void FilesAndFoldersDialog::accept() {
    const QStringList chosen = selectedFiles();
    const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const bool typed = name && name->hasFocus();
    const bool allExist = !chosen.isEmpty() && std::all_of(chosen.begin(), chosen.end(),
                                                           [](const QString& p) { return QFileInfo::exists(p); });
    // Typed names and missing entries get Qt's handling: a folder is opened, a missing
    // file is named in a warning, files are chosen.
    if (typed || !allExist) {
        QFileDialog::accept();
        return;
    }
    QDialog::accept();
}