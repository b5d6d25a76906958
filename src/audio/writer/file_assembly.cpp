#include "audio/writer/file_assembly.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "audio/writer/posix_file.h"
#include "audio/writer/tag_write_error.h"

namespace TagWriter {

namespace {

void writeAll(int fd, const char* data, std::int64_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw TagWriteError::io(PosixFile::errnoSentence(errno));
        }
        data += n;
        size -= n;
    }
}

// Reads exactly `size` bytes at `offset`; fewer means the old file ended early.
void readExactly(int fd, char* data, std::int64_t size, std::int64_t offset) {
    while (size > 0) {
        const ssize_t n = ::pread(fd, data, static_cast<size_t>(size), static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw TagWriteError::io(PosixFile::errnoSentence(errno));
        }
        if (n == 0) throw TagWriteError::io(QStringLiteral("the original file ended early."));
        data += n;
        size -= n;
        offset += n;
    }
}

// Copies `length` bytes from `offset` of `in` to the end of `out`, in pieces of at most
// 4 MiB: in the kernel where the file system allows, else through a buffer.
void copyRange(int in, int out, std::int64_t offset, std::int64_t length, std::vector<char>& buffer) {
    bool kernelCopy = true;
    while (length > 0) {
        const std::int64_t n = std::min(length, kCopyPieceBytes);
        if (kernelCopy) {
            off_t from = static_cast<off_t>(offset);
            const ssize_t copied = ::copy_file_range(in, &from, out, nullptr, static_cast<size_t>(n), 0);
            if (copied > 0) {
                offset += copied;
                length -= copied;
                continue;
            }
            if (copied == 0) throw TagWriteError::io(QStringLiteral("the original file ended early."));
            if (errno == EINTR) continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL && errno != EBADF)
                throw TagWriteError::io(PosixFile::errnoSentence(errno));
            kernelCopy = false;  // not between these files: copy through memory instead
        }
        if (buffer.empty()) buffer.resize(static_cast<size_t>(kCopyPieceBytes));
        readExactly(in, buffer.data(), n, offset);
        writeAll(out, buffer.data(), n);
        offset += n;
        length -= n;
    }
}

}  // namespace

void assemble(const FilePieces& pieces, const QString& from, const QString& to, bool flush) {
    const QString couldNotCreate = QStringLiteral("could not create the temporary file.");
    PosixFile out(::open(PosixFile::native(to), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!out) throw TagWriteError::io(couldNotCreate);
    PosixFile in(::open(PosixFile::native(from), O_RDONLY | O_CLOEXEC));
    if (!in) throw TagWriteError::io(couldNotCreate);

    std::vector<char> buffer;
    for (const FilePiece& piece : pieces) {
        if (piece.kind == FilePiece::Kind::Bytes) {
            writeAll(out.fd(), piece.data.constData(), piece.data.size());
            continue;
        }
        // Offsets and lengths beyond what a signed 64-bit file offset can hold cannot exist.
        constexpr std::uint64_t kMax = static_cast<std::uint64_t>(INT64_MAX);
        if (piece.offset > kMax || piece.length > kMax - piece.offset)
            throw TagWriteError::io(QStringLiteral("the original file ended early."));
        copyRange(in.fd(), out.fd(), static_cast<std::int64_t>(piece.offset), static_cast<std::int64_t>(piece.length),
                  buffer);
    }
    if (flush && ::fsync(out.fd()) != 0) throw TagWriteError::io(PosixFile::errnoSentence(errno));
}

void flushToDisk(const QString& path) {
    PosixFile file(::open(PosixFile::native(path), O_RDONLY | O_CLOEXEC));
    if (!file || ::fsync(file.fd()) != 0) throw TagWriteError::io(PosixFile::errnoSentence(errno));
}

}  // namespace TagWriter
