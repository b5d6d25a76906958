#pragma once

#include <QString>
#include <optional>

#include "audio/writer/tag_backup_store.h"

// A checksum of the tags of an audio file: SHA-256 over the bytes before its audio followed by
// the bytes after it, where the tag reader finds the audio. Two states of a file with the same
// audio have the same checksum exactly when everything around the audio is the same, so undo
// can tell whether a file still holds the tags a batch wrote.
namespace TagChecksum {

// Of the file at `path` as it is now; none when it cannot be read or holds no audio.
std::optional<QString> ofFile(const QString& path);
// Of the file at `newFile` read as if it were at `destination` (whose name tells its format
// where the content does not): a new file before it takes the destination's place.
std::optional<QString> ofFileAs(const QString& newFile, const QString& destination);

// Of the state a tag backup saved (its prefix and suffix files); none when they are missing.
std::optional<QString> ofBackup(const TagBackupStore& backups, const TagBackupRecord& record);

}  // namespace TagChecksum
