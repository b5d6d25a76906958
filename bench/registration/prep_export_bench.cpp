// Export of a prep folder whose 40 deposit copies all need a conversion: 20 four-minute
// 24-bit 48 kHz WAV masters to AAC and 20 FLAC masters of the same kind to 24-bit WAV.
// Three ways in the same run, over the same masters and the same conversions:
//  - the export (conversions side by side, bounded by the pool, plus worksheets,
//    checklist and plan document),
//  - our conversions one after another (makeDeposit in a loop),
//  - the ffmpeg command line, one conversion after another, and as many at once as the pool
//    has threads (the like-for-like anchor of the export's side-by-side conversions).

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/parallel.h"
#include "registration/registration_export.h"

namespace {

constexpr int kSongsPerFormat = 20;
constexpr int kSeconds = 240;

bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool ffmpeg(const QStringList& args) {
    return run("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + args);
}

// One conversion: a master and the deposit name it is converted to.
struct Conversion {
    QString master;
    QString deposit;
};

struct Masters {
    std::unique_ptr<QTemporaryDir> dir;
    std::vector<Conversion> conversions;
    std::vector<RegBatch> batches;
    bool ok = false;
};

// Music-like stereo material: pink noise under two tones and a moving level.
QString graph() {
    const QString d = QString::number(kSeconds);
    return "anoisesrc=color=pink:sample_rate=48000:amplitude=0.25:duration=" + d + ":seed=11[n];" +
           "sine=frequency=220:sample_rate=48000:duration=" + d + "[a];" +
           "sine=frequency=277:sample_rate=48000:duration=" + d + "[b];" +
           "[n][a][b]amix=inputs=3:normalize=0,volume='0.35+0.3*sin(2*PI*t/17)':eval=frame,"
           "aeval='val(0)|val(0)*0.9+0.05*sin(2*PI*330*t)':c=stereo";
}

// 20 WAV and 20 FLAC masters (copies of one of each, so that every song is its own file),
// planned as two groups whose deposits all need converting.
const Masters& masters() {
    static Masters m = [] {
        Masters made;
        made.dir = std::make_unique<QTemporaryDir>();
        if (!made.dir->isValid()) return made;
        const QString wav = made.dir->filePath("source.wav");
        const QString flac = made.dir->filePath("source.flac");
        if (!ffmpeg({"-filter_complex", graph(), "-c:a", "pcm_s24le", wav}) ||
            !ffmpeg({"-i", wav, "-c:a", "flac", flac}))
            return made;
        RegBatch toAAC{RegKind::gruwSR, "WAV masters", {}, {}, {}};
        RegBatch toWAV{RegKind::gruwSR, "FLAC masters", {}, {}, {}};
        for (int i = 1; i <= kSongsPerFormat; ++i) {
            for (const bool isWav : {true, false}) {
                const QString title =
                    QStringLiteral("%1 %2").arg(isWav ? "Wave" : "Lossless").arg(i, 2, 10, QChar('0'));
                const QString master = made.dir->filePath(title + (isWav ? ".wav" : ".flac"));
                if (!QFile::copy(isWav ? wav : flac, master)) return made;
                RegWork work;
                work.title = title;
                work.file = master;
                work.depositName = title + (isWav ? ".m4a" : ".wav");
                (isWav ? toAAC : toWAV).works.push_back(work);
                made.conversions.push_back({master, work.depositName});
            }
        }
        made.batches = {toAAC, toWAV};
        made.ok = true;
        return made;
    }();
    return m;
}

bool ready(benchmark::State& state) {
    if (masters().ok) return true;
    state.SkipWithError("ffmpeg could not make the masters");
    return false;
}

// A fresh folder for each iteration's output, removed afterwards (outside the timing).
QString outputFolder() {
    const QString path = masters().dir->filePath("out");
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

int converted = 0;

void BM_ExportSideBySide(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) {
        state.PauseTiming();
        const QString out = outputFolder();
        state.ResumeTiming();
        const RegistrationExport::Summary summary = RegistrationExport::exportPlan(masters().batches, {}, {}, out);
        converted = summary.converted;
        if (!summary.failed.isEmpty()) state.SkipWithError(summary.failed.front().toUtf8().constData());
    }
    state.counters["conversions"] = converted;
}

void BM_OurConversionsOneByOne(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) {
        state.PauseTiming();
        const QString out = outputFolder();
        state.ResumeTiming();
        for (const Conversion& c : masters().conversions)
            RegistrationExport::makeDeposit(c.master, out + "/" + c.deposit);
    }
}

QStringList ffmpegArguments(const Conversion& c, const QString& out) {
    const bool toAAC = c.deposit.endsWith(".m4a");
    const QStringList codec =
        toAAC ? QStringList{"-c:a", "aac", "-b:a", "256k", "-ar", "48000"} : QStringList{"-c:a", "pcm_s24le"};
    return QStringList{"-i", c.master} + codec + QStringList{out + "/" + c.deposit};
}

void BM_FfmpegOneByOne(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) {
        state.PauseTiming();
        const QString out = outputFolder();
        state.ResumeTiming();
        for (const Conversion& c : masters().conversions) {
            if (!ffmpeg(ffmpegArguments(c, out))) {
                state.SkipWithError("ffmpeg failed");
                return;
            }
        }
    }
}

void BM_FfmpegAtOnce(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) {
        state.PauseTiming();
        const QString out = outputFolder();
        state.ResumeTiming();
        const auto& conversions = masters().conversions;
        std::atomic<bool> ok{true};
        Parallel::forEach(conversions.size(), [&](size_t i) {
            if (!ffmpeg(ffmpegArguments(conversions[i], out))) ok = false;
        });
        if (!ok) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
}

class Collector : public benchmark::ConsoleReporter {
public:
    Collector() : ConsoleReporter(OO_Tabular) {}
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred && r.iterations > 0)
                seconds[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    double of(const std::string& prefix) const {
        for (const auto& [name, s] : seconds)
            if (name.rfind(prefix, 0) == 0) return s;
        return 0;
    }
};

std::string fixed(double v, int decimals = 2) {
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return std::string(buf, result.ptr);
}

}  // namespace

int main(int argc, char** argv) {
    // The plan document is drawn with fonts, which need a GUI application (no display).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Declared after the application object, so work left on the pool ends before it goes.
    const Parallel::DrainAtEnd drained;
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QCoreApplication::setApplicationName(QStringLiteral("CadenzoBench"));
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());

    benchmark::Initialize(&argc, argv);
    using Bench = void (*)(benchmark::State&);
    const std::pair<const char*, Bench> benches[] = {{"export_side_by_side", BM_ExportSideBySide},
                                                     {"our_conversions_one_by_one", BM_OurConversionsOneByOne},
                                                     {"ffmpeg_cli_one_by_one", BM_FfmpegOneByOne},
                                                     {"ffmpeg_cli_at_once", BM_FfmpegAtOnce}};
    for (const auto& [name, fn] : benches)
        benchmark::RegisterBenchmark(name, fn)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    const double ours = collector.of("export_side_by_side"), serial = collector.of("our_conversions_one_by_one"),
                 cli = collector.of("ffmpeg_cli_one_by_one"), cliAtOnce = collector.of("ffmpeg_cli_at_once");
    if (ours > 0 && cli > 0) {
        std::printf(
            "\nPrep folder of %d conversions (%d WAV to AAC 256 kb/s, %d FLAC to 24-bit WAV), %d-minute "
            "24-bit 48 kHz stereo masters, pool of %d threads\n",
            2 * kSongsPerFormat, kSongsPerFormat, kSongsPerFormat, kSeconds / 60, Parallel::poolSize());
        std::printf("  export %s s, ffmpeg command line one by one %s s: %sx faster\n", fixed(ours).c_str(),
                    fixed(cli).c_str(), fixed(cli / ours).c_str());
        if (cliAtOnce > 0)
            std::printf("  ffmpeg command line, %d at once %s s: %sx faster (like for like)\n", Parallel::poolSize(),
                        fixed(cliAtOnce).c_str(), fixed(cliAtOnce / ours).c_str());
        if (serial > 0)
            std::printf("  our conversions one by one %s s (%sx the command line's time)\n", fixed(serial).c_str(),
                        fixed(serial / cli).c_str());
    }
    benchmark::Shutdown();
    return 0;
}
