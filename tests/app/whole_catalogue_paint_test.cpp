// A list over store records paints only records the store holds, whenever it paints: the
// Royalties ledger and the Tools loudness report, shown with rows, while the whole
// catalogue changes through the window's own menus (erased, restored from a backup, merged
// with a large JSON catalogue, joined by the sample data). The window is laid out and
// painted at once after each store notice, and over and over while the change's jobs run,
// as a user's event loop may paint before any screen's next turn; at each of those moments
// the rows are exactly those the store's present gives.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <functional>

#include "app/core/app_state.h"
#include "app/core/job_runner.h"
#include "exchange/catalog_json.h"
#include "menu_pick.h"
#include "program_window_fixture.h"
#include "store/catalog_backups.h"
#include "store/catalog_store.h"
#include "store/deleted_bundle.h"
#include "support/temp_env.h"
#include "ui/health/tools_cards.h"
#include "ui/health/tools_tally.h"
#include "ui/royalties/royalties_ledger_model.h"
#include "ui/royalties/royalties_screen.h"
#include "ui/royalties/royalties_tally.h"

namespace {

const Date kToday{1'780'000'000};

// Songs measured for loudness with a master each, and `linesEach` royalty lines of the
// last months per song.
DeletedBundle measuredSongs(int songs, int linesEach, const QString& prefix) {
    DeletedBundle bundle;
    for (int i = 0; i < songs; ++i) {
        Song song;
        song.title = prefix + QString::number(i);
        song.lufs = -6.0 - i % 12;
        song.loudnessRange = 5;
        song.truePeak = -1;
        song.audioSHA = "f00d";
        song.audioCheckedAt = kToday;
        FileLink master;
        master.songId = song.id;
        master.path = "/nonexistent/masters/" + song.title + ".wav";
        master.kind = "Master Audio";
        for (int n = 0; n < linesEach; ++n) {
            RoyaltyEntry line;
            line.songId = song.id;
            line.amount = 1 + i + n;
            line.source = n % 2 ? "Sync" : "Streaming";
            line.periodEnd = kToday.addingSeconds(-86400.0 * (5 + 30 * n + i % 20));
            line.periodStart = line.periodEnd.addingSeconds(-86400.0 * 30);
            bundle.royalties.push_back(std::move(line));
        }
        bundle.songs.push_back(std::move(song));
        bundle.files.push_back(std::move(master));
    }
    return bundle;
}

enum class Change { erase, restore, importJSON, sampleData };

struct PaintCase {
    AppSection section;
    Change change;
    const char* name;
};

class WholeCatalogueChangeTest : public ProgramWindowTest, public ::testing::WithParamInterface<PaintCase> {
protected:
    void beforeWindow() override {
        services().setNow(kToday);
        store().setClock([] { return kToday; });
        // A JSON catalogue of more records than the store patches in place: its merge takes
        // the whole catalogue's place. Made from a catalogue of its own, erased afterwards.
        store().bundles().insert(measuredSongs(800, 1, "Imported "));
        json_ = testsupport::makeTempDir("json") + "/catalog.json";
        QFile file(json_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Exporter::catalogJSON(store(), kToday));
        file.close();
        store().backups().eraseEverything();
        // A backup of a small catalogue, then the catalogue the screens show: a restore
        // leaves fewer songs and lines than the rows name.
        store().bundles().insert(measuredSongs(3, 1, "Kept "));
        backup_ = store().backups().backupNow().value_or(QString());
        ASSERT_FALSE(backup_.isEmpty());
        store().bundles().insert(measuredSongs(40, 3, "Shown "));
    }

    void paintNow() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        window().repaint();
    }

    // The shown rows against those worked out afresh from the store (each read through the
    // model, as the view reads them).
    void expectCurrentRows(const std::string& when) {
        if (auto* screen = window().findChild<RoyaltiesScreen*>(); screen && screen->isVisible()) {
            RoyaltyTally fresh;
            fresh.rebuild(store(), screen->filter(), RoyaltyClock::current(kToday));
            std::vector<RecordSlot> rows = screen->ledgerModel()->rows();
            std::sort(rows.begin(), rows.end());
            const std::vector<RecordSlot>& want = fresh.figures().lines;
            EXPECT_TRUE(rows == want) << when << ": the ledger shows " << rows.size() << " rows, the store "
                                      << want.size() << " lines in view";
            const RoyaltyLedgerModel& model = *screen->ledgerModel();
            for (int row = 0; row < model.rowCount(); ++row)
                EXPECT_FALSE(model.data(model.index(row, 0), RoyaltyLedgerModel::idRole).toString().isEmpty()) << when;
        }
        if (auto* table = window().findChild<LoudnessTable*>(); table && table->isVisible()) {
            ToolsTally fresh(store());
            fresh.reload();
            QStringList want, got;
            for (const ToolsTally::Slot slot : fresh.loudness().keys())
                want << store().songs()[RecordSlot{slot}].id.toQString();
            for (int row = 0; row < table->model()->rowCount(); ++row) got << table->model()->songId(row);
            EXPECT_TRUE(got == want) << when << ": the report shows " << got.size() << " songs, the store "
                                     << want.size() << " measured songs";
        }
    }

    // Through the window's menu bar, as a user picks.
    void pick(const QStringList& path) { ASSERT_EQ(MenuPick::pick(window(), path), QString()); }

    QString json_, backup_;
};

TEST_P(WholeCatalogueChangeTest, ShownRowsAreTheStoresAtEveryPaint) {
    const PaintCase& c = GetParam();
    app().state().setSection(c.section);
    paintNow();
    QCoreApplication::processEvents();
    paintNow();
    if (c.section == AppSection::royalties) {
        auto* screen = window().findChild<RoyaltiesScreen*>();
        ASSERT_NE(screen, nullptr);
        ASSERT_GT(screen->ledgerModel()->rowCount(), 0);
    } else {
        auto* table = window().findChild<LoudnessTable*>();
        ASSERT_TRUE(table && table->isVisible());
        ASSERT_GT(table->model()->rowCount(), 0);
    }
    expectCurrentRows("before the change");

    // Connected after the screen's own: laid out and painted as soon as the screen has heard.
    int notices = 0;
    QObject listening;
    QObject::connect(&store(), &CatalogStore::changed, &listening, [&] {
        ++notices;
        paintNow();
        expectCurrentRows("painted at notice " + std::to_string(notices));
    });
    switch (c.change) {
        case Change::erase:
            services().expectConfirm("Erase the entire catalog?", true);
            pick({"Catalog", "Erase Entire Catalog…"});
            break;
        case Change::restore:
            services().expectOpen("Choose a Cadenzo backup to restore.", backup_);
            services().expectConfirm("Restore “" + QFileInfo(backup_).fileName() + "”?", true);
            pick({"File", "Restore from Backup…"});
            break;
        case Change::importJSON:
            services().expectOpen("Choose a Cadenzo JSON catalog export", json_);
            pick({"File", "Import", "Catalog JSON…"});
            break;
        case Change::sampleData:
            pick({"Catalog", "Load Sample Data"});
            break;
    }
    const qsizetype songsBefore = 43;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            paintNow();
            return !app().jobs().busy();
        },
        60'000));
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
        paintNow();
    }
    EXPECT_GT(notices, 0);
    expectCurrentRows("after the change");
    // The change took place.
    const qsizetype songsAfter = qsizetype(store().songs().size());
    switch (c.change) {
        case Change::erase:
            EXPECT_EQ(songsAfter, 0);
            break;
        case Change::restore:
            EXPECT_EQ(songsAfter, 3);
            break;
        case Change::importJSON:
            EXPECT_EQ(songsAfter, songsBefore + 800);
            break;
        case Change::sampleData:
            EXPECT_GT(songsAfter, songsBefore);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, WholeCatalogueChangeTest,
                         ::testing::Values(PaintCase{AppSection::royalties, Change::erase, "royalties_erase"},
                                           PaintCase{AppSection::royalties, Change::restore, "royalties_restore"},
                                           PaintCase{AppSection::royalties, Change::importJSON, "royalties_importJSON"},
                                           PaintCase{AppSection::royalties, Change::sampleData, "royalties_sampleData"},
                                           PaintCase{AppSection::tools, Change::erase, "tools_erase"},
                                           PaintCase{AppSection::tools, Change::restore, "tools_restore"},
                                           PaintCase{AppSection::tools, Change::importJSON, "tools_importJSON"},
                                           PaintCase{AppSection::tools, Change::sampleData, "tools_sampleData"}),
                         [](const ::testing::TestParamInfo<PaintCase>& info) { return std::string(info.param.name); });

}  // namespace
