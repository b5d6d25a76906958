// Health issues and the catalogue score at 10,000, 100,000 and 300,000 songs (5
// credits, 2 royalty lines and 1 file link each; every tenth linked file exists).
#include <benchmark/benchmark.h>

#include "checks/health/health_check.h"
#include "model/file_status.h"
#include "store/catalog_bench_data.h"

namespace {

CatalogStore& sharedStore(benchmark::State& state) {
    CatalogStore& store = *benchdata::storedCatalogue(int(state.range(0)), HealthCheck::rules()).store;
    store.health().catalogScore();
    return store;
}

}  // namespace

// From a cold file-existence cache: every linked path is checked once (in a batch), then
// every song runs through the rules and the score is summed.
static void BM_HealthAndScoreColdFiles(benchmark::State& state) {
    CatalogStore& store = sharedStore(state);
    for (auto _ : state) {
        store.refreshFileStatus();
        benchmark::DoNotOptimize(store.health().catalogScore());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// After new rules within the existence cache's lifetime: no file is examined again,
// every song runs through the rules from the cached answers.
static void BM_HealthAndScoreWarmFiles(benchmark::State& state) {
    CatalogStore& store = sharedStore(state);
    for (auto _ : state) {
        store.health().setRules(HealthCheck::rules());  // drops the health results only
        benchmark::DoNotOptimize(store.health().catalogScore());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Saving one song and reading its health and the catalogue score again: the row, the
// index patch, the rules for the songs the change affects, the score.
static void BM_SaveOneSongWithHealthAndScore(benchmark::State& state) {
    CatalogStore& store = sharedStore(state);
    Song song = store.songs()[store.songs().size() / 2];
    for (auto _ : state) {
        song.bpm = song.bpm + 1;
        store.save(song);
        benchmark::DoNotOptimize(store.health().issues(song.id).size());
        benchmark::DoNotOptimize(store.health().catalogScore());
    }
    state.SetItemsProcessed(state.iterations());
}

#define CADENZO_HEALTH_BENCHMARKS(n)                                                             \
    BENCHMARK(BM_HealthAndScoreColdFiles)->Arg(n)->Unit(benchmark::kMillisecond)->Iterations(3); \
    BENCHMARK(BM_HealthAndScoreWarmFiles)->Arg(n)->Unit(benchmark::kMillisecond)->Iterations(3); \
    BENCHMARK(BM_SaveOneSongWithHealthAndScore)->Arg(n)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

CADENZO_HEALTH_BENCHMARKS(10'000)
CADENZO_HEALTH_BENCHMARKS(100'000)
CADENZO_HEALTH_BENCHMARKS(300'000)
