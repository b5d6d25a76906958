#include "audio/writer/file_rewrite.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <memory>

#include "audio/reader/tag_reader.h"
#include "audio/writer/file_assembly.h"
#include "audio/writer/tag_write_error.h"
#include "platform/parallel.h"
#include "platform/temporary_name.h"

namespace {

const QString kChanged =
    QStringLiteral("the file changed on disk while it was being written, so it was left as it is.");
const QString kGone = QStringLiteral("the file was moved or deleted while it was being written.");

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
    : path_(std::move(other.path_)), file_(std::move(other.file_)), placed_(other.placed_) {
    other.placed_ = true;  // the moved-from object removes nothing
}

NewFile::~NewFile() {
    if (!placed_ && !path_.isEmpty()) ::unlink(PosixFile::native(path_));
}

FileSource NewFile::readBack() const { return FileSource::adopt(::fcntl(fd(), F_DUPFD_CLOEXEC, 0)); }

void NewFile::startWriteback() const {
    // Only a head start: the flush before the rename is what makes the file durable. The early
    // flush holds a descriptor of its own, so that it outlives this object harmlessly.
    ::sync_file_range(fd(), 0, 0, SYNC_FILE_RANGE_WRITE);
    const int own = ::fcntl(fd(), F_DUPFD_CLOEXEC, 0);
    if (own < 0) return;
    Parallel::detachWaitingOrRunHere([own] {
        ::fdatasync(own);
        ::close(own);
    });
}

bool NewFile::isTemporaryName(const QString& fileName) {
    return TemporaryName::matches(fileName, TemporaryName::Kind::rewrite);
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
    Parallel::detachWaitingOrRunHere([old = std::make_shared<FileSource>(std::move(original_))] {});
}

FileMetadata FileRewrite::read() const { return TagReader::read(original_, path_); }

NewFile FileRewrite::assemble(const FilePieces& pieces) const {
    return create([&](int fd) { TagWriter::assemble(pieces, original_, fd); });
}

NewFile FileRewrite::assemble(const FilePieces& pieces, TagWriter::OriginalPass& pass) const {
    return create([&](int fd) { pass.assemble(pieces, fd); });
}

NewFile FileRewrite::create(const std::function<void(int fd)>& write) const {
    const QFileInfo info(resolved_);
    const QString path =
        info.absolutePath() + QLatin1Char('/') + TemporaryName::make(info.fileName(), TemporaryName::Kind::rewrite);
    WriteCheckpoints::pass(checkpoints_, WriteStage::Assemble, path);
    PosixFile file(::open(PosixFile::native(path), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!file) failGoneOr(TagWriteError::io(QStringLiteral("could not create the temporary file.")));
    NewFile result(path, std::move(file));
    try {
        write(result.fd());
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

TagBackupStore::Pending FileRewrite::stage(NewFile& file,
                                           const std::function<TagBackupStore::Pending()>& backup) const {
    WriteCheckpoints::pass(checkpoints_, WriteStage::Backup, file.path());
    checkUnchanged();  // a file that is gone or changed is neither backed up nor replaced
    TagBackupStore::Pending pending = backup();
    // The new file takes the original's owner (where allowed), permissions and extended
    // attributes before it is flushed, so that they are on disk with it.
    const PosixFile::AttributesFailure failed =
        PosixFile::copyAttributes(original_.status(), original_.fd(), file.fd());
    if (failed.error == 0) return pending;
    if (!failed.inExtendedAttributes) throw TagWriteError::io(PosixFile::errnoSentence(failed.error));
    throw TagWriteError::io(QStringLiteral("the file's extended attributes could not be copied (") +
                            PosixFile::errnoSentence(failed.error).chopped(1) + QStringLiteral(")."));
}

TagBackupRecord FileRewrite::commit(NewFile& file, const std::function<TagBackupStore::Pending()>& backup) const {
    TagBackupStore::Pending pending = stage(file, backup);
    std::vector<StagedRewrite> one{StagedRewrite{this, &file, &pending, std::nullopt, nullptr}};
    commitRewrites(one, checkpoints_);
    if (one.front().error) std::rethrow_exception(one.front().error);
    return *one.front().record;
}

void FileRewrite::replace(NewFile& file) const {
    checkUnchanged();
    if (::rename(PosixFile::native(file.path()), PosixFile::native(resolved_)) != 0)
        failGoneOr(TagWriteError::io(PosixFile::errnoSentence(errno)));
    file.placed_ = true;
    replaced_ = true;
}

void commitRewrites(std::vector<StagedRewrite>& staged, const WriteCheckpoints* checkpoints,
                    const BeforeReplacing& beforeReplacing) {
    const auto pending = [&] {
        std::vector<StagedRewrite*> list;
        for (StagedRewrite& s : staged)
            if (!s.error) list.push_back(&s);
        return list;
    };
    if (pending().empty()) return;
    try {
        WriteCheckpoints::pass(checkpoints, WriteStage::Flush, pending().front()->file->path());
    } catch (...) {
        for (StagedRewrite* s : pending()) s->error = std::current_exception();
        return;
    }

    // Everything the renames need on disk first, flushed together: the new files, the backups
    // and the folders that hold the backups.
    std::vector<StagedRewrite*> list = pending();
    std::vector<const TagBackupStore*> stores;
    for (const StagedRewrite* s : list)
        if (std::find(stores.begin(), stores.end(), &s->backup->store()) == stores.end())
            stores.push_back(&s->backup->store());
    std::vector<PosixFile> storeFolders;
    std::vector<int> fds;
    for (const StagedRewrite* s : list) {
        fds.push_back(s->file->fd());
        fds.push_back(s->backup->file());
    }
    for (const TagBackupStore* store : stores) {
        storeFolders.emplace_back(::open(PosixFile::native(store->folder()), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        fds.push_back(storeFolders.back().fd());
    }
    const std::vector<int> errors = PosixFile::syncAll(fds);
    for (size_t i = 0; i < list.size(); ++i) {
        const size_t storeIndex = std::find(stores.begin(), stores.end(), &list[i]->backup->store()) - stores.begin();
        const int folderError = storeFolders[storeIndex] ? errors[2 * list.size() + storeIndex] : ENOENT;
        if (const int error = errors[2 * i])
            list[i]->error = std::make_exception_ptr(TagWriteError::io(PosixFile::errnoSentence(error)));
        else if (const int backupError = errors[2 * i + 1] ? errors[2 * i + 1] : folderError)
            list[i]->error = std::make_exception_ptr(backupNotSaved(PosixFile::errnoSentence(backupError)));
    }

    list = pending();
    if (beforeReplacing && !list.empty()) {
        try {
            beforeReplacing(std::vector<const StagedRewrite*>(list.begin(), list.end()));
        } catch (...) {
            // Not replaced: their backups go when the caller drops them, unkept.
            for (StagedRewrite* s : list) s->error = std::current_exception();
            return;
        }
    }
    for (StagedRewrite* s : list) s->record = s->backup->keep();  // on disk, listed: the file may be replaced
    Parallel::forEach(list.size(), [&](size_t i) {
        StagedRewrite& s = *list[i];
        try {
            WriteCheckpoints::pass(checkpoints, WriteStage::Replace, s.file->path());
            s.rewrite->replace(*s.file);
        } catch (...) {
            s.error = std::current_exception();
        }
    });

    // The renames on disk: each folder once.
    std::vector<QString> folders;
    for (const StagedRewrite* s : list) {
        if (s->error) continue;
        const QString folder = QFileInfo(s->rewrite->resolved()).absolutePath();
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    if (folders.empty()) return;
    try {
        WriteCheckpoints::pass(checkpoints, WriteStage::Folders, QString());
    } catch (...) {
        // The files are in place; like a failed flush of their folder, this changes nothing.
    }
    std::vector<PosixFile> opened;
    std::vector<int> folderFds;
    for (const QString& folder : folders) {
        opened.emplace_back(::open(PosixFile::native(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        folderFds.push_back(opened.back().fd());
    }
    PosixFile::syncAll(folderFds);  // a failed flush of a folder changes nothing: the files are in place
}
