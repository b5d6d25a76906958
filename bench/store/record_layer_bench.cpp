// Saving and loading 100,000 songs through the record layer, in a temporary folder.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "model/catalog_fixture.h"
#include "store/sqlite_db.h"

namespace {

constexpr int kSongs = 100'000;

const std::vector<Song>& songs() {
    static const auto list = benchdata::makeSongs(kSongs);
    return list;
}

}  // namespace

// One save per song, each preparing its statement, inside one transaction.
static void BM_Save100kSongsOneTransaction(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto db = std::make_unique<SQLiteDB>(dir.filePath("bench.sqlite"));
        db->createTable<Song>();
        state.ResumeTiming();
        db->transaction([&] {
            for (const Song& s : songs()) db->save(s);
        });
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_Save100kSongsOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same rows with one prepared statement for the whole set.
static void BM_SaveAll100kSongsOneTransaction(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto db = std::make_unique<SQLiteDB>(dir.filePath("bench.sqlite"));
        db->createTable<Song>();
        state.ResumeTiming();
        db->transaction([&] { db->saveAll(songs()); });
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_SaveAll100kSongsOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_Load100kSongs(benchmark::State& state) {
    QTemporaryDir dir;
    SQLiteDB db(dir.filePath("bench.sqlite"));
    db.createTable<Song>();
    db.transaction([&] { db.saveAll(songs()); });
    std::vector<Song> loaded;
    for (auto _ : state) {
        loaded = db.all<Song>();
        if (loaded.size() != kSongs) state.SkipWithError("not every song loaded");
        benchmark::DoNotOptimize(loaded.data());
        // Freeing the songs is their owner's cost later, not the load's.
        state.PauseTiming();
        loaded.clear();
        loaded.shrink_to_fit();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_Load100kSongs)->Unit(benchmark::kMillisecond)->MinTime(2.0);
