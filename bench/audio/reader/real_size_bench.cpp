#include "real_size_bench.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "bench_report.h"
#include "cadenzo_read.h"
#include "platform/parallel.h"
#include "taglib_read.h"

namespace {

using ReadOne = std::function<ReadSummary(size_t index)>;

struct Reader {
    const char* name;
    ReadOne read;
};

enum class Spread { oneAfterAnother, onThePool };

// One pass over every file: what was found, and how long it took.
struct Pass {
    ReadSummary found;
    double seconds = 0;
};

Pass readAll(size_t count, const ReadOne& read, Spread spread) {
    Pass pass;
    const auto start = std::chrono::steady_clock::now();
    if (spread == Spread::oneAfterAnother) {
        for (size_t i = 0; i < count; ++i) pass.found += read(i);
    } else {
        std::mutex lock;
        Parallel::forRanges(count, [&](size_t begin, size_t end) {
            ReadSummary found;
            for (size_t i = begin; i < end; ++i) found += read(i);
            const std::lock_guard guard(lock);
            pass.found += found;
        });
    }
    pass.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return pass;
}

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

const char* spreadName(Spread spread) {
    return spread == Spread::oneAfterAnother ? "one after another" : "on the pool";
}

}  // namespace

bool runRealSizeReads(const realsize::Library& library, int rounds) {
    std::vector<QString> paths(library.files.begin(), library.files.end());
    std::vector<std::string> nativePaths;
    for (const QString& path : paths) nativePaths.push_back(QFile::encodeName(path).toStdString());
    const std::array<Reader, 2> readers = {{
        {"Cadenzo", [&](size_t i) { return readWithCadenzo(paths[i]); }},
        {"TagLib", [&](size_t i) { return readWithTagLib(nativePaths[i].c_str()); }},
    }};
    const size_t count = paths.size();

    std::cout << "\nReal-size files: " << library.summary.toStdString() << "\n";
    // Warm cache: every file read once by each reader, which must find the same.
    const Pass ours = readAll(count, readers[0].read, Spread::oneAfterAnother);
    const Pass theirs = readAll(count, readers[1].read, Spread::oneAfterAnother);
    printFound(readers[0].name, ours.found);
    printFound(readers[1].name, theirs.found);
    if (!(ours.found == theirs.found) || ours.found.titled != static_cast<int64_t>(count)) {
        std::cout << "The two readers did not find the same in the real-size files.\n";
        return false;
    }

    std::cout << "load average before: " << benchreport::loadAverage() << "; the pool has " << Parallel::poolSize()
              << " threads\n";
    // rates[spread][reader], one per round
    std::array<std::array<std::vector<double>, 2>, 2> rates;
    for (int round = 0; round < rounds; ++round) {
        std::cout << "round " << round + 1 << ":";
        for (const Spread spread : {Spread::oneAfterAnother, Spread::onThePool}) {
            for (int k = 0; k < 2; ++k) {
                const int r = round % 2 == 0 ? k : 1 - k;
                const Pass pass = readAll(count, readers[size_t(r)].read, spread);
                const double rate = double(count) / pass.seconds;
                rates[size_t(spread)][size_t(r)].push_back(rate);
                std::cout << " " << readers[size_t(r)].name << " " << spreadName(spread) << " "
                          << benchreport::figure(rate, 0) << "/s;";
            }
        }
        std::cout << std::endl;
    }
    std::cout << "load average after: " << benchreport::loadAverage() << "\n";
    for (const Spread spread : {Spread::oneAfterAnother, Spread::onThePool}) {
        const double cadenzo = median(rates[size_t(spread)][0]);
        const double taglib = median(rates[size_t(spread)][1]);
        std::cout << "Reading the real-size files " << spreadName(spread) << ": Cadenzo "
                  << benchreport::figure(cadenzo, 0) << " files/s, TagLib " << benchreport::figure(taglib, 0)
                  << " files/s (medians of " << rounds << " rounds): " << benchreport::figure(cadenzo / taglib, 2)
                  << "x TagLib (goal: 1.5x or more)\n";
    }
    return true;
}
