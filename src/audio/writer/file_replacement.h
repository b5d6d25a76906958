#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// What identifies one state of a file on disk: if any of these changed between the
// start of a write and the moment of replacing, someone else wrote the file meanwhile.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtimeNanoseconds = 0;
    mode_t mode = 0;

    // The identity of the file at `path` (symbolic links followed); absent when it cannot be read.
    static std::optional<FileIdentity> of(const QString& path);

    bool sameState(const FileIdentity& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               mtimeNanoseconds == other.mtimeNanoseconds;
    }
};

// The real location of a file: symbolic links resolved, so that a write rewrites the
// link's target and leaves the link in place. Falls back to the absolute path.
QString resolvedFilePath(const QString& path);

// A fresh private folder beside a file (same folder, so the same volume) in which its
// replacement is assembled. It is removed with everything in it when this goes out of
// scope, on every way out; a failure to remove it is ignored.
class ReplacementFolder {
public:
    // Throws TagWriteError (io) carrying the file system's description when it cannot be made.
    explicit ReplacementFolder(const QString& resolvedFile);
    ~ReplacementFolder();
    ReplacementFolder(const ReplacementFolder&) = delete;
    ReplacementFolder& operator=(const ReplacementFolder&) = delete;

    const QString& path() const { return path_; }
    QString fileNamed(const QString& name) const { return path_ + QLatin1Char('/') + name; }

    // Prefix of every replacement folder's name; what a crashed write can leave behind.
    static QString namePrefix() { return QStringLiteral(".cadenzo-replace-"); }

private:
    QString path_;
};

// Puts `newFile` in the place of `target` in one step: gives it the original's permissions
// (and owner, where allowed), checks that the original still is in the state `expected`
// recorded at the start, renames it over the target and flushes the folder.
// Throws TagWriteError (io) when the original changed or the rename fails.
void replaceFile(const QString& newFile, const QString& target, const FileIdentity& expected);

// Writes a small file atomically and durably: a temporary file in the same folder,
// flushed to stable storage, renamed over `path`. Returns an error sentence, or an
// empty text on success. The caller flushes the folder once after its last file.
QString writeFileDurably(const QString& path, const QByteArray& bytes);
