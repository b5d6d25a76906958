#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>

#include "batch/batch_fixture.h"

namespace batchtest {

// The hidden new files of killed writes left in `folder`.
QStringList leftovers(const QString& folder);
// Runs the batch helper to its end and returns what it printed.
QByteArray runHelper(const QStringList& arguments);
// Runs the batch helper until it prints `word`, where it waits, and kills it there (SIGKILL).
void killHelperWhen(const char* word, const QStringList& arguments);
ino_t inodeOf(const QString& path);
// A new artist set by hand, as the file tab writes it.
void editByHand(const QString& path, const TagBackupStore& backups);

// A batch killed (SIGKILL) in another process at a step of its writes.
class BatchKillTest : public BatchTest {
protected:
    // `files` MP3 masters and a batch over them in another process (write groups of 4, then 8,
    // then 16 files), killed the `pass`th time its writes reach `stage`. The catalogue is open
    // again afterwards. Returns each master's path with a copy of its original; none when the
    // tools are missing.
    std::map<QString, QString> killAt(const char* stage, int pass, int files);

    static QStringList changedFiles(const std::map<QString, QString>& originals);
};

}  // namespace batchtest
