// The figures of the speed check and the performance report: medians, statistics, the
// process's memory footprint, and the report's JSON document.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "selftest/perf_report.h"
#include "selftest/perf_stats.h"
#include "selftest/process_usage.h"

namespace {

// summarise returns nothing for an empty list and otherwise the median, max and mean. For {3, 1,
// 2, 4} it sorts to 1, 2, 3, 4 and takes the upper middle, index 4 / 2 = 2, which gives 3. The
// mean is 10 / 4 = 2.5, which is exact as a double, so EXPECT_EQ can compare it.
TEST(PerfStats, MedianIsTheUpperMiddleAndStatisticsSumFromTheSmallest) {
    const std::optional<PerfStats::Summary> four = PerfStats::summarise({3, 1, 2, 4});
    ASSERT_TRUE(four);
    EXPECT_EQ(four->median, 3);
    EXPECT_EQ(four->max, 4);
    EXPECT_EQ(four->mean, 2.5);
    const std::optional<PerfStats::Summary> one = PerfStats::summarise({7});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->median, 7);
    EXPECT_EQ(one->max, 7);
    EXPECT_EQ(one->mean, 7);
    EXPECT_FALSE(PerfStats::summarise({}));

    // The values run 23 down to 1, so the median has to sort them first. The upper middle of 23
    // values is index 23 / 2 = 11, the 12th smallest, which is 12.
    std::vector<double> clicks;  // 23 clicks: the 12th smallest
    for (int i = 23; i >= 1; --i) clicks.push_back(i);
    EXPECT_EQ(PerfStats::median(clicks), 12);
    // The first 18 values are 23 down to 6. Sorted, they run 6 … 23, and index 18 / 2 = 9 holds 6
    // + 9 = 15.
    std::vector<double> tabs(clicks.begin(), clicks.begin() + 18);  // 23 … 6: the 10th smallest
    EXPECT_EQ(PerfStats::median(tabs), 15);
    // Unlike summarise, the bare median and max give 0 for an empty list rather than no value.
    EXPECT_EQ(PerfStats::median({}), 0);
    EXPECT_EQ(PerfStats::max({}), 0);
}

TEST(ProcessUsage, FootprintIsTheAnonymousResidentMemoryAndSwap) {
    const QByteArray status =
        "Name:\tcadenzo\nVmRSS:\t  204800 kB\nRssAnon:\t  102400 kB\nRssFile:\t   81920 kB\nVmSwap:\t    1024 kB\n";
    EXPECT_EQ(ProcessUsage::footprintFromStatus(status), 101.0);
    // A missing swap line counts as no swap, so 2048 kB / 1024 gives 2.0.
    EXPECT_EQ(ProcessUsage::footprintFromStatus("RssAnon:\t 2048 kB\n"), 2.0);  // no swap line
    // Without an RssAnon line there is no figure, even when VmRSS is present.
    EXPECT_EQ(ProcessUsage::footprintFromStatus("VmRSS:\t 2048 kB\n"), std::nullopt);
    EXPECT_EQ(ProcessUsage::footprintFromStatus("RssAnon:\t lots\n"), std::nullopt);
    // This reads the running process's own status file, so it needs a system that has /proc.
    EXPECT_GT(ProcessUsage::footprintMB(), 0);  // this process, read from /proc
}

TEST(PerfReport, KeysAreSortedAndEveryTimeListIsSummarised) {
    PerfHarness::ReportFigures figures;
    figures.songs = 100;
    figures.memStartMB = 80.5;
    figures.memEndMB = -1;
    figures.sectionBusy[QStringLiteral("Library")] = {3, 1, 2};
    figures.sectionBusy[QStringLiteral("Rights & Splits")] = {10, 20, 30};
    figures.sectionFirstFrame[QStringLiteral("Library")] = {5, 6, 7};
    figures.tabBusy = {1.25, 2.5};
    const QByteArray text = PerfHarness::reportJson(figures);
    // ordered_json keeps the keys in the order the text lists them, so the key check below tests
    // the writer's order and not the parser's.
    const nlohmann::ordered_json report = nlohmann::ordered_json::parse(text.toStdString());

    std::vector<std::string> keys;
    for (const auto& member : report.items()) keys.push_back(member.key());
    // All twelve keys appear in sorted order, including the select figures that were never filled.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"memAfterSectionsMB", "memAfterSelectMB", "memEndMB", "memStartMB",
                                        "sectionBusyAllMs", "sectionBusyMs", "sectionFirstAllMs", "sectionFirstFrameMs",
                                        "selectBusyMs", "selectFirstFrameMs", "songs", "tabBusyMs"}));
    EXPECT_TRUE(report["songs"].is_number_integer());
    EXPECT_EQ(report["memStartMB"], 80.5);
    EXPECT_EQ(report["memEndMB"], -1);
    // The summary's own keys are sorted too, and whole numbers are written as doubles with a
    // trailing .0.
    EXPECT_EQ(report["sectionBusyMs"]["Rights & Splits"].dump(), R"({"max":30.0,"mean":20.0,"median":20.0})");
    // The pooled list is summarised like any other: sorted 1, 2, 3, 10, 20, 30, the upper middle
    // at index 6 / 2 = 3 is 10.
    EXPECT_EQ(report["sectionBusyAllMs"]["median"], 10);  // of 1, 2, 3, 10, 20, 30
    EXPECT_EQ(report["sectionFirstAllMs"]["max"], 7);
    // (1.25 + 2.5) / 2 = 1.875 is kept at full precision.
    EXPECT_EQ(report["tabBusyMs"]["mean"], 1.875);                                      // not rounded
    EXPECT_TRUE(report["selectBusyMs"].is_object() && report["selectBusyMs"].empty());  // no songs selected
    EXPECT_TRUE(text.contains("\n  \"memAfterSectionsMB\""));                           // pretty-printed
}

}  // namespace
