#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

#include "audio/writer/tag_backup_record.h"

// One backup in one file: a first line naming the format, a line with the length of the record,
// the record as JSON (as TagBackupRecords::encode writes it), then the bytes that lay before the
// file's audio and the bytes that lay after it. One file is written, flushed and put in place
// in one step, and lists with one short read.
namespace TagBackupFile {

// The file name extension of a backup file (without the full stop).
inline constexpr char kExtension[] = "tagbackup";

// The first bytes of a backup file holding `record`: the two lines and the JSON. The saved bytes
// follow them. Throws std::exception when the record cannot be encoded.
QByteArray header(const TagBackupRecord& record);

// Where a backup file's parts lie.
struct Layout {
    TagBackupRecord record;
    std::uint64_t prefixOffset = 0;  // the bytes before the audio; those after it follow them

    std::uint64_t prefixSize() const { return record.audioStart; }
    std::uint64_t suffixSize() const { return record.originalSize - record.audioStart - record.audioLength; }
};

// The layout of the open backup file `fd`: absent when it is not one, its record cannot be
// decoded, or its size is not what the record says (a file cut short).
std::optional<Layout> read(int fd);
// The same for the file at `path`.
std::optional<Layout> read(const QString& path);

// The saved bytes before and after the audio of the backup file at `path`; absent when it
// cannot be read whole.
struct Bytes {
    QByteArray prefix;
    QByteArray suffix;
};
std::optional<Bytes> bytes(const QString& path);

}  // namespace TagBackupFile
