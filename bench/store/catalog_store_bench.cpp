// The catalogue store at 10,000, 100,000 and 300,000 songs (5 credits, 2 royalty
// lines and 1 file link each). Per-record operations should cost the same at every size.
#include <benchmark/benchmark.h>

#include "catalog_bench_data.h"
#include "store/catalog_store.h"
#include "store/sqlite_db.h"
#include "store/store_edit.h"

namespace {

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

// Opening the database (tables checked and widened) and loading all eight lists.
static void BM_OpenAndLoad(benchmark::State& state) {
    const int songs = int(state.range(0));
    const QString folder = storedCatalogue(songs).folder;
    for (auto _ : state) {
        auto store = std::make_unique<CatalogStore>(folder);
        if (store->songs().size() != size_t(songs) || store->credits().size() != size_t(songs) * 5)
            state.SkipWithError("not everything loaded");
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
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
        store->insert(bundle);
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

// A save while a snapshot is held: the store copies the songs list and the index table it changes.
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

// Grouped by size, so that each catalogue is made once.
#define CADENZO_STORE_BENCHMARKS(n)                                                                   \
    BENCHMARK(BM_OpenAndLoad)->Arg(n)->Unit(benchmark::kMillisecond)->Iterations(3);                  \
    BENCHMARK(BM_MemoryLoadedWithIndex)->Arg(n)->Unit(benchmark::kMillisecond)->Iterations(1);        \
    BENCHMARK(BM_InsertWholeCatalogue)->Arg(n)->Unit(benchmark::kMillisecond)->Iterations(2);         \
    BENCHMARK(BM_SaveOneSong)->Arg(n)->Unit(benchmark::kMicrosecond)->MinTime(1.0);                   \
    BENCHMARK(BM_FirstIndexReadAfterASave)->Arg(n)->Unit(benchmark::kMicrosecond)->Iterations(200);   \
    BENCHMARK(BM_DeleteOneSongWithItsRecords)->Arg(n)->Unit(benchmark::kMillisecond)->Iterations(20); \
    BENCHMARK(BM_DeleteTheFirstSong)->Arg(n)->Unit(benchmark::kMillisecond)->Iterations(20);          \
    BENCHMARK(BM_Snapshot)->Arg(n)->Unit(benchmark::kMicrosecond)->MinTime(0.5);                      \
    BENCHMARK(BM_SaveWhileASnapshotIsHeld)->Arg(n)->Unit(benchmark::kMillisecond)->Iterations(10);    \
    BENCHMARK(BM_Edit2000Songs)->Arg(n)->Unit(benchmark::kMillisecond)->Iterations(5);

CADENZO_STORE_BENCHMARKS(10'000)
CADENZO_STORE_BENCHMARKS(100'000)
CADENZO_STORE_BENCHMARKS(300'000)
