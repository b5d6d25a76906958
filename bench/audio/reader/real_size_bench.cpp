/*
 * Times reading the real-size library with our reader and with TagLib in eight ways: in this
 * process or as a fresh program, one file after another or on the pool, with our reader reading
 * the pictures' bytes or only their size and kind. runRealSizeReads first reads every file once
 * with each of the three read functions, and stops unless the summaries agree and every file is
 * titled. Each round then runs every way for both readers and collects files per second of wall
 * and CPU time. The medians over the rounds give the printed ratios.
 */
#include "real_size_bench.h"

#include <sys/resource.h>

#include <QFile>
#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bench_report.h"
#include "cadenzo_read.h"
#include "platform/parallel.h"
#include "program_run.h"
#include "taglib_read.h"

namespace {

// One pass over every file: its wall and CPU time in seconds; absent when it failed.
struct Timing {
    double wall = 0;
    // This process's CPU time in readHere, the child's in readInFreshProcess.
    double cpu = 0;
};
using Pass = std::function<std::optional<Timing>()>;

// A way of reading the files, with ours and TagLib's pass in it.
struct Way {
    const char* name;
    std::array<Pass, 2> passes;  // Cadenzo, TagLib
};

// Indices 0 and 1 match the order of Way::passes and the reader index of rates.
const std::array<const char*, 2> kReaders = {"Cadenzo", "TagLib"};

// User plus system time of the whole process, so a pass on the pool counts the work of every
// thread.
double processCPUSeconds() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Reads every file in this process, one after another or on the pool.
std::optional<Timing> readHere(size_t count, const std::function<ReadSummary(size_t)>& read, bool onThePool) {
    const double cpuBefore = processCPUSeconds();
    const auto start = std::chrono::steady_clock::now();
    int64_t titled = 0;
    if (onThePool) {
        // Each range adds up its own count and takes the mutex once, so threads meet only at the
        // end of a range.
        std::mutex lock;
        Parallel::forRanges(count, [&](size_t begin, size_t end) {
            int64_t found = 0;
            for (size_t i = begin; i < end; ++i) found += read(i).titled;
            const std::lock_guard guard(lock);
            titled += found;
        });
    } else {
        for (size_t i = 0; i < count; ++i) titled += read(i).titled;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A pass that finds fewer titled files than it read counts as failed, and its time is dropped.
    if (titled != static_cast<int64_t>(count)) return std::nullopt;
    return Timing{wall, processCPUSeconds() - cpuBefore};
}

// The wall time includes starting and ending the process; the CPU time is the child's alone.
std::optional<Timing> readInFreshProcess(const char* program, const std::string& list, const char* mode) {
    double cpu = 0;
    const auto start = std::chrono::steady_clock::now();
    if (!runProgram(program, list, mode, cpu)) return std::nullopt;
    return Timing{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), cpu};
}

// Takes the vector by value, so sorting leaves the caller's rates alone; {3,1,4,2} sorts to
// {1,2,3,4} and gives (2+3)/2 = 2.5, and an empty vector gives 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : (n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

void printFound(const char* name, const ReadSummary& found) {
    std::cout << "  " << name << ": " << found.titled << " files with title, artist, album and duration, "
              << found.pictures << " pictures (" << found.frontCovers << " front covers) of " << found.pictureBytes
              << " bytes\n";
}

// Files per second of wall time and of CPU time, one of each per round.
struct Rates {
    std::vector<double> wall;
    std::vector<double> cpu;
};

}  // namespace

bool runRealSizeReads(const realsize::Library& library, int rounds, const ReaderPrograms& programs) {
    std::cout << "\nReal-size files: " << library.summary.toStdString() << "\n";
    std::vector<QString> paths(library.files.begin(), library.files.end());
    std::vector<std::string> nativePaths;
    // TagLib gets the paths in the file system's encoding, converted once here so no timed pass
    // does it.
    for (const QString& path : paths) nativePaths.push_back(QFile::encodeName(path).toStdString());
    // Index 0 is ours with picture bytes, 1 is TagLib, 2 is ours with sizes and kinds only; the
    // ways below pick them by these indices.
    const std::array<std::function<ReadSummary(size_t)>, 3> readOne = {
        [&](size_t i) { return readWithCadenzo(paths[i]); },
        [&](size_t i) { return readWithTagLib(nativePaths[i].c_str()); },
        [&](size_t i) { return readWithCadenzo(paths[i], PictureRead::sizeAndKind); },
    };
    ReadSummary ours;
    ReadSummary theirs;
    ReadSummary oursSized;
    for (size_t i = 0; i < paths.size(); ++i) {
        ours += readOne[0](i);
        theirs += readOne[1](i);
        oursSized += readOne[2](i);
    }
    printFound(kReaders[0], ours);
    printFound(kReaders[1], theirs);
    printFound("Cadenzo, size and kind of pictures only", oursSized);
    // Every file must be titled, since readHere fails any pass that finds fewer titled files than
    // the count.
    if (!(ours == theirs) || !(oursSized == theirs) || ours.titled != library.files.size()) {
        std::cout << "The two readers did not find the same in the real-size files.\n";
        return false;
    }

    const size_t count = paths.size();
    const std::string list = QFile::encodeName(library.listFile).toStdString();
    // These closures capture count, list and readOne by reference, so those locals must outlive
    // every pass; only reader, pool, program and mode are copied.
    const auto here = [&](size_t reader, bool pool) {
        return [&, reader, pool] { return readHere(count, readOne[reader], pool); };
    };
    const auto fresh = [&](const char* program, const char* mode) {
        return [&, program, mode] { return readInFreshProcess(program, list, mode); };
    };
    // Each way is timed for ours and TagLib's alternately; TagLib always reads the pictures' bytes.
    const std::array<Way, 8> ways = {{
        {"in this process, one after another", {here(0, false), here(1, false)}},
        {"in this process, on the pool", {here(0, true), here(1, true)}},
        {"as a fresh process, one after another",
         {fresh(programs.cadenzo, "sequential"), fresh(programs.taglib, "sequential")}},
        {"as a fresh process, on all cores", {fresh(programs.cadenzo, "pool"), fresh(programs.taglib, "pool")}},
        {"in this process, one after another, pictures' size and kind only (ours)", {here(2, false), here(1, false)}},
        {"in this process, on the pool, pictures' size and kind only (ours)", {here(2, true), here(1, true)}},
        {"as a fresh process, one after another, pictures' size and kind only (ours)",
         {fresh(programs.cadenzo, "sequential-sizes"), fresh(programs.taglib, "sequential")}},
        {"as a fresh process, on all cores, pictures' size and kind only (ours)",
         {fresh(programs.cadenzo, "pool-sizes"), fresh(programs.taglib, "pool")}},
    }};
    // rates[w][r] gets one wall rate and one CPU rate per round for way w and reader r.
    std::array<std::array<Rates, 2>, ways.size()> rates;  // [way][reader]
    std::cout << "Every pass reads all " << count << " files; the pool has " << Parallel::poolSize()
              << " threads, TagLib's program as many; load average before: " << benchreport::loadAverage() << "\n";
    const auto files = static_cast<double>(count);
    for (int round = 0; round < rounds; ++round) {
        std::cout << "round " << round + 1 << " (files/s):";
        for (size_t w = 0; w < ways.size(); ++w) {
            for (size_t k = 0; k < 2; ++k) {
                // Even rounds run ours first and odd rounds TagLib first, so neither reader always
                // runs after the other: round 0 is C then T, round 1 is T then C.
                const size_t r = round % 2 == 0 ? k : 1 - k;
                const std::optional<Timing> timing = ways[w].passes[r]();
                if (!timing) {
                    // One failed pass ends the whole run with false, and the rounds already done
                    // are not reported.
                    std::cout << " " << kReaders[r] << " failed " << ways[w].name << "\n";
                    return false;
                }
                rates[w][r].wall.push_back(files / timing->wall);
                rates[w][r].cpu.push_back(files / timing->cpu);
                // Prints, for example, C3 or T3: the reader's initial and the way's number from 1.
                std::cout << " " << kReaders[r][0] << w + 1 << " " << benchreport::figure(files / timing->wall, 0);
            }
        }
        // std::endl flushes, so each round shows as soon as it ends.
        std::cout << std::endl;
    }
    std::cout << "(C: Cadenzo, T: TagLib; 1 to 8: the ways below)\nload average after: " << benchreport::loadAverage()
              << "\n";
    for (size_t w = 0; w < ways.size(); ++w) {
        // Medians of the per-round rates, so one slow round moves the figure little.
        const double cadenzo = median(rates[w][0].wall);
        const double taglib = median(rates[w][1].wall);
        const double cadenzoCPU = median(rates[w][0].cpu);
        const double taglibCPU = median(rates[w][1].cpu);
        // A ratio above 1 means ours read more files per second than TagLib.
        std::cout << w + 1 << ". Reading the real-size files " << ways[w].name << ": Cadenzo "
                  << benchreport::figure(cadenzo, 0) << " files/s, TagLib " << benchreport::figure(taglib, 0)
                  << " files/s (medians of " << rounds << " rounds): " << benchreport::figure(cadenzo / taglib, 2)
                  << "x TagLib (goal: 1.5x or more); per second of CPU time " << benchreport::figure(cadenzoCPU, 0)
                  << " and " << benchreport::figure(taglibCPU, 0) << " files, "
                  << benchreport::figure(cadenzoCPU / taglibCPU, 2) << "x\n";
    }
    return true;
}
