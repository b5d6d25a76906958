// Tag writes against the least any whole-file rewrite costs, `cp` of the same bytes made
// durable (`sync`), plain and over an earlier copy (freeing its blocks as a rewrite frees the
// replaced file's), and for context against mutagen and TagLib changing the title in place
// without any flush, all on the same files and alternated round by round in one run:
// - real sizes: 2,000 MP3s of 4 to 8 MB, each with a 230 KB cover, as one batch (each write
//   verified and backed up, durable at the end) against `cp -r` + `sync` (plain and over an
//   earlier copy), mutagen in eight processes and TagLib on eight threads; 100 three-minute
//   FLACs with the same picture, the same way; a 200 MB WAV as fresh processes (our
//   write_title program, mutagen, a TagLib program, `cp` + `sync`), start and exit included;
// - small files (labelled so): 2,000 MP3s of about 20 KB, as before.
// After the rounds: the medians, the rates and the ratios to the copy, the load average, and
// where a single write's time goes step by step (read, build, assemble, verify, back up,
// flush, replace). The files live in $TMPDIR: point it at another file system to measure
// there. CADENZO_BENCH_SETS (mp3-real, flac-real, wav-200MB-process, mp3-small, separated by
// commas), CADENZO_BENCH_MP3S and CADENZO_BENCH_ROUNDS make a quicker run (say so with its
// figures).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "audio/reader/bench_files.h"
#include "audio/writer/real_size_files.h"
#include "audio/writer/tag_backup_store.h"
#include "audio/writer/tag_writer.h"
#include "audio/writer/write_anchors.h"
#include "platform/parallel.h"
#include "support/bench_rounds.h"

using benchrounds::runProgram;
using namespace writeanchors;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kAtOnce = 8;  // the peers' processes or threads when they run at once
constexpr int kFLACs = 100;
constexpr int kFLACSeconds = 180;
constexpr qint64 kLargeWAVBytes = 200'000'000;

// Whether the set named is to be measured: all of them unless CADENZO_BENCH_SETS names some
// (separated by commas).
bool wanted(const char* set) {
    const QByteArray only = qgetenv("CADENZO_BENCH_SETS");
    return only.isEmpty() || only.split(',').contains(QByteArray(set));
}

int fromEnvironment(const char* name, int fallback) {
    const QByteArray value = qgetenv(name);
    bool ok = false;
    const int n = value.toInt(&ok);
    return ok && n > 0 ? n : fallback;
}

struct Data {
    QString folder;
    QString wav;
    QString singleMP3;                     // one real-size MP3 for the step table
    std::vector<double> batchFreeSeconds;  // the part of each batch spent freeing the replaced files
};
Data d;

// ---- Our writes ----

QString roundTitle(const char* who, int round) {
    return QStringLiteral("%1 title %2").arg(QLatin1String(who)).arg(round);
}

// The title of every file as one batch, each write verified and backed up, durable at the end,
// timed until the program could go on: the replaced files' blocks, freed on threads of their
// own once the batch is done (on a disk that discards freed blocks, each free waits for it),
// are part of what a user waits for. That part is also noted apart.
bool cadenzoBatch(const QStringList& files, int round) {
    TagBackupStore store(d.folder + QStringLiteral("/batch-backups"));
    std::vector<TagWriteRequest> requests;
    for (const QString& path : files) {
        TagEdit edit;
        edit.set[TagKey::title] = roundTitle("Cadenzo", round);
        requests.push_back({path, edit});
    }
    int failed = 0;
    TagWriter::writeAll(requests, QStringLiteral("Benchmark"), std::nullopt, store,
                        [&](size_t, TagWriteOutcome&& outcome) { failed += outcome.error ? 1 : 0; });
    const auto freeing = Clock::now();
    Parallel::drain();
    d.batchFreeSeconds.push_back(std::chrono::duration<double>(Clock::now() - freeing).count());
    return failed == 0;
}

// After a batch, outside the timing: its backups go.
void afterBatch() { QDir(d.folder + QStringLiteral("/batch-backups")).removeRecursively(); }

bool cadenzoOneByOne(const QStringList& files, int round) {
    TagBackupStore store(d.folder + QStringLiteral("/one-backups"));
    for (const QString& path : files) {
        TagEdit edit;
        edit.set[TagKey::title] = roundTitle("Cadenzo", round);
        try {
            TagWriter::write(path, edit, QStringLiteral("Benchmark"), std::nullopt, store);
        } catch (const std::exception&) {
            return false;
        }
    }
    return true;
}

// ---- The sets and their contenders, round by round ----

struct Contender {
    std::string name;
    std::function<bool(int round)> timed;  // true when the work succeeded
    std::function<void()> untimed;         // what is put back afterwards, outside the timing
    bool yardstick = false;                // a copy every other contender is held against
};

struct Set {
    std::string name;
    std::string description;
    QStringList files;
    qint64 bytes = 0;
    std::vector<Contender> contenders;
};
std::vector<Set> sets;

void runContender(benchmark::State& state, const Contender& contender, int round) {
    for (auto _ : state) {
        const bool ok = contender.timed(round);
        if (contender.untimed) {
            state.PauseTiming();
            contender.untimed();
            state.ResumeTiming();
        }
        if (!ok) state.SkipWithError((contender.name + " failed").c_str());
    }
}

Contender copyOfFolder(const QString& folder) {
    const QString copy = folder + QStringLiteral(".copy");
    return {"cp -r + sync", [folder, copy](int) { return copyFolderAndSync(folder, copy); },
            [copy] { removeCopy(copy); }, true};
}

// Like a batch, which frees the replaced files' blocks, a copy over an earlier copy frees that
// one's: on a disk that discards freed blocks, that costs time a plain copy never spends. The
// earlier copy is made once, when the disk holds it beside the plain copy's.
std::optional<Contender> copyOverEarlierCopy(const QString& folder, qint64 bytes) {
    const QString earlier = folder + QStringLiteral(".earlier");
    if (QStorageInfo(folder).bytesAvailable() < bytes * 5 / 2) {
        std::printf("Not enough free disk for a second copy of %s: no copy over an earlier copy measured.\n",
                    qPrintable(folder));
        return std::nullopt;
    }
    if (!copyFolderAndSync(folder, earlier)) return std::nullopt;
    return Contender{"cp -r + sync over an earlier copy",
                     [folder, earlier](int) { return copyFolderOverAndSync(folder, earlier); }, {}, true};
}

Contender mutagenOn(const QStringList& files, int processes, const std::string& name) {
    return {name,
            [files, processes](int round) { return mutagenTitles(files, roundTitle("Mutagen", round), processes); }};
}

Contender taglibOn(const QStringList& files, int threads, const std::string& name) {
    return {name, [files, threads](int round) { return taglibTitles(files, roundTitle("TagLib", round), threads); }};
}

// A folder of files written as one batch, beside the copy of the folder and the peers.
Set folderSet(std::string name, std::string description, const QString& folder, const QStringList& files, bool small) {
    Set set{std::move(name), std::move(description), files, realsize::totalBytes(files), {}};
    set.contenders.push_back(copyOfFolder(folder));
    if (auto overEarlier = copyOverEarlierCopy(folder, set.bytes)) set.contenders.push_back(std::move(*overEarlier));
    set.contenders.push_back(
        {"Cadenzo, one batch", [files](int round) { return cadenzoBatch(files, round); }, afterBatch});
    if (small)
        set.contenders.push_back(
            {"Cadenzo, one write after another", [files](int round) { return cadenzoOneByOne(files, round); }});
    if (haveMutagen()) {
        if (small) set.contenders.push_back(mutagenOn(files, 1, "mutagen, one process"));
        set.contenders.push_back(mutagenOn(files, kAtOnce, "mutagen, eight processes"));
    }
    if (haveTagLib()) {
        if (small) set.contenders.push_back(taglibOn(files, 1, "TagLib, one thread"));
        set.contenders.push_back(taglibOn(files, kAtOnce, "TagLib, eight threads"));
    }
    return set;
}

// The 200 MB WAV, each contender a fresh process that writes the title and ends.
Set largeWAVSet() {
    Set set{"wav-200MB-process",
            "a 200 MB WAV, new title as a fresh process (start and exit included)",
            {d.wav},
            realsize::totalBytes({d.wav}),
            {}};
    const QString wav = d.wav;
    const QString copy = wav + QStringLiteral(".copy");
    set.contenders.push_back(
        {"cp + sync", [wav, copy](int) { return copyFileAndSync(wav, copy); }, [copy] { removeCopy(copy); }, true});
    // Like a rewrite, which frees the replaced file's blocks, a copy over an earlier one frees
    // that one's (in the copy's open, where a rewrite frees them on the way out).
    const QString earlier = wav + QStringLiteral(".earlier");
    QFile::copy(wav, earlier);
    set.contenders.push_back(
        {"cp + sync over an earlier copy", [wav, earlier](int) { return copyFileAndSync(wav, earlier); }, {}, true});
    const QString backups = d.folder + QStringLiteral("/process-backups");
    set.contenders.push_back(
        {"Cadenzo (write_title)",
         [wav, backups](int round) {
             return runProgram({WRITE_TITLE, native(wav), native(roundTitle("Cadenzo", round)), native(backups)});
         },
         [backups] { QDir(backups).removeRecursively(); }});
    if (haveMutagen()) set.contenders.push_back(mutagenOn({wav}, 1, "mutagen (ID3 chunk)"));
#ifdef TAGLIB_TITLE
    set.contenders.push_back({"TagLib (taglib_title)", [wav](int round) {
                                  return runProgram({TAGLIB_TITLE, native(wav), native(roundTitle("TagLib", round))});
                              }});
#endif
    return set;
}

std::string benchmarkName(const Set& set, const Contender& contender, int round) {
    return set.name + "/" + contender.name + "/round:" + std::to_string(round);
}

// Round by round, each set's contenders one after another; every other round in the reverse
// order, so that none always comes first (after the files were last written, say).
void registerRounds(int rounds) {
    for (int round = 1; round <= rounds; ++round)
        for (const Set& set : sets) {
            std::vector<const Contender*> order;
            for (const Contender& contender : set.contenders) order.push_back(&contender);
            if (round % 2 == 0) std::reverse(order.begin(), order.end());
            for (const Contender* contender : order)
                benchmark::RegisterBenchmark(
                    benchmarkName(set, *contender, round).c_str(),
                    [contender, round](benchmark::State& state) { runContender(state, *contender, round); })
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
        }
}

// ---- Where a single write's time goes ----

constexpr std::array<const char*, 7> kSteps = {"read",   "build pieces", "assemble", "verify",
                                               "backup", "flush",        "replace"};

struct StepTimes {
    std::array<double, kSteps.size()> seconds{};
    double processorSeconds = 0;  // of the whole process, every thread's, during the writes
    int writes = 0;
};
std::map<std::string, StepTimes> stepTimes;

// One write, timed step by step: each checkpoint ends the step before it; the flush of the
// folders counts with the replace.
void timedWrite(const QString& path, const TagEdit& edit, const TagBackupStore& store, StepTimes& times) {
    std::array<Clock::time_point, kSteps.size() + 1> marks{};
    const double processor = benchrounds::processorSeconds();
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
    times.processorSeconds += benchrounds::processorSeconds() - processor;
    ++times.writes;
}

void singleWrites(benchmark::State& state, const QString& path, const std::string& name) {
    TagBackupStore store(d.folder + QStringLiteral("/single-backups"));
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

void printSteps() {
    std::printf(
        "\nWhere a single write's time goes, in this process (milliseconds per write; processor: every thread's "
        "time):\n%-22s",
        "");
    for (const char* step : kSteps) std::printf("%13s", step);
    std::printf("%13s%13s\n", "total", "processor");
    for (const auto& [name, times] : stepTimes) {
        if (times.writes == 0) continue;
        std::printf("%-22s", name.c_str());
        double total = 0;
        for (double s : times.seconds) {
            std::printf("%13.3f", s * 1e3 / times.writes);
            total += s;
        }
        std::printf("%13.3f%13.3f\n", total * 1e3 / times.writes, times.processorSeconds * 1e3 / times.writes);
    }
}

// ---- Reporting ----

void printSets(const benchrounds::RoundReporter& r) {
    for (const Set& set : sets) {
        std::vector<std::pair<std::string, double>> yardsticks;
        for (const Contender& c : set.contenders)
            if (c.yardstick) yardsticks.emplace_back(c.name, r.medianOf(set.name + "/" + c.name) / 1e3);
        std::printf("\n%s: %lld files, %.1f MB in all\n", set.description.c_str(),
                    static_cast<long long>(set.files.size()), double(set.bytes) / 1e6);
        for (const Contender& c : set.contenders) {
            const std::string key = set.name + "/" + c.name;
            const double s = r.medianOf(key) / 1e3;  // the unit is ms
            if (s <= 0) continue;
            std::printf("  %-36s %9.3f s  %9.1f files/s  (%zu rounds)", c.name.c_str(), s, double(set.files.size()) / s,
                        r.roundsOf(key));
            if (!c.yardstick)
                for (const auto& [name, seconds] : yardsticks)
                    if (seconds > 0) std::printf("   %.2f x %s", s / seconds, name.c_str());
            std::printf("\n");
        }
    }
    if (!d.batchFreeSeconds.empty()) {
        std::printf(
            "\n(of each batch's time, freeing the replaced files' blocks once its writes were done took %.0f ms, "
            "median)\n",
            benchrounds::median(d.batchFreeSeconds) * 1e3);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Declared after the application object, so work left on the pool ends before it goes.
    const Parallel::DrainAtEnd drained;
    benchmark::Initialize(&argc, argv);
    QTemporaryDir temp;
    if (!temp.isValid()) return 1;
    d.folder = temp.path();
    const int realMP3s = fromEnvironment("CADENZO_BENCH_MP3S", 2000);
    const int rounds = fromEnvironment("CADENZO_BENCH_ROUNDS", 5);
    std::printf("Files in %s; load average at the start %s\n", qPrintable(d.folder),
                benchrounds::loadAverage().c_str());

    const realsize::Sources real = realsize::makeSources(d.folder, kFLACSeconds);
    const benchfiles::Sources small = benchfiles::makeSources(d.folder);
    if (!real.ok || !small.ok) {
        std::fprintf(stderr, "ffmpeg, lame or flac is missing: nothing to measure.\n");
        return 0;
    }
    const QString mp3Folder = d.folder + QStringLiteral("/mp3");
    const QString flacFolder = d.folder + QStringLiteral("/flac");
    const QString smallFolder = d.folder + QStringLiteral("/small");
    if (wanted("mp3-real")) {
        const QStringList mp3s = realsize::writeMP3s(mp3Folder, real, realMP3s);
        if (mp3s.isEmpty()) return 1;
        sets.push_back(folderSet("mp3-real", "MP3s of 4-8 MB with a 230 KB cover, new title as one batch", mp3Folder,
                                 mp3s, false));
    }
    if (wanted("flac-real")) {
        const QStringList flacs = realsize::writeFLACs(flacFolder, real, kFLACs);
        if (flacs.isEmpty()) return 1;
        sets.push_back(folderSet("flac-real", "three-minute FLACs with a 230 KB picture, new title as one batch",
                                 flacFolder, flacs, false));
    }
    d.wav = d.folder + QStringLiteral("/large.wav");
    if (!benchfiles::writeLargeWAV(d.wav, kLargeWAVBytes)) return 1;
    if (wanted("wav-200MB-process")) sets.push_back(largeWAVSet());
    if (wanted("mp3-small")) {
        const QStringList smallMP3s = benchfiles::writeLibrary(smallFolder, small, 2000, 0, 0);
        if (smallMP3s.isEmpty()) return 1;
        sets.push_back(folderSet("mp3-small", "SMALL MP3s of about 20 KB (few with a 4 KB picture), new title",
                                 smallFolder, smallMP3s, true));
    }
    d.singleMP3 = realsize::writeMP3s(d.folder + QStringLiteral("/single"), real, 2).value(1);
    if (d.singleMP3.isEmpty()) return 1;
    runProgram({"sync"});
    registerRounds(rounds);
    benchmark::RegisterBenchmark("single/MP3 6 MB, 230 KB cover",
                                 [](benchmark::State& s) { singleWrites(s, d.singleMP3, "MP3 6 MB, cover"); })
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("single/WAV 200 MB", [](benchmark::State& s) { singleWrites(s, d.wav, "WAV 200 MB"); })
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();

    benchrounds::RoundReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSets(reporter);
    printSteps();
    std::printf("\nLoad average at the end: %s\n", benchrounds::loadAverage().c_str());
    benchmark::Shutdown();
    return 0;
}
