// The catalogue store at 10,000, 100,000, 300,000 and 1,000,000 songs (5 credits, 2
// royalty lines and 1 file link each). Per-record operations should cost the same at
// every size. Loading is set beside SQLite's own read of the same rows.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QProcess>
#include <atomic>
#include <chrono>

#include "catalog_bench_data.h"
#include "platform/parallel.h"
#include "store/catalog_load.h"
#include "store/catalog_store.h"
#include "store/sqlite_db.h"
#include "store/store_edit.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// SQLite's own read of every row of the eight tables, read as the store reads them: the
// store's columns of each row taken as SQLite hands them (texts as UTF-8 bytes, numbers
// as numbers), every table cut into the same rowid ranges the store's load cuts it
// into, each range on a connection of its own without SQLite's connection lock, all on
// the pool side by side. What any load has to pay.
std::uint64_t sqliteFullRead(const QString& folder) {
    const QByteArray path = QDir(folder).filePath(QStringLiteral("Cadenzo.sqlite")).toUtf8();
    struct Part {
        std::string select;
        std::int64_t first;
        std::int64_t last;
    };
    std::vector<std::pair<std::string, std::pair<std::int64_t, std::int64_t>>> tables;  // select, rowid span
    std::vector<std::size_t> columns;
    std::size_t total = 0;
    {
        SQLiteDB db(QString::fromUtf8(path), SQLiteDB::Use::oneThread);
        forEachRecordType([&]<class R>() {
            std::string names = "\"id\"";
            for (const Column& c : R::columns()) names += ", \"" + c.name.toStdString() + "\"";
            const auto span = db.rowidSpan<R>();
            tables.push_back({"SELECT " + names + " FROM " + R::table + " WHERE rowid BETWEEN ? AND ?;", span});
            columns.push_back(R::columns().size() + 1);
            total += std::size_t(std::max<std::int64_t>(0, span.second - span.first + 1)) * columns.back();
        });
    }
    std::vector<Part> parts;
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const auto [first, last] = tables[t].second;
        if (first > last) continue;
        const std::size_t rows = std::size_t(last - first + 1);
        const std::size_t count = CatalogLoad::partsFor(rows, columns[t], total);
        for (std::size_t k = 0; k < count; ++k)
            parts.push_back({tables[t].first, first + std::int64_t(rows * k / count),
                             first + std::int64_t(rows * (k + 1) / count) - 1});
    }
    std::atomic<std::uint64_t> sum = 0;
    Parallel::forEach(parts.size(), [&](size_t p) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, parts[p].select.c_str(), -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, parts[p].first);
        sqlite3_bind_int64(st, 2, parts[p].last);
        std::uint64_t values = 0;
        const int count = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < count; ++c) {
                switch (sqlite3_column_type(st, c)) {
                    case SQLITE_TEXT:
                        values += std::uint64_t(sqlite3_column_bytes(st, c)) + *sqlite3_column_text(st, c);
                        break;
                    case SQLITE_FLOAT:
                        values += std::uint64_t(sqlite3_column_double(st, c));
                        break;
                    case SQLITE_INTEGER:
                        values += std::uint64_t(sqlite3_column_int64(st, c));
                        break;
                    default:
                        break;
                }
            }
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        sum += values;
    });
    return sum;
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

// Opening the database (tables checked and widened) and loading all eight lists with the
// catalogue's index and earnings (load_ms); beside it, in the same run, the records alone
// read into their lists (records_ms) and SQLite's own read of the same rows
// (sqlite_read_ms). x_sqlite_open holds the whole open against SQLite's read of the same rows,
// what a user waits for; x_sqlite_read holds the records step alone against it. Also the
// process's resident memory with the catalogue open (resident_MiB, the benchmark's own
// copy of the catalogue included) and what opening it added (opened_resident_MiB).
static void BM_OpenAndLoad(benchmark::State& state) {
    const int songs = int(state.range(0));
    const QString folder = storedCatalogue(songs).folder;
    double sqliteSeconds = 0;
    double recordsSeconds = 0;
    double loadSeconds = 0;
    double resident = 0;
    double opened = 0;
    const QString path = QDir(folder).filePath(QStringLiteral("Cadenzo.sqlite"));
    // SQLite's read and the records' read, taking turns at going first.
    bool recordsFirst = false;
    const auto timeSqliteRead = [&] {
        const auto sqliteRead = [&] {
            const Clock::time_point readStart = Clock::now();
            benchmark::DoNotOptimize(sqliteFullRead(folder));
            sqliteSeconds += secondsSince(readStart);
        };
        const auto recordsRead = [&] {
            const Clock::time_point readStart = Clock::now();
            CatalogLoad::Loaded records = CatalogLoad::readAll(path);
            recordsSeconds += secondsSince(readStart);
            if (records.lists.get<Song>().size() != size_t(songs)) state.SkipWithError("not every record read");
        };
        if (recordsFirst) recordsRead();
        sqliteRead();
        if (!recordsFirst) recordsRead();
        recordsFirst = !recordsFirst;
    };
    // The two take turns at going first, so neither always finds the other's pages cached.
    bool sqliteFirst = true;
    for (auto _ : state) {
        state.PauseTiming();
        if (sqliteFirst) timeSqliteRead();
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
        if (!sqliteFirst) timeSqliteRead();
        sqliteFirst = !sqliteFirst;
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["sqlite_read_ms"] = 1000 * sqliteSeconds / n;
    state.counters["records_ms"] = 1000 * recordsSeconds / n;
    state.counters["load_ms"] = 1000 * loadSeconds / n;
    state.counters["x_sqlite_open"] = loadSeconds / sqliteSeconds;
    state.counters["x_sqlite_read"] = recordsSeconds / sqliteSeconds;
    state.counters["resident_MiB"] = resident;
    state.counters["opened_resident_MiB"] = opened;
    state.SetItemsProcessed(state.iterations() * songs);
}

// Heap memory of a loaded catalogue with its index (SQLite's page cache included),
// measured in this process, which has made and freed a lot before; beside it the same
// catalogue opened and indexed by a fresh process (store_memory_probe): its resident
// memory in all (fresh_resident_MiB), what opening and indexing added to it
// (fresh_opened_resident_MiB), and its heap in use (fresh_heap_MiB).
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
        QProcess probe;
        probe.start(QStringLiteral(STORE_MEMORY_PROBE), {folder});
        const QList<QByteArray> figures = probe.waitForFinished(600'000) && probe.exitCode() == 0
                                              ? probe.readAllStandardOutput().split(' ')
                                              : QList<QByteArray>();
        if (figures.size() != 4) {
            state.SkipWithError("the fresh process did not report its memory");
            break;
        }
        const auto mib = [&](int i) { return figures[i].trimmed().toDouble() / (1 << 20); };
        state.counters["fresh_resident_MiB"] = mib(2);
        state.counters["fresh_opened_resident_MiB"] = mib(2) - mib(0);
        state.counters["fresh_heap_MiB"] = mib(3);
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

// The first save after opening the catalogue, as the first edit of a session makes it
// once the window has shown the catalogue (its index built): the row, and the song found
// among all the others to be replaced in memory.
static void BM_FirstSaveAfterOpening(benchmark::State& state) {
    const QString folder = storedCatalogue(int(state.range(0))).folder;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<CatalogStore>(folder);
        store->index();
        Song song = store->songs()[store->songs().size() / 2];
        song.bpm = song.bpm + 1;
        state.ResumeTiming();
        store->save(song);
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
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
        RegisterBenchmark("BM_FirstSaveAfterOpening", BM_FirstSaveAfterOpening)
            ->Arg(n)
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(5);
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
