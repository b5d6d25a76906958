#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

#include "audio/reader/core/file_source.h"

// One-off reads of a file named by its path, each through its own FileSource (opened and
// closed within the call), for callers that need a single range, size or checksum. Readers of
// a whole file open one FileSource and pass it down instead. Only regular files are read.
// Nothing here reports errors: failures give empty bytes, 0 or no checksum, which the callers
// turn into warnings or refusals. Calls may run on several threads at once.
namespace FileBytes {

// Up to `length` bytes from `offset`; fewer when the file ends first; empty when length is
// below 1 or the file cannot be opened or read there.
QByteArray read(const QString& path, uint64_t offset, int64_t length);

// The file's size in bytes; 0 when it cannot be found.
uint64_t size(const QString& path);

// SHA-256 (64 lower-case hex digits) of the bytes in `range`, or of the whole file without
// one; absent on any failure, also when the range reaches past the end of the file.
std::optional<QString> sha256(const QString& path, std::optional<ByteRange> range = std::nullopt);

}  // namespace FileBytes
