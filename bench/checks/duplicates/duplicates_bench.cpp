// The duplicate finder over a catalogue of 100,000 songs with 1 file link each, where some
// songs share a fingerprint, a master file or a title (three in ten titles end in brackets).
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "checks/duplicates/duplicate_finder.h"
#include "store/catalog_bench_data.h"
#include "store/catalog_store.h"

namespace {

constexpr int kSongs = 100'000;

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<CatalogStore> store;
    size_t groups = 0;
    Fixture() {
        DeletedBundle catalogue = benchdata::makeCatalogue(kSongs, dir.filePath("files"));
        for (int i = 0; i < kSongs; ++i) {
            Song& song = catalogue.songs[size_t(i)];
            if (i % 10 < 3) song.title += QStringLiteral(" (Radio Edit)");
            if (i % 100 == 1) song.audioSHA = catalogue.songs[size_t(i - 1)].audioSHA;
            if (i % 50 == 2) song.title = catalogue.songs[size_t(i - 1)].title + QStringLiteral(" [Live]");
            if (i % 200 == 3) catalogue.files[size_t(i)].path = catalogue.files[size_t(i - 1)].path;
        }
        store = std::make_unique<CatalogStore>(dir.filePath("catalog"), QStringLiteral("Cadenzo.sqlite"));
        store->bundles().insert(catalogue);
        store->index();  // built once after every change, as the screens read it anyway
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

}  // namespace

static void BM_Duplicates100k(benchmark::State& state) {
    const CatalogStore& store = *fixture().store;
    for (auto _ : state) {
        const auto groups = CatalogTools::duplicates(store);
        fixture().groups = groups.size();
        benchmark::DoNotOptimize(groups.data());
    }
    state.counters["groups"] = double(fixture().groups);
    state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_Duplicates100k)->Unit(benchmark::kMillisecond)->Iterations(5);
