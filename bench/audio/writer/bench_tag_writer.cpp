// Tag writes against plain copies and against the tag libraries, on files made here in a
// temporary folder, side by side in one run:
// - the title of a 200 MB WAV and of a 10 MB MP3, against `cp` of the same file with and
//   without a flush; the WAV also as fresh processes (our write_title program against `cp`
//   followed by `sync` of the copy), start included;
// - 2,000 small MP3 title changes, each verified and backed up, durable at the end: our batch
//   (files written at once on the pool) and our writes one after another, against mutagen and
//   TagLib saving the same change in place without any flush, each one after another and
//   eight at once (mutagen in eight processes, TagLib on eight threads).
// A single write's time is split into its steps (read, build, verify, back up, flush, replace),
// printed after the run with the ratios. The files live in $TMPDIR: point it at another file
// system to measure there.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "audio/reader/bench_files.h"
#include "audio/writer/tag_backup_store.h"
#include "audio/writer/tag_writer.h"
#include "platform/parallel.h"

#ifdef CADENZO_BENCH_TAGLIB
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#endif

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kAtOnce = 8;  // the peers' processes or threads when they run at once
const char* const kPython = "/usr/bin/python3";
// mutagen changing the title of every file named, in place, without any flush.
const char* const kMutagenScript =
    "import sys\n"
    "from mutagen.id3 import ID3, TIT2\n"
    "for path in sys.argv[2:]:\n"
    "    tag = ID3(path)\n"
    "    tag.setall('TIT2', [TIT2(encoding=3, text=sys.argv[1])])\n"
    "    tag.save()\n";

struct Data {
    QString folder;
    QString wav;
    QString mp3;
    QStringList batchLibrary;
    QStringList oneByOneLibrary;
    QStringList mutagenLibrary;
    QStringList mutagenAtOnceLibrary;
    QStringList taglibLibrary;
    QStringList taglibAtOnceLibrary;
    bool haveMutagen = false;
    std::vector<double> batchFreeSeconds;  // after each batch, until the old files were freed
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

// One write, timed step by step: each checkpoint ends the step before it; the flush of the
// folders counts with the replace.
void timedWrite(const QString& path, const TagEdit& edit, const TagBackupStore& store, StepTimes& times) {
    std::array<Clock::time_point, kSteps.size() + 1> marks{};
    marks[0] = Clock::now();
    WriteCheckpoints checkpoints;
    checkpoints.reached = [&marks](WriteStage stage, const QString&) {
        const auto step = static_cast<size_t>(stage) + 1;
        if (step < kSteps.size()) marks[step] = Clock::now();
    };
    TagWriter::write(path, edit, QStringLiteral("Benchmark"), std::nullopt, store, &checkpoints);
    marks.back() = Clock::now();
    for (size_t i = 0; i < kSteps.size(); ++i)
        times.seconds[i] += std::chrono::duration<double>(marks[i + 1] - marks[i]).count();
    ++times.writes;
}

bool spawnAndWait(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string native(const QString& path) { return QFile::encodeName(path).toStdString(); }

bool runCp(const QString& from, const QString& to) { return spawnAndWait({"cp", native(from), native(to)}); }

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

// As fresh processes, start included: our program writing the title, against `cp` followed by
// `sync` of the copy (the coreutils program that flushes one file).
void BM_WAV200MB_TitleChangeProcess(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) {
        if (!spawnAndWait({WRITE_TITLE, native(d.wav), "Process title " + std::to_string(++n),
                           native(d.folder + "/process-backups")})) {
            state.SkipWithError("write_title failed");
            return;
        }
    }
}

void BM_WAV200MB_cp_syncProcess(benchmark::State& state) {
    const QString copy = d.wav + QStringLiteral(".copy");
    for (auto _ : state) {
        if (!runCp(d.wav, copy) || !spawnAndWait({"sync", native(copy)})) {
            state.SkipWithError("cp or sync failed");
            return;
        }
    }
    QFile::remove(copy);
}

void folderRate(benchmark::State& state, const QStringList& library) {
    state.SetItemsProcessed(state.iterations() * library.size());
}

void BM_MP3Folder_CadenzoBatch(benchmark::State& state) {
    TagBackupStore store(d.folder + "/batch-backups");
    int round = 0;
    for (auto _ : state) {
        ++round;
        std::vector<TagWriteRequest> requests;
        for (const QString& path : d.batchLibrary) {
            TagEdit edit;
            edit.set[TagKey::title] = QStringLiteral("Changed title %1").arg(round);
            requests.push_back({path, edit});
        }
        int failed = 0;
        TagWriter::writeAll(requests, QStringLiteral("Benchmark"), std::nullopt, store,
                            [&](size_t, TagWriteOutcome&& outcome) { failed += outcome.error ? 1 : 0; });
        if (failed > 0) {
            state.SkipWithError("a write failed");
            return;
        }
        // The replaced files' blocks are freed in the background once the batch is done (on a
        // disk that discards freed blocks, each free waits for it): timed apart, and not left to
        // slow the next run.
        state.PauseTiming();
        const auto start = Clock::now();
        Parallel::drain();
        d.batchFreeSeconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        state.ResumeTiming();
    }
    folderRate(state, d.batchLibrary);
}

void BM_MP3Folder_CadenzoOneByOne(benchmark::State& state) {
    TagBackupStore store(d.folder + "/one-backups");
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (const QString& path : d.oneByOneLibrary) {
            TagEdit edit;
            edit.set[TagKey::title] = QStringLiteral("Changed title %1").arg(round);
            try {
                TagWriter::write(path, edit, QStringLiteral("Benchmark"), std::nullopt, store);
            } catch (const std::exception& e) {
                state.SkipWithError(e.what());
                return;
            }
        }
    }
    folderRate(state, d.oneByOneLibrary);
}

// mutagen over the files in `processes` processes at once, each taking an even share.
void mutagen(benchmark::State& state, const QStringList& library, int processes) {
    if (!d.haveMutagen) {
        state.SkipWithError("mutagen is missing");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        ++round;
        std::vector<std::thread> runs;
        std::atomic<bool> ok{true};
        for (int p = 0; p < processes; ++p) {
            std::vector<std::string> args = {kPython, "-c", kMutagenScript, "Changed title " + std::to_string(round)};
            for (qsizetype i = p; i < library.size(); i += processes) args.push_back(native(library[i]));
            runs.emplace_back([args, &ok] {
                if (!spawnAndWait(args)) ok = false;
            });
        }
        for (std::thread& run : runs) run.join();
        if (!ok) {
            state.SkipWithError("mutagen failed");
            return;
        }
    }
    folderRate(state, library);
}

void BM_MP3Folder_Mutagen(benchmark::State& state) { mutagen(state, d.mutagenLibrary, 1); }
void BM_MP3Folder_MutagenAtOnce(benchmark::State& state) { mutagen(state, d.mutagenAtOnceLibrary, kAtOnce); }

#ifdef CADENZO_BENCH_TAGLIB
bool taglibSave(const QString& path, int round) {
    TagLib::MPEG::File file(QFile::encodeName(path).constData());
    file.ID3v2Tag(true)->setTitle(
        TagLib::String(QStringLiteral("Changed title %1").arg(round).toStdString(), TagLib::String::UTF8));
    return file.save();
}

void taglib(benchmark::State& state, const QStringList& library, int threads) {
    int round = 0;
    for (auto _ : state) {
        ++round;
        std::atomic<qsizetype> next{0};
        std::atomic<bool> ok{true};
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&] {
                for (qsizetype i; (i = next++) < library.size();)
                    if (!taglibSave(library[i], round)) ok = false;
            });
        for (std::thread& worker : workers) worker.join();
        if (!ok) {
            state.SkipWithError("TagLib could not save");
            return;
        }
    }
    folderRate(state, library);
}

void BM_MP3Folder_TagLib(benchmark::State& state) { taglib(state, d.taglibLibrary, 1); }
void BM_MP3Folder_TagLibAtOnce(benchmark::State& state) { taglib(state, d.taglibAtOnceLibrary, kAtOnce); }
#endif

// Keeps the real time per benchmark so the ratios can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    std::map<std::string, double> itemsPerSecond;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Of repeated runs, the median, which load on the machine skews least.
            if (!run.aggregate_name.empty() && run.aggregate_name != "median") continue;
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

void printRates(const RatioReporter& r) {
    const auto rate = [&](const char* name) {
        const auto it = r.itemsPerSecond.find(name);
        return it == r.itemsPerSecond.end() ? 0.0 : it->second;
    };
    const double batch = rate("BM_MP3Folder_CadenzoBatch");
    std::printf("\n2,000 MP3 title changes (writes per second):\n");
    const std::pair<const char*, const char*> rows[] = {
        {"BM_MP3Folder_CadenzoBatch", "Cadenzo, one batch (at once on the pool; verified, backed up, durable)"},
        {"BM_MP3Folder_CadenzoOneByOne", "Cadenzo, one write after another (each durable)"},
        {"BM_MP3Folder_Mutagen", "mutagen, one process (no verify, no backup, no flush)"},
        {"BM_MP3Folder_MutagenAtOnce", "mutagen, eight processes at once"},
        {"BM_MP3Folder_TagLib", "TagLib, one thread (no verify, no backup, no flush)"},
        {"BM_MP3Folder_TagLibAtOnce", "TagLib, eight threads at once"},
    };
    if (!d.batchFreeSeconds.empty()) {
        std::vector<double> freed = d.batchFreeSeconds;
        std::sort(freed.begin(), freed.end());
        std::printf(
            "  (after each batch, the replaced files' blocks were freed in the background within a further "
            "%.0f ms, median)\n",
            freed[freed.size() / 2] * 1e3);
    }
    for (const auto& [name, text] : rows) {
        const double value = rate(name);
        if (value <= 0) continue;
        std::printf("  %-72s %8.0f/s", text, value);
        if (batch > 0 && std::string(name) != "BM_MP3Folder_CadenzoBatch")
            std::printf("   Cadenzo batch / this = %.2f", batch / value);
        std::printf("\n");
    }
}

void printSteps() {
    std::printf("\nWhere a single write's time goes (milliseconds per write):\n%-12s", "");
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
BENCHMARK(BM_WAV200MB_cp_syncProcess)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_WAV200MB_TitleChangeProcess)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_MP3_10MB_cp)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_MP3_10MB_cp_fsync)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_MP3_10MB_TitleChange)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_MP3Folder_CadenzoBatch)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_MP3Folder_Mutagen)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_MP3Folder_MutagenAtOnce)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
#ifdef CADENZO_BENCH_TAGLIB
BENCHMARK(BM_MP3Folder_TagLib)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_MP3Folder_TagLibAtOnce)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
#endif
BENCHMARK(BM_MP3Folder_CadenzoOneByOne)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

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
    d.haveMutagen = spawnAndWait({kPython, "-c", "import mutagen"});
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
    // The same 2,000 files for each writer, each in its own folder.
    const auto library = [&](const char* name) {
        return benchfiles::writeLibrary(d.folder + QLatin1Char('/') + QLatin1String(name), sources, 2000, 0, 0);
    };
    d.batchLibrary = library("batch");
    d.oneByOneLibrary = library("one-by-one");
    d.mutagenLibrary = library("mutagen");
    d.mutagenAtOnceLibrary = library("mutagen-at-once");
    d.taglibLibrary = library("taglib");
    d.taglibAtOnceLibrary = library("taglib-at-once");

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatio(reporter, "200 MB WAV title change", "BM_WAV200MB_TitleChange", "BM_WAV200MB_cp");
    printRatio(reporter, "200 MB WAV title change as a process, against cp + sync as processes",
               "BM_WAV200MB_TitleChangeProcess", "BM_WAV200MB_cp_syncProcess");
    printRatio(reporter, "10 MB MP3 title change", "BM_MP3_10MB_TitleChange", "BM_MP3_10MB_cp");
    printRates(reporter);
    printSteps();
    benchmark::Shutdown();
    return 0;
}
