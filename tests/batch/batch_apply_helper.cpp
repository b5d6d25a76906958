// A second program for the tests that kill a batch half-way, and for the start that follows.
//
//   batch_apply_helper <data folder> <tag backups folder> <batch log folder> <songs>
// applies a batch to every song of a catalogue and stops dead as soon as the catalogue holds
// at least the given number of changed songs: prints "paused" and waits there, inside the
// store's change notice, to be killed.
//
//   batch_apply_helper kill <stage> <data folder> <tag backups folder> <batch log folder> <n>
// applies the same batch and stops dead the <n>th time its writes reach the write stage
// <stage> (Build, Assemble, Verify, Backup, Flush, Replace or Folders; Flush and Folders are
// reached once per write group, the others once per file): prints "inside" and waits there to
// be killed.
//
//   batch_apply_helper recover <batch log folder> <tag backups folder>
// does what a start of the program does for batches cut short, and prints how many it found.
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "batch/batch_apply.h"
#include "batch/batch_plan.h"
#include "batch/batch_recovery.h"
#include "platform/parallel.h"
#include "store/catalog_store.h"

namespace {

ino_t inodeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

[[noreturn]] void waitToBeKilled(const char* where) {
    std::puts(where);
    std::fflush(stdout);
    for (;;) ::pause();
}

std::vector<BatchRow> killedBatch(const CatalogStore& store) {
    BatchPreset preset;
    preset.values = {{"artist", "Cut Short"}, {"copyright", "© {year} {title}"}, {"composer", "Ardenholt"}};
    preset.toCatalog = true;
    preset.toFiles = true;
    preset.addWriterIfMissing = true;
    return BatchEngine::plan(store.songs().toVector(), preset, store);
}

std::optional<WriteStage> stageNamed(const QString& name) {
    static const std::pair<const char*, WriteStage> kStages[] = {
        {"Build", WriteStage::Build},    {"Assemble", WriteStage::Assemble}, {"Verify", WriteStage::Verify},
        {"Backup", WriteStage::Backup},  {"Flush", WriteStage::Flush},       {"Replace", WriteStage::Replace},
        {"Folders", WriteStage::Folders}};
    for (const auto& [text, stage] : kStages)
        if (name == QLatin1String(text)) return stage;
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Declared after the application object, so work left on the pool ends before it goes.
    const Parallel::DrainAtEnd drained;
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QStringLiteral("recover")) {
        std::printf("%lld\n",
                    qlonglong(BatchRecovery::recoverInterrupted(BatchLog(args[2]), TagBackupStore(args[3])).size()));
        return 0;
    }
    if (args.size() == 7 && args[1] == QStringLiteral("kill")) {
        const std::optional<WriteStage> killStage = stageNamed(args[2]);
        if (!killStage) return 2;
        CatalogStore store(args[3]);
        const TagBackupStore backups(args[4]);
        const BatchLog log(args[5]);
        const int killAt = args[6].toInt();
        std::atomic<int> reached{0};
        // The files of a group are replaced side by side: those that reached the stage before
        // the one held may still be on their way, so the hold waits until each is in its
        // master's place (its name on a new file), as a batch that got that far had it.
        std::mutex mutex;
        std::vector<std::pair<QString, ino_t>> before;
        WriteCheckpoints checkpoints;
        checkpoints.reached = [&](WriteStage stage, const QString& path) {
            if (stage != *killStage) return;
            const int at = ++reached;
            if (at < killAt && stage == WriteStage::Replace) {
                std::lock_guard lock(mutex);
                before.emplace_back(path, inodeOf(path));
            }
            if (at != killAt) return;
            if (stage == WriteStage::Replace) {
                std::lock_guard lock(mutex);
                // Within half a minute, or the test meets a file left behind and says so.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                for (const auto& [earlier, inode] : before)
                    while (inodeOf(earlier) == inode && std::chrono::steady_clock::now() < deadline) usleep(1000);
            }
            waitToBeKilled("inside");
        };
        auto batch = BatchApply::start(store, backups, log, killedBatch(store), QStringLiteral("Killed"));
        batch->setCheckpoints(&checkpoints);
        batch->writeFiles({}, [](const std::function<void()>& step) { step(); });
        return 3;  // not killed
    }
    if (args.size() != 5) return 2;
    CatalogStore store(args[1]);
    const TagBackupStore backups(args[2]);
    const BatchLog log(args[3]);
    const qsizetype pauseAt = args[4].toLongLong();
    QObject::connect(&store, &CatalogStore::changed, [&] {
        qsizetype changed = 0;
        for (const Song& song : store.songs()) changed += song.artist == QLatin1String("Cut Short") ? 1 : 0;
        if (changed < pauseAt) return;
        waitToBeKilled("paused");
    });
    BatchEngine::apply(store, backups, log, killedBatch(store), "Killed");
    return 0;
}
