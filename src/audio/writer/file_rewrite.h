#pragma once

#include <sys/types.h>

#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "audio/reader/core/file_metadata.h"
#include "audio/reader/core/file_source.h"
#include "audio/writer/file_parts.h"
#include "audio/writer/original_pass.h"
#include "audio/writer/tag_backup_store.h"
#include "audio/writer/tag_write_error.h"
#include "audio/writer/write_checkpoints.h"
#include "platform/posix_file.h"

struct stat;

// What identifies one state of a file on disk: if any of these changed between the start of
// a rewrite and the moment of replacing, someone else wrote the file meanwhile. The change
// time is kept because no program can set it back (a modification time can be).
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtimeNanoseconds = 0;
    std::int64_t ctimeNanoseconds = 0;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;

    static FileIdentity of(const struct stat& status);

    bool sameState(const FileIdentity& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               mtimeNanoseconds == other.mtimeNanoseconds && ctimeNanoseconds == other.ctimeNanoseconds;
    }
};

// The real location of a file: symbolic links resolved, so that a rewrite changes the link's
// target and leaves the link in place. Falls back to the absolute path.
QString resolvedFilePath(const QString& path);

// The new file of a rewrite, assembled beside the file it will replace: a hidden temporary
// file in the same folder (so on the same volume), removed again unless it takes the
// original's place.
class NewFile {
public:
    NewFile(NewFile&& other) noexcept;
    NewFile& operator=(NewFile&&) = delete;
    ~NewFile();

    const QString& path() const { return path_; }
    int fd() const { return file_.fd(); }
    // The file as written so far, for reading it back.
    FileSource readBack() const;
    // Starts writing the file's bytes to disk and flushes them on a thread that waits for the
    // system (Parallel::detachWaiting), without waiting for either, so that the flush before the
    // rename (for a large file, a wait as long as the checks) finds little left to do.
    void startWriteback() const;

    // Whether a file name is one a rewrite gives its new file (what a killed rewrite can leave):
    // exactly "." + the name of the file it replaces + ".cadenzo-tmp-" + 16 lower-case
    // hexadecimal digits (TemporaryName::Kind::rewrite).
    static bool isTemporaryName(const QString& fileName);

private:
    friend class FileRewrite;
    NewFile(QString path, PosixFile file) : path_(std::move(path)), file_(std::move(file)) {}

    QString path_;
    PosixFile file_;
    bool placed_ = false;
};

// The one way the program replaces an audio file, shared by the tag write and the restore of a
// backup: from the read to the rename the file is locked against other writers in this and
// other processes (an advisory lock on the file itself), read, backed up and copied only
// through the descriptor opened here, and replaced only while it still is the file that was
// read (same file, size, modification and change time; a link still pointing at it).
class FileRewrite {
public:
    // Resolves `path` once, opens the file and waits for its lock. A file that cannot be opened
    // gives a closed original(), which reads as unreadable.
    FileRewrite(QString path, const WriteCheckpoints* checkpoints);
    // Closes the original, which also ends the lock. Once the original was replaced that close
    // frees its blocks, which can take long (for a large file, or when the file system waits for
    // the disk to discard them); it is then done on threads that wait for the system
    // (Parallel::detachWaiting).
    ~FileRewrite();
    FileRewrite(const FileRewrite&) = delete;
    FileRewrite& operator=(const FileRewrite&) = delete;

    const QString& path() const { return path_; }          // as the caller named it
    const QString& resolved() const { return resolved_; }  // what is rewritten
    const FileSource& original() const { return original_; }
    const FileIdentity& identity() const { return identity_; }
    const WriteCheckpoints* checkpoints() const { return checkpoints_; }

    // The file as the reader sees it, read through the open descriptor.
    FileMetadata read() const;

    // Creates the new file beside the original and writes `pieces` into it (range pieces are
    // copied from the original). Not flushed yet. Throws TagWriteError (io).
    NewFile assemble(const FilePieces& pieces) const;
    // The same through `pass` (over this rewrite's original), which takes the original's
    // checksums on the way where that costs least.
    NewFile assemble(const FilePieces& pieces, TagWriter::OriginalPass& pass) const;

    // The steps before the last ones: checks that the original is unchanged, backs up its
    // present state (`backup` writes the backup file, not flushed), and gives the new file the
    // original's owner (where allowed), permissions and extended attributes. Throws
    // TagWriteError; nothing is left behind.
    TagBackupStore::Pending stage(NewFile& file, const std::function<TagBackupStore::Pending()>& backup) const;

    // Puts the new file in the original's place in one rename, if the original is unchanged.
    // The folder is not flushed here (see commitRewrites). Throws TagWriteError (io).
    void replace(NewFile& file) const;

    // A whole rewrite's last steps: stage(), then commitRewrites() for this one file. Returns
    // the backup. Throws TagWriteError; the original is untouched unless the rename happened,
    // and a failure after the backup was placed (before the rename) leaves it in the store.
    TagBackupRecord commit(NewFile& file, const std::function<TagBackupStore::Pending()>& backup) const;

    // Throws TagWriteError (io) when the file is gone, was changed, or its link re-pointed
    // since it was opened.
    void checkUnchanged() const;

    // Throws the "file is gone" error when the original no longer exists, else `error`.
    [[noreturn]] void failGoneOr(const TagWriteError& error) const;

private:
    // Creates the new file and has `write` fill it through its descriptor.
    NewFile create(const std::function<void(int fd)>& write) const;

    QString path_;
    QString resolved_;
    const WriteCheckpoints* checkpoints_;
    FileSource original_;
    FileIdentity identity_;
    mutable bool replaced_ = false;
};

// One rewrite ready for its last steps: staged (checked, backed up unflushed, permissions set).
struct StagedRewrite {
    const FileRewrite* rewrite = nullptr;
    NewFile* file = nullptr;
    TagBackupStore::Pending* backup = nullptr;
    // Set by commitRewrites: the backup once it is on disk, and why the file was not replaced.
    std::optional<TagBackupRecord> record;
    std::exception_ptr error;
};

// The last steps of rewrites of different files, each step taken once for all of them so that
// the disk is waited for twice per batch instead of several times per file: the new files, the
// backups and the backups' folder are flushed together; each new file takes its original's
// place in one rename; each folder is flushed once. A kill at any point leaves every file as it
// was or as rewritten, and every file that was rewritten has its backup on disk. A failure of
// one rewrite (its flush, its backup, a file changed meanwhile) is kept in its `error` and does
// not stop the others.
//
// `beforeReplacing`, when given, hears of the rewrites whose new files and backups are on disk
// just before they replace their files (so that a caller can record them first); what it
// throws fails each of them, and then none is replaced and their backups are dropped.
using BeforeReplacing = std::function<void(const std::vector<const StagedRewrite*>& ready)>;
void commitRewrites(std::vector<StagedRewrite>& staged, const WriteCheckpoints* checkpoints,
                    const BeforeReplacing& beforeReplacing = {});
