// The catalogue store at 10,000, 100,000, 300,000 and 1,000,000 songs (5 credits, 2
// royalty lines and 1 file link each). Per-record operations should cost the same at
// every size. Loading is set beside SQLite's own read of the same rows.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <atomic>
#include <chrono>

#include "catalog_bench_data.h"
#include "platform/parallel.h"
#include "store/catalog_store.h"
#include "store/sqlite_db.h"
#include "store/store_edit.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// SQLite's own read of every row of the eight tables: the store's columns of each row
// taken as SQLite hands them (texts as UTF-8 bytes, numbers as numbers), one read
// connection per table side by side, as the store loads. What any load has to pay.
std::uint64_t sqliteFullRead(const QString& folder) {
    const QByteArray path = QDir(folder).filePath(QStringLiteral("Cadenzo.sqlite")).toUtf8();
    std::vector<std::string> selects;
    forEachRecordType([&]<class R>() {
        std::string columns = "\"id\"";
        for (const Column& c : R::columns()) columns += ", \"" + c.name.toStdString() + "\"";
        selects.push_back("SELECT " + columns + " FROM " + R::table + ";");
    });
    std::atomic<std::uint64_t> total = 0;
    Parallel::forEach(selects.size(), [&](size_t t) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, selects[t].c_str(), -1, &st, nullptr);
        std::uint64_t sum = 0;
        const int columns = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(st, c)) {
                    case SQLITE_TEXT:
                        sum += std::uint64_t(sqlite3_column_bytes(st, c)) + *sqlite3_column_text(st, c);
                        break;
                    case SQLITE_FLOAT:
                        sum += std::uint64_t(sqlite3_column_double(st, c));
                        break;
                    case SQLITE_INTEGER:
                        sum += std::uint64_t(sqlite3_column_int64(st, c));
                        break;
                    default:
                        break;
                }
            }
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        total += sum;
    });
    return total;
}

using benchdata::storedCatalogue;

CatalogStore& sharedStore(benchmark::State& state) {
    CatalogStore& store = *storedCatalogue(int(state.range(0))).store;
    store.index();
    return store;
}

// The song in the middle of the list, with everything that belongs to it.
DeletedBundle middleSong(const CatalogStore& store) {
    const Song song = store.songs()[store.songs().size() / 2];
    DeletedBundle b;
    b.songs = {song};
    const auto take = [](const auto& list, auto& into) { into.assign(list.begin(), list.end()); };
    take(store.creditsFor(song.id), b.credits);
    take(store.royaltiesFor(song.id), b.royalties);
    take(store.filesFor(song.id), b.files);
    return b;
}

}  // namespace

// Opening the database (tables checked and widened) and loading all eight lists; beside
// it, in the same run, SQLite's own read of the same rows (sqlite_read_ms), the
// process's resident memory with the catalogue open (resident_MiB, the benchmark's own
// copy of the catalogue included) and what opening it added (opened_resident_MiB).
static void BM_OpenAndLoad(benchmark::State& state) {
    const int songs = int(state.range(0));
    const QString folder = storedCatalogue(songs).folder;
    double sqliteSeconds = 0;
    double loadSeconds = 0;
    double resident = 0;
    double opened = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const Clock::time_point readStart = Clock::now();
        benchmark::DoNotOptimize(sqliteFullRead(folder));
        sqliteSeconds += secondsSince(readStart);
        malloc_trim(0);
        const double residentBefore = double(benchdata::residentBytes()) / (1 << 20);
        state.ResumeTiming();
        const Clock::time_point loadStart = Clock::now();
        auto store = std::make_unique<CatalogStore>(folder);
        loadSeconds += secondsSince(loadStart);
        if (store->songs().size() != size_t(songs) || store->credits().size() != size_t(songs) * 5)
            state.SkipWithError("not everything loaded");
        state.PauseTiming();
        const double residentOpen = double(benchdata::residentBytes()) / (1 << 20);
        resident = std::max(resident, residentOpen);
        opened = std::max(opened, residentOpen - residentBefore);
        store.reset();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["sqlite_read_ms"] = 1000 * sqliteSeconds / n;
    state.counters["load_ms"] = 1000 * loadSeconds / n;
    state.counters["x_sqlite_read"] = loadSeconds / sqliteSeconds;
    state.counters["resident_MiB"] = resident;
    state.counters["opened_resident_MiB"] = opened;
    state.SetItemsProcessed(state.iterations() * songs);
}

// Heap memory of a loaded catalogue with its index (SQLite's page cache included).
static void BM_MemoryLoadedWithIndex(benchmark::State& state) {
    const int songs = int(state.range(0));
    const QString folder = storedCatalogue(songs).folder;
    for (auto _ : state) {
        const long long before = benchdata::heapInUse();
        auto store = std::make_unique<CatalogStore>(folder);
        const long long loaded = benchdata::heapInUse();
        store->index();
        const long long indexed = benchdata::heapInUse();
        state.counters["loaded_MiB"] = double(loaded - before) / (1 << 20);
        state.counters["with_index_MiB"] = double(indexed - before) / (1 << 20);
        state.counters["index_MiB"] = double(indexed - loaded) / (1 << 20);
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}

// insert(bundle) of the whole catalogue into an empty one: one transaction, then the reload.
static void BM_InsertWholeCatalogue(benchmark::State& state) {
    const int songs = int(state.range(0));
    const DeletedBundle& bundle = storedCatalogue(songs).bundle;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto store = std::make_unique<CatalogStore>(dir.path());
        state.ResumeTiming();
        store->bundles().insert(bundle);
        state.PauseTiming();
        if (store->songs().size() != size_t(songs)) state.SkipWithError("not everything inserted");
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * songs);
}

// Saving one song: the row, the song replaced in memory, the index patched, the notice.
static void BM_SaveOneSong(benchmark::State& state) {
    CatalogStore& store = sharedStore(state);
    Song song = store.songs()[store.songs().size() / 2];
    for (auto _ : state) {
        song.bpm = song.bpm + 1;
        store.save(song);
    }
    state.SetItemsProcessed(state.iterations());
}

// The first read of the index and of the song's credits after a save.
static void BM_FirstIndexReadAfterASave(benchmark::State& state) {
    CatalogStore& store = sharedStore(state);
    Song song = store.songs()[store.songs().size() / 3];
    for (auto _ : state) {
        state.PauseTiming();
        song.bpm = song.bpm + 1;
        store.save(song);
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.index().songPosition(song.id));
        benchmark::DoNotOptimize(store.creditsFor(song.id).size());
    }
}

// Deleting the middle song with its credits, royalty lines and file link: one
// transaction, one notice. Between iterations it comes back (at the end of the list).
static void BM_DeleteOneSongWithItsRecords(benchmark::State& state) {
    CatalogStore& store = sharedStore(state);
    for (auto _ : state) {
        state.PauseTiming();
        const DeletedBundle gone = middleSong(store);
        state.ResumeTiming();
        store.deleteSongs({gone.songs[0].id});
        state.PauseTiming();
        store.edit([&](StoreEdit& edit) {
            forEachRecordType([&]<class R>() {
                for (const R& r : gone.list<R>()) edit.save(r);
            });
        });
        state.ResumeTiming();
    }
}

// Deleting the newest song (the first of the list, the most to move up).
static void BM_DeleteTheFirstSong(benchmark::State& state) {
    CatalogStore& store = sharedStore(state);
    for (auto _ : state) {
        state.PauseTiming();
        const Song first = store.songs().front();
        state.ResumeTiming();
        store.deleteSongs({first.id});
        state.PauseTiming();
        store.save(first);  // back, at the end
        state.ResumeTiming();
    }
}

// A snapshot for a job off the main thread, taken and let go.
static void BM_Snapshot(benchmark::State& state) {
    CatalogStore& store = sharedStore(state);
    for (auto _ : state) benchmark::DoNotOptimize(store.snapshot());
}

// A save while a snapshot is held: the store copies the chunk of the songs list and the index shards it changes.
static void BM_SaveWhileASnapshotIsHeld(benchmark::State& state) {
    CatalogStore& store = sharedStore(state);
    Song song = store.songs()[store.songs().size() / 2];
    for (auto _ : state) {
        state.PauseTiming();
        CatalogSnapshotPtr held = store.snapshot();
        song.bpm = song.bpm + 1;
        state.ResumeTiming();
        store.save(song);
        state.PauseTiming();
        held.reset();
        state.ResumeTiming();
    }
}

// A batch of 2,000 song saves in one edit: one transaction, one notice.
static void BM_Edit2000Songs(benchmark::State& state) {
    CatalogStore& store = sharedStore(state);
    std::vector<Song> batch(store.songs().begin(), store.songs().begin() + 2000);
    for (auto _ : state) {
        for (Song& s : batch) s.bpm = s.bpm + 1;
        store.edit([&](StoreEdit& edit) {
            for (const Song& s : batch) edit.save(s);
        });
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}

// Grouped by size, so that each catalogue is made once. A whole-catalogue insert is
// measured up to the largest size kept as one bundle.
namespace {

const bool kRegistered = [] {
    using benchmark::RegisterBenchmark;
    for (int n : benchdata::kSizes) {
        RegisterBenchmark("BM_OpenAndLoad", BM_OpenAndLoad)->Arg(n)->Unit(benchmark::kMillisecond)->Iterations(3);
        RegisterBenchmark("BM_MemoryLoadedWithIndex", BM_MemoryLoadedWithIndex)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        if (n <= benchdata::kLargestBundle)
            RegisterBenchmark("BM_InsertWholeCatalogue", BM_InsertWholeCatalogue)
                ->Arg(n)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(2);
        RegisterBenchmark("BM_SaveOneSong", BM_SaveOneSong)->Arg(n)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
        RegisterBenchmark("BM_FirstIndexReadAfterASave", BM_FirstIndexReadAfterASave)
            ->Arg(n)
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(200);
        RegisterBenchmark("BM_DeleteOneSongWithItsRecords", BM_DeleteOneSongWithItsRecords)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
        RegisterBenchmark("BM_DeleteTheFirstSong", BM_DeleteTheFirstSong)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
        RegisterBenchmark("BM_Snapshot", BM_Snapshot)->Arg(n)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
        RegisterBenchmark("BM_SaveWhileASnapshotIsHeld", BM_SaveWhileASnapshotIsHeld)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10);
        RegisterBenchmark("BM_Edit2000Songs", BM_Edit2000Songs)->Arg(n)->Unit(benchmark::kMillisecond)->Iterations(5);
    }
    return true;
}();

}  // namespace
