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

// The one road by which tags change: reads the file, builds the new file from pieces in a
// private folder beside it, reads that back and checks audio, format and every requested
// value, backs up the old state, and only then replaces the file in one step. A file
// reached through a symbolic link is rewritten at the link's target. Throws TagWriteError;
// on any failure the original is untouched and no temporary folder is left behind.
TagWriteResult write(const QString& url, const TagEdit& edit, const QString& reason,
                     const std::optional<QString>& batchID, const TagBackupStore& backups,
                     const WriteCheckpoints* checkpoints = nullptr);

// Whether a value read back from a written file counts as the value written: exact,
// or the same genre, or the same year, or equal apart from surrounding white space.
bool readBackMatches(TagKey key, const QString& wanted, const QString& got);

}  // namespace TagWriter
