#pragma once

#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

#include "audio/writer/tag_backup_record.h"
#include "audio/writer/tag_edit.h"
#include "audio/writer/write_checkpoints.h"

class TagBackupStore;

// The outcome of a successful write.
struct TagWriteResult {
    QString url;                 // the file written, as the caller named it
    TagBackupRecord backup;      // the state saved before the file was replaced
    QList<FieldChange> changes;  // the preview of this write
    QString audioSHA;            // the audio's SHA-256, the same before and after

    friend bool operator==(const TagWriteResult&, const TagWriteResult&) = default;
};

// One write of a batch.
struct TagWriteRequest {
    QString url;
    TagEdit edit;
};

// What became of one write of a batch: its result, or why it failed (a TagWriteError, or
// another exception passed on).
struct TagWriteOutcome {
    std::optional<TagWriteResult> result;
    std::exception_ptr error;
};

namespace TagWriter {

// The one road by which tags change. Reads the file, builds the new file from pieces in a
// hidden temporary file beside it, reads that back and checks audio (same length, same
// bytes), format chunk or stream information, every requested value and every other common
// value; backs up the old state into `backups` with `reason` and `batchID`; flushes the new
// file and the backup; and only then replaces the file in one rename. A file reached through a
// symbolic link is rewritten at the link's target. From the read to the rename the file is
// locked against other writes and restores (of this process and others, see FileRewrite), so
// two writes to one file happen one after the other and neither is lost.
//
// Throws TagWriteError: blocked (the reader's write block, no audio, read-only format, a
// builder's refusal; nothing was attempted), verify (a check of the new file failed), io
// (reading, writing, backing up or replacing failed; the file gone or changed meanwhile). On
// any failure the original is untouched and no temporary file is left behind; only a failed
// replacement leaves its backup in the store. Synchronous; run it off the main thread.
// After a successful write the caller tells whatever caches facts about the file (its
// existence) to forget them.
TagWriteResult write(const QString& url, const TagEdit& edit, const QString& reason,
                     const std::optional<QString>& batchID, const TagBackupStore& backups,
                     const WriteCheckpoints* checkpoints = nullptr);

// Called on the calling thread with each request's index and outcome, in request order.
using WriteDone = std::function<void(size_t index, TagWriteOutcome&& outcome)>;

// A write of a batch whose new file and backup are on disk, about to replace its file.
struct ReplacingWrite {
    size_t index = 0;  // of its request
    QString backupID;
    QString newFile;  // the hidden new file, on disk, that is about to take the file's place
};
// Hears of a group's writes about to replace their files, on the thread that commits them;
// what it throws fails each of them, which then replace nothing and keep no backup.
using AboutToReplace = std::function<void(const std::vector<ReplacingWrite>& writes)>;

// Several writes as one batch, each as write() makes it, with what costs the disk's time shared:
// the requests are taken in groups (a small first one, so that the first outcomes come soon;
// never one file twice); the files of a group are read, rebuilt, checked and backed up at once
// on the pool, then made durable together and replaced (commitRewrites), while the next group
// is prepared. A file named twice is written in request order, each write building on the one
// before. `done` gets each outcome once its group is on disk. A stop request ends the batch at
// a group boundary: the requests reported are done, none after them is written. Returns how
// many were done. `aboutToReplace`, when given, hears of each group just before its files are
// replaced (see AboutToReplace).
size_t writeAll(const std::vector<TagWriteRequest>& requests, const QString& reason,
                const std::optional<QString>& batchID, const TagBackupStore& backups, const WriteDone& done,
                std::stop_token stop = {}, const WriteCheckpoints* checkpoints = nullptr,
                const AboutToReplace& aboutToReplace = {});

// The most new files writeAll() keeps on disk at once (a group being committed and the next one
// being prepared), each as large as the file it replaces: what a batch needs free beside its files.
size_t filesAtOnce();

// Whether a value read back from a written file counts as the value written: exact,
// or the same genre, or the same year, or equal apart from surrounding white space.
bool readBackMatches(TagKey key, const QString& wanted, const QString& got);

}  // namespace TagWriter
