// A second program that writes tags, for the tests that need another process.
//
//   tag_write_helper <file> <backups folder> <tag key> <value> <count>
// changes one field of one file `count` times ("<value> 1", "<value> 2", ...) and prints one
// line per failed write (the error's text). Exit status: the number of failed writes, at most 100.
//
//   tag_write_helper batch <backups folder> <stage> <n> <file>...
// writes a new title and artist to every file as one batch, and kills itself (SIGKILL) when the
// batch passes checkpoint <stage> (a WriteStage number) for the <n>th time; n = 0 never does.
// Exit status: the number of failed writes.
#include <signal.h>

#include <QCoreApplication>
#include <atomic>
#include <cstdio>

#include "audio/writer/tag_backup_store.h"
#include "audio/writer/tag_writer.h"
#include "platform/error.h"
#include "platform/parallel.h"

namespace {

int batch(const QStringList& args) {
    bool stageOK = false;
    bool countOK = false;
    const int stage = args[3].toInt(&stageOK);
    const int killAt = args[4].toInt(&countOK);
    if (!stageOK || !countOK) return 100;
    std::atomic<int> passes{0};
    WriteCheckpoints checkpoints;
    checkpoints.reached = [&](WriteStage reached, const QString&) {
        if (killAt > 0 && static_cast<int>(reached) == stage && ++passes == killAt) ::raise(SIGKILL);
    };
    std::vector<TagWriteRequest> requests;
    for (const QString& file : args.mid(5)) {
        TagEdit edit;
        edit.set[TagKey::title] = QStringLiteral("After the crash");
        edit.set[TagKey::artist] = QStringLiteral("Someone");
        requests.push_back({file, edit});
    }
    int failures = 0;
    TagWriter::writeAll(
        requests, QStringLiteral("Crash test"), QStringLiteral("batch"), TagBackupStore(args[2]),
        [&](size_t, TagWriteOutcome&& outcome) { failures += outcome.error ? 1 : 0; }, {}, &checkpoints);
    return failures;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Declared after the application object, so work left on the pool ends before it goes.
    const Parallel::DrainAtEnd drained;
    const QStringList args = app.arguments();
    if (args.size() >= 6 && args[1] == QStringLiteral("batch")) return batch(args);
    if (args.size() != 6) {
        std::fprintf(stderr,
                     "usage: tag_write_helper <file> <backups> <key> <value> <count>\n"
                     "       tag_write_helper batch <backups> <stage> <n> <file>...\n");
        return 100;
    }
    const auto key = TagKeys::fromRawValue(args[3]);
    bool countOK = false;
    const int count = args[5].toInt(&countOK);
    if (!key || !countOK) return 100;
    const TagBackupStore store(args[2]);
    int failures = 0;
    for (int i = 1; i <= count; ++i) {
        TagEdit edit;
        edit.set[*key] = args[4] + QLatin1Char(' ') + QString::number(i);
        try {
            TagWriter::write(args[1], edit, QStringLiteral("Helper"), std::nullopt, store);
        } catch (const std::exception& e) {
            std::printf("%s\n", qPrintable(errorText(e)));
            ++failures;
        }
    }
    return std::min(failures, 100);
}
