// The audio check (fingerprint + loudness) of 200 four-minute 44.1 kHz 16-bit stereo masters,
// as WAV and as FLAC, against the same work done one file after another with OpenSSL's
// SHA-256 over the same audio byte range and libebur128 over the same decoded samples.

#include <benchmark/benchmark.h>
#include <ebur128.h>
#include <openssl/evp.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/reader/tag_reader.h"
#include "checks/audio/audio_check_run.h"
#include "platform/media/audio_decoder.h"
#include "platform/parallel.h"

namespace {

// 200 masters of 240 s each; kRate is both the sample rate given to libebur128 and the frames per
// decoder read (one second).
constexpr int kFiles = 200;
constexpr int kSeconds = 240;
constexpr int kRate = 44100;

// The values index kFormatNames, and the int64_t base lets a format be passed as a registered
// benchmark's extra argument.
enum Format : int64_t { Wav = 0, Flac = 1 };
constexpr const char* kFormatNames[] = {"wav", "flac"};

// Waits up to 600,000 ms; a timeout, a crash or a nonzero exit all count as failure.
bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The masters of one format; the other format's copies are removed first, so that only one
// set takes room on disk and in the page cache at a time.
struct Masters {
    std::unique_ptr<QTemporaryDir> dir;
    QString source;
    int64_t format = -1;
    std::vector<QString> paths;
    bool ok = false;
};

// One static set serves every benchmark. The source WAV is made on the first call only, and each
// change of format deletes the old copies before making the new ones. main registers a format's
// three benchmarks next to each other, so each set is made once per run.
Masters& masters(int64_t format) {
    static Masters m;
    if (m.format == format) return m;
    if (!m.dir) {
        m.dir = std::make_unique<QTemporaryDir>();
        m.source = m.dir->filePath("source.wav");
        const QString seconds = QString::number(kSeconds);
        // Pink noise and two sines, mixed without normalising, under a slowly swaying volume; the
        // second channel is a scaled copy of the first plus a 330 Hz tone, so the two channels
        // differ.
        const QString graph = "anoisesrc=color=pink:sample_rate=44100:amplitude=0.25:duration=" + seconds +
                              ":seed=7[n];sine=frequency=220:sample_rate=44100:duration=" + seconds +
                              "[a];sine=frequency=277:sample_rate=44100:duration=" + seconds +
                              "[b];[n][a][b]amix=inputs=3:normalize=0,"
                              "volume='0.35+0.3*sin(2*PI*t/17)*sin(2*PI*t/61)':eval=frame,"
                              "aeval='val(0)|val(0)*0.9+0.05*sin(2*PI*330*t)':c=stereo";
        if (!m.dir->isValid() || !run("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-filter_complex", graph,
                                                 "-c:a", "pcm_s16le", m.source}))
            return m;
    }
    for (const QString& path : m.paths) QFile::remove(path);
    m.paths.clear();
    // The format is recorded before any copy, so a set that failed stays cached with `ok` false
    // and is not made again.
    m.format = format;
    QString first = m.source;
    if (format == Flac) {
        first = m.dir->filePath("source.flac");
        // The FLAC is encoded once from the WAV, and its copies are made from it.
        m.ok = run("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-i", m.source, "-c:a", "flac", first});
        if (!m.ok) return m;
    }
    m.ok = true;
    for (int i = 0; i < kFiles; ++i) {
        const QString path = m.dir->filePath(QStringLiteral("master%1.%2").arg(i).arg(kFormatNames[format]));
        // After the first failed copy the `&&` skips every later copy, but each path is still
        // listed.
        m.ok = m.ok && QFile::copy(first, path);
        m.paths.push_back(path);
    }
    return m;
}

bool ready(benchmark::State& state, int64_t format) {
    if (masters(format).ok) return true;
    state.SkipWithError("ffmpeg could not make the masters");
    return false;
}

void BM_AudioCheck(benchmark::State& state, int64_t format) {
    if (!ready(state, format)) return;
    std::vector<CatalogTools::AudioCheckTarget> targets;
    // The same path fills all three fields of each target.
    for (const QString& path : masters(format).paths) targets.push_back({path, path, path});
    for (auto _ : state) {
        int measured = 0;
        // A file counts only when its check came back with both a fingerprint and a report.
        CatalogTools::checkAudio(targets, true, Work{}, [&](size_t, CatalogTools::AudioCheckOutcome&& outcome) {
            measured += outcome.check && outcome.check->sha && outcome.check->report;
        });
        if (measured != kFiles) state.SkipWithError("a file was not checked");
    }
}

// OpenSSL's SHA-256 over the audio byte range the reader reports, in 1 MiB pieces.
bool sha256Of(const QString& path, uint64_t start, uint64_t length, unsigned char* digest) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(qint64(start))) return false;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    std::vector<char> piece(1 << 20);
    while (length > 0) {
        // Reads at most 1 MiB at a time: a range of 42,336,000 bytes (240 s of 16-bit stereo PCM)
        // takes 40 full pieces and one of 392,960 bytes.
        const qint64 n = file.read(piece.data(), qint64(std::min<uint64_t>(length, piece.size())));
        // A short file or a read error ends the loop with `length` still above zero, so the
        // function returns false after freeing the context.
        if (n <= 0) break;
        EVP_DigestUpdate(ctx, piece.data(), size_t(n));
        length -= uint64_t(n);
    }
    unsigned int size = 0;
    EVP_DigestFinal_ex(ctx, digest, &size);
    EVP_MD_CTX_free(ctx);
    return length == 0;
}

// libebur128's integrated, range, true and sample peak over the decoded samples.
bool libebur128Of(const QString& path) {
    AudioDecoder decoder(path);
    const int channels = decoder.format().channels;
    // Holds one planar buffer per channel, each one second long, which the decoder fills on each
    // read.
    std::vector<std::vector<float>> buffers(static_cast<size_t>(channels), std::vector<float>(size_t{kRate}));
    std::vector<float*> planes;
    for (auto& b : buffers) planes.push_back(b.data());
    ebur128_state* meter =
        ebur128_init(unsigned(channels), kRate,
                     EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_SAMPLE_PEAK);
    std::vector<float> interleaved;
    // Stops when a read returns no frames.
    while (int64_t n = decoder.read(planes.data(), kRate)) {
        // libebur128 takes interleaved frames, so sample i of channel c goes to i*channels+c: with
        // two channels, frame 3 of the right channel lands at index 7.
        interleaved.resize(size_t(n * channels));
        for (int64_t i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) interleaved[size_t(i * channels + c)] = planes[size_t(c)][i];
        ebur128_add_frames_float(meter, interleaved.data(), size_t(n));
    }
    double integrated = 0, range = 0, peak = 0;
    ebur128_loudness_global(meter, &integrated);
    ebur128_loudness_range(meter, &range);
    for (int c = 0; c < channels; ++c) {
        // Both peaks are computed for every channel, but only the last value written to `peak`
        // reaches DoNotOptimize.
        ebur128_true_peak(meter, unsigned(c), &peak);
        ebur128_sample_peak(meter, unsigned(c), &peak);
    }
    ebur128_destroy(&meter);
    benchmark::DoNotOptimize(integrated + range + peak);
    // A non-finite integrated loudness counts as a failed file.
    return std::isfinite(integrated);
}

void BM_SequentialLibebur128OpenSSL(benchmark::State& state, int64_t format) {
    if (!ready(state, format)) return;
    for (auto _ : state) {
        int measured = 0;
        for (const QString& path : masters(format).paths) {
            // Takes the audio byte range from TagReader, so the hash covers the same bytes the
            // audio check reads.
            const TechInfo tech = TagReader::read(path).tech;
            unsigned char digest[EVP_MAX_MD_SIZE];
            measured += sha256Of(path, tech.audioStart, tech.audioLength, digest) && libebur128Of(path);
        }
        if (measured != kFiles) state.SkipWithError("a file was not checked");
    }
}

// The same tools on the same pool, one file per thread at a time: the like-for-like anchor of a
// check that runs on the pool.
void BM_ParallelLibebur128OpenSSL(benchmark::State& state, int64_t format) {
    if (!ready(state, format)) return;
    for (auto _ : state) {
        std::atomic<int> measured{0};
        const auto& paths = masters(format).paths;
        // Uses the pool's default settings. The counter is atomic because threads add to it at the
        // same time.
        Parallel::forEach(paths.size(), [&](size_t i) {
            const TechInfo tech = TagReader::read(paths[i]).tech;
            unsigned char digest[EVP_MAX_MD_SIZE];
            measured += sha256Of(paths[i], tech.audioStart, tech.audioLength, digest) && libebur128Of(paths[i]);
        });
        if (measured != kFiles) state.SkipWithError("a file was not checked");
    }
}

// Records each error-free run's mean real time per iteration, in seconds, under its full name,
// then prints the usual table.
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
};

// Formats with a fixed number of decimals, so fixed(3.14159, 2) gives "3.14".
std::string fixed(double v, int decimals) {
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return std::string(buf, result.ptr);
}

}  // namespace

int main(int argc, char** argv) {
    // Work left on the pool ends before the statics go.
    const Parallel::DrainAtEnd drained;
    // Runs before registration so the command-line flags, filters included, apply to the
    // benchmarks registered below.
    benchmark::Initialize(&argc, argv);
    for (int64_t format : {Wav, Flac}) {
        const std::string name = kFormatNames[format];
        // Names such as "audio_check/wav" are what the summary's prefix search looks for. Reported
        // names can carry suffixes after the format, so the search matches prefixes only.
        benchmark::RegisterBenchmark(("audio_check/" + name).c_str(), BM_AudioCheck, format)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("sequential_libebur128_openssl/" + name).c_str(), BM_SequentialLibebur128OpenSSL,
                                     format)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("parallel_libebur128_openssl/" + name).c_str(), BM_ParallelLibebur128OpenSSL,
                                     format)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    // Runs every registered benchmark through the collector, which both prints and keeps the
    // timings.
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    std::printf("\n%d four-minute 44.1 kHz 16-bit stereo masters, fingerprint and loudness, %d pool threads\n", kFiles,
                Parallel::poolSize());
    for (int64_t format : {Wav, Flac}) {
        const auto find = [&](const std::string& prefix) {
            for (const auto& [run, seconds] : collector.seconds)
                if (run.rfind(prefix + "/" + kFormatNames[format], 0) == 0) return seconds;
            return 0.0;
        };
        // A benchmark with no recorded run gives 0 here.
        const double ours = find("audio_check"), sequential = find("sequential_libebur128_openssl"),
                     parallel = find("parallel_libebur128_openssl");
        // Skips a format whose runs failed or were filtered out. Ratios are old time over our
        // time: 40 s against 5 s prints "8.0x faster".
        if (ours <= 0 || sequential <= 0) continue;
        std::printf("  %-4s  audio check %s s (%s files/s); libebur128 + OpenSSL one after another %s s; %sx faster\n",
                    kFormatNames[format], fixed(ours, 2).c_str(), fixed(kFiles / ours, 1).c_str(),
                    fixed(sequential, 2).c_str(), fixed(sequential / ours, 1).c_str());
        // The pooled line is printed only when that run succeeded.
        if (parallel > 0)
            std::printf("        libebur128 + OpenSSL on the same pool %s s; %sx faster (like for like)\n",
                        fixed(parallel, 2).c_str(), fixed(parallel / ours, 1).c_str());
    }
    // Releases the library's state before returning; the pool is drained by `drained` as main
    // ends.
    benchmark::Shutdown();
    return 0;
}
