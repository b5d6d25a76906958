// A whole program that changes the title of one file through the tag writer (read, rebuild,
// verify, back up, make durable, replace), for timing a write as a fresh process, start
// included, beside `cp` and `sync` of the same file.
//   write_title <file> <title> <backups folder>
#include <cstdio>

#include "audio/writer/tag_backup_store.h"
#include "audio/writer/tag_writer.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: write_title <file> <title> <backups folder>\n");
        return 2;
    }
    TagEdit edit;
    edit.set[TagKey::title] = QString::fromLocal8Bit(argv[2]);
    try {
        TagWriter::write(QString::fromLocal8Bit(argv[1]), edit, QStringLiteral("Benchmark"), std::nullopt,
                         TagBackupStore(QString::fromLocal8Bit(argv[3])));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
