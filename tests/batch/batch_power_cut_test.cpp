// A batch over songs (a new genre in the catalogue, and in the files of those with a small
// master) and its undo, with the power going after a random call of either under the catalogue's
// folder, each unflushed change of a file kept up to a random point: then the next start (the
// program's recovery of a batch cut short) and an undo. After each step every song's genre and
// every master's bytes are as before the batch or as the batch left them; a record that says the
// batch finished, or was undone, holds for every song and file, and so does a step reported done
// before the cut; and an undo leaves each song and file as it was before the batch, or names it.
// Every other field of every song (each drawn, lyrics long and short) stays as it was throughout.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <memory>
#include <ostream>
#include <random>

#include "batch/batch_apply.h"
#include "batch/batch_fixture.h"
#include "batch/batch_log_text.h"
#include "batch/batch_plan.h"
#include "batch/batch_recovery.h"
#include "batch/batch_undo.h"
#include "platform/parallel.h"
#include "store/deleted_bundle.h"
#include "support/drawn_songs.h"
#include "support/power_cut.h"
#include "support/temp_env.h"

namespace batchtest {
namespace {

// Write groups of 4, 8 and 8 files, then the songs without a master in groups of their own: the
// record in parts between its first and last, the undo in several steps.
constexpr int kMasters = 20;
constexpr int kWithoutMaster = 600;
const QString kBefore = QStringLiteral("Ambient");
const QString kAfter = QStringLiteral("Power Pop");

// A song of the catalogue and its master, if it has one.
struct Tracked {
    QString song;
    Song stored;        // as the catalogue held it before the batch, every field
    QString path;       // the master's; none without one
    QByteArray before;  // its bytes before the batch
    QByteArray after;   // and as the batch left them
};

// The fields of `found` other than the genre the batch sets (and the time of its last change)
// that are not as `before` says: a batch, its recovery and its undo change nothing else.
QString changedBeyondTheGenre(const Song& before, Song found) {
    found.genre = before.genre;
    found.updatedAt = before.updatedAt;
    return drawn_songs::differences({{before.id.toQString(), before}}, {{found.id.toQString(), found}});
}

// The catalogue, its tag backups, batch log and masters in a folder of their own, and the batch.
class Catalogue {
public:
    // False when sox or lame is missing.
    bool make() {
        folder_ = testsupport::makeTempDir(QStringLiteral("power-cut-batch"));
        QDir().mkpath(folder_ + QStringLiteral("/media"));
        store_ = std::make_unique<CatalogStore>(folder_ + QStringLiteral("/data"));
        backups_.emplace(folder_ + QStringLiteral("/Tag Backups"));
        log_.emplace(folder_ + QStringLiteral("/Batch Logs"));  // made by the first batch
        DeletedBundle songs;
        std::mt19937 random(kMasters + kWithoutMaster);
        for (int i = 0; i < kMasters + kWithoutMaster; ++i) {
            const QString path = i < kMasters ? makeAudio(folder_ + QStringLiteral("/media"),
                                                          QStringLiteral("take-%1.mp3").arg(i), Audio::mp3)
                                              : QString();
            if (i < kMasters && path.isEmpty()) return false;
            // Every field a song has, so that a field the batch must leave alone is there to change;
            // long lyrics (pages of their own) for the songs with a master only, as the time the
            // test takes goes with the catalogue's size.
            Song song = drawn_songs::drawn(i, random);
            song.genre = kBefore;
            if (i >= kMasters) song.lyrics = song.lyrics.toQString().left(400);
            if (!path.isEmpty()) {
                FileLink link;
                link.songId = song.id;
                link.path = path;
                songs.files.push_back(std::move(link));
            }
            tracked_.push_back({song.id, {}, path, path.isEmpty() ? QByteArray() : fileBytes(path), {}});
            songs.songs.push_back(std::move(song));
        }
        store_->bundles().insert(songs);
        for (Tracked& one : tracked_) one.stored = store_->song(one.song).value_or(Song{});
        return true;
    }

    const QString& folder() const { return folder_; }

    // Reported done when it returns.
    void apply() {
        BatchPreset preset;
        preset.name = QStringLiteral("Genre");
        preset.values[QStringLiteral("genre")] = kAfter;
        preset.toCatalog = true;
        preset.toFiles = true;
        std::vector<Song> songs = store_->songs().toVector();
        BatchEngine::apply(*store_, *backups_, *log_, BatchEngine::plan(songs, preset, *store_), preset.name);
        for (Tracked& one : tracked_)
            if (!one.path.isEmpty()) one.after = fileBytes(one.path);
    }

    // The batch as the history lists it; none when there is none.
    std::optional<BatchSummary> listed() const {
        const QList<BatchSummary> summaries = log_->summaries();
        EXPECT_LE(summaries.size(), 1);
        if (summaries.isEmpty()) return std::nullopt;
        EXPECT_TRUE(summaries[0].unreadable.isEmpty()) << summaries[0].unreadable.toStdString();
        return summaries[0];
    }

    // The undo as the batch screen runs it (each catalogue step handed over at once); the
    // record it saved.
    BatchRecord undo(const BatchSummary& batch) {
        const auto undo = BatchUndo::load(*backups_, *log_, batch);
        return undo->run(*store_, store_->snapshot(), Work{}, [](const std::function<void()>& step) { step(); });
    }

    // The program ends with the power, and starts again on what the disk holds.
    void restart(PowerCut::Layer& layer) {
        store_.reset();
        Parallel::drain();  // the work its pool had under way ends with it
        layer.restoreDurable();
        store_ = std::make_unique<CatalogStore>(folder_ + QStringLiteral("/data"));
        BatchRecovery::recoverInterrupted(*log_, *backups_);
    }

    // Every song and master as before the batch or as the batch left it, every other field of
    // the song as it was; with `whole`, all of them as `whole` says.
    enum class State { before, after, either };
    void expectEach(State whole, const char* when) const {
        QStringList neither;
        QStringList otherwise;  // not as `whole` says
        for (const Tracked& one : tracked_) {
            const std::optional<Song> song = store_->song(one.song);
            if (!song) {
                neither.append(one.song);
                continue;
            }
            const bool songBefore = song->genre == kBefore;
            if (!songBefore && song->genre != kAfter) neither.append(song->title);
            if (const QString changed = changedBeyondTheGenre(one.stored, *song); !changed.isEmpty())
                neither.append(changed);
            if (whole != State::either && songBefore != (whole == State::before)) otherwise.append(song->title);
            if (one.path.isEmpty()) continue;
            const QByteArray bytes = fileBytes(one.path);
            const bool fileBefore = bytes == one.before;
            if (!fileBefore && bytes != one.after) neither.append(one.path);
            if (whole != State::either && fileBefore != (whole == State::before)) otherwise.append(one.path);
        }
        EXPECT_TRUE(neither.isEmpty()) << when << ", neither before the batch nor as it left them: "
                                       << neither.join(", ").toStdString();
        EXPECT_TRUE(otherwise.isEmpty()) << when << ", not " << (whole == State::before ? "before" : "after")
                                         << " the batch: " << otherwise.join(", ").toStdString();
    }

    // After an undo: each song and master as before the batch, or named as left.
    void expectUndone(const BatchRecord& record, const char* when) const {
        const BatchUndoLeft left = record.undoLeft.value_or(BatchUndoLeft{});
        EXPECT_EQ(record.undoneAt.has_value(), !record.undoLeft.has_value()) << when;
        QStringList unnamed;
        for (const Tracked& one : tracked_) {
            const std::optional<Song> song = store_->song(one.song);
            if (!song || (song->genre != kBefore && !left.songIDs.contains(one.song)))
                unnamed.append(song ? QString(song->title) : one.song);
            if (song && !left.songIDs.contains(one.song))
                if (const QString changed = changedBeyondTheGenre(one.stored, *song); !changed.isEmpty())
                    unnamed.append(changed);
            if (!one.path.isEmpty() && fileBytes(one.path) != one.before && !left.files.contains(one.path))
                unnamed.append(one.path);
        }
        EXPECT_TRUE(unnamed.isEmpty()) << when
                                       << ", neither put back nor named as left: " << unnamed.join(", ").toStdString();
    }

    // The undo of whatever the history lists, once more when it left something.
    void undoWhatIsListed(const char* when) {
        const std::optional<BatchSummary> batch = listed();
        if (!batch) {
            expectEach(State::before, "nothing changed without a record");
            return;
        }
        if (batch->undoneAt) return;
        expectUndone(undo(*batch), when);
    }

private:
    QString folder_;
    std::unique_ptr<CatalogStore> store_;
    std::optional<TagBackupStore> backups_;
    std::optional<BatchLog> log_;
    std::vector<Tracked> tracked_;
};

// How many calls a step makes under the catalogue's folder, in a catalogue like the tests':
// where the power may go.
struct Calls {
    size_t all = 0;
    size_t folderFlushes = 0;

    static Calls of(const PowerCut::Layer& layer) {
        const std::vector<PowerCut::Event> events = layer.events();
        return {events.size(), size_t(std::count_if(events.begin(), events.end(), [](const PowerCut::Event& event) {
                    return event.kind == PowerCut::Event::Kind::flushFolder;
                }))};
    }
};

// Calls of a batch, and of its undo, counted once for the test program.
const Calls& callsOfABatch() {
    static const Calls calls = [] {
        Catalogue catalogue;
        if (!catalogue.make()) return Calls{};
        const PowerCut::Layer layer(catalogue.folder(), 0);
        catalogue.apply();
        return Calls::of(layer);
    }();
    return calls;
}

const Calls& callsOfAnUndo() {
    static const Calls calls = [] {
        Catalogue catalogue;
        if (!catalogue.make()) return Calls{};
        catalogue.apply();
        const PowerCut::Layer layer(catalogue.folder(), 0);
        catalogue.undo(*catalogue.listed());
        return Calls::of(layer);
    }();
    return calls;
}

// Where the power goes, drawn from the seed: after any one of the step's calls (half the seeds),
// right after one that brought a folder's names to the disk, where an order of flushes that is
// wrong shows (a quarter), or just after the step was reported done (a quarter).
struct CutPoint {
    size_t after = 0;  // 0: after the step
    std::optional<PowerCut::Event::Kind> of;
};

CutPoint cutPoint(std::uint64_t seed, const Calls& (*callsOfTheStep)()) {
    std::mt19937_64 random(seed);
    const auto any = [&](size_t count) { return std::uniform_int_distribution<size_t>(1, count)(random); };
    switch (seed % 4) {
        case 0:
            return {};
        case 1:
            return {any(callsOfTheStep().folderFlushes), PowerCut::Event::Kind::flushFolder};
        default:
            return {any(callsOfTheStep().all), std::nullopt};
    }
}

std::ostream& operator<<(std::ostream& out, const CutPoint& cut) {
    if (cut.after == 0) return out << "the power goes just after the step";
    return out << "the power goes after call " << cut.after << (cut.of ? " of its folder flushes" : "");
}

class PowerCutBatch : public ::testing::TestWithParam<std::uint64_t> {
protected:
    void SetUp() override {
        if (!catalogue.make()) GTEST_SKIP() << "sox or lame is missing";
    }

    Catalogue catalogue;
};

TEST_P(PowerCutBatch, DuringTheBatch) {
    const CutPoint cut = cutPoint(GetParam(), callsOfABatch);
    SCOPED_TRACE(::testing::Message() << cut);
    PowerCut::Layer layer(catalogue.folder(), GetParam(), {.torn = true});
    if (cut.after > 0) layer.cutAfter(cut.after, cut.of);
    catalogue.apply();
    const bool reported = !layer.isCut();
    layer.cut();
    catalogue.restart(layer);

    catalogue.expectEach(reported ? Catalogue::State::after : Catalogue::State::either, "after the start");
    const std::optional<BatchSummary> batch = catalogue.listed();
    if (reported) {
        ASSERT_TRUE(batch) << "the batch was reported done";
    }
    if (batch) {
        const bool finished =
            batch->log.lastStartingWith(QStringLiteral("Finished: ")) >= 0 && !BatchLogText::wasInterrupted(batch->log);
        if (finished) catalogue.expectEach(Catalogue::State::after, "a record that says the batch finished");
    }
    catalogue.undoWhatIsListed("the undo after the start");
}

TEST_P(PowerCutBatch, DuringItsUndo) {
    catalogue.apply();
    const std::optional<BatchSummary> applied = catalogue.listed();
    ASSERT_TRUE(applied);
    const CutPoint cut = cutPoint(GetParam(), callsOfAnUndo);
    SCOPED_TRACE(::testing::Message() << cut);
    PowerCut::Layer layer(catalogue.folder(), GetParam(), {.torn = true});
    if (cut.after > 0) layer.cutAfter(cut.after, cut.of);
    const BatchRecord undone = catalogue.undo(*applied);
    const bool reported = !layer.isCut();
    layer.cut();
    catalogue.restart(layer);

    catalogue.expectEach(reported && undone.undoneAt ? Catalogue::State::before : Catalogue::State::either,
                         "after the start");
    const std::optional<BatchSummary> batch = catalogue.listed();
    ASSERT_TRUE(batch);
    if (reported) {
        EXPECT_EQ(batch->undoneAt.has_value(), undone.undoneAt.has_value()) << "the undo was reported";
        EXPECT_EQ(batch->undoLeft, undone.undoLeft) << "the undo was reported";
    }
    if (batch->undoneAt) catalogue.expectEach(Catalogue::State::before, "a record that says the batch was undone");
    catalogue.undoWhatIsListed("the undo after the start");
}

INSTANTIATE_TEST_SUITE_P(Seeds, PowerCutBatch, ::testing::Range<std::uint64_t>(1, 33),
                         [](const auto& info) { return "seed" + std::to_string(info.param); });

}  // namespace
}  // namespace batchtest
