// Health issues and the catalogue score for 100,000 songs (5 credits, 2 royalty lines
// and 1 file link each; every tenth linked file exists).
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "checks/health/health_check.h"
#include "model/file_status.h"
#include "store/catalog_bench_data.h"

namespace {

constexpr int kSongs = 100'000;

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<CatalogStore> store;
    Fixture() {
        store = std::make_unique<CatalogStore>(dir.filePath("catalog"), QStringLiteral("Cadenzo.sqlite"),
                                               HealthCheck::rules());
        store->insert(benchdata::makeCatalogue(kSongs, dir.filePath("files")));
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

}  // namespace

// From a cold file-existence cache: every linked path is checked once (in a batch), then
// all 100,000 songs run through the rules and the score is summed.
static void BM_HealthAndScoreColdFiles100k(benchmark::State& state) {
    CatalogStore& store = *fixture().store;
    store.index();
    for (auto _ : state) {
        store.refreshFileStatus();
        benchmark::DoNotOptimize(store.catalogHealthScore());
    }
    state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_HealthAndScoreColdFiles100k)->Unit(benchmark::kMillisecond)->Iterations(5);

// After a change of the catalogue within the existence cache's lifetime: no file is
// stat'ed again, the rules run from the cached answers.
static void BM_HealthAndScoreWarmFiles100k(benchmark::State& state) {
    CatalogStore& store = *fixture().store;
    store.refreshFileStatus();
    store.catalogHealthScore();
    for (auto _ : state) {
        store.setHealthRules(HealthCheck::rules());  // drops the health caches only
        benchmark::DoNotOptimize(store.catalogHealthScore());
    }
    state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_HealthAndScoreWarmFiles100k)->Unit(benchmark::kMillisecond)->Iterations(5);
