#include "real_size_bench.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "bench_report.h"
#include "cadenzo_read.h"
#include "program_run.h"
#include "taglib_read.h"

namespace {

// One way of spreading the reads: the programs' mode argument and its name in the report.
struct Spread {
    const char* mode;
    const char* name;
};

const std::array<Spread, 2> kSpreads = {{{"sequential", "one after another"}, {"pool", "on all cores"}}};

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

// Rates per round of one reader in one spread: files per second of wall time and of CPU time.
struct Rates {
    std::vector<double> wall;
    std::vector<double> cpu;
};

}  // namespace

bool runRealSizeReads(const realsize::Library& library, int rounds, const ReaderPrograms& programs) {
    std::cout << "\nReal-size files: " << library.summary.toStdString() << "\n";
    ReadSummary ours;
    ReadSummary theirs;
    for (const QString& path : library.files) {
        ours += readWithCadenzo(path);
        theirs += readWithTagLib(QFile::encodeName(path).constData());
    }
    printFound("Cadenzo", ours);
    printFound("TagLib", theirs);
    if (!(ours == theirs) || ours.titled != library.files.size()) {
        std::cout << "The two readers did not find the same in the real-size files.\n";
        return false;
    }

    const std::array<const char*, 2> names = {"Cadenzo", "TagLib"};
    const std::array<const char*, 2> paths = {programs.cadenzo, programs.taglib};
    const std::string list = QFile::encodeName(library.listFile).toStdString();
    const auto files = static_cast<double>(library.files.size());
    std::array<std::array<Rates, 2>, kSpreads.size()> rates;  // [spread][reader]
    std::cout << "Each a fresh process reading all " << library.files.size()
              << " files; load average before: " << benchreport::loadAverage() << "\n";
    for (int round = 0; round < rounds; ++round) {
        std::cout << "round " << round + 1 << ":";
        for (size_t s = 0; s < kSpreads.size(); ++s) {
            for (size_t k = 0; k < 2; ++k) {
                const size_t r = round % 2 == 0 ? k : 1 - k;
                double cpuSeconds = 0;
                const auto start = std::chrono::steady_clock::now();
                if (!runProgram(paths[r], list, kSpreads[s].mode, cpuSeconds)) {
                    std::cout << " " << names[r] << " failed\n";
                    return false;
                }
                const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                rates[s][r].wall.push_back(files / wall);
                rates[s][r].cpu.push_back(files / cpuSeconds);
                std::cout << " " << names[r] << " " << kSpreads[s].name << " " << benchreport::figure(files / wall, 0)
                          << "/s;";
            }
        }
        std::cout << std::endl;
    }
    std::cout << "load average after: " << benchreport::loadAverage() << "\n";
    for (size_t s = 0; s < kSpreads.size(); ++s) {
        const double cadenzo = median(rates[s][0].wall);
        const double taglib = median(rates[s][1].wall);
        const double cadenzoCPU = median(rates[s][0].cpu);
        const double taglibCPU = median(rates[s][1].cpu);
        std::cout << "Reading the real-size files " << kSpreads[s].name << ": Cadenzo "
                  << benchreport::figure(cadenzo, 0) << " files/s, TagLib " << benchreport::figure(taglib, 0)
                  << " files/s (medians of " << rounds << " rounds): " << benchreport::figure(cadenzo / taglib, 2)
                  << "x TagLib (goal: 1.5x or more); per second of CPU time " << benchreport::figure(cadenzoCPU, 0)
                  << " and " << benchreport::figure(taglibCPU, 0) << " files, "
                  << benchreport::figure(cadenzoCPU / taglibCPU, 2) << "x\n";
    }
    return true;
}
