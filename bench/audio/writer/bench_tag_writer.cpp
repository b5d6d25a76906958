// Tag writes against plain copies and against TagLib, on files made here in a temporary
// folder: a 200 MB WAV and a 10 MB MP3 whose title changes (against `cp` of the same file in
// the same run, with and without a flush), and 2,000 small MP3s written one after the other
// (against TagLib saving the same change in place). Every write's time is split into its
// steps (read, build, verify, back up, flush, replace), printed after the run with the ratios.
// The files live in $TMPDIR: point it at another file system to measure there (a journalled
// ext4 image mounted through a loop device, say).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "audio/reader/bench_files.h"
#include "audio/writer/tag_backup_store.h"
#include "audio/writer/tag_writer.h"

#ifdef CADENZO_BENCH_TAGLIB
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#endif

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Data {
    QString folder;
    QString wav;
    QString mp3;
    QStringList library;
    QStringList taglibLibrary;
};
Data d;

// The steps of a write as the checkpoints divide it, and the time spent in each.
constexpr std::array<const char*, 7> kSteps = {"read",   "build pieces", "assemble", "verify",
                                               "backup", "flush",        "replace"};

struct StepTimes {
    std::array<double, kSteps.size()> seconds{};
    int writes = 0;
};
std::map<std::string, StepTimes> stepTimes;

// One write, timed step by step: each checkpoint ends the step before it.
void timedWrite(const QString& path, const TagEdit& edit, const TagBackupStore& store, StepTimes& times) {
    std::array<Clock::time_point, kSteps.size() + 1> marks{};
    marks[0] = Clock::now();
    WriteCheckpoints checkpoints;
    checkpoints.reached = [&marks](WriteStage stage, const QString&) {
        marks[static_cast<size_t>(stage) + 1] = Clock::now();
    };
    TagWriter::write(path, edit, QStringLiteral("Benchmark"), std::nullopt, store, &checkpoints);
    marks.back() = Clock::now();
    for (size_t i = 0; i < kSteps.size(); ++i)
        times.seconds[i] += std::chrono::duration<double>(marks[i + 1] - marks[i]).count();
    ++times.writes;
}

bool runCp(const QString& from, const QString& to) {
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    char* argv[] = {const_cast<char*>("cp"), const_cast<char*>(a.constData()), const_cast<char*>(b.constData()),
                    nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void changeTitle(benchmark::State& state, const QString& path, const std::string& name) {
    TagBackupStore store(d.folder + "/backups");
    StepTimes& times = stepTimes[name];
    int n = 0;
    for (auto _ : state) {
        TagEdit edit;
        edit.set[TagKey::title] = QStringLiteral("Title %1").arg(++n);
        try {
            timedWrite(path, edit, store, times);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
}

// `cp`, and optionally the flush of the copy to disk that every tag write also pays for.
void copyWithCp(benchmark::State& state, const QString& path, bool flush) {
    const QString copy = path + QStringLiteral(".copy");
    for (auto _ : state) {
        if (!runCp(path, copy)) {
            state.SkipWithError("cp failed");
            return;
        }
        if (flush) {
            QFile file(copy);
            if (!file.open(QIODevice::ReadOnly) || ::fsync(file.handle()) != 0) {
                state.SkipWithError("fsync failed");
                return;
            }
        }
    }
    QFile::remove(copy);
}

void BM_WAV200MB_TitleChange(benchmark::State& state) { changeTitle(state, d.wav, "200 MB WAV"); }
void BM_WAV200MB_cp(benchmark::State& state) { copyWithCp(state, d.wav, false); }
void BM_WAV200MB_cp_fsync(benchmark::State& state) { copyWithCp(state, d.wav, true); }
void BM_MP3_10MB_TitleChange(benchmark::State& state) { changeTitle(state, d.mp3, "10 MB MP3"); }
void BM_MP3_10MB_cp(benchmark::State& state) { copyWithCp(state, d.mp3, false); }
void BM_MP3_10MB_cp_fsync(benchmark::State& state) { copyWithCp(state, d.mp3, true); }

void BM_MP3Folder_Cadenzo(benchmark::State& state) {
    TagBackupStore store(d.folder + "/folder-backups");
    StepTimes& times = stepTimes["2,000 MP3s"];
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (const QString& path : d.library) {
            TagEdit edit;
            edit.set[TagKey::title] = QStringLiteral("Changed title %1").arg(round);
            try {
                timedWrite(path, edit, store, times);
            } catch (const std::exception& e) {
                state.SkipWithError(e.what());
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * d.library.size());
}

#ifdef CADENZO_BENCH_TAGLIB
void BM_MP3Folder_TagLib(benchmark::State& state) {
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (const QString& path : d.taglibLibrary) {
            TagLib::MPEG::File file(QFile::encodeName(path).constData());
            file.ID3v2Tag(true)->setTitle(
                TagLib::String(QStringLiteral("Changed title %1").arg(round).toStdString(), TagLib::String::UTF8));
            if (!file.save()) {
                state.SkipWithError("TagLib could not save");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * d.taglibLibrary.size());
}
#endif

// Keeps the real time per benchmark so the ratios can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    std::map<std::string, double> itemsPerSecond;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            seconds[name.substr(0, name.find('/'))] = run.GetAdjustedRealTime() / 1e3;  // unit is ms
            const auto it = run.counters.find("items_per_second");
            if (it != run.counters.end()) itemsPerSecond[name.substr(0, name.find('/'))] = it->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void printRatio(const RatioReporter& r, const char* what, const std::string& ours, const std::string& cp) {
    const auto a = r.seconds.find(ours);
    const auto b = r.seconds.find(cp);
    const auto c = r.seconds.find(cp + "_fsync");
    if (a == r.seconds.end() || b == r.seconds.end() || b->second <= 0) return;
    std::printf("%s: write %.3f s, cp %.3f s, ratio %.2f", what, a->second, b->second, a->second / b->second);
    if (c != r.seconds.end() && c->second > 0)
        std::printf("; cp with fsync %.3f s, ratio %.2f", c->second, a->second / c->second);
    std::printf("\n");
}

void printSteps() {
    std::printf(
        "\nWhere a write's time goes (milliseconds per write; large files hash on the pool during "
        "build and verify, and the verify step waits for that):\n%-12s",
        "");
    for (const char* step : kSteps) std::printf("%14s", step);
    std::printf("%14s\n", "total");
    for (const auto& [name, times] : stepTimes) {
        if (times.writes == 0) continue;
        std::printf("%-12s", name.c_str());
        double total = 0;
        for (double s : times.seconds) {
            std::printf("%14.3f", s * 1e3 / times.writes);
            total += s;
        }
        std::printf("%14.3f\n", total * 1e3 / times.writes);
    }
}

}  // namespace

BENCHMARK(BM_WAV200MB_cp)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_WAV200MB_cp_fsync)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_WAV200MB_TitleChange)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_MP3_10MB_cp)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_MP3_10MB_cp_fsync)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_MP3_10MB_TitleChange)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_MP3Folder_Cadenzo)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
#ifdef CADENZO_BENCH_TAGLIB
BENCHMARK(BM_MP3Folder_TagLib)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
#endif

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir temp;
    if (!temp.isValid()) return 1;
    d.folder = temp.path();
    std::printf("Files in %s\n", qPrintable(d.folder));
    const benchfiles::Sources sources = benchfiles::makeSources(d.folder);
    if (!sources.ok) {
        std::fprintf(stderr, "ffmpeg, lame or flac is missing: nothing to measure.\n");
        return 0;
    }
    d.wav = d.folder + QStringLiteral("/large.wav");
    if (!benchfiles::writeLargeWAV(d.wav, 200'000'000)) return 1;
    // About 10 MB: the same MPEG frames over and over, behind a common ID3v2.3 tag.
    QByteArray mp3 = benchfiles::taggedMP3(sources, 1);
    mp3.chop(128);
    while (mp3.size() < 10'000'000) mp3 += sources.mp3Audio;
    QFile out(d.folder + QStringLiteral("/large.mp3"));
    if (!out.open(QIODevice::WriteOnly) || out.write(mp3) != mp3.size()) return 1;
    out.close();
    d.mp3 = out.fileName();
    d.library = benchfiles::writeLibrary(d.folder + QStringLiteral("/library"), sources, 2000, 0, 0);
    d.taglibLibrary = benchfiles::writeLibrary(d.folder + QStringLiteral("/taglib"), sources, 2000, 0, 0);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatio(reporter, "200 MB WAV title change", "BM_WAV200MB_TitleChange", "BM_WAV200MB_cp");
    printRatio(reporter, "10 MB MP3 title change", "BM_MP3_10MB_TitleChange", "BM_MP3_10MB_cp");
    const auto ours = reporter.itemsPerSecond.find("BM_MP3Folder_Cadenzo");
    const auto theirs = reporter.itemsPerSecond.find("BM_MP3Folder_TagLib");
    if (ours != reporter.itemsPerSecond.end())
        std::printf("2,000 MP3s: Cadenzo %.0f writes/s (read, rebuild, verify, back up, flush, replace)\n",
                    ours->second);
    if (theirs != reporter.itemsPerSecond.end())
        std::printf("2,000 MP3s: TagLib %.0f saves/s (in place, no verify, no backup, no flush)\n", theirs->second);
    printSteps();
    benchmark::Shutdown();
    return 0;
}
