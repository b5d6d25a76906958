/*
 * Pins the fixed choice lists that record fields draw from: each list's size, first and last
 * entries and lack of duplicates, and how the combined role list is built. Several record
 * defaults, such as Writer, BMI, Single and Master Audio, are the first entries checked here.
 */
#include "model/vocab.h"

#include <gtest/gtest.h>

#include <QSet>

TEST(Vocab, ListsHaveTheirSizesAndFirstEntries) {
    struct Case {
        const char* name;
        const QStringList& list;
        qsizetype count;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {"versions", Vocab::versions(), 16, "Original Mix", "Bootleg"},
        {"advisories", Vocab::advisories(), 4, "Not Specified", "Not Explicit"},
        {"statuses", Vocab::statuses(), 7, "Idea", "Archived"},
        {"genres", Vocab::genres(), 23, "House", "Other"},
        {"moods", Vocab::moods(), 16, "Euphoric", "Sexy"},
        {"writerRoles", Vocab::writerRoles(), 4, "Writer", "Composer & Lyricist"},
        {"otherRoles", Vocab::otherRoles(), 11, "Producer", "Arranger"},
        {"pros", Vocab::pros(), 11, "BMI", "None"},
        {"releaseTypes", Vocab::releaseTypes(), 6, "Single", "Remix Pack"},
        {"releaseStatuses", Vocab::releaseStatuses(), 4, "Planned", "Withdrawn"},
        {"sampleTypes", Vocab::sampleTypes(), 5, "Master + Composition", "Public Domain"},
        {"sampleStatuses", Vocab::sampleStatuses(), 6, "Not Requested", "Royalty-Free"},
        {"mediaTypes", Vocab::mediaTypes(), 10, "Film", "Other"},
        {"syncStages", Vocab::syncStages(), 5, "Pitched", "Passed"},
        {"rightsCovered", Vocab::rightsCovered(), 3, "Master + Sync", "Sync Only"},
        {"royaltySources", Vocab::royaltySources(), 9, "Streaming", "Other"},
        {"currencies", Vocab::currencies(), 6, "USD", "JPY"},
        {"fileKinds", Vocab::fileKinds(), 10, "Master Audio", "Other"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.list.size(), c.count) << c.name;
        EXPECT_EQ(c.list.first(), c.first) << c.name;
        EXPECT_EQ(c.list.last(), c.last) << c.name;
        // A repeated entry would collapse in the set and leave it smaller than the list.
        EXPECT_EQ(QSet<QString>(c.list.begin(), c.list.end()).size(), c.count) << c.name << " has duplicates";
    }
    // Other is the second-to-last PRO, before None, and TV, the default media type of a sync deal,
    // is second after Film.
    EXPECT_EQ(Vocab::pros().at(Vocab::pros().size() - 2), "Other");
    EXPECT_EQ(Vocab::mediaTypes().at(1), "TV");
}

// allRoles is the 4 writer roles followed by the 11 others, 15 in all, and the two halves share no
// entry; Master Only is in both sample types and rights covered, so those two lists overlap.
TEST(Vocab, AllRolesAreTheWritersThenTheOthers) {
    const QStringList all = Vocab::allRoles();
    EXPECT_EQ(all.size(), 15);
    EXPECT_EQ(all.first(), "Writer");
    EXPECT_EQ(all.last(), "Arranger");
    for (const auto& r : Vocab::writerRoles()) EXPECT_FALSE(Vocab::otherRoles().contains(r));
    EXPECT_TRUE(Vocab::sampleTypes().contains("Master Only") && Vocab::rightsCovered().contains("Master Only"));
}
