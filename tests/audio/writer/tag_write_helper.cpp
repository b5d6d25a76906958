// A second program that writes tags, for the tests that need another process: it changes one
// field of one file `count` times ("<value> 1", "<value> 2", ...) and prints one line per
// failed write (the error's text). Exit status: the number of failed writes, at most 100.
//   tag_write_helper <file> <backups folder> <tag key> <value> <count>
#include <QCoreApplication>
#include <cstdio>

#include "audio/writer/tag_backup_store.h"
#include "audio/writer/tag_writer.h"
#include "platform/error.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: tag_write_helper <file> <backups> <key> <value> <count>\n");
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
