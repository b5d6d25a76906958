// A whole program that changes the title of one file through the tag writer (read, rebuild,
// verify, back up, make durable, replace), for timing a write as a fresh process, start
// included, beside `cp` and `sync` of the same file. With --steps it prints, to standard
// error, when each step of the write began (milliseconds since the program's own start) and
// when the write returned.
//   write_title [--steps] <file> <title> <backups folder>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "audio/writer/tag_backup_store.h"
#include "audio/writer/tag_writer.h"
#include "platform/parallel.h"

namespace {

const auto programStart = std::chrono::steady_clock::now();

double sinceStart() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - programStart).count();
}

const char* const kStepNames[] = {"build", "assemble", "verify", "backup", "flush", "replace", "folders"};

}  // namespace

int main(int argc, char** argv) {
    // Work left on the pool ends before the statics go.
    const Parallel::DrainAtEnd drained;
    const bool steps = argc > 1 && std::strcmp(argv[1], "--steps") == 0;
    if (steps) {
        --argc;
        ++argv;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: write_title [--steps] <file> <title> <backups folder>\n");
        return 2;
    }
    TagEdit edit;
    edit.set[TagKey::title] = QString::fromLocal8Bit(argv[2]);
    WriteCheckpoints checkpoints;
    checkpoints.reached = [](WriteStage stage, const QString&) {
        std::fprintf(stderr, "%-9s %8.1f ms\n", kStepNames[static_cast<int>(stage)], sinceStart());
    };
    try {
        if (steps) std::fprintf(stderr, "%-9s %8.1f ms\n", "read", sinceStart());
        TagWriter::write(QString::fromLocal8Bit(argv[1]), edit, QStringLiteral("Benchmark"), std::nullopt,
                         TagBackupStore(QString::fromLocal8Bit(argv[3])), steps ? &checkpoints : nullptr);
        if (steps) std::fprintf(stderr, "%-9s %8.1f ms\n", "returned", sinceStart());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
