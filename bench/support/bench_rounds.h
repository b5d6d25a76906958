#pragma once

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// For benchmarks that hold our work against other programs doing the same: the programs run
// to their end, contenders alternated round by round (a benchmark per contender and round,
// named "<contender>/round:<n>"), their medians, and the load average the figures were taken
// under.
namespace benchrounds {

// Runs a program found on the PATH to its end; true when it exited with 0.
inline bool runProgram(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// "1.23 4.56 7.89": the load average over one, five and fifteen minutes.
inline std::string loadAverage() {
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) != 3) return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

// The processor time of this process so far, every thread's, in seconds.
inline double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The median of `values`; 0 for none.
inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Keeps every round's real time (in the benchmark's unit) under the name before "/round:",
// so that medians can be printed after the run.
class RoundReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::vector<double>> times;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            const auto round = name.find("/round:");
            if (!run.error_occurred && round != std::string::npos)
                times[name.substr(0, round)].push_back(run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double medianOf(const std::string& name) const {
        const auto it = times.find(name);
        return it == times.end() ? 0 : median(it->second);
    }
    size_t roundsOf(const std::string& name) const {
        const auto it = times.find(name);
        return it == times.end() ? 0 : it->second.size();
    }
};

}  // namespace benchrounds
