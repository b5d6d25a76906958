/*
 * Owns one descriptor, closed on destruction or move-assignment; the static helpers work on raw
 * descriptors and own nothing.
 */
#include "audio/writer/posix_file.h"

#include <fcntl.h>
#include <locale.h>
#include <string.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <vector>

#include "platform/parallel.h"

PosixFile::~PosixFile() {
    if (fd_ >= 0) ::close(fd_);
}

PosixFile& PosixFile::operator=(PosixFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

// Hands the descriptor over and leaves -1, so the destructor no longer closes it.
int PosixFile::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

QByteArray PosixFile::nativePath(const QString& path) { return QFile::encodeName(path); }

QString PosixFile::errnoSentence(int error) {
    // The "C" locale's messages, never the user's language: made once, kept for the whole run.
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const char* message = cLocale ? ::strerror_l(error, cLocale) : nullptr;
    // Without a message the number stands in: error 5 becomes "error 5", then "error 5." after the
    // steps below.
    QString text = message ? QString::fromUtf8(message) : QStringLiteral("error %1").arg(error);
    if (!text.isEmpty()) text[0] = text[0].toLower();
    if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
    return text;
}

int PosixFile::writeAll(int fd, const char* bytes, qsizetype size) {
    // Short writes resume where they stopped and EINTR retries; any other failure returns its
    // errno, 0 meaning everything was written.
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes += n;
        size -= n;
    }
    return 0;
}

void PosixFile::syncFolder(const QString& folder) {
    PosixFile dir(::open(native(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir) ::fsync(dir.fd());
}

std::vector<int> PosixFile::syncAll(std::initializer_list<int> fds) {
    const std::vector<int> files(fds);
    std::vector<int> errors(files.size(), 0);
    // Each descriptor is flushed on the pool; errors[i] holds the errno for the i-th one, 0 on
    // success or when negative.
    Parallel::forEach(files.size(), [&](size_t i) {
        if (files[i] >= 0 && ::fsync(files[i]) != 0) errors[i] = errno;
    });
    return errors;
}
