// Building and reading the catalogue index of 10,000, 100,000 and 300,000 songs with five credits each.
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

// Reading the index: a song's place and its credits' slots, for songs spread over the
// catalogue (half the lookups ask for an id the index does not hold).
static void BM_LookUpSongAndCredits(benchmark::State& state) {
    const auto songs = benchdata::makeSongs(int(state.range(0)));
    const auto credits = benchdata::makeCredits(songs, 5);
    const CatalogIndex index(songs, credits, std::vector<Release>{}, std::vector<ReleaseTrack>{},
                             std::vector<SampleClearance>{}, std::vector<SyncDeal>{}, std::vector<RoyaltyEntry>{},
                             std::vector<FileLink>{});
    std::vector<RecordId> asked;
    for (std::size_t i = 0; i < 4096; ++i) {
        asked.push_back(songs[(i * 7919) % songs.size()].id);
        asked.push_back(RecordId::generate());
    }
    std::size_t next = 0;
    for (auto _ : state) {
        const RecordId& id = asked[next++ & (asked.size() - 1)];
        benchmark::DoNotOptimize(index.songPos.find(id));
        benchmark::DoNotOptimize(index.positionsOf<Credit>(id).size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookUpSongAndCredits)->Arg(10'000)->Arg(100'000)->Arg(300'000)->MinTime(1.0);
