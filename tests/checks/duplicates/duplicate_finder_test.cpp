/*
 * Checks the duplicate finder by building small in-memory catalogues song by song, running
 * CatalogTools::duplicates over a MemoryCatalog of them, and comparing each group, rendered as
 * "key: titles", against an expected list in order. The cases cover three kinds of group key: a
 * shared audio fingerprint ("sha-"), a normalised title ("title-"), and a shared master audio path
 * ("path-"). Where several kinds occur, the groups come out in that order. A separate test pins
 * normalizedTitle's handling of brackets, punctuation and case.
 */
#include "checks/duplicates/duplicate_finder.h"

#include <gtest/gtest.h>

#include <functional>

#include "checks/support/memory_catalog.h"

namespace {

// A catalogue described song by song: title, version, duration, fingerprint.
struct Catalogue {
    // Songs are appended in call order, so the index given to link() is the position of an earlier
    // song() call.
    DeletedBundle records;

    // Returns *this so calls chain. An empty sha is the default, and the empty_fingerprints case
    // shows that such songs never share a group.
    Catalogue& song(const QString& title, double duration, const QString& sha = {}, const QString& version = {}) {
        Song s;
        s.title = title;
        s.version = version;
        s.duration = duration;
        s.audioSHA = sha;
        records.songs.push_back(s);
        return *this;
    }
    // The kind defaults to "Master Audio". In shared_master_path only the master link groups
    // songs, while a shared "Stems" path does not.
    Catalogue& link(size_t song, const QString& path, const QString& kind = "Master Audio") {
        FileLink l;
        // An index past the songs gives a songId that matches no song, which
        // master_link_of_a_deleted_song uses with index 99.
        l.songId = song < records.songs.size() ? records.songs[song].id : QStringLiteral("DELETED-SONG");
        l.path = path;
        l.kind = kind;
        records.files.push_back(l);
        return *this;
    }
};

// A group as "key: title, title, …".
QStringList describe(const std::vector<DuplicateGroup>& groups) {
    // Keeps both the order of the groups and the order of titles inside each, so the expected
    // lists check order as well as content.
    QStringList out;
    for (const auto& g : groups) {
        QStringList titles;
        for (const Song& s : g.songs) titles << s.title;
        out << g.key + ": " + titles.join(", ");
    }
    return out;
}

struct Case {
    const char* name;
    std::function<void(Catalogue&)> build;
    QStringList expected;
};

class Duplicates : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(Duplicates, GroupsByAudioFileAndTitle) {
    Catalogue c;
    GetParam().build(c);
    // The finder sees only what MemoryCatalog is given from the built records.
    EXPECT_EQ(describe(CatalogTools::duplicates(MemoryCatalog(c.records))), GetParam().expected);
}

// Each test is named after Case::name, so those names must be valid test names.
INSTANTIATE_TEST_SUITE_P(
    Catalogues, Duplicates,
    ::testing::Values(
        Case{"empty", [](Catalogue&) {}, {}},
        Case{"nothing_shared",
             [](Catalogue& c) { c.song("A", 100, "aa").song("B", 100, "bb").link(0, "/m/a.wav").link(1, "/m/b.wav"); },
             {}},
        Case{"same_audio_hides_same_title",
             [](Catalogue& c) { c.song("Night", 200.0, "f1").song("Night", 200.5, "f1"); },
             {"sha-f1: Night, Night"}},
        Case{"unknown_length_joins_title_group",
             [](Catalogue& c) { c.song("Night", 200.0, "f1").song("Night", 200.5, "f1").song("Night", 0, "f2"); },
             {"sha-f1: Night, Night", "title-night|: Night, Night, Night"}},
        Case{"lengths_1_9_apart_are_similar",
             [](Catalogue& c) { c.song("Day", 180.0).song("Day", 181.9); },
             {"title-day|: Day, Day"}},
        Case{"lengths_2_1_apart_are_not", [](Catalogue& c) { c.song("Day", 180.0).song("Day", 182.1); }, {}},
        Case{"lengths_exactly_2_apart_are_not", [](Catalogue& c) { c.song("Day", 180.0).song("Day", 182.0); }, {}},
        Case{"similarity_is_not_chained",
             [](Catalogue& c) { c.song("Day", 180.0).song("Day", 181.5).song("Day", 183.0).song("Day", 190); },
             {"title-day|: Day, Day, Day"}},
        Case{"bracketed_ending_and_punctuation",
             [](Catalogue& c) { c.song("Blue Sky (Live)", 100).song("blue sky!", 0); },
             {"title-bluesky|: Blue Sky (Live), blue sky!"}},
        Case{"version_compared_exactly",
             [](Catalogue& c) { c.song("Blue Sky", 100, {}, "Live").song("Blue Sky", 100, {}, "live"); },
             {}},
        Case{"empty_normalised_titles_never_group",
             [](Catalogue& c) { c.song("(Intro)", 100).song("(intro)", 100).song("!!!", 100).song("???", 100); },
             {}},
        Case{"empty_fingerprints_never_group", [](Catalogue& c) { c.song("A", 100, "").song("B", 200, ""); }, {}},
        Case{"shared_master_path",
             [](Catalogue& c) {
                 // A and B share /m/x.wav as master even though their lengths (100 and 300) are
                 // far apart, so the path group forms without any title or length match.
                 c.song("A", 100).song("B", 300).song("C", 300).link(0, "/m/x.wav").link(1, "/m/x.wav");
                 // B and C share only a "Stems" file, which forms no group.
                 c.link(2, "/m/stems.zip", "Stems").link(1, "/m/stems.zip", "Stems");
             },
             {"path-/m/x.wav: A, B"}},
        Case{"master_link_of_a_deleted_song",
             [](Catalogue& c) { c.song("A", 100).link(0, "/m/x.wav").link(99, "/m/x.wav"); },
             {}},
        Case{"one_song_linking_a_file_twice",
             [](Catalogue& c) { c.song("A", 100).link(0, "/m/x.wav").link(0, "/m/x.wav"); },
             {}},
        Case{"kinds_in_reason_order",
             [](Catalogue& c) {
                 c.song("A", 100).song("B", 300).link(0, "/m/x.wav").link(1, "/m/x.wav");
                 // The two "Same" songs are 1 second apart (100 and 101), and C and D share
                 // fingerprint "f". The groups still come out as sha, then title, then path,
                 // although the path pair was added first.
                 c.song("Same", 100).song("Same", 101).song("C", 1, "f").song("D", 2, "f");
             },
             {"sha-f: C, D", "title-same|: Same, Same", "path-/m/x.wav: A, B"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The cases show that only bracketed parts at the end are dropped, however many there are. A
// leading or inner bracket keeps its letters, and an unclosed "(Edit" keeps its word. The result
// is lower-cased, accented letters included, and stripped of spaces and punctuation.
TEST(NormalizedTitle, KeepsLettersAndNumbersWithoutBracketedEnding) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"Song [Remix] (Live)", "song"},     {"(Intro) Song", "introsong"}, {"(Intro)", ""},
        {"Blue Sky (Live)  ", "bluesky"},    {"blue sky!", "bluesky"},      {"Track 9 (Edit", "track9edit"},
        {"\u00C7a Va (Remix)", "\u00E7ava"}, {"Mix [2024]", "mix"},         {"A (b) C", "abc"}};
    // The title is printed with each failure so the failing case can be found.
    for (const auto& [title, expected] : cases)
        EXPECT_EQ(CatalogTools::normalizedTitle(title), expected) << title.toStdString();
}
