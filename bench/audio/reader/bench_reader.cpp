// Reads a folder of 3,000 small tagged files (2,000 MP3 of 17–23 KB, 500 FLAC, 500 WAV with
// INFO and bext, made by bench_files) with our reader and with TagLib in the same run, warm
// cache, and hashes the audio bytes of a 150 MB WAV through our checksum and through plain
// OpenSSL in 1 MiB pieces. Then the same reads on the real-size files of real_size_files.h
// (about 16 GB, made once into the scratch folder beside this program), in alternating
// rounds. BENCH_REAL_SIZE=0 leaves the real-size reads out, BENCH_REAL_SIZE_FOLDER puts their
// files elsewhere, BENCH_ROUNDS sets their rounds (5).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "audio/reader/core/file_bytes.h"
#include "audio/reader/tag_reader.h"
#include "bench_files.h"
#include "bench_report.h"
#include "cadenzo_read.h"
#include "platform/parallel.h"
#include "program_run.h"
#include "real_size_bench.h"
#include "taglib_read.h"

namespace {

constexpr qint64 kLargeWavAudioBytes = 150'000'000;

struct Data {
    QStringList files;
    std::string listFile;  // the files' paths, one a line, for the whole programs
    std::vector<std::string> nativeFiles;
    QString largeWav;
    ByteRange audioRange;
};

Data& data() {
    static Data d;
    return d;
}

// Both readers do the same work per file (cadenzo_read.h, taglib_read.h): open it, read every
// tag and the technical details, and hand back the title, artist, album, duration and pictures.
void countFiles(benchmark::State& state) {
    state.counters["files/s"] =
        benchmark::Counter(static_cast<double>(data().files.size()) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_ReadSmallFiles_Cadenzo(benchmark::State& state) {
    for (auto _ : state)
        for (const QString& path : data().files) benchmark::DoNotOptimize(readWithCadenzo(path));
    countFiles(state);
}

void BM_ReadSmallFiles_TagLib(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& path : data().nativeFiles) benchmark::DoNotOptimize(readWithTagLib(path.c_str()));
    countFiles(state);
}

// The same reads spread over the program's pool, each thread reading whole files; TagLib on
// the same pool: the same work in parallel.
void BM_ReadSmallFilesOnPool_Cadenzo(benchmark::State& state) {
    for (auto _ : state)
        Parallel::forEach(data().files.size(),
                          [](size_t i) { benchmark::DoNotOptimize(readWithCadenzo(data().files[i])); });
    countFiles(state);
}

void BM_ReadSmallFilesOnPool_TagLib(benchmark::State& state) {
    for (auto _ : state)
        Parallel::forEach(data().nativeFiles.size(),
                          [](size_t i) { benchmark::DoNotOptimize(readWithTagLib(data().nativeFiles[i].c_str())); });
    countFiles(state);
}

// A whole program reading the folder, start included: ours and one over TagLib, each one file
// after another or spread over the cores, as fresh processes (program_run.h).
// The wall time per run, and beside it the CPU time the program used: on a machine shared with
// other work the wall time of a program on several threads depends on the share of the cores
// it gets; its CPU time tells whether its threads slow each other down.
void readAsProcess(benchmark::State& state, const char* program, const char* mode) {
    double cpuSeconds = 0;
    for (auto _ : state)
        if (!runProgram(program, data().listFile, mode, cpuSeconds)) state.SkipWithError("the program failed");
    state.counters["files/s"] =
        benchmark::Counter(static_cast<double>(data().files.size()) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["cpu_ms"] =
        cpuSeconds * 1e3 / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void BM_ReadSmallFilesProcess_Cadenzo(benchmark::State& state) {
    readAsProcess(state, READ_TAGS_CADENZO, "sequential");
}
void BM_ReadSmallFilesProcess_TagLib(benchmark::State& state) { readAsProcess(state, READ_TAGS_TAGLIB, "sequential"); }
void BM_ReadSmallFilesProcessOnPool_Cadenzo(benchmark::State& state) {
    readAsProcess(state, READ_TAGS_CADENZO, "pool");
}
void BM_ReadSmallFilesProcessOnPool_TagLib(benchmark::State& state) { readAsProcess(state, READ_TAGS_TAGLIB, "pool"); }

void BM_AudioSha256_Cadenzo(benchmark::State& state) {
    const ByteRange range = data().audioRange;
    for (auto _ : state) {
        const auto digest = FileBytes::sha256(data().largeWav, range);
        if (!digest) state.SkipWithError("checksum failed");
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(range.upper - range.lower) * state.iterations());
}

// The reference: OpenSSL's SHA-256 over the same range, read with pread in 1 MiB pieces.
std::string plainSha256(const std::string& path, ByteRange range) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return {};
    std::vector<unsigned char> buffer(1 << 20);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    uint64_t offset = range.lower;
    bool ok = true;
    while (offset < range.upper) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), range.upper - offset));
        const ssize_t got = ::pread(fd, buffer.data(), want, static_cast<off_t>(offset));
        if (got <= 0) {
            ok = false;
            break;
        }
        EVP_DigestUpdate(ctx, buffer.data(), static_cast<size_t>(got));
        offset += static_cast<uint64_t>(got);
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx, digest.data(), &length);
    EVP_MD_CTX_free(ctx);
    ::close(fd);
    if (!ok) return {};
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

void BM_AudioSha256_PlainOpenSSL(benchmark::State& state) {
    const ByteRange range = data().audioRange;
    const std::string path = data().largeWav.toStdString();
    for (auto _ : state) {
        const std::string digest = plainSha256(path, range);
        if (digest.empty()) state.SkipWithError("checksum failed");
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(range.upper - range.lower) * state.iterations());
}

BENCHMARK(BM_ReadSmallFiles_Cadenzo)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_ReadSmallFiles_TagLib)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_ReadSmallFilesOnPool_Cadenzo)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_ReadSmallFilesOnPool_TagLib)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_ReadSmallFilesProcess_Cadenzo)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_ReadSmallFilesProcess_TagLib)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_ReadSmallFilesProcessOnPool_Cadenzo)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_ReadSmallFilesProcessOnPool_TagLib)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_AudioSha256_Cadenzo)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_AudioSha256_PlainOpenSSL)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

// Prints the usual table and keeps the rates so the ratios can be shown at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // The median of the repetitions, which load on the machine skews least.
            if (run.aggregate_name != "median") continue;
            const std::string name = run.run_name.function_name;
            const auto files = run.counters.find("files/s");
            if (files != run.counters.end()) rates[name] = files->second.value;
            const auto bytes = run.counters.find("bytes_per_second");
            if (bytes != run.counters.end()) rates[name] = bytes->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
    // Work left on the pool ends before the statics go.
    const Parallel::DrainAtEnd drained;
    // The repetitions of all benchmarks run interleaved, so that load from other work on the
    // machine falls on ours and on TagLib's alike.
    std::vector<char*> arguments(argv, argv + argc);
    static char interleaved[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleaved);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    QTemporaryDir folder;
    if (!folder.isValid()) return 1;
    // BENCH_KEEP_FILES=1 keeps the files for timing the programs by hand.
    if (qEnvironmentVariableIntValue("BENCH_KEEP_FILES") == 1) {
        folder.setAutoRemove(false);
        std::cerr << "files kept in " << folder.path().toStdString() << "\n";
    }
    const benchfiles::Sources sources = benchfiles::makeSources(folder.path());
    if (!sources.ok) {
        std::cerr << "ffmpeg, lame and flac are needed to make the benchmark's files\n";
        return 1;
    }
    Data& d = data();
    d.files = benchfiles::writeLibrary(folder.filePath(QStringLiteral("library")), sources, 2000, 500, 500);
    d.largeWav = folder.filePath(QStringLiteral("large.wav"));
    if (d.files.size() != 3000 || !benchfiles::writeLargeWAV(d.largeWav, kLargeWavAudioBytes)) {
        std::cerr << "could not write the benchmark's files\n";
        return 1;
    }
    for (const QString& path : d.files) d.nativeFiles.push_back(QFile::encodeName(path).toStdString());
    d.listFile = QFile::encodeName(folder.filePath(QStringLiteral("files.txt"))).toStdString();
    {
        std::ofstream list(d.listFile);
        for (const std::string& path : d.nativeFiles) list << path << '\n';
    }

    // The audio range as the reader finds it; both checksums must agree on it.
    const FileMetadata large = TagReader::read(d.largeWav);
    d.audioRange = {large.tech.audioStart, large.tech.audioStart + large.tech.audioLength};
    const auto ours = FileBytes::sha256(d.largeWav, d.audioRange);
    if (large.tech.audioLength != static_cast<uint64_t>(kLargeWavAudioBytes) || !ours ||
        ours->toStdString() != plainSha256(d.largeWav.toStdString(), d.audioRange)) {
        std::cerr << "the two checksums of the audio bytes differ\n";
        return 1;
    }
    // Warm cache: every file read once by both readers before timing; both must find the same.
    ReadSummary ourFound;
    ReadSummary taglibFound;
    for (const QString& path : d.files) ourFound += readWithCadenzo(path);
    for (const std::string& path : d.nativeFiles) taglibFound += readWithTagLib(path.c_str());
    if (!(ourFound == taglibFound) || ourFound.titled != static_cast<int64_t>(d.files.size()))
        std::cerr << "warning: the two readers found different tags or pictures in the small files\n";

    std::cout << "Small files: " << benchfiles::describe(d.files).toStdString()
              << " (every fourth MP3 with a 4 KB picture, the WAV files with INFO and bext); load average "
              << benchreport::loadAverage() << "\n";
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto& r = reporter.rates;
    const double ourFiles = r["BM_ReadSmallFiles_Cadenzo"];
    const double taglibFiles = r["BM_ReadSmallFiles_TagLib"];
    const double ourHash = r["BM_AudioSha256_Cadenzo"];
    const double plainHash = r["BM_AudioSha256_PlainOpenSSL"];
    if (ourFiles > 0 && taglibFiles > 0)
        std::cout << "\nReading 3,000 small files one after another: Cadenzo " << benchreport::figure(ourFiles, 0)
                  << " files/s, TagLib " << benchreport::figure(taglibFiles, 0)
                  << " files/s; Cadenzo/TagLib = " << benchreport::figure(ourFiles / taglibFiles, 2) << "x\n";
    if (ourHash > 0 && plainHash > 0)
        std::cout << "SHA-256 of 150 MB of audio: Cadenzo " << benchreport::figure(ourHash / 1e6, 0)
                  << " MB/s, plain OpenSSL " << benchreport::figure(plainHash / 1e6, 0)
                  << " MB/s; Cadenzo time / OpenSSL time = " << benchreport::figure(plainHash / ourHash, 3) << "\n";
    std::cout << "load average after the small files: " << benchreport::loadAverage() << "\n";
    benchmark::Shutdown();

    if (qEnvironmentVariable("BENCH_REAL_SIZE") == QLatin1String("0")) return 0;
    const QString scratch = qEnvironmentVariable("BENCH_REAL_SIZE_FOLDER", QStringLiteral(READER_BENCH_SCRATCH));
    const std::optional<realsize::Library> library = realsize::prepare(scratch);
    if (!library) {
        std::cerr << "could not make the real-size files in " << scratch.toStdString() << "\n";
        return 1;
    }
    const int rounds = std::max(
        1, qEnvironmentVariableIntValue("BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("BENCH_ROUNDS") : 5);
    return runRealSizeReads(*library, rounds, {READ_TAGS_CADENZO, READ_TAGS_TAGLIB}) ? 0 : 1;
}
