#include "platform/safe_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/folder_sync.h"
#include "platform/link_target.h"
#include "platform/posix_file.h"
#include "platform/replace_rights.h"
#include "platform/system_error_text.h"
#include "platform/temporary_name.h"

namespace {

const QDateTime kSafeSaveProcessStart = QDateTime::currentDateTimeUtc();

// The permissions a new file gets: 0666 less the process's umask, which the system tells
// in /proc (asking umask() for it would change it for a moment under the other threads).
mode_t newFileMode() {
    mode_t mask = 022;
    const PosixFile status(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
    QByteArray text;
    char buffer[4096];
    for (ssize_t got = 0; status && (got = ::read(status.fd(), buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith("Umask:")) continue;
        bool ok = false;
        const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
        if (ok) mask = mode_t(value);
    }
    return 0666 & ~mask;
}

QString sentenceText(const QString& path, const QString& cause, bool hadEarlierFile) {
    const QString name = QFileInfo(path).fileName();
    const QString outcome =
        hadEarlierFile ? QStringLiteral("The earlier file is unchanged.") : QStringLiteral("Nothing was written.");
    return QStringLiteral("“%1” couldn't be saved. %2 %3").arg(name, cause, outcome);
}

QString causeOr(const QString& cause, int systemError) {
    return cause.isEmpty() ? SystemErrorText::causeOrDescription(systemError) : cause;
}

// Makes the temporary file beside `target`, readable by this user alone and held, and names
// it in `temporary`: its descriptor, or -1 and in `error` why not.
int makeHeldTemporary(const QString& target, QString& temporary, int& error) {
    const QFileInfo place(target);
    error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        temporary =
            place.absolutePath() + QLatin1Char('/') + TemporaryName::make(place.fileName(), TemporaryName::Kind::save);
        const int fd = ::open(PosixFile::native(temporary), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = errno;
            continue;
        }
        if (PosixFile::lockNow(fd)) return fd;
        // A sweep took it for a leftover in the moment before the lock, and removes it: another name.
        ::close(fd);
    }
    temporary.clear();
    return -1;
}

}  // namespace

SaveError::SaveError(const QString& path, int systemError, bool hadEarlierFile, const QString& cause)
    : AppError(Domain::file, sentenceText(path, causeOr(cause, systemError), hadEarlierFile)),
      path_(path),
      systemError_(systemError),
      cause_(causeOr(cause, systemError)) {}

SafeSaveFile::SafeSaveFile(QString path, Durability durability) : path_(std::move(path)), durability_(durability) {
    // A link stays a link: what is replaced is the file the system opens at that path, through
    // every link on the way, also one that names a file not made yet.
    const LinkTarget::Found target = LinkTarget::fileOpenedAt(path_);
    if (target.error != 0) throw SaveError(path_, target.error, false);
    if (const auto refused = ReplaceRights::refusal(target.path, path_)) {
        const bool folder = refused->systemError == EISDIR;
        throw SaveError(folder ? path_ : target.path, refused->systemError, !folder, refused->cause);
    }
    path_ = target.path;
    struct stat earlier {};
    hadEarlierFile_ = ::stat(PosixFile::native(path_), &earlier) == 0;
    // Readable by this user alone until commit() gives it its permissions: the bytes of a
    // private file are never open to others on the way.
    int error = 0;
    fd_ = makeHeldTemporary(path_, temporary_, error);
    if (fd_ < 0) throw SaveError(path_, error, hadEarlierFile_);
}

SafeSaveFile::~SafeSaveFile() {
    // Removed while still held, as a sweep would remove it.
    if (!temporary_.isEmpty()) ::unlink(PosixFile::native(temporary_));
    if (fd_ >= 0) ::close(fd_);
}

void SafeSaveFile::fail(int systemError) {
    if (!temporary_.isEmpty()) ::unlink(PosixFile::native(temporary_));
    temporary_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    throw SaveError(path_, systemError, hadEarlierFile_);
}

void SafeSaveFile::write(const char* bytes, qsizetype size) {
    if (fd_ < 0) fail(EBADF);
    if (const int error = PosixFile::writeAll(fd_, bytes, size); error != 0) fail(error);
}

void SafeSaveFile::commit() {
    if (fd_ < 0) fail(EBADF);
    if (const int error = takeAttributes(); error != 0) fail(error);
    if (durability_ == Durability::synced && ::fsync(fd_) != 0) fail(errno);
    // The lock lasts until the rename: a second descriptor of the same open file holds it
    // once the first is closed.
    const PosixFile holding(::fcntl(fd_, F_DUPFD_CLOEXEC, 0));
    const int fd = fd_;
    fd_ = -1;
    // A file system that writes out late (over a network) reports a failed write here.
    if (::close(fd) != 0 && errno != EINTR) fail(errno);
    if (::rename(PosixFile::native(temporary_), PosixFile::native(path_)) != 0) fail(errno);
    temporary_.clear();
    if (durability_ == Durability::synced) syncFolder(QFileInfo(path_).absolutePath());
}

int SafeSaveFile::takeAttributes() {
    // The earlier file's, read through a descriptor so that they all come from one file; one
    // this user may not read still gives its owner and permissions.
    const PosixFile earlier(
        ::open(PosixFile::native(path_), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    const bool found = earlier ? ::fstat(earlier.fd(), &status) == 0 : ::stat(PosixFile::native(path_), &status) == 0;
    if (found && S_ISREG(status.st_mode)) return PosixFile::copyAttributes(status, earlier.fd(), fd_).error;
    return ::fchmod(fd_, newFileMode()) == 0 ? 0 : errno;
}

bool SafeSaveFile::isTemporaryName(const QString& fileName) {
    return TemporaryName::matches(fileName, TemporaryName::Kind::save);
}

namespace SafeSave {

void write(const QString& path, const QByteArray& bytes, SafeSaveFile::Durability durability) {
    SafeSaveFile file(path, durability);
    file.write(bytes);
    file.commit();
}

namespace {

// Where the file's last whole line ends (just after its line feed), reading back from its end
// `size`: 0 when no line is whole; or -1, and in `error` why not.
off_t endOfWholeLines(int fd, off_t size, int& error) {
    char buffer[1 << 16];
    for (off_t end = size; end > 0;) {
        const off_t from = std::max<off_t>(0, end - off_t(sizeof buffer));
        const ssize_t got = ::pread(fd, buffer, size_t(end - from), from);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            error = got < 0 ? errno : EIO;
            return -1;
        }
        for (ssize_t i = got; i > 0; --i)
            if (buffer[i - 1] == '\n') return from + i;
        end = from;
    }
    return 0;
}

// Adds `bytes` at the end of `fd`, which ends at `end`, or leaves it ending there.
void appendAt(int fd, const QString& path, const QByteArray& bytes, off_t end, SafeSaveFile::Durability durability) {
    int error = PosixFile::writeAll(fd, bytes.constData(), bytes.size());
    if (error == 0 && durability == SafeSaveFile::Durability::synced && ::fdatasync(fd) != 0) error = errno;
    if (error == 0) return;
    if (::ftruncate(fd, end) != 0) {
        // Left with a last line cut short, which its readers pass over and the next append cuts off.
    }
    throw SaveError(path, error, true);
}

off_t sizeOf(int fd, const QString& path) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) throw SaveError(path, errno, true);
    return status.st_size;
}

// The file at `path` opened to append, made if missing; whether it `existed`.
PosixFile openToAppend(const QString& path, bool& existed) {
    existed = QFileInfo::exists(path);
    PosixFile file(::open(PosixFile::native(path), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
    if (!file) throw SaveError(path, errno, existed);
    return file;
}

void syncIfMade(const QString& path, bool existed, SafeSaveFile::Durability durability) {
    if (!existed && durability == SafeSaveFile::Durability::synced) syncFolder(QFileInfo(path).absolutePath());
}

}  // namespace

void appendTo(int fd, const QString& path, const QByteArray& bytes, SafeSaveFile::Durability durability) {
    if (bytes.isEmpty()) return;
    const off_t size = sizeOf(fd, path);
    int error = 0;
    const off_t whole = endOfWholeLines(fd, size, error);
    if (whole < 0) throw SaveError(path, error, true);
    // Cut off before anything is added: no reader ever took it, and a line written after it
    // would join it into one that no reader can take.
    if (whole < size && ::ftruncate(fd, whole) != 0) throw SaveError(path, errno, true);
    appendAt(fd, path, bytes, whole, durability);
}

void append(const QString& path, const QByteArray& bytes, SafeSaveFile::Durability durability) {
    bool existed = false;
    const PosixFile file = openToAppend(path, existed);
    appendTo(file.fd(), path, bytes, durability);
    syncIfMade(path, existed, durability);
}

void appendText(const QString& path, const QByteArray& bytes, SafeSaveFile::Durability durability) {
    if (bytes.isEmpty()) return;
    bool existed = false;
    const PosixFile file = openToAppend(path, existed);
    const off_t size = sizeOf(file.fd(), path);
    appendAt(file.fd(), path, size > 0 ? QByteArray(1, '\n') + bytes : bytes, size, durability);
    syncIfMade(path, existed, durability);
}

void copy(const QString& from, const QString& to, SafeSaveFile::Durability durability) {
    const auto unreadable = [&from](int error) {
        return AppError(AppError::Domain::file,
                        QStringLiteral("“%1” couldn't be read. %2")
                            .arg(QFileInfo(from).fileName(), SystemErrorText::causeOrDescription(error)));
    };
    PosixFile source(::open(PosixFile::native(from), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (!source || ::fstat(source.fd(), &status) != 0) throw unreadable(errno);
    SafeSaveFile copy(to, durability);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    std::int64_t copied = 0;
    for (;;) {
        const ssize_t got = ::read(source.fd(), buffer.data(), size_t(buffer.size()));
        if (got < 0) {
            if (errno == EINTR) continue;
            throw unreadable(errno);
        }
        if (got == 0) break;
        copy.write(buffer.constData(), got);
        copied += got;
    }
    // A file that shrank while it was read would give a short copy that looks whole.
    if (copied < std::int64_t(status.st_size)) throw unreadable(EIO);
    copy.commit();
}

QDateTime processStart() { return kSafeSaveProcessStart; }

int removeLeftovers(const QString& folder, const QDateTime& olderThan) {
    // Matched by name first: a folder of many files (tag backups, deposit copies) is not
    // looked at file by file.
    const QStringList named{QStringLiteral("*.cadenzo-save-*")};
    int removed = 0;
    for (const QFileInfo& entry :
         QDir(folder).entryInfoList(named, QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort)) {
        if (!SafeSaveFile::isTemporaryName(entry.fileName()) || entry.isSymLink() || entry.lastModified() >= olderThan)
            continue;
        // Removed while held here, so that no save takes it up meanwhile; one that cannot be
        // opened is no leftover of ours.
        const PosixFile file(
            ::open(PosixFile::native(entry.filePath()), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (file && PosixFile::lockNow(file.fd()) && ::unlink(PosixFile::native(entry.filePath())) == 0) ++removed;
    }
    return removed;
}

}  // namespace SafeSave
