// The health and tools screens' texts and the tools screen's figures: verdicts, pill texts,
// the loudness report's rows and numbers, the audio check's counts and texts.
#include <gtest/gtest.h>

#include <tuple>

#include "ui/health/health_figures.h"
#include "ui/health/health_runs.h"
#include "ui/health/tools_figures.h"

using namespace HealthFigures;

// The cases sit on both sides of each threshold (85/84 and 60/59) and at the ends 100 and 0.
TEST(HealthFigures, VerdictFollowsTheRingThresholds) {
    const std::vector<std::pair<int, QString>> cases = {
        {100, "Release-ready catalog"},  {85, "Release-ready catalog"}, {84, "Good, with gaps to fill"},
        {60, "Good, with gaps to fill"}, {59, "Needs attention"},       {0, "Needs attention"}};
    for (const auto& [score, text] : cases) EXPECT_EQ(verdict(score), text) << score;
    // Zero takes the plural "songs" and one the singular.
    EXPECT_EQ(averageLine(0), "Average across 0 songs · click to show everything");
    EXPECT_EQ(averageLine(1), "Average across 1 song · click to show everything");
    EXPECT_EQ(allClearMessage(Severity::critical), "No critical issues right now.");
    EXPECT_EQ(focusPill(Severity::warning), "Showing warnings only");
}

TEST(HealthFigures, PillAndLineTexts) {
    // "critical" never takes a plural s, the other two levels do, and a count of zero gives empty
    // text.
    const std::vector<std::tuple<Severity, int, QString>> cases = {{Severity::critical, 1, "1 critical"},
                                                                   {Severity::critical, 4, "4 critical"},
                                                                   {Severity::warning, 1, "1 warning"},
                                                                   {Severity::warning, 2, "2 warnings"},
                                                                   {Severity::info, 1, "1 suggestion"},
                                                                   {Severity::info, 3, "3 suggestions"},
                                                                   {Severity::warning, 0, ""}};
    for (const auto& [severity, n, text] : cases) EXPECT_EQ(severityPill(severity, n), text);
    EXPECT_EQ(issueLine("Radio Edit", 3), "Radio Edit · 3 issues");
    // An empty name keeps the separator, so the line starts with " · ".
    EXPECT_EQ(issueLine("", 1), " · 1 issue");
    EXPECT_EQ(issueLine("Live", 0), "Live · 0 issues");
    EXPECT_EQ(songsPill(1), "1 song");
    EXPECT_EQ(songsPill(3), "3 songs");
    // With 200 lines listed, 201 songs leave "1 more".
    EXPECT_EQ(moreLine(201), "… and 1 more");
    EXPECT_TRUE(offersBatchEdit(HealthKind::noPublisher));
    EXPECT_FALSE(offersBatchEdit(HealthKind::missingISRC));
}

TEST(ToolsFigures, NumbersAndCheckTexts) {
    // Rounds to one decimal. The minus sign stays on values that round to zero and on negative
    // zero itself.
    EXPECT_EQ(ToolsFigures::oneDecimal(-14.04), "-14.0");
    EXPECT_EQ(ToolsFigures::oneDecimal(-0.04), "-0.0");
    EXPECT_EQ(ToolsFigures::oneDecimal(-0.0), "-0.0");
    EXPECT_EQ(ToolsFigures::oneDecimal(0.3), "0.3");
    // The peak rule wins over loudness: (0.3, −7.0) is reported as a peak even though it is also
    // loud. A peak of exactly −1.0 is not above the limit. Loudness of −9.0 passes while −8.9 is
    // very loud.
    const std::vector<std::tuple<double, double, QString>> cases = {
        {-1.0, -8.0, "Very loud master"},    {-1.0, -14.0, "OK"},
        {-0.9, -14.0, "Peak above -1 dBTP"}, {-1.5, -9.0, "OK"},
        {-1.5, -8.9, "Very loud master"},    {0.3, -7.0, "Peak above -1 dBTP"}};
    for (const auto& [peak, lufs, text] : cases) EXPECT_EQ(ToolsFigures::checkText(peak, lufs), text) << peak << lufs;
    EXPECT_EQ(ToolsFigures::assignTitle(false), "Assign to All Songs Without One…");
    EXPECT_EQ(ToolsFigures::assignTitle(true), "Assign to Selected Songs Without One…");
    EXPECT_EQ(ToolsFigures::backupLine(1, 1500), "1 backup · 1.5 kB");
    // Only the count part is fixed for zero backups, so the size text for 0 bytes is left open.
    EXPECT_TRUE(ToolsFigures::backupLine(0, 0).startsWith("0 backups · "));
}

TEST(ToolsFigures, TheAudioCheckNamesTheSongsItReads) {
    const QString rest =
        ": makes an audio-only fingerprint (SHA-256 of the sound data, tags ignored) and measures "
        "loudness to ITU-R BS.1770 / EBU R128.";
    // nullopt means no selection and reads every linked master. A selection of 0 takes the plural
    // wording, like 3.
    const std::vector<std::pair<std::optional<qsizetype>, QString>> cases = {
        {std::nullopt, "Reads every linked master (never changes it)"},
        {1, "Reads the master of the 1 selected song (never changes it)"},
        {3, "Reads the masters of the 3 selected songs (never changes them)"},
        {0, "Reads the masters of the 0 selected songs (never changes them)"},
    };
    for (const auto& [selected, opening] : cases)
        EXPECT_EQ(ToolsFigures::audioCheckDescription(selected), opening + rest) << opening.toStdString();
}

TEST(ToolsFigures, CheckMessagesAndProgressLabel) {
    // Unread songs add parts after the count, unlinked first and then off disk, each with its own
    // singular or plural form.
    const std::vector<std::tuple<int, HealthRuns::Unread, QString>> messages = {
        {0, {}, "Checked 0 masters."},
        {1, {}, "Checked 1 master."},
        {2, {.unlinked = 3}, "Checked 2 masters · 3 songs have no master linked."},
        {1, {.offDisk = 1}, "Checked 1 master · 1 song has no master file on disk."},
        {2,
         {.unlinked = 1, .offDisk = 2},
         "Checked 2 masters · 1 song has no master linked · 2 songs have no master file on disk."},
    };
    for (const auto& [checked, unread, text] : messages) EXPECT_EQ(HealthRuns::checkMessage(checked, unread), text);
    // The label shows the zero-based index plus one: {2, 12} gives "3 of 12".
    EXPECT_EQ(HealthRuns::progressLabel({2, 12, "Night Drive"}), "3 of 12: Night Drive");
    // The label never counts past the total, also at the end.
    EXPECT_EQ(HealthRuns::progressLabel({12, 12, "Done"}), "12 of 12: Done");
    EXPECT_EQ(HealthRuns::progressLabel({0, 0, "Done"}), "0 of 0: Done");
}
