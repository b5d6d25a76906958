#include "platform/safe_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstdint>

#include "platform/folder_sync.h"
#include "platform/posix_file.h"
#include "platform/system_error_text.h"

namespace {

const QString kTemporaryMark = QStringLiteral(".cadenzo-save-");

QString randomSuffix() {
    static constexpr char kDigits[] = "0123456789abcdef";
    QString suffix(12, QLatin1Char('0'));
    for (QChar& digit : suffix) digit = QLatin1Char(kDigits[QRandomGenerator::global()->bounded(16)]);
    return suffix;
}

// The part of the target's name its temporary file carries: the whole name, or, for a
// name near the 255 bytes a file system allows, as much of it as leaves room for the mark
// and the suffix, cut between characters.
QString nameInTemporary(const QString& fileName) {
    constexpr qsizetype kMaxNameBytes = 255;
    constexpr qsizetype kSuffixBytes = 12;
    const qsizetype room = kMaxNameBytes - 1 - kTemporaryMark.size() - kSuffixBytes;
    QString kept = fileName;
    while (kept.toUtf8().size() > room) kept.chop(kept.size() >= 2 && kept.back().isLowSurrogate() ? 2 : 1);
    return kept;
}

QString sentenceText(const QString& path, int systemError, bool hadEarlierFile) {
    const QString name = QFileInfo(path).fileName();
    const QString outcome =
        hadEarlierFile ? QStringLiteral("The earlier file is unchanged.") : QStringLiteral("Nothing was written.");
    return QStringLiteral("“%1” couldn't be saved. %2 %3")
        .arg(name, SystemErrorText::causeOrDescription(systemError), outcome);
}

}  // namespace

SaveError::SaveError(const QString& path, int systemError, bool hadEarlierFile)
    : AppError(Domain::file, sentenceText(path, systemError, hadEarlierFile)), path_(path), systemError_(systemError) {}

SafeSaveFile::SafeSaveFile(QString path, Durability durability) : path_(std::move(path)), durability_(durability) {
    // A link stays a link: the file it points at is the one saved.
    if (const QFileInfo link(path_); link.isSymLink()) path_ = link.symLinkTarget();
    const QFileInfo target(path_);
    struct stat earlier {};
    hadEarlierFile_ = ::stat(PosixFile::native(path_), &earlier) == 0;
    // A name nobody else uses, made with the usual permissions (the system applies the
    // user's umask to 0666), not mkstemp's 0600: a new file should look like any other.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_ = target.absolutePath() + QStringLiteral("/.") + nameInTemporary(target.fileName()) +
                     kTemporaryMark + randomSuffix();
        fd_ = ::open(PosixFile::native(temporary_), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) return;
        if (errno != EEXIST) break;
    }
    const int error = errno;
    temporary_.clear();
    throw SaveError(path_, error, hadEarlierFile_);
}

SafeSaveFile::~SafeSaveFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.isEmpty()) ::unlink(PosixFile::native(temporary_));
}

void SafeSaveFile::fail(int systemError) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.isEmpty()) ::unlink(PosixFile::native(temporary_));
    temporary_.clear();
    throw SaveError(path_, systemError, hadEarlierFile_);
}

void SafeSaveFile::write(const char* bytes, qsizetype size) {
    if (fd_ < 0) fail(EBADF);
    if (const int error = PosixFile::writeAll(fd_, bytes, size); error != 0) fail(error);
}

void SafeSaveFile::commit() {
    if (fd_ < 0) fail(EBADF);
    struct stat earlier {};
    if (::stat(PosixFile::native(path_), &earlier) == 0 && S_ISREG(earlier.st_mode))
        if (::fchmod(fd_, earlier.st_mode & 07777) != 0) fail(errno);
    if (durability_ == Durability::synced && ::fsync(fd_) != 0) fail(errno);
    const int fd = fd_;
    fd_ = -1;
    // A file system that writes out late (over a network) reports a failed write here.
    if (::close(fd) != 0 && errno != EINTR) fail(errno);
    if (::rename(PosixFile::native(temporary_), PosixFile::native(path_)) != 0) fail(errno);
    temporary_.clear();
    if (durability_ == Durability::synced) syncFolder(QFileInfo(path_).absolutePath());
}

bool SafeSaveFile::isTemporaryName(const QString& fileName) {
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.cadenzo-save-[0-9a-f]{12}$"));
    return pattern.match(fileName).hasMatch();
}

namespace SafeSave {

void write(const QString& path, const QByteArray& bytes, SafeSaveFile::Durability durability) {
    SafeSaveFile file(path, durability);
    file.write(bytes);
    file.commit();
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

}  // namespace SafeSave
