// Imports as the window runs them: the plan and the backup-and-write as jobs on other
// threads, and only the preparing and the adopting on the main thread. Each benchmark
// names the main thread's share beside the whole.
//
// - Three royalty lines into the benchmark catalogue of 100,000 songs (5 credits, 2 lines
//   and a file link each), the before-import backup of that catalogue included.
// - The songs sheet of 100,000 songs into an empty catalogue: the longest main-thread step;
//   and, all on one thread, through ImportWriter against a backup with insert() and its reload.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <future>

#include "exchange/csv_exports.h"
#include "exchange/import_writer.h"
#include "exchange/royalty_import.h"
#include "exchange/songs_import.h"
#include "store/catalog_bench_data.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// What an import cost: on the main thread (the longest step and the sum) and in all.
struct Timing {
    double longestMainStep = 0;
    double mainTotal = 0;
    double whole = 0;
    double plan = 0;       // the plan, on its own thread
    double steps[3] = {};  // on the main thread: snapshot, prepare, finish
};

// Runs the steps as the window does: the plan and the write elsewhere, the rest here.
template <class Plan>
Timing importAsTheWindowDoes(CatalogStore& store, Plan plan) {
    Timing timing;
    const Clock::time_point start = Clock::now();
    int stepNumber = 0;
    const auto onMain = [&](auto&& step) {
        const Clock::time_point at = Clock::now();
        step();
        const double ms = msSince(at);
        timing.steps[stepNumber++] = ms;
        timing.longestMainStep = std::max(timing.longestMainStep, ms);
        timing.mainTotal += ms;
    };
    CatalogSnapshotPtr snapshot;
    onMain([&] { snapshot = store.snapshot(); });
    const Clock::time_point planStart = Clock::now();
    DeletedBundle bundle =
        std::async(std::launch::async, [&] { return plan(*std::exchange(snapshot, nullptr)); }).get();
    timing.plan = msSince(planStart);
    ImportWriter::Ticket ticket;
    onMain([&] { ticket = ImportWriter::prepare(store, std::move(bundle)); });
    ImportWriter::Written written =
        std::async(std::launch::async, [&] { return ImportWriter::run(std::move(ticket)); }).get();
    onMain([&] { ImportWriter::finish(store, std::move(written)); });
    timing.whole = msSince(start);
    return timing;
}

void report(benchmark::State& state, const std::vector<Timing>& runs) {
    const auto median = [&](double Timing::*field) {
        std::vector<double> values;
        for (const Timing& t : runs) values.push_back(t.*field);
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    double longest = 0;
    for (const Timing& t : runs) longest = std::max(longest, t.longestMainStep);
    state.counters["main_thread_ms"] = median(&Timing::mainTotal);
    state.counters["longest_main_step_ms"] = longest;
    state.counters["whole_ms"] = median(&Timing::whole);
    state.counters["plan_ms"] = median(&Timing::plan);
    const char* names[] = {"snapshot_max_ms", "prepare_max_ms", "finish_max_ms"};
    for (int i = 0; i < 3; ++i) {
        double most = 0;
        for (const Timing& t : runs) most = std::max(most, t.steps[i]);
        state.counters[names[i]] = most;
    }
}

}  // namespace

static void BM_ImportThreeRoyaltyLines_100kCatalogue(benchmark::State& state) {
    CatalogStore& store = *benchdata::storedCatalogue(100'000).store;
    store.index();
    const QString text = QStringLiteral(
                             "Title,Source,Payer,Amount,Currency\n%1,Streaming,DSP,12.50,USD\n"
                             "%2,Streaming,DSP,3.00,USD\n%3,Sync,Agency,150,USD\n")
                             .arg(store.songs()[10].title, store.songs()[5000].title, store.songs()[90000].title);
    const Importer::RoyaltyOptions options = Importer::RoyaltyOptions::current();
    std::vector<Timing> runs;
    for (auto _ : state) {
        const size_t before = store.royalties().size();
        runs.push_back(importAsTheWindowDoes(store, [&](const CatalogReader& catalog) {
            return Importer::planRoyalties(text, catalog, options).bundle;
        }));
        if (store.royalties().size() != before + 3) state.SkipWithError("the lines did not arrive");
    }
    report(state, runs);
}

namespace {

// The songs sheet of 100,000 songs, made once.
const QString& songsSheet() {
    static const QString sheet = [] {
        QTemporaryDir dir;
        CatalogStore source(dir.path());
        source.bundles().insert(
            DeletedBundle{.songs = benchdata::makeSongs(100'000), .label = QStringLiteral("bench")});
        return Exporter::songsCSV(source);
    }();
    return sheet;
}

// The same sheet planned and written on one thread, start to end: through ImportWriter (the
// write, then memory patched or swapped), or as imports were written before, a backup and
// then insert() with the reload of every list. Same inputs, same run.
void importOnOneThread(benchmark::State& state, bool throughImportWriter) {
    const QString& sheet = songsSheet();
    const Importer::SongsOptions options = Importer::SongsOptions::current();
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<QTemporaryDir>();
        auto store = std::make_unique<CatalogStore>(dir->path());
        state.ResumeTiming();
        DeletedBundle bundle = Importer::planSongs(sheet, *store, options).bundle;
        if (throughImportWriter) {
            ImportWriter::write(*store, std::move(bundle));
        } else {
            store->backups().backupNow(QStringLiteral("before-import"));
            store->bundles().insert(std::move(bundle));
        }
        store->index();  // built on the pool by the one, on the next read by the other
        if (store->songs().size() != 100'000) state.SkipWithError("not every song arrived");
        state.PauseTiming();
        store.reset();
        dir.reset();
        state.ResumeTiming();
    }
}

}  // namespace

static void BM_SongsCSV_100k_OneThread_ImportWriter(benchmark::State& state) { importOnOneThread(state, true); }
static void BM_SongsCSV_100k_OneThread_BackupInsertReload(benchmark::State& state) { importOnOneThread(state, false); }

static void BM_ImportSongsCSV_100k_IntoEmptyCatalogue(benchmark::State& state) {
    const QString& sheet = songsSheet();
    const Importer::SongsOptions options = Importer::SongsOptions::current();
    std::vector<Timing> runs;
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<QTemporaryDir>();
        auto store = std::make_unique<CatalogStore>(dir->path());
        state.ResumeTiming();
        runs.push_back(importAsTheWindowDoes(
            *store, [&](const CatalogReader& catalog) { return Importer::planSongs(sheet, catalog, options).bundle; }));
        if (store->songs().size() != 100'000) state.SkipWithError("not every song arrived");
        state.PauseTiming();
        store.reset();
        dir.reset();
        state.ResumeTiming();
    }
    report(state, runs);
}

BENCHMARK(BM_ImportThreeRoyaltyLines_100kCatalogue)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();
BENCHMARK(BM_ImportSongsCSV_100k_IntoEmptyCatalogue)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SongsCSV_100k_OneThread_ImportWriter)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SongsCSV_100k_OneThread_BackupInsertReload)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SongsCSV_100k_OneThread_ImportWriter)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SongsCSV_100k_OneThread_BackupInsertReload)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
