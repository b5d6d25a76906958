// Imports and exports at full size: the folder scan of the reader benchmark's 3,000 files into
// an empty catalogue (beside the reader's own sequential rate on the same files), the songs
// CSV import of 100,000 rows, and the JSON export and import of a 100,000-song catalogue.
// Every import goes into a fresh empty catalogue, made outside the timed part.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <iostream>
#include <memory>

#include "audio/reader/bench_files.h"
#include "audio/reader/tag_reader.h"
#include "exchange/audio_scanner.h"
#include "exchange/catalog_json.h"
#include "exchange/csv_exports.h"
#include "exchange/songs_import.h"
#include "model/catalog_fixture.h"
#include "store/catalog_store.h"

namespace {

constexpr int kSongs = 100'000;

struct Library {
    QTemporaryDir dir;
    QString folder;
    QStringList files;
};

// The reader benchmark's folder: 2,000 MP3, 500 FLAC and 500 WAV files, made once.
const Library& library() {
    static const std::unique_ptr<Library> made = [] {
        auto lib = std::make_unique<Library>();
        const benchfiles::Sources sources = benchfiles::makeSources(lib->dir.path());
        lib->folder = lib->dir.filePath(QStringLiteral("library"));
        if (sources.ok) lib->files = benchfiles::writeLibrary(lib->folder, sources, 2000, 500, 500);
        return lib;
    }();
    return *made;
}

struct Catalogue {
    QTemporaryDir dir;
    std::unique_ptr<CatalogStore> store;
    QString songsSheet;
    QByteArray json;
};

// A store of 100,000 songs with the sheet and the document exported from it, made once.
Catalogue& catalogue() {
    static const std::unique_ptr<Catalogue> made = [] {
        auto c = std::make_unique<Catalogue>();
        c->store = std::make_unique<CatalogStore>(c->dir.path());
        c->store->bundles().insert(
            DeletedBundle{.songs = benchdata::makeSongs(kSongs), .label = QStringLiteral("bench")});
        c->songsSheet = Exporter::songsCSV(*c->store);
        c->json = Exporter::catalogJSON(*c->store);
        return c;
    }();
    return *made;
}

// A fresh, empty catalogue for one timed import.
class EmptyStore {
public:
    EmptyStore() : store(std::make_unique<CatalogStore>(dir.path())) {}
    QTemporaryDir dir;
    std::unique_ptr<CatalogStore> store;
};

void BM_FolderScan_IntoEmptyCatalogue(benchmark::State& state) {
    const Library& lib = library();
    if (lib.files.size() != 3000) return state.SkipWithError("ffmpeg, lame and flac are needed for the files");
    for (auto _ : state) {
        state.PauseTiming();
        auto empty = std::make_unique<EmptyStore>();
        state.ResumeTiming();
        const AudioScanner::ScanPlan plan = AudioScanner::importFolder(lib.folder, *empty->store);
        if (plan.added != 3000 || empty->store->songs().size() != 3000) state.SkipWithError("not every file added");
        state.PauseTiming();
        empty.reset();
        state.ResumeTiming();
    }
    state.counters["files/s"] = benchmark::Counter(3000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The same scan without writing to a catalogue: the reads' and the records' share.
void BM_FolderScan_PlanOnly(benchmark::State& state) {
    const Library& lib = library();
    if (lib.files.size() != 3000) return state.SkipWithError("ffmpeg, lame and flac are needed for the files");
    for (auto _ : state)
        if (AudioScanner::scan(lib.folder, {}, AudioScanner::ScanOptions::current()).added != 3000)
            state.SkipWithError("not every file read");
    state.counters["files/s"] = benchmark::Counter(3000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The reader's own rate on the same files, one after the other, as its benchmark reads them.
void BM_ReadTags_Sequential(benchmark::State& state) {
    const Library& lib = library();
    if (lib.files.size() != 3000) return state.SkipWithError("ffmpeg, lame and flac are needed for the files");
    for (auto _ : state)
        for (const QString& path : lib.files) benchmark::DoNotOptimize(TagReader::read(path).value(TagKey::title));
    state.counters["files/s"] = benchmark::Counter(3000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SongsCSVImport_100k_IntoEmptyCatalogue(benchmark::State& state) {
    const QString& sheet = catalogue().songsSheet;
    for (auto _ : state) {
        state.PauseTiming();
        auto empty = std::make_unique<EmptyStore>();
        state.ResumeTiming();
        const Importer::Summary summary = Importer::songsCSV(sheet, *empty->store);
        if (summary.created != kSongs) state.SkipWithError("not every row added");
        state.PauseTiming();
        empty.reset();
        state.ResumeTiming();
    }
}

// The same sheet read against that empty catalogue, without writing it: the parse's share.
void BM_SongsCSVPlan_100k(benchmark::State& state) {
    const QString& sheet = catalogue().songsSheet;
    EmptyStore empty;
    for (auto _ : state) {
        const Importer::SongsPlan plan = Importer::planSongs(sheet, *empty.store, Importer::SongsOptions::current());
        if (plan.bundle.songs.size() != size_t(kSongs)) state.SkipWithError("not every row read");
    }
}

void BM_JSONExport_100kSongs(benchmark::State& state) {
    Catalogue& c = catalogue();
    for (auto _ : state) benchmark::DoNotOptimize(Exporter::catalogJSON(*c.store).size());
    state.counters["MB"] = double(c.json.size()) / 1e6;
}

void BM_JSONImport_100kSongs_IntoEmptyCatalogue(benchmark::State& state) {
    const QByteArray& json = catalogue().json;
    for (auto _ : state) {
        state.PauseTiming();
        auto empty = std::make_unique<EmptyStore>();
        state.ResumeTiming();
        if (Importer::catalogJSON(json, *empty->store) != kSongs) state.SkipWithError("not every song read");
        state.PauseTiming();
        empty.reset();
        state.ResumeTiming();
    }
}

void BM_JSONPlan_100kSongs(benchmark::State& state) {
    const QByteArray& json = catalogue().json;
    EmptyStore empty;
    for (auto _ : state)
        if (Importer::planCatalogJSON(json, *empty.store).songCount != kSongs) state.SkipWithError("not every song");
}

BENCHMARK(BM_FolderScan_IntoEmptyCatalogue)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_FolderScan_PlanOnly)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ReadTags_Sequential)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SongsCSVImport_100k_IntoEmptyCatalogue)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SongsCSVPlan_100k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_JSONExport_100kSongs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_JSONImport_100kSongs_IntoEmptyCatalogue)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_JSONPlan_100kSongs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
