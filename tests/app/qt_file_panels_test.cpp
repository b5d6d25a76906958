// The dialog that links files and folders to a song, driven as a user would: by
// clicks, a double-click and typing, on a folder with two files and a subfolder. And the
// folder each kind of file dialog opens in, each dialog answered as a user would.
#include "app/qt_file_panels.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "app/qt_services.h"
#include "support/temp_env.h"

namespace {

class FilesAndFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testsupport::makeTempDir(QStringLiteral("masters"));
        for (const char* name : {"Take 1.wav", "Take 2.wav"})
            QFile(QDir(folder).filePath(name)).open(QIODevice::WriteOnly);
        QDir(folder).mkdir(QStringLiteral("Stems"));
        dialog = std::make_unique<FilesAndFoldersDialog>(nullptr, QStringLiteral("Choose files or folders"));
        dialog->setDirectory(folder);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        list = dialog->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_TRUE(list);
        // The folder is listed once the file system model has read it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) == 3; }));
        choose = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
        ASSERT_TRUE(choose);
    }

    QModelIndex entry(const QString& name) const {
        const QAbstractItemModel* model = list->model();
        for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, 0, list->rootIndex());
            if (index.data().toString() == name) return index;
        }
        return {};
    }
    void click(const QString& name, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualRect(entry(name)).center());
    }
    QString path(const QString& name) const { return QDir(folder).filePath(name); }

    QString folder;
    std::unique_ptr<FilesAndFoldersDialog> dialog;
    QListView* list = nullptr;
    QPushButton* choose = nullptr;
};

TEST_F(FilesAndFoldersTest, ChooseTakesTheSelectedFilesAndFolders) {
    EXPECT_FALSE(choose->isEnabled());
    click("Take 1.wav");
    EXPECT_TRUE(choose->isEnabled());
    EXPECT_EQ(choose->text(), "Choose");
    click("Stems", Qt::ControlModifier);
    EXPECT_EQ(choose->text(), "Choose");  // not "Open": the folder is chosen, not entered
    QTest::mouseClick(choose, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    QStringList chosen = dialog->selectedFiles();
    chosen.sort();
    EXPECT_EQ(chosen, QStringList({path("Stems"), path("Take 1.wav")}));
}

TEST_F(FilesAndFoldersTest, DoubleClickOrEnterOnAFileChoosesIt) {
    const QPoint at = list->visualRect(entry("Take 2.wav")).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->selectedFiles(), QStringList({path("Take 2.wav")}));

    dialog->setResult(QDialog::Rejected);
    dialog->show();
    click("Take 1.wav");
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->selectedFiles(), QStringList({path("Take 1.wav")}));
}

TEST_F(FilesAndFoldersTest, ATypedFolderIsOpenedNotChosen) {
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    name->setFocus();
    QTest::keyClicks(name, path("Stems"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(path("Stems")).absolutePath());
}

// Answers every file dialog shown, as a user would, once it is on screen: notes the folder
// it opened in, then types the next answer's path into its name field and presses Return,
// or presses Cancel when the answer is empty.
class FileDialogUser : public QObject {
public:
    FileDialogUser() { QCoreApplication::instance()->installEventFilter(this); }
    ~FileDialogUser() override { QCoreApplication::instance()->removeEventFilter(this); }

    void answer(const QString& path) { answers_.append(path); }
    void cancel() { answers_.append(QString()); }
    // The folder each dialog opened in, in order.
    QStringList openedIn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched))
                QMetaObject::invokeMethod(
                    this, [this, dialog = QPointer<QFileDialog>(dialog)] { respond(dialog); }, Qt::QueuedConnection);
        return false;
    }

private:
    void respond(QFileDialog* dialog) {
        if (!dialog) return;
        openedIn.append(QDir(dialog->directory()).absolutePath());
        const QString path = answers_.isEmpty() ? QString() : answers_.takeFirst();
        if (path.isEmpty()) {
            QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            return;
        }
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // The field's completion list would pop up as soon as the folder is read, and take
        // the Return.
        name->setCompleter(nullptr);
        // Pasted whole: typed a letter at a time, the dialog would select each folder of the
        // path on the way.
        QGuiApplication::clipboard()->setText(path);
        name->setFocus();
        name->selectAll();
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(name, Qt::Key_Return);
    }

    QStringList answers_;
};

class FileDialogFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings().clear();
        root = testsupport::makeTempDir(QStringLiteral("dialogs"));
        for (const char* folder : {"Backups", "Reports", "Masters/Album"}) QDir(root).mkpath(folder);
        QFile(path("Backups/Cadenzo_2026-03-07_10-00-00_manual.sqlite")).open(QIODevice::WriteOnly);
    }
    void TearDown() override { QSettings().clear(); }

    QString path(const QString& name) const { return QDir(root).absoluteFilePath(name); }
    std::string openedLast() const { return user.openedIn.value(user.openedIn.size() - 1).toStdString(); }
    std::string folder(const QString& name) const { return path(name).toStdString(); }
    // The dialogs as the program's commands ask for them.
    std::optional<QString> exportPDF() { return services.saveFile({QStringLiteral("Catalog Report.pdf"), {pdf}}); }
    std::optional<QString> exportCSV() { return services.saveFile({QStringLiteral("Songs.csv"), {csv}}); }
    std::optional<QString> restore() {
        return services.openFile(OpenSpec{{FileType{QStringLiteral("Cadenzo Backup"), {QStringLiteral("sqlite")}}},
                                          false,
                                          QStringLiteral("Choose a Cadenzo backup to restore."),
                                          path("Backups")});
    }
    std::optional<QString> scanFolder() {
        return services.openFile(OpenSpec{{}, true, QStringLiteral("Choose a folder of audio files")});
    }
    std::optional<QString> exportDestination() {
        OpenSpec spec;
        spec.folders = true;
        spec.message = QStringLiteral("Choose where the prep folder goes");
        spec.acceptText = QStringLiteral("Export Here");
        return services.openFile(spec);
    }

    const FileType pdf{QStringLiteral("PDF"), {QStringLiteral("pdf")}};
    const FileType csv{QStringLiteral("CSV"), {QStringLiteral("csv")}};
    QString root;
    QtServices services;
    FileDialogUser user;
};

TEST_F(FileDialogFoldersTest, EachKindOpensWhereItsLastDialogChoseAndTheRestoreInTheBackups) {
    const std::string home = QDir(QDir::homePath()).absolutePath().toStdString();
    user.answer(path("Reports/Catalog Report.pdf"));
    EXPECT_EQ(exportPDF(), path("Reports/Catalog Report.pdf"));

    // The restore opens in the backups folder, and is cancelled.
    user.cancel();
    EXPECT_EQ(restore(), std::nullopt);
    EXPECT_EQ(openedLast(), folder("Backups"));
    // The next PDF proposes where the last PDF went; a CSV, never saved, the home folder.
    user.cancel();
    EXPECT_EQ(exportPDF(), std::nullopt);
    EXPECT_EQ(openedLast(), folder("Reports"));
    user.cancel();
    EXPECT_EQ(exportCSV(), std::nullopt);
    EXPECT_EQ(openedLast(), home);

    // A backup chosen: the restore still opens in the backups folder next time, and the
    // PDFs keep theirs.
    user.answer(path("Backups/Cadenzo_2026-03-07_10-00-00_manual.sqlite"));
    EXPECT_EQ(restore(), path("Backups/Cadenzo_2026-03-07_10-00-00_manual.sqlite"));
    user.cancel();
    exportPDF();
    EXPECT_EQ(openedLast(), folder("Reports"));

    // Two questions for a folder are two kinds: the scan's folder is not the export's.
    user.answer(path("Masters/Album"));
    EXPECT_EQ(scanFolder(), path("Masters/Album"));
    user.cancel();
    scanFolder();
    EXPECT_EQ(openedLast(), folder("Masters"));
    user.cancel();
    EXPECT_EQ(exportDestination(), std::nullopt);
    EXPECT_EQ(openedLast(), home);

    // Kept for the next run; a folder since removed leaves the home folder.
    QtServices nextRun;
    user.cancel();
    nextRun.saveFile({QStringLiteral("Split Sheet.pdf"), {pdf}});
    EXPECT_EQ(openedLast(), folder("Reports"));
    QDir(path("Reports")).removeRecursively();
    user.cancel();
    nextRun.saveFile({QStringLiteral("Split Sheet.pdf"), {pdf}});
    EXPECT_EQ(openedLast(), home);
    EXPECT_EQ(user.openedIn.size(), 11);
}

}  // namespace
