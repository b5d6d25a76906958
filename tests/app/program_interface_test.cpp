// The program's interface as installed: a builder for every section, inspector tab, pane
// and sheet, each of which builds its widget.
#include "program/program_interface.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QWidget>
#include <memory>

#include "app/core/app_context.h"
#include "store/catalog_store.h"
#include "support/app_fixture.h"

namespace {

// Every test starts with the program's builders installed on the fixture's app.
class ProgramInterfaceTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ProgramInterface::install(app());
    }
};

TEST_F(ProgramInterfaceTest, EverySectionAndInspectorTabHasABuilder) {
    // Inspector tabs are built for a song id, so a song is made first; the assert stops the test
    // before an empty optional could be dereferenced.
    const std::optional<Song> song = store().newSong(QStringLiteral("Built"));
    ASSERT_TRUE(song);
    // Parent of every built widget; each unique_ptr deletes its widget at the end of its
    // iteration, which takes it off host's children.
    QWidget host;
    for (AppSection section : kAllAppSections) {
        SCOPED_TRACE(appSectionTitle(section).toStdString());
        // Checked with ASSERT so that make is never called for a section without a builder.
        ASSERT_TRUE(app().screens().has(section));
        std::unique_ptr<QWidget> screen(app().screens().make(app(), section, &host));
        EXPECT_TRUE(screen);
    }
    for (DetailTab tab : kAllDetailTabs) {
        SCOPED_TRACE(detailTabTitle(tab).toStdString());
        ASSERT_TRUE(app().inspectorTabs().has(tab));
        std::unique_ptr<QWidget> built(app().inspectorTabs().make(app(), tab, song->id, &host));
        EXPECT_TRUE(built);
    }
}

TEST_F(ProgramInterfaceTest, EveryPaneAndSheetTheShellOpensHasABuilder) {
    for (const QString& pane : {Panes::inspector, Panes::multiSelection}) {
        const PaneFactory* factory = app().panes().find(pane);
        // Asserted per pane, so a null factory is never dereferenced below; the message names the
        // pane that failed.
        ASSERT_TRUE(factory && factory->make) << pane.toStdString();
    }
    EXPECT_TRUE(app().panes().find(Panes::inspector)->neededWidth);
    EXPECT_TRUE(app().sheets().has(Sheets::batchEdit));
    const RecordSheets& records = app().recordSheets();
    EXPECT_TRUE(records.royaltyLine && records.syncDeal);
    EXPECT_TRUE(records.dealCard.songLine && records.dealCard.outset && records.dealCard.height &&
                records.dealCard.paint);
}

}  // namespace
