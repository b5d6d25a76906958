// Every count the program writes for the user, in the screens, sheets and notices of every
// section, is grouped as "Planning 100,000 songs…" is: one way of writing a count
// throughout, in the user's locale (en_US here).
#include <gtest/gtest.h>

#include "app/core/song_selection.h"
#include "exchange/audio_scanner.h"
#include "exchange/royalty_import.h"
#include "exchange/songs_import.h"
#include "ui/health/health_figures.h"
#include "ui/health/health_runs.h"
#include "ui/health/tools_figures.h"
#include "ui/inspector/records/record_lines.h"
#include "ui/library/library_filter.h"
#include "ui/releases/releases_list.h"
#include "ui/sync/sync_board_model.h"

namespace {

TEST(CountTexts, EveryCountAUserReadsIsGrouped) {
    // Each figure is 1000 or more, where grouping shows.
    AudioScanner::ScanPlan scanned;
    scanned.added = 1000;
    scanned.skipped = 2000;
    // The import summaries use distinct counts, so each figure in their text can be told apart.
    Importer::Summary songsRead;
    songsRead.created = 1000;
    songsRead.updated = 2000;
    songsRead.skipped = 3000;
    Importer::RoyaltyResult statement;
    statement.imported = 100000;
    statement.matched = 90000;

    // Texts that go on past their count are cut with `QString::section` at a fixed separator, so
    // only the part holding the count is compared. The progress label is given 999 and shows
    // 1,000. The more line is given `kCardRows + 1000` and reports only the 1,000 beyond the
    // card's rows.
    const struct Case {
        const char* where;
        QString text;
        const char* grouped;
    } cases[] = {
        {"library subtitle", LibrarySearch::subtitle(100000, 100000), "100,000 songs in your catalog"},
        {"library subtitle, filtered", LibrarySearch::subtitle(1000, 100000), "Showing 1,000 of 100,000 songs"},
        {"delete command", SongSelection::deleteTitle(1000), "Delete 1,000 Songs…"},
        {"releases subtitle", ReleasesList::subtitle(1000),
         "1,000 releases · singles, EPs and albums with full tracklists"},
        {"sync win rate", SyncBoard::WinRate{1000, 2000}.detail(), "1,000 of 2,000 decided deals"},
        {"health average", HealthFigures::averageLine(100000),
         "Average across 100,000 songs · click to show everything"},
        {"health songs pill", HealthFigures::songsPill(1000), "1,000 songs"},
        {"health more line", HealthFigures::moreLine(HealthFigures::kCardRows + 1000), "… and 1,000 more"},
        {"health issue line", HealthFigures::issueLine(QStringLiteral("Radio Edit"), 1000),
         "Radio Edit · 1,000 issues"},
        {"health severity pill", HealthFigures::severityPill(HealthIssue::Severity::warning, 1000), "1,000 warnings"},
        {"audio check progress", HealthRuns::progressLabel({999, 100000, QStringLiteral("Night Drive")}),
         "1,000 of 100,000: Night Drive"},
        {"audio check notice", HealthRuns::checkMessage(100000, {1000, 2000}),
         "Checked 100,000 masters · 1,000 song(s) have no master linked · 2,000 song(s) have no master file on "
         "disk."},
        {"audio check of a selection", ToolsFigures::audioCheckDescription(1000).section(QStringLiteral(" ("), 0, 0),
         "Reads the masters of the 1,000 selected songs"},
        {"backups", ToolsFigures::backupLine(1000, 0).section(QStringLiteral(" · "), 0, 0), "1,000 backups"},
        {"missing files banner", RecordLines::missingBanner(1000).section(QStringLiteral(" missing"), 0, 0),
         "1,000 linked files are"},
        {"folder scan", scanned.text(), "1,000 added, 2,000 skipped"},
        {"songs import", songsRead.text(), "1,000 added, 2,000 updated, 3,000 skipped"},
        {"statement import", statement.text(), "Imported 100,000 statement lines — 90,000 matched to songs"},
    };
    // Both sides are compared as std strings so gtest can print them on failure, with `where`
    // naming the case.
    for (const Case& c : cases) EXPECT_EQ(c.text.toStdString(), std::string(c.grouped)) << c.where;
}

}  // namespace
