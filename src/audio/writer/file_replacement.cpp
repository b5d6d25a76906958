/*
 * Takes a file's identity from stat, resolves its real path, makes a private folder beside it for
 * building a replacement, and swaps a new file over the target only while the target still matches
 * an identity taken earlier. The expected order is FileIdentity::of before writing, assembly
 * inside a ReplacementFolder, then replaceFile. writeFileDurably is a separate path for small
 * files: it writes, flushes and renames a temporary file in the destination's own folder.
 */
#include "audio/writer/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>

#include "audio/writer/posix_file.h"
#include "audio/writer/tag_write_error.h"

std::optional<FileIdentity> FileIdentity::of(const QString& path) {
    struct stat st {};
    if (::stat(PosixFile::native(path), &st) != 0) return std::nullopt;
    FileIdentity id;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = static_cast<std::int64_t>(st.st_size);
    // Seconds and nanoseconds are joined into one count: 2 s and 5 ns give 2000000005.
    id.mtimeNanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.mode = st.st_mode;
    return id;
}

QString resolvedFilePath(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty when the file does not exist, hence the absolute path as
    // fallback.
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

ReplacementFolder::ReplacementFolder(const QString& resolvedFile) {
    const QString folder = QFileInfo(resolvedFile).absolutePath();
    // mkdtemp rewrites the six X in place and creates the folder with mode 0700, so the pattern
    // must be a writable buffer.
    QByteArray pattern = PosixFile::nativePath(folder + QLatin1Char('/') + namePrefix() + QStringLiteral("XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr) throw TagWriteError::io(PosixFile::errnoSentence(errno));
    path_ = QFile::decodeName(pattern);
}

ReplacementFolder::~ReplacementFolder() {
    if (!path_.isEmpty()) QDir(path_).removeRecursively();
}

void replaceFile(const QString& newFile, const QString& target, const FileIdentity& expected) {
    const auto now = FileIdentity::of(target);
    // sameState ignores mode, so a change of permissions alone does not stop the replacement.
    if (!now || !now->sameState(expected))
        throw TagWriteError::io(
            QStringLiteral("the file changed on disk while it was being written, so it was left as it is."));
    // Keep who may read and write the file. The owner can only be kept by a privileged
    // process or when it is already ours; either way a failure here is not an error.
    struct stat st {};
    if (::stat(PosixFile::native(target), &st) == 0) {
        if (::chown(PosixFile::native(newFile), st.st_uid, st.st_gid) != 0) {
            // Not permitted for another user's file: the new file stays ours.
        }
    }
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file-type bits
    // of st_mode.
    if (::chmod(PosixFile::native(newFile), expected.mode & 07777) != 0)
        throw TagWriteError::io(PosixFile::errnoSentence(errno));
    if (::rename(PosixFile::native(newFile), PosixFile::native(target)) != 0)
        throw TagWriteError::io(PosixFile::errnoSentence(errno));
    PosixFile::syncFolder(QFileInfo(target).absolutePath());
}

QString writeFileDurably(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    QByteArray pattern =
        PosixFile::nativePath(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    // mkostemp creates the file with mode 0600, which is why fchmod sets 0644 below.
    PosixFile file(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!file) return PosixFile::errnoSentence(errno);
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    // A short write advances data by n and shrinks left by n; EINTR retries the same call.
    while (left > 0) {
        const ssize_t n = ::write(file.fd(), data, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::unlink(pattern.constData());
            return PosixFile::errnoSentence(error);
        }
        data += n;
        left -= n;
    }
    // The contents are flushed before the rename, so the name never points at unflushed bytes;
    // errno is saved first because unlink may overwrite it.
    if (::fsync(file.fd()) != 0 || ::fchmod(file.fd(), 0644) != 0 ||
        ::rename(pattern.constData(), PosixFile::native(path)) != 0) {
        const int error = errno;
        ::unlink(pattern.constData());
        return PosixFile::errnoSentence(error);
    }
    return {};
}
