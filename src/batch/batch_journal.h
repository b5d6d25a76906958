#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "platform/posix_file.h"

// What a running batch is about to change on disk, written ahead of it, beside its record:
// before a group of its files takes the place of the masters, the group's paths, the ids of
// their tag backups and the tag checksums of the new files (TagChecksum) are appended and
// flushed. The record is saved on the main thread a little later, so after a kill the journal
// is what names every file the batch replaced (BatchLog folds it into the record when the
// record is read). A kill inside a group leaves some of its files replaced and others not:
// only a file that holds its new file's tags was replaced.
//
// The running batch holds the journal's lock from start to end, which tells it from the journal
// of a batch that was cut short (inUse()). Once the batch's last record is saved, the journal
// is removed.
class BatchJournal {
public:
    struct Entry {
        QString backupID;
        QString path;
        QString tags;  // the new file's tag checksum; empty in journals of earlier versions

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // Creates (or opens) the journal at `path` and takes its lock; the folder must exist. The
    // folder is flushed, so that the journal outlives a power cut. Throws SaveError.
    explicit BatchJournal(QString path);
    // Lets go of the lock; the file stays unless remove() was called.
    ~BatchJournal() = default;
    BatchJournal(const BatchJournal&) = delete;
    BatchJournal& operator=(const BatchJournal&) = delete;

    const QString& path() const { return path_; }

    // Appends the entries and flushes them to disk; any thread, one at a time. Throws
    // SaveError, and then the journal is cut back to what it held before.
    void append(const std::vector<Entry>& entries);
    // Removes the file (the batch's record names everything now). Failures are ignored: a
    // journal left behind only repeats what its record says.
    void remove();

    // The entries of the journal at `path`, in order; none when there is no journal. A line cut
    // short by a kill (the last one) is passed over.
    static std::optional<std::vector<Entry>> read(const QString& path);
    // Whether the entry's file holds the new file's tags now, so was replaced by it (and not
    // retagged since). An entry of an earlier version's journal, without the checksum, counts
    // as replaced. Reads the file's tags.
    static bool replaced(const Entry& entry);
    // Whether a running batch, of this process or another, holds the journal at `path`.
    static bool inUse(const QString& path);

private:
    QString path_;
    PosixFile file_;
};
