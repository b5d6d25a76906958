/*
 * Hashes everything outside a file's audio. The reader finds where the audio starts and how long
 * it is, and SHA-256 takes the bytes before it, then the bytes after it, in 1 MiB pieces. A
 * backup's saved prefix and suffix are hashed in the same order, so a file and a backup of the
 * same state give the same hex string.
 */
#include "batch/tag_checksum.h"

#include <memory>

#include "audio/reader/tag_reader.h"
#include "platform/sha256.h"

namespace TagChecksum {

namespace {

constexpr int64_t kPiece = 1 << 20;

// Adds the bytes of `range` to the digest, a piece at a time.
bool add(Sha256& digest, const FileSource& file, ByteRange range) {
    // A reversed range, or one past the file's end, fails the whole checksum rather than hashing a
    // short read.
    if (range.upper < range.lower || range.upper > file.size()) return false;
    const auto buffer = std::make_unique<char[]>(kPiece);
    for (uint64_t at = range.lower; at < range.upper;) {
        // The last piece may be shorter: a range of 2.5 MiB is read as 1 MiB, 1 MiB and 0.5 MiB.
        const int64_t piece = int64_t(std::min<uint64_t>(uint64_t(kPiece), range.upper - at));
        if (!file.readExactly(buffer.get(), piece, at)) return false;
        digest.update(buffer.get(), size_t(piece));
        at += uint64_t(piece);
    }
    return true;
}

}  // namespace

std::optional<QString> ofFile(const QString& path) { return ofFileAs(path, path); }

std::optional<QString> ofFileAs(const QString& newFile, const QString& destination) {
    const FileSource file = FileSource::open(newFile);
    if (!file.isOpen()) return std::nullopt;
    // The reader is given the destination's path, so a new file under another name is read in the
    // destination's format.
    const FileMetadata meta = TagReader::read(file, destination, PictureRead::sizeAndKind);
    const uint64_t start = meta.tech.audioStart;
    const uint64_t end = start + meta.tech.audioLength;
    // No audio, or audio said to end past the file's size, gives no checksum.
    if (meta.tech.audioLength == 0 || end > file.size()) return std::nullopt;
    Sha256 digest;
    if (!add(digest, file, {0, start}) || !add(digest, file, {end, file.size()})) return std::nullopt;
    return digest.finalHex();
}

std::optional<QString> ofBackup(const TagBackupStore& backups, const TagBackupRecord& record) {
    // A backup whose id is not valid gives none before its prefix and suffix are read.
    if (!TagBackupRecords::isValidID(record.id)) return std::nullopt;
    const std::optional<QByteArray> prefix = backups.prefixBytes(record);
    const std::optional<QByteArray> suffix = backups.suffixBytes(record);
    if (!prefix || !suffix) return std::nullopt;
    Sha256 digest;
    digest.update(prefix->constData(), size_t(prefix->size()));
    digest.update(suffix->constData(), size_t(suffix->size()));
    return digest.finalHex();
}

}  // namespace TagChecksum
