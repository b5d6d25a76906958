#include "platform/posix_file.h"

#include <fcntl.h>
#include <locale.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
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
    QString text = message ? QString::fromUtf8(message) : QStringLiteral("error %1").arg(error);
    if (!text.isEmpty()) text[0] = text[0].toLower();
    if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
    return text;
}

int PosixFile::writeAll(int fd, const char* bytes, qsizetype size) {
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

int PosixFile::writeAllAt(int fd, const char* bytes, qsizetype size, std::uint64_t offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, bytes, static_cast<size_t>(size), static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes += n;
        size -= n;
        offset += static_cast<std::uint64_t>(n);
    }
    return 0;
}

int PosixFile::copyExtendedAttributes(int from, int to) {
    std::vector<char> names;
    for (;;) {
        const ssize_t size = ::flistxattr(from, nullptr, 0);
        if (size < 0) return errno == ENOTSUP ? 0 : errno;  // a file system without them has none
        if (size == 0) return 0;
        names.resize(static_cast<size_t>(size));
        const ssize_t got = ::flistxattr(from, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<size_t>(got));
            break;
        }
        if (errno != ERANGE) return errno;  // ERANGE: a name was added meanwhile; ask again
    }
    std::vector<char> value;
    for (size_t at = 0; at < names.size();) {
        const char* name = names.data() + at;
        at += std::strlen(name) + 1;
        const bool systemOwned = std::strncmp(name, "security.", 9) == 0 || std::strncmp(name, "trusted.", 8) == 0;
        ssize_t size = -1;
        for (;;) {
            size = ::fgetxattr(from, name, nullptr, 0);
            if (size < 0) break;
            value.resize(static_cast<size_t>(size));
            size = ::fgetxattr(from, name, value.data(), value.size());
            if (size >= 0 || errno != ERANGE) break;
        }
        if (size < 0) {
            if (errno == ENODATA) continue;  // removed meanwhile
            if (systemOwned) continue;
            return errno;
        }
        if (::fsetxattr(to, name, value.data(), static_cast<size_t>(size), 0) != 0 && !systemOwned) return errno;
    }
    return 0;
}

namespace {

// Whether one flush of the file system that holds `fd` makes its files durable. A file system
// in user space passes the flush on to its server, which may not implement it (and then
// answers success without writing anything): its files are flushed one by one.
bool flushesWhole(int fd) {
    constexpr decltype(statfs::f_type) kFuseMagic = 0x65735546;
    struct statfs info {};
    return ::fstatfs(fd, &info) == 0 && info.f_type != kFuseMagic;
}

}  // namespace

PosixFile::AttributesFailure PosixFile::copyAttributes(const struct stat& from, int fromFd, int to) {
    // Owner first: giving a file away clears its set-user and set-group bits and the system's
    // capability attribute, which the steps after it set again.
    if (::fchown(to, from.st_uid, from.st_gid) != 0 && ::fchown(to, uid_t(-1), from.st_gid) != 0) {
        // Another user's file, of a group we are not one of: the new file stays ours, in our
        // group. Where we are one of its members, the second call kept the earlier file's group.
    }
    // The attributes while the new file is still writable by us: a user may write those of
    // a file only while its permissions let them write the file.
    if (fromFd >= 0)
        if (const int error = copyExtendedAttributes(fromFd, to); error != 0) return {error, true};
    if (::fchmod(to, from.st_mode & 07777) != 0) return {errno, false};
    return {};
}

bool PosixFile::lockNow(int fd) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        return errno != EWOULDBLOCK;
    }
    return true;
}

std::vector<int> PosixFile::syncAll(const std::vector<int>& files) {
    std::vector<int> errors(files.size(), 0);
    // The descriptors by file system. Where many share one, a single flush of that file system
    // writes them all out and waits for the disk once, where a flush per file waits for it once
    // per file; a few are flushed one by one (at once), so that a small write does not also
    // wait for what other programs left unwritten on the same disk.
    std::vector<std::pair<dev_t, std::vector<size_t>>> devices;
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i] < 0) continue;
        struct stat status {};
        if (::fstat(files[i], &status) != 0) {
            errors[i] = errno;
            continue;
        }
        auto it = std::find_if(devices.begin(), devices.end(), [&](const auto& d) { return d.first == status.st_dev; });
        if (it == devices.end()) it = devices.insert(devices.end(), {status.st_dev, {}});
        it->second.push_back(i);
    }
    std::vector<size_t> oneByOne;
    std::vector<const std::vector<size_t>*> whole;
    for (const auto& [device, indices] : devices) {
        if (indices.size() >= kWholeFileSystemFrom && flushesWhole(files[indices.front()]))
            whole.push_back(&indices);
        else
            oneByOne.insert(oneByOne.end(), indices.begin(), indices.end());
    }
    Parallel::forEach(whole.size() + oneByOne.size(), [&](size_t task) {
        if (task < whole.size()) {
            const std::vector<size_t>& indices = *whole[task];
            const int error = ::syncfs(files[indices.front()]) == 0 ? 0 : errno;
            for (const size_t i : indices) errors[i] = error;
            return;
        }
        const size_t i = oneByOne[task - whole.size()];
        if (::fsync(files[i]) != 0) errors[i] = errno;
    });
    return errors;
}
