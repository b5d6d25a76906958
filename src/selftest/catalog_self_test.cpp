/*
 * Runs two end-to-end checks in a scratch folder and reports every finding through the check
 * callback. batchChecks builds a three-song catalogue with WAV masters, plans a batch preset as a
 * timed job over a store snapshot, applies it to catalogue rows and file tags, then undoes it and
 * compares whole-file checksums with those taken before anything ran. registrationChecks fills a
 * second store with sixteen songs, plans registration batches, compares a sorted summary of kinds
 * and counts, and checks two deposit file names. runCatalog calls them in that order, the second
 * in a "reg" subfolder, and turns an exception from either into one failed check.
 */
#include "selftest/catalog_self_test.h"

#include <QDir>
#include <QStringList>
#include <algorithm>
#include <memory>

#include "audio/reader/tag_reader.h"
#include "audio/writer/tag_backup_store.h"
#include "batch/batch_apply.h"
#include "batch/batch_plan.h"
#include "batch/batch_tokens.h"
#include "batch/batch_undo.h"
#include "model/fmt.h"
#include "platform/error.h"
#include "registration/registration_planner.h"
#include "selftest/audio_fixtures.h"
#include "selftest/evidence.h"
#include "store/catalog_store.h"

namespace TagSelfTest {

namespace {

// Used only for the single failed check runCatalog reports when a step throws.
const QString failureLabel = QStringLiteral("Batch/registration tests");
// The work whose deposit copies are named: a title of two capitalised words and "!".
const QString depositTitle = QStringLiteral("Paper Lanterns!");

// Parses a fixed date text; a text that does not parse gives a default Date instead of failing.
Date day(const char* text) { return Fmt::parseDate(QString::fromLatin1(text)).value_or(Date{}); }

// Three songs by "Someone", each with a short WAV master in `media`; song 1 is released.
struct BatchCatalogue {
    DeletedBundle bundle;
    // Master paths in song order, matching the bundle's songs and links, so front() is song 1's
    // file.
    QStringList masters;
};

// Song n gets file batch-(n-1).wav of 0.2 seconds, linked as its "Master Audio". Only song 1 is
// Released with a release date; songs 2 and 3 are Mastered with none.
BatchCatalogue batchCatalogue(const QString& media) {
    BatchCatalogue made;
    made.bundle.label = QStringLiteral("test");
    for (int n = 1; n <= 3; ++n) {
        Song song;
        song.title = QStringLiteral("Batch Song ") + QString::number(n);
        song.artist = QStringLiteral("Someone");
        song.dateCreated = Fmt::parseDate(QStringLiteral("2025-01-0") + QString::number(n));
        if (n == 1) {
            song.status = QStringLiteral("Released");
            song.dateReleased = day("2025-05-01");
        } else {
            song.status = QStringLiteral("Mastered");
        }
        const QString path = media + QStringLiteral("/batch-") + QString::number(n - 1) + QStringLiteral(".wav");
        // If writing the fixture throws, the exception leaves batchChecks and is reported by
        // runCatalog's catch.
        writeFixture(path, wav({.seconds = 0.2}));
        FileLink link;
        link.songId = song.id;
        link.kind = QStringLiteral("Master Audio");
        link.path = path;
        made.bundle.songs.push_back(song);
        made.bundle.files.push_back(link);
        made.masters << path;
    }
    return made;
}

// One entry per path, in order; a file whose checksum cannot be taken gives an absent entry rather
// than being skipped.
std::vector<std::optional<QString>> fingerprints(const QStringList& paths) {
    std::vector<std::optional<QString>> sums;
    for (const QString& path : paths) sums.push_back(Evidence::fileChecksum(path));
    return sums;
}

bool sameFingerprints(const std::vector<std::optional<QString>>& a, const std::vector<std::optional<QString>>& b) {
    // Empty lists never match, so a run with no masters cannot pass, and Evidence::same fails on
    // any absent entry, so an unreadable file never counts as restored.
    if (a.size() != b.size() || a.empty()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!Evidence::same(a[i], b[i])) return false;
    return true;
}

BatchPreset batchPreset() {
    BatchPreset preset = BatchPresets::seeds().first();
    preset.values[BatchFields::rawValue(BatchField::copyright)] = QStringLiteral("© {year} Ardenholt");
    preset.addWriterIfMissing = true;
    return preset;
}

// Reads the store's songs at call time, so calls after apply and after undo see the state at that
// moment; nullopt when no song has the title.
std::optional<Song> songTitled(const CatalogStore& store, const QString& title) {
    for (const Song& song : store.songs())
        if (song.title == title) return song;
    return std::nullopt;
}

// Each entry is one row's catalogue plus tag change count: rows with 2+3 and 1+0 changes give "[5,
// 1]".
QString changeCounts(const std::vector<BatchRow>& rows) {
    QStringList counts;
    for (const BatchRow& row : rows) counts << QString::number(row.catalog.size() + row.tags.size());
    return QLatin1Char('[') + counts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Twelve unreleased demos, three tracks of one album and a lone single, each by one writer.
DeletedBundle registrationCatalogue() {
    DeletedBundle bundle;
    bundle.label = QStringLiteral("reg");
    Release album;
    album.title = QStringLiteral("Harbour Lights");
    album.type = QStringLiteral("Album");
    album.releaseDate = day("2025-09-01");
    // Each song gets one credit with a split of 100; released songs also get the album's date as
    // their release date. Returns the id so a track can point at the song.
    auto addSong = [&](const QString& title, bool released) {
        Song song;
        song.title = title;
        song.status = released ? QStringLiteral("Released") : QStringLiteral("Mastered");
        song.dateCreated = day("2025-02-02");
        if (released) song.dateReleased = day("2025-09-01");
        Credit credit;
        credit.songId = song.id;
        credit.name = QStringLiteral("Ardenholt");
        credit.split = 100;
        bundle.songs.push_back(song);
        bundle.credits.push_back(credit);
        return song.id;
    };
    // Demos 1 to 12 become bundle.songs[0] to [11]; the album tracks follow as [12] to [14] and
    // the lone single is [15].
    for (int n = 1; n <= 12; ++n) addSong(QStringLiteral("Demo ") + QString::number(n), false);
    for (int n = 1; n <= 3; ++n) {
        ReleaseTrack track;
        track.releaseId = album.id;
        track.songId = addSong(QStringLiteral("Album Track ") + QString::number(n), true);
        track.trackNumber = n;
        bundle.tracks.push_back(track);
    }
    addSong(QStringLiteral("Lone Single"), true);
    bundle.releases.push_back(album);
    return bundle;
}

// Sorted so the comparison ignores the plan's batch order; the sort is by text, so "gruwSR:10"
// comes before "gruwSR:2".
QStringList batchSummary(const RegPlan& plan) {
    QStringList summary;
    for (const RegBatch& batch : plan.batches)
        summary << RegKinds::id(batch.kind) + QLatin1Char(':') + QString::number(batch.works.size());
    std::sort(summary.begin(), summary.end());
    return summary;
}

void batchChecks(const SelfTestCheck& check, const QString& folder, TimedJobs& jobs) {
    CatalogStore store(folder);
    const TagBackupStore backups(folder + QStringLiteral("/Tag Backups"));
    // The tag backups and the batch log both live under `folder`, so nothing the batch writes
    // leaves it.
    const BatchLog log = BatchLog::inDataFolder(folder);
    const QString media = folder + QStringLiteral("/media");
    QDir().mkpath(media);
    const BatchCatalogue made = batchCatalogue(media);
    store.bundles().insert(made.bundle);
    // Checksums taken before any batch work; the byte-for-byte undo check compares against these.
    const auto before = fingerprints(made.masters);
    const BatchPreset preset = batchPreset();
    // The expected artist after apply is read from the preset, not written out here.
    const QString seedArtist = preset.value(BatchField::artist);

    // For song 1, {year} comes from its 2025 creation date and {title} from its title.
    check(QStringLiteral("Tokens resolve per song"),
          BatchEngine::resolve(QStringLiteral("© {year} {title}"), made.bundle.songs.front(), store, std::nullopt) ==
              QStringLiteral("© 2025 Batch Song 1"),
          {});

    // Planned over a snapshot: the master files are read off the main thread.
    auto rows = std::make_shared<std::vector<BatchRow>>();
    // The job gets a snapshot and a copy of the songs by value, so it never reads the live store;
    // the shared rows pointer outlives the lambda.
    const std::optional<QString> planFailure =
        jobs.run(QStringLiteral("Planning the batch"),
                 [rows, snapshot = store.snapshot(), songs = store.songs().toVector(), preset](const JobContext& job) {
                     *rows = BatchEngine::plan(songs, preset, *snapshot, job);
                 });
    // After a failure the preview sees an empty list, so everyRowChanges is false and the detail
    // is the failure text.
    if (planFailure) rows = std::make_shared<std::vector<BatchRow>>();  // the job may still be writing the old one
    // Passes only with exactly three rows, each changing both catalogue fields and tags.
    bool everyRowChanges = rows->size() == 3;
    for (const BatchRow& row : *rows)
        everyRowChanges = everyRowChanges && !row.catalog.isEmpty() && !row.tags.isEmpty();
    check(QStringLiteral("Batch preview"), !planFailure && everyRowChanges, planFailure.value_or(changeCounts(*rows)));

    // The apply starts on the main thread with the planned rows; the job writes files and sends
    // each main-thread step back through job.post.
    auto batch = BatchApply::start(store, backups, log, *rows, QStringLiteral("My 2025 songs"));
    std::optional<QString> applyFailure =
        jobs.run(QStringLiteral("Applying the batch"), [batch](const JobContext& job) {
            batch->writeFiles(job, [&job](std::function<void()> step) { job.post(std::move(step)); });
        });
    // A job that ended without error but left the batch unfinished still fails.
    if (!applyFailure && !batch->finished()) applyFailure = QStringLiteral("the batch did not finish");
    // Taken even after a failure: its log is the apply check's detail and the undo needs it.
    const BatchRecord record = batch->record();
    const std::optional<Song> applied = songTitled(store, QStringLiteral("Batch Song 1"));
    const QList<Credit> writers = applied ? store.writersFor(applied->id) : QList<Credit>{};
    const FileMetadata tags = TagReader::read(made.masters.front());
    check(QStringLiteral("Batch apply catalog + files"),
          !applyFailure && record.filesWritten.size() == 3 && applied && applied->artist == seedArtist &&
              applied->label == QStringLiteral("Tamsel Records") &&
              applied->copyrightLine == QStringLiteral("© 2025 Ardenholt") && !writers.isEmpty() &&
              writers.first().name == QStringLiteral("Ardenholt") &&
              tags.value(TagKey::composer) == QStringLiteral("Ardenholt") && tags.value(TagKey::artist) == seedArtist,
          applyFailure.value_or(record.log.join(QStringLiteral(" | "))));

    // Undo runs only after a successful apply; otherwise both undo checks fail with this reason.
    std::optional<QString> undoFailure =
        applyFailure ? std::optional(QStringLiteral("the batch was not applied")) : std::nullopt;
    if (!undoFailure) {
        auto undo = BatchUndo::start(store, backups, log, record);
        undoFailure =
            jobs.run(QStringLiteral("Undoing the batch"), [undo](const JobContext& job) { undo->restoreFiles(job); });
        // A finish without an undoneAt time counts as an unfinished undo.
        if (!undoFailure && !undo->finish().undoneAt) undoFailure = QStringLiteral("the undo did not finish");
    }
    const std::optional<Song> undone = songTitled(store, QStringLiteral("Batch Song 1"));
    // Song 1 must be back to its own artist, no label and no writers, since the writer came from
    // the preset.
    check(QStringLiteral("Batch undo restores catalog"),
          !undoFailure && undone && undone->artist == QStringLiteral("Someone") && undone->label.isEmpty() &&
              store.writersFor(undone->id).isEmpty(),
          undoFailure.value_or(QString()));
    // Fresh checksums of every master must equal the ones taken before planning.
    check(QStringLiteral("Batch undo restores files byte for byte"),
          !undoFailure && sameFingerprints(fingerprints(made.masters), before), undoFailure.value_or(QString()));
}

void registrationChecks(const SelfTestCheck& check, const QString& folder) {
    CatalogStore store(folder);
    const DeletedBundle bundle = registrationCatalogue();
    store.bundles().insert(bundle);
    const RegSettings settings;
    // Planned with default settings over every song in this second store.
    const QStringList summary = batchSummary(RegistrationPlanner::plan(store.songs().toVector(), store, settings));
    // Listed in the text order batchSummary sorts into.
    const QStringList expected{QStringLiteral("gramPA:3"), QStringLiteral("gramSR:3"), QStringLiteral("gruwSR:10"),
                               QStringLiteral("gruwSR:2"), QStringLiteral("singleApp:1")};
    check(QStringLiteral("Copyright batching follows the limits"), summary == expected,
          summary.join(QStringLiteral(", ")));

    // bundle.songs[12] is "Album Track 1"; its track and title are overridden so the expected
    // names are fixed.
    RegWork work = RegistrationPlanner::work(bundle.songs[12], RegKind::gramPA, store, settings);
    work.track = 2;
    work.title = depositTitle;
    // Track 2 gives the "02" prefix, followed by the title lower-cased with its space and "!"
    // dropped.
    check(QStringLiteral("GRAM deposit name = track number + title"),
          RegistrationPlanner::depositName(work, RegKind::gramPA, QStringLiteral("mp3")) ==
              QStringLiteral("02paperlanterns.mp3"),
          {});
    // Here the title is kept exactly, punctuation and spaces included, with the extension added.
    check(QStringLiteral("GRUW deposit name = exact title"),
          RegistrationPlanner::depositName(work, RegKind::gruwSR, QStringLiteral("wav")) ==
              QStringLiteral("Paper Lanterns!.wav"),
          {});
}

}  // namespace

// Checks reported before a throw stay reported; a throw in batchChecks means registrationChecks
// does not run.
void runCatalog(const SelfTestCheck& check, const QString& folder, TimedJobs& jobs) {
    try {
        batchChecks(check, folder, jobs);
        registrationChecks(check, folder + QStringLiteral("/reg"));
    } catch (const std::exception& error) {
        check(failureLabel, false, errorText(error));
    }
}

}  // namespace TagSelfTest
