// The dialog that chooses a backup to restore, on a laptop's 1280 × 800 screen at zoom 1 and
// 2: two backups of one day differ only in the time near the end of their names, so every
// name shows whole, with its time beside it, and the dialog stays inside the screen. The
// next file dialog opens as before.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "app/qt_file_panels.h"
#include "support/app_fixture.h"
#include "support/temp_env.h"
#include "ui/kit/ui_state.h"
#include "window_geometry_fixture.h"

namespace {

using WindowGeometryParts::laptopScreen;

const QStringList backups = {QStringLiteral("Cadenzo_2026-12-16_07-45-39_manual.sqlite"),
                             QStringLiteral("Cadenzo_2026-12-16_18-02-11_manual.sqlite"),
                             QStringLiteral("Cadenzo_2026-12-16_18-02-11_before-restore.sqlite")};

// What the shown dialog lays out: the faults a user would see, none when all is whole.
QStringList faultsOf(QFileDialog& dialog, const QScreen& screen) {
    QStringList faults;
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!tree || !tree->isVisible()) return {QStringLiteral("no list of names and times")};
    const QAbstractItemModel* model = tree->model();
    if (model->rowCount(tree->rootIndex()) != backups.size()) return {QStringLiteral("the folder is not read yet")};
    const QHeaderView* header = tree->header();
    const int timeColumn = 3;
    if (header->isSectionHidden(0) || header->isSectionHidden(timeColumn))
        faults << QStringLiteral("a column is hidden");
    const int viewWidth = tree->viewport()->width();
    if (tree->horizontalScrollBar()->value() != 0) faults << QStringLiteral("the list is scrolled sideways");
    for (const int column : {0, timeColumn}) {
        const int left = tree->columnViewportPosition(column);
        if (left < 0 || left + tree->columnWidth(column) > viewWidth)
            faults << QStringLiteral("column %1 runs past the list").arg(column);
        // As wide as its widest entry needs, icon and margins included.
        if (tree->columnWidth(column) < static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(column))
            faults << QStringLiteral("column %1 is narrower than its entries").arg(column);
    }
    for (int row = 0; row < model->rowCount(tree->rootIndex()); ++row) {
        const QModelIndex name = model->index(row, 0, tree->rootIndex());
        if (!backups.contains(name.data().toString())) faults << QStringLiteral("unexpected ") + name.data().toString();
        if (name.siblingAtColumn(timeColumn).data().toString().isEmpty()) faults << QStringLiteral("a time is missing");
    }
    if (!screen.availableGeometry().contains(dialog.frameGeometry()))
        faults << QStringLiteral("the dialog leaves the screen");
    return faults;
}

// The view mode and the hidden columns of a new file dialog, in words.
QString lookOfANewDialog(QWidget& parent) {
    QFileDialog dialog(&parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QString look = dialog.viewMode() == QFileDialog::Detail ? QStringLiteral("details") : QStringLiteral("list");
    if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
        for (int column = 0; column < tree->header()->count(); ++column)
            if (tree->header()->isSectionHidden(column)) look += QStringLiteral(", column %1 hidden").arg(column);
    return look;
}

class RestoreDialogTest : public AppTest {};

TEST_F(RestoreDialogTest, ShowsWholeNamesAndTimesInsideALaptopsScreen) {
    QScreen* laptop = laptopScreen();
    ASSERT_TRUE(laptop) << "the test platform has no laptop screen";
    const QString folder = testsupport::makeTempDir(QStringLiteral("backups"));
    for (const QString& name : backups) ASSERT_TRUE(QFile(QDir(folder).filePath(name)).open(QIODevice::WriteOnly));
    QWidget window;  // the main window, on the laptop's screen
    window.setGeometry(laptop->availableGeometry().adjusted(40, 40, -40, -40));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    OpenSpec spec{{FileType{QStringLiteral("Cadenzo Backup"), {QStringLiteral("sqlite")}}},
                  false,
                  QStringLiteral("Choose a Cadenzo backup to restore."),
                  folder};
    spec.wholeNames = true;
    const QString before = lookOfANewDialog(window);
    for (const double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        app().ui().setZoom(zoom);
        QStringList faults = {QStringLiteral("no dialog showed")};
        QTimer::singleShot(0, &window, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            // Waits as a user looks: until the folder is read and the dialog fitted to it.
            QTest::qWaitFor([&] { return faultsOf(*dialog, *laptop).isEmpty(); }, 5000);
            faults = faultsOf(*dialog, *laptop);
            QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        EXPECT_EQ(QtFilePanels(&window).open(spec), std::nullopt);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("; ")).toStdString();
    }
    app().ui().setZoom(1.0);
    // The next file dialog opens as one did before: the same view, every column there.
    EXPECT_EQ(lookOfANewDialog(window), before);
}

}  // namespace
