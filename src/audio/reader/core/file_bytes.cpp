#include "audio/reader/core/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <limits>
#include <memory>

#include "platform/sha256.h"

namespace FileBytes {

namespace {

// Closes the descriptor on every path out of an operation. Only regular files are opened: a
// pipe or a device could block the read or never end, and a folder has no bytes to give.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString& path)
        : fd_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
        struct stat st {};
        if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~ReadOnlyFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    void adviseSequential() const { ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL); }

    std::optional<uint64_t> size() const {
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || st.st_size < 0) return std::nullopt;
        return static_cast<uint64_t>(st.st_size);
    }

    // Reads until `length` bytes are in or the file ends; -1 on an error.
    int64_t readAt(char* into, int64_t length, uint64_t offset) const {
        int64_t done = 0;
        while (done < length) {
            const ssize_t got = ::pread(fd_, into + done, static_cast<size_t>(length - done),
                                        static_cast<off_t>(offset + static_cast<uint64_t>(done)));
            if (got < 0) {
                if (errno == EINTR) continue;
                return -1;
            }
            if (got == 0) break;
            done += got;
        }
        return done;
    }

private:
    int fd_ = -1;
};

constexpr uint64_t maxOffset = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
constexpr int64_t hashPiece = 1 << 20;

}  // namespace

QByteArray read(const QString& path, uint64_t offset, int64_t length) {
    if (length < 1) return {};
    ReadOnlyFile file(path);
    if (!file.isOpen() || offset > maxOffset) return {};
    // Allocate only what the file can still give, never what a damaged size field asks for.
    const std::optional<uint64_t> fileSize = file.size();
    if (!fileSize || offset >= *fileSize) return {};
    const uint64_t available = *fileSize - offset;
    const int64_t wanted = static_cast<uint64_t>(length) < available ? length : static_cast<int64_t>(available);
    if (wanted > std::numeric_limits<qsizetype>::max() / 2) return {};
    QByteArray out(static_cast<qsizetype>(wanted), Qt::Uninitialized);
    const int64_t got = file.readAt(out.data(), wanted, offset);
    if (got <= 0) return {};
    if (got < wanted) out.truncate(static_cast<qsizetype>(got));
    return out;
}

uint64_t size(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

std::optional<QString> sha256(const QString& path, std::optional<ByteRange> range) {
    ReadOnlyFile file(path);
    if (!file.isOpen()) return std::nullopt;
    ByteRange span;
    if (range) {
        span = *range;
    } else {
        const std::optional<uint64_t> fileSize = file.size();
        if (!fileSize) return std::nullopt;
        span = {0, *fileSize};
    }
    if (span.upper < span.lower || span.upper > maxOffset) return std::nullopt;
    file.adviseSequential();
    Sha256 sha;
    std::unique_ptr<char[]> buffer(new char[hashPiece]);
    uint64_t offset = span.lower;
    uint64_t remaining = span.upper - span.lower;
    while (remaining > 0) {
        const int64_t piece =
            remaining < static_cast<uint64_t>(hashPiece) ? static_cast<int64_t>(remaining) : hashPiece;
        const int64_t got = file.readAt(buffer.get(), piece, offset);
        if (got <= 0) return std::nullopt;  // an error, or the file ended inside the range
        sha.update(buffer.get(), static_cast<size_t>(got));
        offset += static_cast<uint64_t>(got);
        remaining -= static_cast<uint64_t>(got);
    }
    return sha.finalHex();
}

}  // namespace FileBytes
