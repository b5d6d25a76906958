// The checksums of a file's bytes, apart from the rest of FileSource and FileBytes: only a
// program that hashes links this file, and with it the crypto library, which a program that
// only reads tags then neither loads nor relocates at its start.
#include <fcntl.h>

#include <memory>

#include "audio/reader/core/file_bytes.h"
#include "audio/reader/core/file_source.h"
#include "platform/sha256.h"

namespace {

constexpr int64_t kHashPiece = 1 << 20;

}  // namespace

std::optional<QString> FileSource::sha256(std::optional<ByteRange> range) const {
    if (!isOpen()) return std::nullopt;
    const ByteRange span = range.value_or(ByteRange{0, size_});
    if (span.upper < span.lower || span.upper > size_) return std::nullopt;
    if (fd_ >= 0) ::posix_fadvise(fd_, static_cast<off_t>(span.lower), 0, POSIX_FADV_SEQUENTIAL);
    Sha256 sha;
    if (memory_) {
        sha.update(bytes_.constData() + span.lower, static_cast<size_t>(span.upper - span.lower));
        return sha.finalHex();
    }
    // Kept by each thread for its next checksum: fresh memory costs a page fault per page on
    // its first use. Not zero-filled: it is read into.
    thread_local const std::unique_ptr<char[]> buffer(new char[kHashPiece]);
    uint64_t offset = span.lower;
    while (offset < span.upper) {
        const int64_t piece = static_cast<int64_t>(std::min<uint64_t>(span.upper - offset, kHashPiece));
        if (!readExactly(buffer.get(), piece, offset)) return std::nullopt;
        sha.update(buffer.get(), static_cast<size_t>(piece));
        offset += static_cast<uint64_t>(piece);
    }
    return sha.finalHex();
}

std::optional<QString> FileBytes::sha256(const QString& path, std::optional<ByteRange> range) {
    return FileSource::open(path).sha256(range);
}
