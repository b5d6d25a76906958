// Building the catalogue index of 10,000, 100,000 and 300,000 songs with five credits each.
#include <benchmark/benchmark.h>

#include <optional>

#include "catalog_fixture.h"
#include "model/catalog_index.h"

static void BM_BuildIndexFiveCreditsPerSong(benchmark::State& state) {
    const auto songs = benchdata::makeSongs(int(state.range(0)));
    const auto credits = benchdata::makeCredits(songs, 5);
    std::optional<CatalogIndex> index;
    for (auto _ : state) {
        index.emplace(songs, credits, std::vector<Release>{}, std::vector<ReleaseTrack>{},
                      std::vector<SampleClearance>{}, std::vector<SyncDeal>{}, std::vector<RoyaltyEntry>{},
                      std::vector<FileLink>{});
        benchmark::DoNotOptimize(index->credits.size());
        // Dropping the previous index is the store's cost, not the build's.
        state.PauseTiming();
        index.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(songs.size() + credits.size()));
}
BENCHMARK(BM_BuildIndexFiveCreditsPerSong)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(300'000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

BENCHMARK_MAIN();
