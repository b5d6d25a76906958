// Reading back the record of a batch over 100,000 songs, saved as a batch saves it: the record
// file as the batch began, then its songs (before and after) in appended parts of 2,000.
//
// - LoadRecord100k: BatchLog::loadAsSaved, the whole reading of the record.
// - ReadFiles100k: only the reading of its two files into memory with read(), as the load does
//   (a file a failed append may cut back is never mapped).
// - MapFiles100k: for comparison, mapping the two files and touching every page of them.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "batch/batch_log.h"
#include "batch/batch_record_read.h"
#include "model/catalog_fixture.h"

namespace {

constexpr int kSongs = 100'000;
constexpr int kSongsPerPart = 2'000;

struct Saved {
    QTemporaryDir dir;
    std::unique_ptr<BatchLog> log;
    QString id = QStringLiteral("batch-1700000000-ABCDEF");
    bool ok = false;
};

Saved& saved() {
    static Saved s = [] {
        Saved s;
        s.log = std::make_unique<BatchLog>(s.dir.filePath("Batch Logs"));
        BatchRecord first;
        first.id = s.id;
        first.name = QStringLiteral("Genres");
        first.date = Date{1.7e9};
        EncodedRecord record(first);
        s.log->write(record);
        const std::vector<Song> songs = benchdata::makeSongs(kSongs);
        for (int i = 0; i < kSongs; ++i) {
            Song after = songs[size_t(i)];
            after.genre = CompactText(QStringLiteral("Ambient"));
            record.addSong(songs[size_t(i)], after);
            if ((i + 1) % kSongsPerPart == 0) s.log->append(s.id, record.takePart(), false);
        }
        s.ok = s.log->loadAsSaved(s.id).has_value();
        return s;
    }();
    return s;
}

qint64 filesBytes(const Saved& s) {
    return QFileInfo(s.log->recordFile(s.id)).size() + QFileInfo(s.log->partsFile(s.id)).size();
}

void LoadRecord100k(benchmark::State& state) {
    Saved& s = saved();
    if (!s.ok) return state.SkipWithError("the record was not saved");
    for (auto _ : state) {
        auto record = s.log->loadAsSaved(s.id);
        if (!record || record->songsBefore.size() != size_t(kSongs)) return state.SkipWithError("not read whole");
        benchmark::DoNotOptimize(record);
    }
    state.counters["file_mb"] = double(filesBytes(s)) / 1e6;
}

void ReadFiles100k(benchmark::State& state) {
    Saved& s = saved();
    if (!s.ok) return state.SkipWithError("the record was not saved");
    for (auto _ : state) {
        int error = 0;
        auto record = BatchRecordFile::readAll(s.log->recordFile(s.id), error);
        auto parts = BatchRecordFile::readAll(s.log->partsFile(s.id), error);
        if (!record || !parts) return state.SkipWithError("not read");
        benchmark::DoNotOptimize(parts->constData());
    }
}

void MapFiles100k(benchmark::State& state) {
    Saved& s = saved();
    if (!s.ok) return state.SkipWithError("the record was not saved");
    for (auto _ : state) {
        for (const QString& path : {s.log->recordFile(s.id), s.log->partsFile(s.id)}) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) return state.SkipWithError("not opened");
            const uchar* at = file.map(0, file.size());
            if (!at) return state.SkipWithError("not mapped");
            unsigned sum = 0;
            for (qint64 i = 0; i < file.size(); i += 4096) sum += at[i];
            benchmark::DoNotOptimize(sum);
        }
    }
}

}  // namespace

BENCHMARK(LoadRecord100k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(ReadFiles100k)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(MapFiles100k)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
