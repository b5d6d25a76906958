// A batch over 2,000 songs with one-second MP3 masters (artist, a copyright line with a token
// and the title token in the copyright): planning from a snapshot, applying it as the batch
// screen does (files on a job, catalogue steps on the main thread), the same apply blocking
// the main thread, and 2,000 single TagWriter::write calls of the same changes in one loop
// (and, for reference, four at once). Every write is verified, backed up and flushed in each
// case. Then a new genre for a whole catalogue of 100,000 songs, in the catalogue alone, as the
// batch screen applies it: the cost of its record, saved in parts, each flushed before the songs
// it records change.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "app/core/job_runner.h"
#include "audio/reader/bench_files.h"
#include "batch/batch_apply.h"
#include "batch/batch_plan.h"
#include "model/catalog_fixture.h"
#include "model/file_status.h"
#include "platform/parallel.h"
#include "store/catalog_store.h"
#include "store/deleted_bundle.h"

namespace {

constexpr int kSongs = 2000;

struct Setup {
    QTemporaryDir dir;
    QString pristine;  // the masters as made
    QString media;     // the masters the batch writes
    std::unique_ptr<CatalogStore> store;
    DeletedBundle bundle;
    BatchPreset preset;
    int round = 0;
    bool ok = false;
};

Setup& setup() {
    static Setup s = [] {
        Setup s;
        s.pristine = s.dir.filePath("pristine");
        s.media = s.dir.filePath("media");
        QDir().mkpath(s.pristine);
        QDir().mkpath(s.media);
        QDir().mkpath(s.dir.filePath("sources"));
        const auto sources = benchfiles::makeSources(s.dir.filePath("sources"));
        if (!sources.ok) return s;
        const QStringList paths = benchfiles::writeLibrary(s.pristine, sources, kSongs, 0, 0);
        s.store = std::make_unique<CatalogStore>(s.dir.filePath("data"));
        for (int i = 0; i < paths.size(); ++i) {
            Song song;
            song.title = QStringLiteral("Song %1").arg(i);
            song.artist = QStringLiteral("Someone");
            song.addedAt = Date{1.7e9 + i};
            FileLink link;
            link.songId = song.id;
            link.path = s.media + QLatin1Char('/') + QFileInfo(paths[i]).fileName();
            s.bundle.songs.push_back(song);
            s.bundle.files.push_back(link);
        }
        s.store->bundles().insert(s.bundle);
        s.preset.values = {{"artist", "DJ Testwave"}, {"copyright", "© {year} {title}"}};
        s.preset.toCatalog = true;
        s.preset.toFiles = true;
        s.ok = true;
        return s;
    }();
    return s;
}

// The masters and the songs as before any batch; fresh folders for backups and logs.
struct Round {
    TagBackupStore backups;
    BatchLog log;
};

Round reset(Setup& s) {
    for (const FileLink& link : s.bundle.files) {
        const QString source = s.pristine + QLatin1Char('/') + QFileInfo(link.path).fileName();
        QFile::remove(link.path);
        QFile::copy(source, link.path);
        FileStatus::shared().forget(link.path);
    }
    s.store->bundles().insert(s.bundle);
    const QString round = s.dir.filePath(QStringLiteral("round-%1").arg(++s.round));
    return {TagBackupStore(round + "/Tag Backups"), BatchLog(round + "/Batch Logs")};
}

std::vector<BatchRow> plan(Setup& s) {
    const auto snapshot = s.store->snapshot();
    return BatchEngine::plan(snapshot->songs().toVector(), s.preset, *snapshot);
}

// Runs `batch` as the batch screen does: its files on a job, each catalogue step posted back;
// done once the replaced files are freed too (a user waits for that as well).
void applyAsTheScreenDoes(BatchApply& batch) {
    JobRunner runner;
    const auto job = runner.run(
        {"Applying"},
        [&batch](const JobContext& work) {
            batch.writeFiles(work, [&work](std::function<void()> step) { work.post(std::move(step)); });
        },
        [] {});
    runner.waitFor(job, 600000);
    Parallel::drain();
}

void BM_Plan2000(benchmark::State& state) {
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("could not make the masters");
    reset(s);
    for (auto _ : state) {
        const auto rows = plan(s);
        if (rows.size() != size_t(kSongs) || rows.front().tags.isEmpty()) return state.SkipWithError("bad plan");
    }
    state.SetItemsProcessed(state.iterations() * kSongs);
}

void BM_Apply2000_Job(benchmark::State& state) {
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("could not make the masters");
    for (auto _ : state) {
        state.PauseTiming();
        const Round round = reset(s);
        const auto rows = plan(s);
        state.ResumeTiming();
        auto batch = BatchApply::start(*s.store, round.backups, round.log, rows, "Bench");
        applyAsTheScreenDoes(*batch);
        if (batch->record().filesWritten.size() != kSongs) return state.SkipWithError("not every file was written");
    }
    state.SetItemsProcessed(state.iterations() * kSongs);
}

void BM_Apply2000_Blocking(benchmark::State& state) {
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("could not make the masters");
    for (auto _ : state) {
        state.PauseTiming();
        const Round round = reset(s);
        const auto rows = plan(s);
        state.ResumeTiming();
        const BatchRecord record = BatchEngine::apply(*s.store, round.backups, round.log, rows, "Bench");
        Parallel::drain();
        if (record.filesWritten.size() != kSongs) return state.SkipWithError("not every file was written");
    }
    state.SetItemsProcessed(state.iterations() * kSongs);
}

void BM_SingleWrites2000_Sequential(benchmark::State& state) {
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("could not make the masters");
    for (auto _ : state) {
        state.PauseTiming();
        const Round round = reset(s);
        const auto rows = plan(s);
        state.ResumeTiming();
        for (const BatchRow& row : rows) {
            const TagWriteResult result = TagWriter::write(*row.file, row.edit, "Bench", std::nullopt, round.backups);
            FileStatus::shared().forget(result.url);
        }
        Parallel::drain();
    }
    state.SetItemsProcessed(state.iterations() * kSongs);
}

// The same single writes, four at once with nothing else: how far the writer itself goes with
// as many files in flight as the batch has.
void BM_SingleWrites2000_FourAtOnce(benchmark::State& state) {
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("could not make the masters");
    for (auto _ : state) {
        state.PauseTiming();
        const Round round = reset(s);
        const auto rows = plan(s);
        state.ResumeTiming();
        Parallel::forEach(rows.size(),
                          [&](size_t i) {
                              const TagWriteResult result =
                                  TagWriter::write(*rows[i].file, rows[i].edit, "Bench", std::nullopt, round.backups);
                              FileStatus::shared().forget(result.url);
                          },
                          {4, 1});
        Parallel::drain();
    }
    state.SetItemsProcessed(state.iterations() * kSongs);
}

constexpr int kWholeCatalogue = 100'000;

struct WholeCatalogue {
    QTemporaryDir dir;
    std::unique_ptr<CatalogStore> store;
    DeletedBundle bundle;  // the songs as before any batch
    int round = 0;
};

WholeCatalogue& wholeCatalogue() {
    static WholeCatalogue w = [] {
        WholeCatalogue w;
        w.bundle.songs = benchdata::makeSongs(kWholeCatalogue);
        w.store = std::make_unique<CatalogStore>(w.dir.filePath("data"));
        w.store->bundles().insert(w.bundle);
        return w;
    }();
    return w;
}

void BM_ApplyCatalogOnly100000_Job(benchmark::State& state) {
    WholeCatalogue& w = wholeCatalogue();
    for (auto _ : state) {
        state.PauseTiming();
        w.store->bundles().insert(w.bundle);
        const QString round = w.dir.filePath(QStringLiteral("round-%1").arg(++w.round));
        const TagBackupStore backups(round + "/Tag Backups");
        const BatchLog log(round + "/Batch Logs");
        BatchPreset preset;
        preset.values = {{"genre", QStringLiteral("Round %1").arg(w.round)}};
        preset.toCatalog = true;
        const auto snapshot = w.store->snapshot();
        std::vector<BatchRow> rows = BatchEngine::plan(snapshot->songs().toVector(), preset, *snapshot);
        state.ResumeTiming();
        auto batch = BatchApply::start(*w.store, backups, log, std::move(rows), "Bench");
        applyAsTheScreenDoes(*batch);
        if (batch->record().songsBefore.size() != size_t(kWholeCatalogue))
            return state.SkipWithError("not every song was changed");
    }
    state.SetItemsProcessed(state.iterations() * kWholeCatalogue);
}

}  // namespace

BENCHMARK(BM_Plan2000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Apply2000_Job)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_Apply2000_Blocking)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_SingleWrites2000_Sequential)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_SingleWrites2000_FourAtOnce)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ApplyCatalogOnly100000_Job)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
