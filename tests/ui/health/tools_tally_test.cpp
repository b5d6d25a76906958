// The tools screen's kept figures: the audio figures count among the songs with a master,
// the loudness rows are the measured songs loudest first, and following random changes
// song by song gives what a fresh count gives.
#include "ui/health/tools_tally.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <limits>
#include <random>

#include "store/catalog_snapshot.h"
#include "store/catalog_store.h"
#include "store/deleted_bundle.h"
#include "support/temp_env.h"

namespace {

// Every measured song gets a loudness, a peak (−3 unless given), a fingerprint hash and a check
// time. That way it counts as both fingerprinted and measured wherever the tally counts it at all.
Song measuredSong(const QString& title, double lufs, double peak = -3) {
    Song song;
    song.title = title;
    song.lufs = lufs;
    song.truePeak = peak;
    song.audioSHA = "f00d";
    song.audioCheckedAt = Date{1.7e9};
    return song;
}

// The link's path comes from the title: a song titled "read" links "/masters/read.wav". A test
// passes another kind, such as "Stem", to make a link that is not a master.
FileLink masterOf(const Song& song, const QString& kind = QStringLiteral("Master Audio")) {
    FileLink link;
    link.songId = song.id;
    link.path = "/masters/" + song.title + ".wav";
    link.kind = kind;
    return link;
}

// Turns the tally's loudness keys, in the order the tally keeps them, back into titles through the
// catalogue's song slots, so an expectation reads as a list of names.
QStringList titles(const ToolsTally& tally, const CatalogReader& catalog) {
    QStringList out;
    for (const ToolsTally::Slot slot : tally.loudness().keys())
        out << catalog.songs()[RecordSlot{slot}].title.toQString();
    return out;
}

}  // namespace

// Five songs, two of them ("read" and "unread") with a "Master Audio" link. Only "read" is both
// fingerprinted and measured. "unlinked since" and "stem only" carry figures but are not counted,
// because neither has a master link. None of the five sets an ISRC, so all five count as without
// one.
TEST(ToolsTally, TheAudioFiguresCountAmongTheSongsWithAMaster) {
    DeletedBundle bundle;
    const auto add = [&](const Song& song, std::optional<QString> kind) {
        bundle.songs.push_back(song);
        if (kind) bundle.files.push_back(masterOf(song, *kind));
    };
    add(measuredSong("read", -14), "Master Audio");
    Song unread;
    unread.title = "unread";
    add(unread, "Master Audio");
    // A blank song with no link counts only among the songs and among those without an ISRC.
    add(Song{}, std::nullopt);
    add(measuredSong("unlinked since", -10), std::nullopt);  // its figures are of a master no longer linked
    add(measuredSong("stem only", -12), "Stem");
    const CatalogSnapshotPtr catalog = CatalogSnapshot::of(std::move(bundle));
    ToolsTally tally(*catalog);
    tally.reload();
    EXPECT_EQ(tally.counts(),
              (ToolsTally::Counts{.songs = 5, .withMaster = 2, .fingerprinted = 1, .measured = 1, .withoutISRC = 5}));
    EXPECT_EQ(titles(tally, *catalog), QStringList{"read"});
}

// Each song is linked as a master, so only its figures decide whether it gets a row. "zero"
// (loudness 0), "nan" and "inf" (a finite −10 loudness but an infinite peak) all miss the rows.
// Otherwise "inf" would have sat between "b" and "c".
TEST(ToolsTally, LoudnessRowsAreTheMeasuredSongsLoudestFirst) {
    DeletedBundle bundle;
    for (const Song& song :
         {measuredSong("a", -23), measuredSong("b", -8), measuredSong("c", -14), measuredSong("d", -14),
          measuredSong("zero", 0), measuredSong("nan", std::numeric_limits<double>::quiet_NaN()),
          measuredSong("inf", -10, std::numeric_limits<double>::infinity())}) {
        bundle.songs.push_back(song);
        bundle.files.push_back(masterOf(song));
    }
    const CatalogSnapshotPtr catalog = CatalogSnapshot::of(std::move(bundle));
    ToolsTally tally(*catalog);
    tally.reload();
    // Loudest first: −8, −14, −14, −23. The two songs tied at −14 appear in the order "c", "d".
    EXPECT_EQ(titles(tally, *catalog), (QStringList{"b", "c", "d", "a"}));
}

// A fixed seed (47) makes every run take the same 200 steps. After each step, the followed tally
// is told only the ids of the songs that step touched. It must then agree with a tally rebuilt
// from scratch.
TEST(ToolsTally, FollowingRandomChangesGivesWhatAFreshCountGives) {
    QSettings().clear();
    CatalogStore store(testsupport::makeTempDir(QStringLiteral("tools")), QStringLiteral("Cadenzo.sqlite"));
    std::mt19937 random(47);
    // Gives 0 to n−1 by taking the generator's output modulo n, so n must be positive. The song
    // picks below never see an empty store, because deletion only happens with five or more songs.
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const auto vary = [&](Song& song) {
        // pick(3) is 0 one time in three, giving a loudness of 0. Otherwise the loudness falls
        // somewhere from −6 down to −17. The check time is set only for a nonzero loudness, so a
        // zero-loudness song is also an unchecked one.
        song.lufs = pick(3) ? -6.0 - pick(12) : 0;
        song.audioSHA = pick(2) ? QStringLiteral("beef") : QString();
        song.audioCheckedAt = song.lufs != 0 ? std::optional(Date{1.7e9}) : std::nullopt;
        song.isrc = pick(2) ? QStringLiteral("GB-XYZ-26-00001") : QString();
    };
    const auto addSong = [&] {
        Song song;
        song.title = QStringLiteral("Song %1").arg(pick(100));
        vary(song);
        store.save(song);
        // Two songs in three get a master link when they are added.
        if (pick(3)) store.save(masterOf(song));
        return QString(song.id);
    };
    for (int i = 0; i < 30; ++i) addSong();
    ToolsTally followed(store);
    followed.reload();
    for (int step = 0; step < 200; ++step) {
        QSet<QString> named;
        // Roughly half the steps (0–4) re-vary a song, two in ten (5–6) link another master, two
        // in ten (7–8) add a song, and one in ten (9) deletes. A store under five songs adds
        // instead of deleting.
        const int what = pick(10);
        if (what < 5) {
            // The song is taken as a copy, so it can be varied and then saved back as an edit.
            Song song = store.songs()[size_t(pick(int(store.songs().size())))];
            vary(song);
            store.save(song);
            named << song.id;
        } else if (what < 7) {
            // A reference is enough here: masterOf copies the id and title out before the save
            // changes the store.
            const Song& song = store.songs()[size_t(pick(int(store.songs().size())))];
            store.save(masterOf(song));
            named << song.id;
        } else if (what < 9 || store.songs().size() < 5) {
            named << addSong();
        } else {
            const QString id = store.songs()[size_t(pick(int(store.songs().size())))].id;
            store.deleteSongs({id});
            named << id;
        }
        followed.update(named, RowListener::none());
        ToolsTally fresh(store);
        fresh.reload();
        // ASSERT stops at the first mismatch, and the step number shows which change the followed
        // tally failed to take in.
        ASSERT_EQ(followed.counts(), fresh.counts()) << "step " << step;
        ASSERT_EQ(followed.loudness().keys(), fresh.loudness().keys()) << "step " << step;
    }
}
