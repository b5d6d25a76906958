#include "audio/writer/file_rewrite.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <memory>

#include "audio/reader/tag_reader.h"
#include "audio/writer/file_assembly.h"
#include "audio/writer/tag_write_error.h"
#include "platform/parallel.h"

namespace {

const QString kChanged =
    QStringLiteral("the file changed on disk while it was being written, so it was left as it is.");
const QString kGone = QStringLiteral("the file was moved or deleted while it was being written.");
const QString kTemporaryMark = QStringLiteral(".cadenzo-");

std::int64_t nanoseconds(const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

// How often the open-then-lock step is repeated when each lock turns out to be on a file that
// another writer has meanwhile replaced; each repetition means another write finished.
constexpr int kLockAttempts = 1000;

}  // namespace

FileIdentity FileIdentity::of(const struct stat& st) {
    FileIdentity id;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = static_cast<std::int64_t>(st.st_size);
    id.mtimeNanoseconds = nanoseconds(st.st_mtim);
    id.ctimeNanoseconds = nanoseconds(st.st_ctim);
    id.mode = st.st_mode;
    id.owner = st.st_uid;
    id.group = st.st_gid;
    return id;
}

QString resolvedFilePath(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

NewFile::NewFile(NewFile&& other) noexcept
    : path_(std::move(other.path_)), file_(std::move(other.file_)), placed_(other.placed_), flushed_(other.flushed_) {
    other.placed_ = true;  // the moved-from object removes nothing
}

NewFile::~NewFile() {
    if (!placed_ && !path_.isEmpty()) ::unlink(PosixFile::native(path_));
}

FileSource NewFile::readBack() const { return FileSource::adopt(::fcntl(fd(), F_DUPFD_CLOEXEC, 0)); }

void NewFile::flush() {
    if (::fsync(fd()) != 0) throw TagWriteError::io(PosixFile::errnoSentence(errno));
    flushed_ = true;
}

bool NewFile::isTemporaryName(const QString& fileName) {
    return fileName.startsWith(QLatin1Char('.')) && fileName.contains(kTemporaryMark);
}

FileRewrite::FileRewrite(QString path, const WriteCheckpoints* checkpoints)
    : path_(std::move(path)), resolved_(resolvedFilePath(path_)), checkpoints_(checkpoints) {
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        original_ = FileSource::open(resolved_);
        if (!original_.isOpen()) return;  // the reader says why
        // Every rewrite of this file, in this process or another, takes the same lock; it is
        // held until this object goes, after the rename.
        while (::flock(original_.fd(), LOCK_EX) != 0 && errno == EINTR) {
        }
        // The file as it is now that no other rewrite is under way (it may have changed while
        // this one waited); the path may meanwhile name another file, which is then locked afresh.
        original_ = FileSource::adopt(::fcntl(original_.fd(), F_DUPFD_CLOEXEC, 0));
        struct stat now {};
        if (!original_.isOpen() || ::stat(PosixFile::native(resolved_), &now) != 0 ||
            (now.st_ino == original_.status().st_ino && now.st_dev == original_.status().st_dev))
            break;
    }
    if (original_.isOpen()) identity_ = FileIdentity::of(original_.status());
}

FileRewrite::~FileRewrite() {
    if (!replaced_ || !original_.isOpen()) return;
    // The caller need not wait for the old file's blocks to be freed; the new file is in place.
    Parallel::detach([old = std::make_shared<FileSource>(std::move(original_))] {});
}

FileMetadata FileRewrite::read() const { return TagReader::read(original_, path_); }

NewFile FileRewrite::assemble(const FilePieces& pieces) const {
    const QFileInfo info(resolved_);
    const QString name = QStringLiteral(".") + info.fileName() + kTemporaryMark +
                         QString::number(QRandomGenerator::global()->generate64(), 16);
    const QString path = info.absolutePath() + QLatin1Char('/') + name;
    WriteCheckpoints::pass(checkpoints_, WriteStage::Assemble, path);
    PosixFile file(::open(PosixFile::native(path), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!file) failGoneOr(TagWriteError::io(QStringLiteral("could not create the temporary file.")));
    NewFile result(path, std::move(file));
    try {
        TagWriter::assemble(pieces, original_, result.fd());
    } catch (const TagWriteError& e) {
        failGoneOr(e);
    }
    return result;
}

void FileRewrite::checkUnchanged() const {
    // A link given by the caller must still lead to the file that was read.
    if (resolved_ != path_ && resolvedFilePath(path_) != resolved_)
        throw TagWriteError::io(QStringLiteral("the link \u201C") + QFileInfo(path_).fileName() +
                                QStringLiteral("\u201D now points to another file, so nothing was written."));
    struct stat now {};
    if (::stat(PosixFile::native(resolved_), &now) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) throw TagWriteError::io(kGone);
        throw TagWriteError::io(PosixFile::errnoSentence(errno));
    }
    if (!identity_.sameState(FileIdentity::of(now))) throw TagWriteError::io(kChanged);
}

void FileRewrite::failGoneOr(const TagWriteError& error) const {
    struct stat now {};
    if (::stat(PosixFile::native(resolved_), &now) != 0 && (errno == ENOENT || errno == ENOTDIR))
        throw TagWriteError::io(kGone);
    throw error;
}

TagBackupRecord FileRewrite::commit(NewFile& file, const std::function<TagBackupStore::Pending()>& backup) const {
    WriteCheckpoints::pass(checkpoints_, WriteStage::Backup, file.path());
    checkUnchanged();  // a file that is gone or changed is neither backed up nor replaced
    TagBackupStore::Pending pending = backup();
    // The new file takes the original's permissions (and owner, where allowed) before it is
    // flushed, so that they are on disk with it. Only a privileged process or the owner can
    // keep the owner; either way a failure there is not an error.
    if (::fchown(file.fd(), identity_.owner, identity_.group) != 0) {
        // Not permitted for another user's file: the new file stays ours.
    }
    if (::fchmod(file.fd(), identity_.mode & 07777) != 0) throw TagWriteError::io(PosixFile::errnoSentence(errno));
    // And what file managers and the system keep beside the bytes.
    if (const int error = PosixFile::copyExtendedAttributes(original_.fd(), file.fd()))
        throw TagWriteError::io(QStringLiteral("the file's extended attributes could not be copied (") +
                                PosixFile::errnoSentence(error).chopped(1) + QStringLiteral(")."));

    WriteCheckpoints::pass(checkpoints_, WriteStage::Flush, file.path());
    // Everything the rename needs on disk first, flushed together: the new file and the
    // backup's bytes, then the backup's record (which lists the backup only once its bytes
    // are there).
    const auto [prefix, suffix] = pending.byteFiles();
    const std::vector<int> errors = PosixFile::syncAll({file.flushed_ ? -1 : file.fd(), prefix, suffix});
    if (errors[0] != 0) throw TagWriteError::io(PosixFile::errnoSentence(errors[0]));
    if (errors[1] != 0 || errors[2] != 0)
        throw backupNotSaved(PosixFile::errnoSentence(errors[1] != 0 ? errors[1] : errors[2]));
    const TagBackupRecord record = pending.finish(true);

    WriteCheckpoints::pass(checkpoints_, WriteStage::Replace, file.path());
    replace(file);
    return record;
}

void FileRewrite::replace(NewFile& file) const {
    checkUnchanged();
    if (::rename(PosixFile::native(file.path()), PosixFile::native(resolved_)) != 0)
        failGoneOr(TagWriteError::io(PosixFile::errnoSentence(errno)));
    file.placed_ = true;
    replaced_ = true;
    PosixFile::syncFolder(QFileInfo(resolved_).absolutePath());
}
