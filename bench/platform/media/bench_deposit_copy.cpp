// The deposit copies of a Copyright Prep export: 10 two-minute FLAC masters (24-bit, 48 kHz,
// stereo) converted to 24-bit WAV deposits. Alternated round by round in one run, over the
// same masters and the same conversions:
//  - the export (the copies side by side on the pool, then the worksheet, checklist and plan),
//  - our conversions one after another (makeDeposit in a loop: the cost of one),
//  - the ffmpeg program converting the masters one after another (the anchor).
// Before the rounds, every deposit of the export is checked to hold the samples ffmpeg writes.
// Prints the medians, the ratios, the pool's size and the load average.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/parallel.h"
#include "registration/registration_export.h"

namespace {

constexpr int kMasters = 10;
constexpr int kSeconds = 120;

struct Masters {
    QString folder;
    std::vector<RegBatch> batches;
    QStringList files;
};
Masters masters;

bool ffmpeg(const QStringList& args) {
    QProcess p;
    p.start("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

std::string loadAverage() {
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) != 3) return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

// Music-like material: pink noise under two tones and a moving level, so FLAC works as hard
// as on a master.
bool makeMasters(const QString& folder) {
    const QString d = QString::number(kSeconds);
    const QString graph = "anoisesrc=color=pink:sample_rate=48000:amplitude=0.25:duration=" + d + ":seed=11[n];" +
                          "sine=frequency=220:sample_rate=48000:duration=" + d + "[a];" +
                          "sine=frequency=277:sample_rate=48000:duration=" + d + "[b];" +
                          "[n][a][b]amix=inputs=3:normalize=0,volume='0.35+0.3*sin(2*PI*t/17)':eval=frame,"
                          "aeval='val(0)|val(0)*0.9+0.05*sin(2*PI*330*t)':c=stereo";
    const QString source = folder + "/source.flac";
    if (!ffmpeg({"-filter_complex", graph, "-c:a", "flac", "-sample_fmt", "s32", "-bits_per_raw_sample", "24", source}))
        return false;
    RegBatch batch{RegKind::gruwSR, "FLAC masters", {}, {}, {}};
    for (int i = 1; i <= kMasters; ++i) {
        const QString title = QStringLiteral("Master %1").arg(i, 2, 10, QChar('0'));
        const QString file = folder + "/" + title + ".flac";
        if (!QFile::copy(source, file)) return false;
        RegWork work;
        work.title = title;
        work.file = file;
        work.depositName = title + ".wav";
        batch.works.push_back(work);
        masters.files.append(file);
    }
    masters.batches = {batch};
    return true;
}

// A fresh folder for each round's output, removed afterwards (outside the timing).
QString outputFolder(const char* name) {
    const QString path = masters.folder + "/" + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

// The processor time of this process so far, every thread's, in seconds.
double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// How many cores the export kept busy on average, round by round.
std::vector<double> exportCoresBusy;

void ourExport(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const QString out = outputFolder("export");
        state.ResumeTiming();
        const double processor = processorSeconds();
        const auto start = std::chrono::steady_clock::now();
        const RegistrationExport::Summary summary = RegistrationExport::exportPlan(masters.batches, {}, {}, out);
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
        exportCoresBusy.push_back((processorSeconds() - processor) / wall.count());
        if (summary.converted != kMasters) state.SkipWithError("a deposit was not converted");
    }
}

void ourOneByOne(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const QString out = outputFolder("one-by-one");
        state.ResumeTiming();
        for (const QString& file : masters.files)
            RegistrationExport::makeDeposit(file, out + "/" + QFileInfo(file).completeBaseName() + ".wav");
    }
}

void ffmpegOneByOne(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const QString out = outputFolder("ffmpeg");
        state.ResumeTiming();
        for (const QString& file : masters.files)
            if (!ffmpeg({"-i", file, "-c:a", "pcm_s24le", out + "/" + QFileInfo(file).completeBaseName() + ".wav"}))
                state.SkipWithError("ffmpeg failed");
    }
}

// The samples of a WAV file: what follows its "data" chunk header.
QByteArray samplesOf(const QString& wav) {
    QFile f(wav);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    const qsizetype at = bytes.indexOf("data");
    return at < 0 ? QByteArray() : bytes.mid(at + 8);
}

// Whether the export's deposits hold the samples ffmpeg writes for the same masters.
bool sameSamplesAsFfmpeg() {
    const QString ours = outputFolder("check");
    const QString theirs = outputFolder("check-ffmpeg");
    const RegistrationExport::Summary summary = RegistrationExport::exportPlan(masters.batches, {}, {}, ours);
    for (const QString& file : masters.files) {
        const QString name = QFileInfo(file).completeBaseName() + ".wav";
        if (!ffmpeg({"-i", file, "-c:a", "pcm_s24le", theirs + "/" + name})) return false;
        QDirIterator deposit(summary.folder, {name}, QDir::Files, QDirIterator::Subdirectories);
        const QByteArray a = deposit.hasNext() ? samplesOf(deposit.next()) : QByteArray();
        if (a.isEmpty() || a != samplesOf(theirs + "/" + name)) return false;
    }
    return true;
}

class RoundReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::vector<double>> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            if (!run.error_occurred) seconds[name.substr(0, name.find("/round:"))].push_back(run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double median(const std::string& name) const {
        const auto it = seconds.find(name);
        if (it == seconds.end() || it->second.empty()) return 0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
};

}  // namespace

int main(int argc, char** argv) {
    // The plan document is drawn with fonts, which need a GUI application (no display).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QCoreApplication::setApplicationName(QStringLiteral("CadenzoBench"));
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    benchmark::Initialize(&argc, argv);

    QTemporaryDir temp;
    masters.folder = temp.path();
    std::printf("Load average at the start: %s\n", loadAverage().c_str());
    if (!temp.isValid() || !makeMasters(temp.path())) {
        std::fprintf(stderr, "ffmpeg could not make the masters: nothing to measure.\n");
        return 0;
    }
    if (!sameSamplesAsFfmpeg()) {
        std::fprintf(stderr, "The export's deposits do not hold the samples ffmpeg writes.\n");
        return 1;
    }
    const int rounds = 5;
    using Bench = void (*)(benchmark::State&);
    const std::pair<const char*, Bench> contenders[] = {
        {"ffmpeg program, one after another", ffmpegOneByOne},
        {"Cadenzo export, side by side", ourExport},
        {"Cadenzo conversions, one after another", ourOneByOne},
    };
    // Every other round in the reverse order, so that none always comes first.
    for (int round = 1; round <= rounds; ++round)
        for (size_t k = 0; k < std::size(contenders); ++k) {
            const auto& [name, fn] = contenders[round % 2 ? k : std::size(contenders) - 1 - k];
            benchmark::RegisterBenchmark((std::string(name) + "/round:" + std::to_string(round)).c_str(), fn)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    RoundReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double cli = reporter.median(contenders[0].first);
    std::printf(
        "\n%d FLAC masters of %d s (24-bit, 48 kHz, stereo) to 24-bit WAV deposits; pool of %d threads; "
        "medians of %d rounds\n",
        kMasters, kSeconds, Parallel::poolSize(), rounds);
    for (const auto& [name, fn] : contenders) {
        const double ms = reporter.median(name);
        if (ms <= 0) continue;
        std::printf("  %-42s %8.0f ms", name, ms);
        if (cli > 0 && name != contenders[0].first) std::printf("   the ffmpeg program's time / this = %.2f", cli / ms);
        std::printf("\n");
    }
    if (!exportCoresBusy.empty()) {
        std::sort(exportCoresBusy.begin(), exportCoresBusy.end());
        std::printf("  the export kept %.1f cores busy on average (median)\n",
                    exportCoresBusy[exportCoresBusy.size() / 2]);
    }
    std::printf("Load average at the end: %s\n", loadAverage().c_str());
    benchmark::Shutdown();
    return 0;
}
