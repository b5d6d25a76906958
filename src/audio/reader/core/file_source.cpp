/*
 * Reads one regular file, or bytes held in memory, through positioned reads checked against the
 * size taken at open. open() turns a path into a descriptor and adopt() checks it with fstat,
 * recording the size and status. read() and readOn() ask available() how many bytes to take, then
 * fill a buffer through readUpTo(), which loops over pread. A failed open leaves a closed source:
 * every read gives nothing, and openError() holds the errno.
 */
#include "audio/reader/core/file_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>
#include <limits>

namespace {

// Offsets above this cannot be passed to pread as an off_t, so available() gives 0 for them.
constexpr uint64_t kMaxOffset = static_cast<uint64_t>(std::numeric_limits<off_t>::max());

}  // namespace

FileSource::FileSource(QByteArray bytes)
    : memory_(true), bytes_(std::move(bytes)), size_(static_cast<uint64_t>(bytes_.size())) {}

// The members start at their defaults, so the close() inside the assignment has no descriptor to
// close.
FileSource::FileSource(FileSource&& other) noexcept { *this = std::move(other); }

FileSource& FileSource::operator=(FileSource&& other) noexcept {
    if (this == &other) return *this;
    // The source's own descriptor is closed before it takes the other's, so it is not leaked.
    close();
    // The moved-from source is left with -1, so its destructor does not close the descriptor that
    // now belongs here.
    fd_ = std::exchange(other.fd_, -1);
    openError_ = std::exchange(other.openError_, 0);
    memory_ = std::exchange(other.memory_, false);
    bytes_ = std::move(other.bytes_);
    status_ = other.status_;
    size_ = std::exchange(other.size_, 0);
    return *this;
}

FileSource::~FileSource() { close(); }

void FileSource::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

FileSource FileSource::open(const QString& path) {
    // O_NONBLOCK: opening a pipe must not wait for a writer; it is refused below anyway.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        FileSource closed;
        closed.openError_ = errno;
        return closed;
    }
    return adopt(fd);
}

FileSource FileSource::adopt(int fd) {
    FileSource source;
    if (fd < 0) {
        source.openError_ = EBADF;
        return source;
    }
    source.fd_ = fd;
    // A failed fstat, a pipe, device or folder, or a negative size closes the descriptor and
    // reports EINVAL with the status cleared.
    if (::fstat(fd, &source.status_) != 0 || !S_ISREG(source.status_.st_mode) || source.status_.st_size < 0) {
        source.close();
        source.openError_ = EINVAL;
        source.status_ = {};
        return source;
    }
    source.size_ = static_cast<uint64_t>(source.status_.st_size);
    return source;
}

bool FileSource::readExactly(char* into, int64_t length, uint64_t offset) const {
    // size_ - offset is only taken after offset <= size_ holds, so the check cannot wrap.
    if (length < 0 || offset > size_ || static_cast<uint64_t>(length) > size_ - offset) return false;
    // Fewer bytes: an error, or the file shrank since it was opened.
    return length == 0 || readUpTo(into, offset, length) == length;
}

int64_t FileSource::readUpTo(char* into, uint64_t offset, int64_t length) const {
    if (memory_) {
        // Callers pass only ranges inside the file, so the copy stays within bytes_.
        std::memcpy(into, bytes_.constData() + offset, static_cast<size_t>(length));
        return length;
    }
    int64_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd_, into + done, static_cast<size_t>(length - done),
                                    static_cast<off_t>(offset + static_cast<uint64_t>(done)));
        // A read interrupted by a signal is retried without counting it as a failure.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;  // the file shrank since it was opened
        done += got;
    }
    return done;
}

int64_t FileSource::available(uint64_t offset, int64_t length) const {
    if (length < 1 || !isOpen() || offset >= size_ || offset > kMaxOffset) return 0;
    const uint64_t left = size_ - offset;
    // The length is clamped to what the file holds from offset: size 100, offset 90, length 50
    // gives 10.
    const int64_t wanted = static_cast<uint64_t>(length) < left ? length : static_cast<int64_t>(left);
    // A count this large is refused outright rather than allocated.
    return wanted > std::numeric_limits<qsizetype>::max() / 2 ? 0 : wanted;
}

QByteArray FileSource::read(uint64_t offset, int64_t length) const {
    const int64_t wanted = available(offset, length);
    if (wanted == 0) return {};
    if (memory_) return bytes_.mid(static_cast<qsizetype>(offset), static_cast<qsizetype>(wanted));
    QByteArray out(static_cast<qsizetype>(wanted), Qt::Uninitialized);
    const int64_t done = readUpTo(out.data(), offset, wanted);
    if (done <= 0) return {};
    // A short read, from a file that shrank, keeps only the bytes that came back.
    out.truncate(static_cast<qsizetype>(done));
    return out;
}

QByteArray FileSource::readOn(const QByteArray& held, uint64_t offset, int64_t length) const {
    if (held.isEmpty()) return read(offset, length);
    // What is held already covers the request, so nothing is read from the file.
    if (length <= held.size()) return held.left(static_cast<qsizetype>(length));
    const int64_t wanted = available(offset, length);
    if (wanted <= held.size()) return held;  // the file ends within what is held
    QByteArray out(static_cast<qsizetype>(wanted), Qt::Uninitialized);
    std::memcpy(out.data(), held.constData(), static_cast<size_t>(held.size()));
    const int64_t done =
        readUpTo(out.data() + held.size(), offset + static_cast<uint64_t>(held.size()), wanted - held.size());
    // When the rest cannot be read, the bytes held are returned unchanged.
    if (done <= 0) return held;
    out.truncate(static_cast<qsizetype>(held.size() + done));
    return out;
}
