// Which songs a batch covers: the filters on a small catalogue, the year and genre lists,
// and the scope panel's count for handed ids of which some were deleted.
#include <QListView>
#include <QRadioButton>
#include <QStringListModel>
#include <random>

#include "platform/date.h"
#include "store/catalog_store.h"
#include "store/record_bundles.h"
#include "store/store_change.h"
#include "ui/batch/batch_edit_page.h"
#include "ui/batch/scope_panel.h"
#include "ui/batch/scope_targets.h"
#include "ui/batch/sheet_fixture.h"
#include "ui/kit/form_parts.h"

namespace batchui {
namespace {

// Noon on 1 June, far from both year boundaries, so the year read back is the year given.
Date inYear(int year) { return Date::fromQDateTime(QDateTime(QDate(year, 6, 1), QTime(12, 0))); }

// Six songs that differ in year, master extension and genre case, so that each filter picks a
// known subset.
class ScopeTest : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        // A release year of 2024 and a created year of 2022 on one song: the cases below show the
        // release year wins, so a 2022 filter must not pick this song.
        add("Released 2024", "/gone/drive/a.aif", 2022, 2024, "Pop");
        add("Created 2022", "/m/b.WAVE", 2022, std::nullopt, "pop");
        add("Undated", "/m/c.Mp3", std::nullopt, std::nullopt, "");
        add("Pdf only", "/m/d.pdf", 2025, std::nullopt, "");
        add("Aifc", "/m/f.aifc", 2025, std::nullopt, "");
        add("Ogg", "/m/e.ogg", std::nullopt, std::nullopt, "Pop");
    }

    // A year of nullopt leaves that date empty; an empty genre is stored as an empty string.
    void add(const QString& title, const QString& master, std::optional<int> created, std::optional<int> released,
             const QString& genre) {
        addSong(title, master, [&](Song& song) {
            song.dateCreated = created ? std::optional<Date>(inYear(*created)) : std::nullopt;
            song.dateReleased = released ? std::optional<Date>(inYear(*released)) : std::nullopt;
            song.genre = genre;
        });
    }

    // Turns the record slots from `targets` into titles through `store().songs()`, so the list
    // keeps whatever order `targets` returns. The expected lists below are in catalogue order.
    QStringList titles(BatchScope::Kind kind, const BatchScope::Filter& filter, const QSet<QString>& handed = {}) {
        QStringList out;
        for (RecordSlot slot : BatchScope::targets(store(), kind, handed, filter)) out << store().songs()[slot].title;
        return out;
    }
};

TEST_F(ScopeTest, FiltersPickTheSongsTheyName) {
    struct Case {
        const char* what;
        BatchScope::Filter filter;
        QStringList expected;
    };
    BatchScope::Filter any;
    // Builds a filter from the default one, changed only by the given lambda, so each case names
    // just the field it tests.
    const auto with = [](auto change) {
        BatchScope::Filter filter;
        change(filter);
        return filter;
    };
    // "Created 2022" matches year 2022 only because it has no release date; "Released 2024" has
    // the same created year but is matched by 2024.
    const QList<Case> cases = {
        {"all at any", any, {"Released 2024", "Created 2022", "Undated", "Pdf only", "Aifc", "Ogg"}},
        {"release year first", with([](auto& f) { f.year = 2024; }), {"Released 2024"}},
        {"created year without a release date", with([](auto& f) { f.year = 2022; }), {"Created 2022"}},
        {".aif is AIFF, even on a missing drive", with([](auto& f) { f.format = "AIFF"; }), {"Released 2024"}},
        {".WAVE is WAV", with([](auto& f) { f.format = "WAV"; }), {"Created 2022"}},
        {".Mp3 is MP3", with([](auto& f) { f.format = "MP3"; }), {"Undated"}},
        {"a PDF is no audio link", with([](auto& f) { f.format = "NONE"; }), {"Pdf only"}},
        {"genres keep their case", with([](auto& f) { f.genre = "Pop"; }), {"Released 2024", "Ogg"}},
        {"every filter together",
         with([](auto& f) {
             // Lower-case "pop" matches only the song whose genre is written that way, and the
             // three conditions must all hold.
             f.genre = "pop";
             f.year = 2022;
             f.format = "WAV";
         }),
         {"Created 2022"}},
    };
    // Each case runs in the filter scope with no handed ids.
    for (const Case& c : cases) EXPECT_EQ(titles(BatchScope::Kind::filter, c.filter), c.expected) << c.what;
    // .ogg and .aifc are audio, but match only "Any".
    for (const QString& format : BatchScope::formats()) {
        // "Any" matches every song, including .ogg and .aifc, so it is left out of this check.
        if (format == QLatin1String("Any")) continue;
        for (const QString& title : titles(BatchScope::Kind::filter, with([&](auto& f) { f.format = format; }))) {
            EXPECT_TRUE(title != "Ogg" && title != "Aifc") << title.toStdString() << " under " << format.toStdString();
        }
    }
}

TEST_F(ScopeTest, YearAndGenreChoicesComeFromTheCatalogue) {
    // Years come out newest first and without repeats: 2025 from two songs, 2024 and 2022. Genres
    // that differ only in case are kept apart, and the empty genre is not offered.
    EXPECT_EQ(BatchScope::years(store()), (QList<int>{2025, 2024, 2022}));
    EXPECT_EQ(BatchScope::genres(store()), (QStringList{"Pop", "pop"}));
}

TEST_F(ScopeTest, ReleaseFilterTakesOnlyItsOwnRelease) {
    const Song a = store().songs()[0];
    // Two releases, but the song becomes a track on the first one only.
    std::optional<Release> first = store().newRelease();
    std::optional<Release> second = store().newRelease();
    ASSERT_TRUE(first && second);
    store().addTrack(a.id, first->id);
    BatchScope::Filter filter;
    filter.releaseID = first->id;
    EXPECT_EQ(titles(BatchScope::Kind::filter, filter), QStringList{a.title});
    filter.releaseID = second->id;
    EXPECT_TRUE(titles(BatchScope::Kind::filter, filter).isEmpty());
    // An id that names no release covers no songs at all, not every song.
    filter.releaseID = QStringLiteral("no-such-release");
    EXPECT_TRUE(titles(BatchScope::Kind::filter, filter).isEmpty());
}

TEST_F(ScopeTest, HandedIdsThatVanishedAreSkippedButCounted) {
    const QString kept = store().songs()[1].id;
    const QString other = store().songs()[3].id;
    const QSet<QString> handed{kept, other, QStringLiteral("deleted-1"), QStringLiteral("deleted-2"),
                               QStringLiteral("deleted-3")};
    // Of the five handed ids, only the two that exist are covered, in catalogue order (indices 1
    // and 3).
    EXPECT_EQ(titles(BatchScope::Kind::selection, {}, handed), (QStringList{"Created 2022", "Pdf only"}));

    BatchEditSheet& s = open(handed);
    ScopePanel* panel = s.editPage()->scopePanel();
    EXPECT_EQ(s.session().scope(), BatchScope::Kind::selection);
    // The choice's label counts all five handed ids, while the count line counts only the two that
    // exist.
    EXPECT_EQ(panel->choice(int(BatchScope::Kind::selection))->text(), "Selected songs (5)");
    EXPECT_EQ(panel->countLine()->text(), "2 songs will be checked");
    EXPECT_FALSE(panel->filters()->isVisible());

    // Choosing the filter scope shows the pickers; a deleted song leaves the count at once.
    panel->choice(int(BatchScope::Kind::filter))->click();
    EXPECT_TRUE(panel->filters()->isVisible());
    // An empty filter covers all six songs; deleting one drops both the count line and the list
    // model to 5 without any further step.
    EXPECT_EQ(panel->countLine()->text(), "6 songs will be checked");
    store().deleteSongs({kept});
    EXPECT_EQ(panel->countLine()->text(), "5 songs will be checked");
    EXPECT_EQ(panel->listModel()->stringList().size(), 5);
}

// The covered songs and the year and genre choices, kept in step notice by notice, equal what
// the whole catalogue gives after every one of many random changes, in every scope.
TEST_F(ScopeTest, FollowingChangesEqualsWorkingItAllOut) {
    // A fixed seed makes the 60 steps the same on every run; `pick(n)` gives 0 to n−1, and n must
    // not be 0.
    std::mt19937 random(7);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const QStringList genres = {"Pop", "pop", "", "Ambient"};
    const QStringList masters = {"/m/x.mp3", "/m/y.aif", "/m/z.flac", "/m/w.pdf"};
    std::optional<Release> release = store().newRelease();
    ASSERT_TRUE(release);
    QSet<QString> handed;
    // The even-indexed songs at the start (indices 0, 2 and 4) are the handed ids, and they stay
    // fixed as songs come and go.
    for (int i = 0; i < int(store().songs().size()); i += 2) handed << store().songs()[size_t(i)].id;

    struct Scope {
        BatchScope::Kind kind;
        BatchScope::Filter filter;
    };
    BatchScope::Filter byYearAndFormat;
    byYearAndFormat.year = 2024;
    byYearAndFormat.format = "MP3";
    BatchScope::Filter byGenreAndRelease;
    byGenreAndRelease.genre = "Pop";
    byGenreAndRelease.releaseID = release->id;
    // All four kinds are followed: the whole catalogue, the handed ids, and two filters that each
    // combine two conditions.
    const Scope scopes[] = {{BatchScope::Kind::all, {}},
                            {BatchScope::Kind::selection, {}},
                            {BatchScope::Kind::filter, byYearAndFormat},
                            {BatchScope::Kind::filter, byGenreAndRelease}};
    for (const Scope& scope : scopes) {
        ScopeTargets followed;
        followed.reset(store(), scope.kind, handed, scope.filter);
        followed.years(store());  // the choices are kept from here on
        // The lambda holds `followed` by reference, so the connection must be dropped before
        // `followed` goes out of scope at the end of the iteration.
        const QMetaObject::Connection following = QObject::connect(
            &store(), &CatalogStore::changed, [&](const StoreChange& c) { followed.follow(store(), c); });
        for (int step = 0; step < 60; ++step) {
            const RecordList<Song>& songs = store().songs();
            // Picked before the switch, so every case works on a song that exists at this step.
            const Song& some = songs[size_t(pick(int(songs.size())))];
            switch (pick(6)) {
                case 0:  // a new song
                    addSong(QStringLiteral("New %1").arg(step), masters[pick(4)], [&](Song& s) {
                        s.genre = genres[pick(4)];
                        s.dateCreated = inYear(2022 + pick(4));
                    });
                    break;
                case 1: {  // new year and genre
                    Song song = some;
                    song.genre = genres[pick(4)];
                    // About one time in three the release date is cleared, and the created date
                    // decides the year again.
                    song.dateReleased = pick(3) == 0 ? std::nullopt : std::optional<Date>(inYear(2022 + pick(4)));
                    store().save(song);
                    break;
                }
                case 2:  // another master format
                    // Only a song that already has a master has its link's path changed.
                    if (const auto master = store().masterAudio(some.id)) {
                        FileLink link = *master;
                        link.path = masters[pick(4)];
                        store().save(link);
                    }
                    break;
                case 3:
                    store().addTrack(some.id, release->id);
                    break;
                case 4:
                    // Keeps at least three songs, so `pick(songs.size())` never takes a modulo by
                    // zero.
                    if (songs.size() > 3) store().deleteSongs({some.id});
                    break;
                case 5:  // the deleted songs come back
                    store().bundles().undoLastDelete();
                    break;
            }
            // After each change, the followed state must equal a full recomputation over the whole
            // catalogue; ASSERT stops at the first step that differs.
            ASSERT_EQ(followed.covered(), BatchScope::targets(store(), scope.kind, handed, scope.filter))
                << "step " << step;
            ASSERT_EQ(followed.years(store()), BatchScope::years(store())) << "step " << step;
            ASSERT_EQ(followed.genres(store()), BatchScope::genres(store())) << "step " << step;
        }
        QObject::disconnect(following);
    }
}

// One takes the singular, and 1000 gets a group separator. An empty title is shown as "Untitled"
// with its version in brackets, while the version "Original Mix" is left off.
TEST(ScopeText, CountAndListLines) {
    EXPECT_EQ(BatchScope::countLine(0), "0 songs will be checked");
    EXPECT_EQ(BatchScope::countLine(1), "1 song will be checked");
    EXPECT_EQ(BatchScope::countLine(1000), "1,000 songs will be checked");
    Song song;
    song.title = "";
    song.version = "Radio Edit";
    EXPECT_EQ(BatchScope::listLine(song), "• Untitled (Radio Edit)");
    song.title = "Night";
    song.version = "Original Mix";
    EXPECT_EQ(BatchScope::listLine(song), "• Night");
}

}  // namespace
}  // namespace batchui
