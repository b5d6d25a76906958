// The catalogue store at 100,000 songs (5 credits, 2 royalty lines, 1 file link each).
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "catalog_bench_data.h"
#include "store/catalog_store.h"
#include "store/sqlite_db.h"

namespace {

constexpr int kSongs = 100'000;

struct Fixture {
    QTemporaryDir dir;
    DeletedBundle bundle = benchdata::makeCatalogue(kSongs, dir.filePath("files"));
    QString folder = dir.filePath("catalog");
    Fixture() {
        CatalogStore store(folder);
        store.insert(bundle);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

}  // namespace

// Opening the database (tables checked and widened) and loading all eight lists.
static void BM_OpenAndLoad100kSongs(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        auto store = std::make_unique<CatalogStore>(f.folder);
        if (store->songs().size() != size_t(kSongs) || store->credits().size() != size_t(kSongs) * 5)
            state.SkipWithError("not everything loaded");
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_OpenAndLoad100kSongs)->Unit(benchmark::kMillisecond)->Iterations(5);

// insert(bundle): every record in one transaction with one statement per table, then the reload.
static void BM_InsertBundle100kSongs(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto store = std::make_unique<CatalogStore>(dir.path());
        state.ResumeTiming();
        store->insert(f.bundle);
        state.PauseTiming();
        if (store->songs().size() != size_t(kSongs)) state.SkipWithError("not everything inserted");
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_InsertBundle100kSongs)->Unit(benchmark::kMillisecond)->Iterations(3);

// Saving one song: one row written, the song replaced in memory, the caches only dropped.
static void BM_SaveOneSongIn100k(benchmark::State& state) {
    Fixture& f = fixture();
    CatalogStore store(f.folder);
    store.index();
    Song song = store.songs()[kSongs / 2];
    for (auto _ : state) {
        song.bpm = song.bpm + 1;
        store.save(song);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SaveOneSongIn100k)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// The lazy rebuild a reader pays after a change: the whole index from the eight lists.
static void BM_IndexRebuild100k(benchmark::State& state) {
    Fixture& f = fixture();
    CatalogStore store(f.folder);
    for (auto _ : state) {
        CatalogIndex index(store.songs(), store.credits(), store.releases(), store.tracks(), store.samples(),
                           store.syncDeals(), store.royalties(), store.files());
        benchmark::DoNotOptimize(index.songPos.size());
    }
    state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_IndexRebuild100k)->Unit(benchmark::kMillisecond)->Iterations(5);
