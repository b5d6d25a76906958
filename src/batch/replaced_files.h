#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "audio/writer/tag_backup_store.h"
#include "batch/batch_journal.h"

// Whether a batch that was cut short replaced the files its journal names. A batch journals a
// group's files just before they take their masters' places, so a kill can leave a journalled
// file replaced or not. A file that holds the tags journalled for its new file was replaced; one
// that holds its tag backup's tags was not. A file retagged since holds neither: then the
// first backup made of it after the batch's tells, for every write (a hand edit, a later batch)
// first saves the state it found. A file changed since by another program, which left no
// backup, cannot be told either way.
//
// Reads the files' tags, and the tag backups of those retagged since (the store's folder once).
// Any thread; one object per pass over a journal.
class ReplacedFiles {
public:
    enum class Fate { replaced, neverReplaced, unknown };

    explicit ReplacedFiles(const TagBackupStore& backups) : backups_(backups) {}

    // An entry of an earlier version's journal, without the new file's tags, counts as replaced.
    Fate of(const BatchJournal::Entry& entry);
    // Whether the state `backup` saved of a file the batch never replaced is still held by the
    // file, or was saved again by the file's next backup: the batch's backup is then of no use.
    bool keptElsewhere(const TagBackupRecord& backup);

private:
    // What the file holds `now` tells, given the backup the batch made of it and the tags it
    // `written` there, if any.
    Fate fate(const TagBackupRecord& batchBackup, const std::optional<QString>& now,
              const std::optional<QString>& written);
    // The store's backups, read when first needed, by id and by file.
    struct Listed {
        QHash<QString, TagBackupRecord> byID;
        QHash<QString, QList<TagBackupRecord>> byPath;  // each newest first
    };
    const Listed& listed();
    // The oldest backup of the file `batchBackup` saved, made after it.
    std::optional<TagBackupRecord> nextBackup(const TagBackupRecord& batchBackup);

    const TagBackupStore& backups_;
    std::optional<Listed> listed_;
};
