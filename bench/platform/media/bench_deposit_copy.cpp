// The deposit copies of a Copyright Prep export: 10 two-minute FLAC masters (24-bit, 48 kHz,
// stereo) converted to 24-bit WAV deposits. Alternated round by round in one run (every other
// round in the reverse order), over the same masters and the same conversions:
//  - the export (the copies side by side on the pool, then the worksheet, checklist and plan),
//  - our conversions one after another (makeDeposit in a loop: the cost of one),
//  - the ffmpeg program converting the masters one after another (the anchor),
//  - the ffmpeg program converting them side by side, as many processes at once as the export
//    has threads (the same work done the same way, for fairness).
// Before the rounds, every deposit of the export is checked to hold the samples ffmpeg writes.
// After them: the medians, the ratios to both ways of running ffmpeg, the cores the export
// kept busy, the pool's size and the load average.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/parallel.h"
#include "registration/registration_export.h"
#include "support/bench_rounds.h"
#include "support/bench_teardown.h"

namespace {

constexpr int kMasters = 10;
constexpr int kSeconds = 120;
constexpr int kRounds = 5;

bool ffmpeg(const QStringList& args) {
    std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    for (const QString& arg : args) argv.push_back(QFile::encodeName(arg).toStdString());
    return benchrounds::runProgram(std::move(argv));
}

struct Masters {
    std::unique_ptr<QTemporaryDir> dir;
    std::vector<RegBatch> batches;
    QStringList files;
    bool ok = false;
};

// Music-like material: pink noise under two tones and a moving level, so FLAC works as hard
// as on a master.
Masters makeMasters() {
    Masters made;
    made.dir = std::make_unique<QTemporaryDir>();
    const QString d = QString::number(kSeconds);
    const QString graph = "anoisesrc=color=pink:sample_rate=48000:amplitude=0.25:duration=" + d + ":seed=11[n];" +
                          "sine=frequency=220:sample_rate=48000:duration=" + d + "[a];" +
                          "sine=frequency=277:sample_rate=48000:duration=" + d + "[b];" +
                          "[n][a][b]amix=inputs=3:normalize=0,volume='0.35+0.3*sin(2*PI*t/17)':eval=frame,"
                          "aeval='val(0)|val(0)*0.9+0.05*sin(2*PI*330*t)':c=stereo";
    const QString source = made.dir->filePath("source.flac");
    if (!made.dir->isValid() ||
        !ffmpeg({"-filter_complex", graph, "-c:a", "flac", "-sample_fmt", "s32", "-bits_per_raw_sample", "24", source}))
        return made;
    RegBatch batch{RegKind::gruwSR, "FLAC masters", {}, {}, {}};
    for (int i = 1; i <= kMasters; ++i) {
        const QString title = QStringLiteral("Master %1").arg(i, 2, 10, QChar('0'));
        const QString file = made.dir->filePath(title + ".flac");
        if (!QFile::copy(source, file)) return made;
        RegWork work;
        work.title = title;
        work.file = file;
        work.depositName = title + ".wav";
        batch.works.push_back(work);
        made.files.append(file);
    }
    made.batches = {batch};
    made.ok = true;
    return made;
}

// A fresh folder for a round's output.
QString outputFolder(const Masters& masters, const char* name) {
    const QString path = masters.dir->filePath(name);
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

QString depositName(const QString& master) { return QFileInfo(master).completeBaseName() + ".wav"; }

// The samples of a WAV file: what follows its "data" chunk header.
QByteArray samplesOf(const QString& wav) {
    QFile f(wav);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    const qsizetype at = bytes.indexOf("data");
    return at < 0 ? QByteArray() : bytes.mid(at + 8);
}

// Whether the export's deposits hold the samples ffmpeg writes for the same masters.
bool sameSamplesAsFfmpeg(const Masters& masters) {
    const QString theirs = outputFolder(masters, "check-ffmpeg");
    const RegistrationExport::Summary summary =
        RegistrationExport::exportPlan(masters.batches, {}, {}, outputFolder(masters, "check"));
    for (const QString& file : masters.files) {
        if (!ffmpeg({"-i", file, "-c:a", "pcm_s24le", theirs + "/" + depositName(file)})) return false;
        QDirIterator deposit(summary.folder, {depositName(file)}, QDir::Files, QDirIterator::Subdirectories);
        const QByteArray ours = deposit.hasNext() ? samplesOf(deposit.next()) : QByteArray();
        if (ours.isEmpty() || ours != samplesOf(theirs + "/" + depositName(file))) return false;
    }
    return true;
}

// The masters, made and checked once, on first use.
const Masters& masters() {
    static const Masters made = [] {
        std::printf("Load average at the start: %s\n", benchrounds::loadAverage().c_str());
        Masters m = makeMasters();
        if (m.ok && !sameSamplesAsFfmpeg(m)) {
            std::fprintf(stderr, "The export's deposits do not hold the samples ffmpeg writes.\n");
            m.ok = false;
        }
        return m;
    }();
    return made;
}

// Every round's seconds per contender, and the cores the export kept busy in each of its rounds.
std::map<std::string, std::vector<double>> roundSeconds;
std::vector<double> exportCoresBusy;

bool ourExport(const QString& out) {
    const double processor = benchrounds::processorSeconds();
    const auto start = std::chrono::steady_clock::now();
    const RegistrationExport::Summary summary = RegistrationExport::exportPlan(masters().batches, {}, {}, out);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    exportCoresBusy.push_back((benchrounds::processorSeconds() - processor) / wall.count());
    return summary.converted == kMasters;
}

bool ourOneByOne(const QString& out) {
    for (const QString& file : masters().files)
        if (RegistrationExport::makeDeposit(file, out + "/" + depositName(file)) !=
            RegistrationExport::DepositResult::converted)
            return false;
    return true;
}

bool ffmpegOneByOne(const QString& out) {
    for (const QString& file : masters().files)
        if (!ffmpeg({"-i", file, "-c:a", "pcm_s24le", out + "/" + depositName(file)})) return false;
    return true;
}

// As many ffmpeg processes at once as the export has threads, each taking the next master.
bool ffmpegSideBySide(const QString& out) {
    const QStringList& files = masters().files;
    std::atomic<qsizetype> next{0};
    std::atomic<bool> ok{true};
    std::vector<std::thread> runs;
    for (int p = 0; p < Parallel::poolSize(); ++p)
        runs.emplace_back([&] {
            for (qsizetype i; (i = next++) < files.size();)
                if (!ffmpeg({"-i", files[i], "-c:a", "pcm_s24le", out + "/" + depositName(files[i])})) ok = false;
        });
    for (std::thread& run : runs) run.join();
    return ok;
}

struct Contender {
    const char* name;
    bool (*convert)(const QString& outputFolder);
};
constexpr Contender kContenders[] = {
    {"ffmpeg program, one after another", ffmpegOneByOne},
    {"Cadenzo export, side by side", ourExport},
    {"Cadenzo conversions, one after another", ourOneByOne},
    {"ffmpeg program, side by side", ffmpegSideBySide},
};

void runRound(benchmark::State& state, const Contender& contender) {
    if (!masters().ok) {
        state.SkipWithError("ffmpeg could not make the masters");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const QString out = outputFolder(masters(), "out");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const bool ok = contender.convert(out);
        roundSeconds[contender.name].push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!ok) state.SkipWithError("a conversion failed");
    }
}

void printSummary() {
    std::printf(
        "\n%d FLAC masters of %d s (24-bit, 48 kHz, stereo) to 24-bit WAV deposits; pool of %d threads; medians "
        "of %d rounds\n",
        kMasters, kSeconds, Parallel::poolSize(), kRounds);
    // Ours beside both ways of running the ffmpeg program: the ratio is its time / ours.
    const double oneByOne = benchrounds::median(roundSeconds[kContenders[0].name]);
    const double sideBySide = benchrounds::median(roundSeconds[kContenders[3].name]);
    for (const Contender& c : kContenders) {
        const double seconds = benchrounds::median(roundSeconds[c.name]);
        if (seconds <= 0) continue;
        std::printf("  %-42s %8.0f ms", c.name, seconds * 1e3);
        if (std::string(c.name).starts_with("Cadenzo")) {
            if (oneByOne > 0) std::printf("   ffmpeg one after another %.2f x", oneByOne / seconds);
            if (sideBySide > 0) std::printf("   ffmpeg side by side %.2f x", sideBySide / seconds);
        }
        std::printf("\n");
    }
    if (!exportCoresBusy.empty())
        std::printf("  the export kept %.1f cores busy on average (median)\n", benchrounds::median(exportCoresBusy));
    std::printf("Load average at the end: %s\n", benchrounds::loadAverage().c_str());
}

// Every other round in the reverse order, so that none always comes first.
[[maybe_unused]] const bool registered = [] {
    const size_t count = std::size(kContenders);
    for (int round = 1; round <= kRounds; ++round)
        for (size_t k = 0; k < count; ++k) {
            const Contender& c = kContenders[round % 2 ? k : count - 1 - k];
            benchmark::RegisterBenchmark((std::string(c.name) + "/round:" + std::to_string(round)).c_str(),
                                         [&c](benchmark::State& state) { runRound(state, c); })
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    benchsupport::atEnd(printSummary);
    return true;
}();

}  // namespace
