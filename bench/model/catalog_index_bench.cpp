// Building the catalogue index of 100,000 songs with five credits each.
#include <benchmark/benchmark.h>

#include "catalog_fixture.h"
#include "model/catalog_index.h"

static void BM_BuildIndex100kSongs5Credits(benchmark::State& state) {
    const auto songs = benchdata::makeSongs(100'000);
    const auto credits = benchdata::makeCredits(songs, 5);
    for (auto _ : state) {
        CatalogIndex index(songs, credits, {}, {}, {}, {}, {}, {});
        benchmark::DoNotOptimize(index.credits.size());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(songs.size() + credits.size()));
}
BENCHMARK(BM_BuildIndex100kSongs5Credits)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
