// Measures a 10-minute 44.1 kHz 24-bit stereo master, as WAV and as FLAC, three ways in the
// same run: decoding alone, our meter (decode + integrated, range, true and sample peak),
// and libebur128 doing the same four values over the same samples from the same decoder.

#include <benchmark/benchmark.h>
#include <ebur128.h>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "checks/loudness/loudness_meter.h"
#include "platform/media/audio_decoder.h"
#include "platform/parallel.h"

namespace {

// Ten minutes of audio; printSummary divides this by the meter's seconds per run to get its
// real-time factor and prints it as the minute count.
constexpr double kSeconds = 600;
constexpr int kRate = 44100;

struct Files {
    std::unique_ptr<QTemporaryDir> dir;
    QString wav, flac;
    bool ok = false;
};

// Returns false if the program cannot start, takes longer than the 600,000 ms (ten minutes) wait,
// crashes or exits non-zero.
bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Music-like material: pink noise and a chord under a slowly moving level, so that the
// gates and the range have work to do.
const Files& files() {
    // Made on the first call and shared by every later one; a failure leaves ok false and the
    // benchmarks skip instead of measuring.
    static Files f = [] {
        Files made;
        made.dir = std::make_unique<QTemporaryDir>();
        if (!made.dir->isValid()) return made;
        made.wav = made.dir->filePath("master.wav");
        made.flac = made.dir->filePath("master.flac");
        const QString duration = QString::number(kSeconds);
        const QString graph = "anoisesrc=color=pink:sample_rate=44100:amplitude=0.25:duration=" + duration +
                              ":seed=7[n];"
                              "sine=frequency=220:sample_rate=44100:duration=" +
                              duration +
                              "[a];"
                              "sine=frequency=277:sample_rate=44100:duration=" +
                              duration +
                              "[b];"
                              "[n][a][b]amix=inputs=3:normalize=0,"
                              "volume='0.35+0.3*sin(2*PI*t/17)*sin(2*PI*t/61)':eval=frame,"
                              "aeval='val(0)|val(0)*0.9+0.05*sin(2*PI*330*t)':c=stereo";
        // The FLAC is encoded from the WAV so both hold the same samples, and && means the FLAC is
        // not attempted once the WAV fails.
        made.ok =
            run("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-filter_complex", graph, "-c:a", "pcm_s24le",
                           made.wav}) &&
            run("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-i", made.wav, "-c:a", "flac", made.flac});
        return made;
    }();
    return f;
}

// The underlying int64_t lets a format travel as the benchmark's extra argument and index
// kFormatNames directly.
enum Format : int64_t { Wav = 0, Flac = 1 };
constexpr const char* kFormatNames[] = {"wav", "flac"};

// Any value other than Wav selects the FLAC file.
QString pathFor(int64_t format) { return format == Wav ? files().wav : files().flac; }

// Decodes the whole file in one-second blocks and hands each block to `sink`.
template <typename Sink>
int64_t decodeWhole(const QString& path, Sink&& sink) {
    // Each read fills at most one second (kRate frames) per channel into reused buffers, so the
    // planes handed to the sink hold valid data only during that call and n may be short on the
    // last block; the loop ends when read returns zero frames.
    AudioDecoder decoder(path);
    const int channels = decoder.format().channels;
    const int64_t block = kRate;
    std::vector<std::vector<float>> buffers(static_cast<size_t>(channels),
                                            std::vector<float>(static_cast<size_t>(block)));
    std::vector<float*> planes;
    for (auto& b : buffers) planes.push_back(b.data());
    int64_t total = 0;
    while (int64_t n = decoder.read(planes.data(), block)) {
        sink(planes, channels, n);
        total += n;
    }
    return total;
}

// The four values each contender found, shown after the timings so that the work compared is
// seen to be the same: integrated, range, true peak, sample peak.
struct Values {
    double integrated = 0, range = 0, truePeak = 0, samplePeak = 0;
};
// Written by every iteration, so it keeps the last iteration's values per key such as "meter/wav";
// printSummary reads it after all runs.
std::map<std::string, Values> found;

// An error run is left out of Collector's timings, so printSummary skips that format.
bool ready(benchmark::State& state) {
    if (files().ok) return true;
    state.SkipWithError("ffmpeg could not make the test file");
    return false;
}

void BM_DecodeOnly(benchmark::State& state, int64_t format) {
    if (!ready(state)) return;
    for (auto _ : state) {
        // Taking the last sample of each block gives the decoded data a use, so the decode cannot
        // be optimised away.
        float checksum = 0;
        const int64_t frames =
            decodeWhole(pathFor(format), [&](auto& planes, int, int64_t n) { checksum += planes[0][n - 1]; });
        benchmark::DoNotOptimize(checksum);
        benchmark::DoNotOptimize(frames);
    }
}

void BM_LoudnessMeter(benchmark::State& state, int64_t format) {
    if (!ready(state)) return;
    for (auto _ : state) {
        LoudnessReport report;
        // A failed measurement marks the run as errored and leaves the loop without recording
        // values.
        try {
            report = LoudnessMeter::measure(pathFor(format)).report;
        } catch (const LoudnessError& error) {
            state.SkipWithError(error.what());
            break;
        }
        benchmark::DoNotOptimize(report);
        found[std::string("meter/") + kFormatNames[format]] =
            Values{report.integrated, report.range, report.truePeak, report.samplePeak};
    }
}

void BM_Libebur128(benchmark::State& state, int64_t format) {
    if (!ready(state)) return;
    for (auto _ : state) {
        ebur128_state* meter = nullptr;
        std::vector<float> interleaved;
        decodeWhole(pathFor(format), [&](auto& planes, int channels, int64_t n) {
            // Created on the first block because the channel count is known only once the decoder
            // has opened the file.
            if (!meter)
                meter =
                    ebur128_init(unsigned(channels), kRate,
                                 EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_SAMPLE_PEAK);
            // libebur128 takes interleaved frames while the decoder gives one plane per channel,
            // so each block is copied frame by frame, channel by channel.
            interleaved.resize(size_t(n * channels));
            for (int64_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c) interleaved[size_t(i * channels + c)] = planes[size_t(c)][i];
            ebur128_add_frames_float(meter, interleaved.data(), size_t(n));
        });
        double integrated = 0, range = 0, truePeak = 0, samplePeak = 0;
        ebur128_loudness_global(meter, &integrated);
        ebur128_loudness_range(meter, &range);
        // The test master is stereo, so the per-channel peaks of channels 0 and 1 are combined
        // into one maximum.
        for (unsigned c = 0; c < 2; ++c) {
            double p = 0;
            ebur128_true_peak(meter, c, &p);
            truePeak = std::max(truePeak, p);
            ebur128_sample_peak(meter, c, &p);
            samplePeak = std::max(samplePeak, p);
        }
        benchmark::DoNotOptimize(integrated + range + truePeak + samplePeak);
        ebur128_destroy(&meter);
        // libebur128's peaks are linear amplitudes; 20·log10 puts them in decibels so they print
        // beside the meter's dBTP and dBFS values.
        found[std::string("libebur128/") + kFormatNames[format]] =
            Values{integrated, range, 20 * std::log10(truePeak), 20 * std::log10(samplePeak)};
    }
}

// Keeps the console output and remembers the seconds per iteration of every run.
class Collector : public benchmark::ConsoleReporter {
public:
    Collector() : ConsoleReporter(OO_Tabular) {}

    std::map<std::string, double> seconds;

    // Seconds per iteration are wall-clock time divided by iterations, e.g. 6.0 s over 3
    // iterations gives 2.0 s; runs with errors or no iterations are not recorded.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0)
                seconds[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

// to_chars writes no terminator, so the string is built from buf up to the returned end pointer.
std::string fixed(double v, int decimals = 2) {
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return std::string(buf, result.ptr);
}

struct Contender {
    const char* name;
    void (*function)(benchmark::State&, int64_t);
};
// printSummary finds these by position: 0 is decoding alone, 1 the meter, 2 libebur128.
constexpr Contender kContenders[] = {
    {"decode_only", BM_DecodeOnly}, {"loudness_meter", BM_LoudnessMeter}, {"libebur128", BM_Libebur128}};

std::string benchName(const Contender& contender, int64_t format) {
    return std::string(contender.name) + "/" + kFormatNames[format];
}

// Six benchmarks, each contender for each format, timed on the wall clock so the times match the
// real_accumulated_time that Collector collects.
void registerAll() {
    for (int64_t format : {Wav, Flac})
        for (const Contender& contender : kContenders)
            benchmark::RegisterBenchmark(benchName(contender, format).c_str(), contender.function, format)
                ->Iterations(3)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
}

void printSummary(const Collector& collector) {
    std::printf("\nWhole measurement of a %s-minute 44.1 kHz 24-bit stereo master\n", fixed(kSeconds / 60, 0).c_str());
    for (int64_t format : {Wav, Flac}) {
        const char* name = kFormatNames[format];
        const auto find = [&](const Contender& contender) {
            // Recorded names carry suffixes after the registered one, so a starts-with match on
            // the name plus "/" finds the run without matching a longer name that merely begins
            // the same way.
            const std::string prefix = benchName(contender, format) + "/";
            for (const auto& [run, seconds] : collector.seconds)
                if (run.rfind(prefix, 0) == 0) return seconds;
            return 0.0;
        };
        const double decode = find(kContenders[0]), ours = find(kContenders[1]), ebur = find(kContenders[2]);
        // A format is left out when any of its three runs is missing or errored, which also keeps
        // the divisions below off zero.
        if (decode <= 0 || ours <= 0 || ebur <= 0) continue;
        std::printf("  %-4s  decode %s s, meter %s s (%sx real time), libebur128 %s s\n", name,
                    fixed(decode, 3).c_str(), fixed(ours, 3).c_str(), fixed(kSeconds / ours, 0).c_str(),
                    fixed(ebur, 3).c_str());
        std::printf("        meter / libebur128 = %s (libebur128 takes %sx as long); meter / decode-only = %s\n",
                    fixed(ours / ebur).c_str(), fixed(ebur / ours).c_str(), fixed(ours / decode).c_str());
        // Decoding's share is taken off both contenders: with decode 1.0 s, meter 2.0 s and
        // libebur128 4.0 s this prints 1.000 s, 3.000 s and a ratio of 0.33.
        std::printf("        without decoding: meter %s s, libebur128 %s s, ratio %s\n",
                    fixed(ours - decode, 3).c_str(), fixed(ebur - decode, 3).c_str(),
                    fixed((ours - decode) / (ebur - decode)).c_str());
        for (const char* who : {"meter", "libebur128"}) {
            // A format with no recorded run gets zeroed values inserted here.
            const Values& v = found[std::string(who) + "/" + name];
            std::printf("        %-10s  I %s LUFS, LRA %s LU, TP %s dBTP, SP %s dBFS\n", who,
                        fixed(v.integrated).c_str(), fixed(v.range).c_str(), fixed(v.truePeak).c_str(),
                        fixed(v.samplePeak).c_str());
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Work left on the pool ends before the statics go.
    const Parallel::DrainAtEnd drained;
    // Google Benchmark's own flags are parsed from the command line before anything is registered
    // or run.
    benchmark::Initialize(&argc, argv);
    registerAll();
    Collector collector;
    // The Collector both prints the usual table and keeps the timings that printSummary needs
    // afterwards.
    benchmark::RunSpecifiedBenchmarks(&collector);
    printSummary(collector);
    benchmark::Shutdown();
    return 0;
}
