// The dialog that links files and folders to a song, driven as a user would: by
// clicks, a double-click and typing, on a folder with two files and a subfolder.
#include "app/qt_file_panels.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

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

}  // namespace
