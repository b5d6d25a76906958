#include "app/qt_file_panels.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

#include "app/file_dialog_folders.h"

namespace {

using FileDialogFolders::Panel;

// What the dialog chose on confirmation; nothing when it was cancelled or chose nothing.
QStringList chosenIn(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

}  // namespace

WholeNamesLayout::WholeNamesLayout(QFileDialog& dialog) : dialog_(dialog) {
    // Qt's own dialog, whose list can be laid out; its look is kept and put back afterwards,
    // since Qt's dialogs share what the last one closed with.
    dialog_.setOption(QFileDialog::DontUseNativeDialog);
    tree_ = dialog_.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!tree_) return;
    keptMode_ = dialog_.viewMode();
    keptColumns_ = tree_->header()->saveState();
    dialog_.setViewMode(QFileDialog::Detail);
    // Name and time: size and kind say nothing here.
    QHeaderView* header = tree_->header();
    header->setSectionHidden(sizeColumn, true);
    header->setSectionHidden(typeColumn, true);
    header->setSectionResizeMode(nameColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(timeColumn, QHeaderView::ResizeToContents);
    header->setStretchLastSection(false);
    // Fitted once the dialog shows, and again whenever a folder's names are read.
    QTimer::singleShot(0, &dialog_, [this] { fit(); });
    if (auto* files = dialog_.findChild<QFileSystemModel*>())
        QObject::connect(files, &QFileSystemModel::directoryLoaded, &dialog_,
                         [this] { QTimer::singleShot(0, &dialog_, [this] { fit(); }); });
}

WholeNamesLayout::~WholeNamesLayout() {
    if (!tree_) return;
    dialog_.setViewMode(keptMode_);
    tree_->header()->restoreState(keptColumns_);
    if (auto* places = dialog_.findChild<QWidget*>(QStringLiteral("sidebar"))) places->show();
}

int WholeNamesLayout::shortBy() const {
    dialog_.layout()->activate();
    const int wanted = tree_->header()->sectionSize(nameColumn) + tree_->header()->sectionSize(timeColumn);
    return wanted - tree_->viewport()->width();
}

void WholeNamesLayout::fit() {
    if (!tree_ || !dialog_.isVisible() || shortBy() <= 0) return;
    // Wider, up to the screen's free width (less the window's frame), then without the places
    // list beside the files when even that is not enough.
    const QRect room = dialog_.screen()->availableGeometry();
    const int frame = dialog_.frameGeometry().width() - dialog_.width();
    dialog_.resize(std::min(dialog_.width() + shortBy(), room.width() - frame), dialog_.height());
    if (shortBy() > 0)
        if (auto* places = dialog_.findChild<QWidget*>(QStringLiteral("sidebar"))) places->hide();
    // Kept inside the screen.
    QRect placed = dialog_.frameGeometry();
    placed.moveLeft(std::clamp(placed.left(), room.left(), std::max(room.left(), room.right() - placed.width() + 1)));
    placed.moveTop(std::clamp(placed.top(), room.top(), std::max(room.top(), room.bottom() - placed.height() + 1)));
    dialog_.move(placed.topLeft());
}

std::optional<QString> QtFilePanels::save(const QString& name, const QList<FileType>& types) {
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(FileTypes::nameFilters(types));
    if (!types.isEmpty() && !types.front().suffixes.isEmpty()) dialog.setDefaultSuffix(types.front().suffixes.front());
    const QString kind = FileDialogFolders::kind(Panel::save, {}, types);
    dialog.setDirectory(FileDialogFolders::folderFor(kind));
    dialog.selectFile(name);
    const QStringList chosen = chosenIn(dialog);
    if (chosen.isEmpty()) return std::nullopt;
    FileDialogFolders::remember(kind, chosen.front());
    return chosen.front();
}

std::optional<QString> QtFilePanels::open(const QList<FileType>& types, bool folders, const QString& message) {
    return open(OpenSpec{types, folders, message});
}

std::optional<QString> QtFilePanels::open(const OpenSpec& spec) {
    QFileDialog dialog(parent_, spec.message);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    Panel panel = Panel::openFile;
    if (spec.anyItem) {
        // Directory mode lists files too and returns whichever entry is chosen.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::Directory);
        panel = Panel::openItem;
    } else if (spec.folders) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        panel = Panel::openFolder;
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(FileTypes::nameFilters(spec.types));
    }
    if (!spec.acceptText.isEmpty()) dialog.setLabelText(QFileDialog::Accept, spec.acceptText);
    std::optional<WholeNamesLayout> wholeNames;
    if (spec.wholeNames) wholeNames.emplace(dialog);
    // A dialog with a start folder of its own opens there every time: nothing to remember.
    const QString kind =
        spec.startFolder.isEmpty() ? FileDialogFolders::kind(panel, spec.message, spec.types) : QString();
    dialog.setDirectory(kind.isEmpty() ? spec.startFolder : FileDialogFolders::folderFor(kind));
    const QStringList chosen = chosenIn(dialog);
    if (chosen.isEmpty()) return std::nullopt;
    // A name typed past the filter is not a file of the types asked for.
    if (panel == Panel::openFile && !FileTypes::accepts(spec.types, chosen.front())) return std::nullopt;
    if (!kind.isEmpty()) FileDialogFolders::remember(kind, chosen.front());
    return chosen.front();
}

QStringList QtFilePanels::openFiles(const QString& message) {
    FilesAndFoldersDialog dialog(parent_, message);
    const QString kind = FileDialogFolders::kind(Panel::openFilesAndFolders, message);
    dialog.setDirectory(FileDialogFolders::folderFor(kind));
    const QStringList chosen = chosenIn(dialog);
    if (!chosen.isEmpty()) FileDialogFolders::remember(kind, chosen.front());
    return chosen;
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