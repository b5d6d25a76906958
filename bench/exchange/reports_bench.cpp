// The catalogue report of 10,000 songs (5 credits, 2 royalty lines and 1 file link each),
// drawn from the store with the store's own health scores at hand.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <memory>

#include "exchange/pdf/reports.h"
#include "store/catalog_bench_data.h"
#include "store/catalog_store.h"

namespace {

constexpr int kSongs = 10'000;

struct Catalogue {
    QTemporaryDir dir;
    std::unique_ptr<CatalogStore> store;
    ReportContext context;
};

Catalogue& catalogue() {
    static const std::unique_ptr<Catalogue> made = [] {
        auto c = std::make_unique<Catalogue>();
        c->store = std::make_unique<CatalogStore>(c->dir.filePath(QStringLiteral("db")));
        c->store->bundles().insert(benchdata::makeCatalogue(kSongs, c->dir.filePath(QStringLiteral("files"))));
        c->context = ReportContext::of(*c->store);
        return c;
    }();
    return *made;
}

void BM_CatalogReport_10kSongs(benchmark::State& state) {
    Catalogue& c = catalogue();
    qsizetype bytes = 0;
    for (auto _ : state) bytes = Reports::catalogReport(*c.store, c.context).size();
    state.counters["MB"] = double(bytes) / 1e6;
}

BENCHMARK(BM_CatalogReport_10kSongs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
