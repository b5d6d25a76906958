// The audio check over songs of a store: targets, song order, progress, cancellation, and
// results stored onto the songs as they are at that moment.
#include "checks/audio/audio_check_run.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <memory>
#include <stop_token>
#include <tuple>

#include "model/file_status.h"
#include "platform/media/media_test_support.h"
#include "store/catalog_store.h"
#include "support/temp_env.h"

using namespace CatalogTools;

namespace {

constexpr double kNow = 1.7e9;

using Call = std::tuple<size_t, size_t, QString>;

class AudioCheckRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_unique<CatalogStore>(testsupport::makeTempDir("store"), "Cadenzo.sqlite");
        store->setClock([] { return Date{kNow}; });
        dir = testsupport::makeTempDir("masters");
        FileStatus::shared().clear();
    }

    // A short stereo tone, different for every file.
    QString master(const QString& name, double frequency, double seconds = 0.5) {
        const QString path = dir + "/" + name;
        media_test::Planar audio(2, std::vector<float>(size_t(std::lround(seconds * 44100))));
        for (auto& channel : audio)
            for (size_t i = 0; i < channel.size(); ++i)
                channel[i] = float(0.3 * std::sin(2 * M_PI * frequency * double(i) / 44100));
        media_test::writeWav(path, audio, 44100, media_test::WavSample::Int16);
        return path;
    }

    // Adds a song linked to `path` (none: no file linked).
    Song& add(const QString& title, std::optional<QString> path) {
        Song song;
        song.title = title;
        bundle.songs.push_back(song);
        if (path) {
            FileLink link;
            link.songId = song.id;
            link.path = *path;
            bundle.files.push_back(link);
        }
        return bundle.songs.back();
    }

    void insert() { store->bundles().insert(bundle); }

    AudioCheckSummary run(AudioCheckOptions options, std::vector<Call>* calls = nullptr,
                          std::function<void(size_t)> onProgress = {}, std::stop_token stop = {}) {
        return runAudioCheck(
            *token, *store, store->songs().toVector(), options,
            [&](size_t i, size_t n, const QString& text) {
                if (calls) calls->emplace_back(i, n, text);
                if (onProgress) onProgress(i);
            },
            stop);
    }

    Song stored(const QString& id) { return store->song(id).value_or(Song{}); }

    std::unique_ptr<CatalogStore> store;
    QString dir;
    DeletedBundle bundle;
    std::optional<ExclusiveRun> token = ExclusiveRun::tryStart("The audio check");
};

}  // namespace

// Several files are checked at once, yet every result lands on its own song, in song order,
// with the progress a loop over the songs gives, and equals a check of that file alone.
TEST_F(AudioCheckRunTest, ResultsInSongOrderEqualSingleChecks) {
    ASSERT_TRUE(token.has_value());
    std::vector<QString> paths;
    for (int i = 0; i < 10; ++i) {
        paths.push_back(master(QStringLiteral("song%1.wav").arg(i), 200 + 50 * i, 0.4 + 0.1 * i));
        add(QStringLiteral("Song %1").arg(i), paths.back());
    }
    add("", std::nullopt);                // no file linked
    add("Gone", dir + "/not-there.wav");  // linked, not on disk
    insert();

    std::vector<Call> calls;
    const AudioCheckSummary summary = run({.loudness = true}, &calls);
    EXPECT_EQ(summary.checked, 10);
    EXPECT_EQ(summary.missing, 2);
    EXPECT_TRUE(summary.problems.empty());

    std::vector<Call> expected;
    const auto& songs = store->songs();
    for (size_t i = 0; i < songs.size(); ++i) expected.emplace_back(i, songs.size(), songs[i].displayTitle());
    expected.emplace_back(songs.size(), songs.size(), "Done");
    EXPECT_EQ(calls, expected);

    for (const Song& song : bundle.songs) {
        const Song now = stored(song.id);
        const auto link = store->masterAudio(song.id);
        if (!link || !QFile::exists(link->path)) {
            EXPECT_FALSE(now.audioCheckedAt.has_value()) << song.title.toStdString();
            EXPECT_TRUE(now.audioSHA.isEmpty());
            continue;
        }
        const AudioCheck alone = check(link->path, true);
        ASSERT_TRUE(alone.sha && alone.report);
        EXPECT_EQ(now.audioSHA, *alone.sha) << song.title.toStdString();
        EXPECT_EQ(now.lufs, alone.report->integrated);
        EXPECT_EQ(now.loudnessRange, alone.report->range);
        EXPECT_EQ(now.truePeak, alone.report->truePeak);
        EXPECT_EQ(now.samplePeak, alone.report->samplePeak);
        EXPECT_EQ(now.duration, alone.duration);
        EXPECT_EQ(now.audioCheckedAt, Date{kNow});
    }
}

// Only a missing duration is filled; a file without one changes nothing.
TEST_F(AudioCheckRunTest, DurationIsFilledOnlyWhenMissing) {
    const QString path = master("a.wav", 440, 1.0);
    Song& kept = add("Kept", path);
    kept.duration = 182.5;
    add("Filled", path).duration = 0;
    add("Negative", path).duration = -1;
    const QString notAudio = dir + "/notes.wav";
    QFile text(notAudio);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no audio here\n");
    text.close();
    add("No duration", notAudio);
    insert();

    run({.loudness = false});
    EXPECT_EQ(stored(bundle.songs[0].id).duration, 182.5);
    EXPECT_EQ(stored(bundle.songs[1].id).duration, 1.0);
    EXPECT_EQ(stored(bundle.songs[2].id).duration, 1.0);
    EXPECT_EQ(stored(bundle.songs[3].id).duration, 0);
}

// With only-missing, songs with a fingerprint are skipped, unless loudness is measured and
// they have none on record.
TEST_F(AudioCheckRunTest, OnlyMissingChoosesSongsWithoutResults) {
    add("Never checked", std::nullopt);
    Song& noLoudness = add("Fingerprint only", std::nullopt);
    noLoudness.audioSHA = "ab";
    noLoudness.audioCheckedAt = Date{1};
    Song& complete = add("Complete", std::nullopt);
    complete.audioSHA = "cd";
    complete.lufs = -14;
    complete.audioCheckedAt = Date{1};
    insert();
    const auto titles = [&](AudioCheckOptions options) {
        QStringList out;
        for (const auto& target : audioCheckTargets(*store, bundle.songs, options)) out << target.title;
        return out;
    };
    EXPECT_EQ(titles({.loudness = true, .onlyMissing = true}), QStringList({"Never checked", "Fingerprint only"}));
    EXPECT_EQ(titles({.loudness = false, .onlyMissing = true}), QStringList({"Never checked"}));
    EXPECT_EQ(titles({.loudness = false, .onlyMissing = false}).size(), 3);
}

// A master that is no audio keeps the song's earlier fingerprint and loudness (no silence is
// stored), is still stamped as checked, and is reported on its song.
TEST_F(AudioCheckRunTest, UnreadableMasterIsReportedOnItsSong) {
    const QString path = dir + "/broken.wav";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF, but not really\n");
    file.close();
    Song& song = add("Broken", path);
    song.audioSHA = "earlier";
    song.lufs = -9;
    insert();

    const AudioCheckSummary summary = run({.loudness = true});
    EXPECT_EQ(summary.checked, 1);
    const Song now = stored(song.id);
    EXPECT_EQ(now.audioSHA, "earlier");
    EXPECT_EQ(now.lufs, -9);
    EXPECT_EQ(now.audioCheckedAt, Date{kNow});
    ASSERT_EQ(summary.problems.size(), 2u);
    for (const auto& problem : summary.problems) {
        EXPECT_EQ(problem.songId, song.id);
        EXPECT_EQ(problem.title, "Broken");
        EXPECT_TRUE(problem.text.contains("\u201Cbroken.wav\u201D")) << problem.text.toStdString();
    }
}

// Results go onto the song as stored when they arrive: an edit made meanwhile survives, and
// a song deleted meanwhile stays deleted.
TEST_F(AudioCheckRunTest, EditsAndDeletionsMadeMeanwhileSurvive) {
    const Song edited = add("Edited", master("e.wav", 300));
    const Song deleted = add("Deleted", master("d.wav", 400));
    insert();
    std::vector<AudioCheckOutcome> outcomes;
    checkAudio(audioCheckTargets(*store, store->songs().toVector(), {}), true, Work{},
               [&](size_t, AudioCheckOutcome&& outcome) { outcomes.push_back(std::move(outcome)); });
    ASSERT_EQ(outcomes.size(), 2u);

    Song changed = stored(edited.id);
    changed.title = "Edited meanwhile";
    changed.bpm = 128;
    store->save(changed);
    store->deleteSongs({deleted.id});

    AudioCheckSummary summary;
    for (const auto& outcome : outcomes) applyAudioCheck(*token, *store, outcome, summary);
    EXPECT_EQ(summary.checked, 1);
    const Song now = stored(edited.id);
    EXPECT_EQ(now.title, "Edited meanwhile");
    EXPECT_EQ(now.bpm, 128);
    EXPECT_FALSE(now.audioSHA.isEmpty());
    EXPECT_LT(now.lufs, 0);
    EXPECT_FALSE(store->song(deleted.id).has_value());
}

TEST_F(AudioCheckRunTest, CancellationEndsBetweenSongs) {
    for (int i = 0; i < 5; ++i) add(QStringLiteral("S%1").arg(i), master(QStringLiteral("s%1.wav").arg(i), 500 + i));
    insert();

    std::stop_source before;
    before.request_stop();
    std::vector<Call> calls;
    AudioCheckSummary summary = run({}, &calls, {}, before.get_token());
    EXPECT_EQ(calls, std::vector<Call>({{5, 5, "Done"}}));
    EXPECT_EQ(summary.checked, 0);
    EXPECT_EQ(summary.missing, 0);

    // A stop asked for while the second song's result is shown still stores that result.
    std::stop_source during;
    calls.clear();
    summary = run(
        {}, &calls,
        [&](size_t i) {
            if (i == 1) during.request_stop();
        },
        during.get_token());
    EXPECT_EQ(summary.checked, 2);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls.back(), Call(5, 5, "Done"));
    int stamped = 0;
    for (const Song& song : store->songs()) stamped += song.audioCheckedAt.has_value();
    EXPECT_EQ(stamped, 2);
}

TEST_F(AudioCheckRunTest, EmptyListReportsDoneOnce) {
    std::vector<Call> calls;
    const AudioCheckSummary summary = run({}, &calls);
    EXPECT_EQ(calls, std::vector<Call>({{0, 0, "Done"}}));
    EXPECT_EQ(summary.checked, 0);
    EXPECT_EQ(summary.missing, 0);
}

// A second check, fix or ISRC assignment cannot start while one runs.
TEST(ExclusiveRun, OneRunAtATime) {
    auto first = ExclusiveRun::tryStart("The audio check");
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(ExclusiveRun::busy());
    EXPECT_FALSE(ExclusiveRun::tryStart("Assigning ISRCs").has_value());
    EXPECT_EQ(ExclusiveRun::busyMessage(), "The audio check is still running. Try again when it has finished.");
    {
        const ExclusiveRun copy = *first;  // a job holding a copy keeps the run going
        first.reset();
        EXPECT_TRUE(ExclusiveRun::busy());
    }
    EXPECT_FALSE(ExclusiveRun::busy());
    EXPECT_TRUE(ExclusiveRun::tryStart("Assigning ISRCs").has_value());
}
