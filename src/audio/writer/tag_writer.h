#pragma once

#include <QList>
#include <QString>
#include <optional>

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

namespace TagWriter {

// The one road by which tags change. Reads the file, builds the new file from pieces in a
// hidden temporary file beside it, reads that back and checks audio (same length, same
// bytes), format chunk or stream information, and every requested value; backs up the old
// state into `backups` with `reason` and `batchID`; flushes the new file and the backup; and
// only then replaces the file in one rename. A file reached through a symbolic link is
// rewritten at the link's target. From the read to the rename the file is locked against
// other writes and restores (of this process and others, see FileRewrite), so two writes to
// one file happen one after the other and neither is lost.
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

// Whether a value read back from a written file counts as the value written: exact,
// or the same genre, or the same year, or equal apart from surrounding white space.
bool readBackMatches(TagKey key, const QString& wanted, const QString& got);

}  // namespace TagWriter
