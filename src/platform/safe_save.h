#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "platform/error.h"

// Saving a whole file so that it holds its earlier bytes or all of its new ones, never
// fewer, whatever happens: a full disk, a kill, a power cut. Every file the program saves
// goes through here. QSaveFile alone is not enough: in Qt 6.4 its commit() reports success
// after a buffered write failed for lack of space, and renames the short file over the
// earlier one.

// A save that failed: which file, why (the system's error number, and the cause in words)
// and, in text(), all of it in a sentence for the user that also says the earlier file is
// unchanged.
class SaveError : public AppError {
public:
    // `cause`, when given, says why in place of the system's error (a save refused before
    // anything was written).
    SaveError(const QString& path, int systemError, bool hadEarlierFile, const QString& cause = {});

    // The file saved: the target with every link on the way followed; for a path that leads
    // to a folder, the path as named.
    const QString& path() const { return path_; }
    int systemError() const { return systemError_; }
    // Why, as a sentence for the user ("The disk is full.").
    const QString& cause() const { return cause_; }

private:
    QString path_;
    int systemError_;
    QString cause_;
};

// One file being saved: the bytes go into a hidden temporary file beside the target (same
// folder, so the same file system), readable by this user alone, and only commit() gives it
// the target's name, after every write and the flush succeeded. Until then, and whenever
// anything fails, the target stays as it was and the temporary file is removed (a kill
// leaves it, under a name isTemporaryName() knows). The temporary file is held (its advisory
// lock) until it has the target's name, so that no sweep of leftovers, of this or another
// running copy, removes it under way. The target's folder must exist.
//
// A target this user may not replace is refused before anything is made: a folder, a file
// read-only for them, another user's file in a folder that lets only its owner replace it
// (ReplaceRights says which).
//
// The target is the file the system opens at the path given (LinkTarget::fileOpenedAt):
// links on the way, the last one included, stay links and the file they lead to is replaced;
// links that lead round in a circle fail the save (ELOOP) before anything is made. The new
// file replaces the target's name only: another hard link to the target keeps the earlier
// bytes. Not for use on two threads at once.
class SafeSaveFile {
public:
    enum class Durability {
        // On disk before it is named: survives a power cut once commit() returns.
        synced,
        // Whole or not at all, but left to the system to write out: for files rewritten
        // often whose loss in a power cut costs little (a running batch's log).
        unsynced,
    };

    // Opens the temporary file. Throws SaveError.
    explicit SafeSaveFile(QString path, Durability durability = Durability::synced);
    // Removes the temporary file unless commit() placed it.
    ~SafeSaveFile();
    SafeSaveFile(const SafeSaveFile&) = delete;
    SafeSaveFile& operator=(const SafeSaveFile&) = delete;

    // Appends all of `bytes`. Throws SaveError.
    void write(const char* bytes, qsizetype size);
    void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }

    // Gives the file the earlier file's owner (where allowed), permissions and extended
    // attributes (a new file gets the usual permissions: 0666 less the umask), flushes it (for
    // `synced`) and closes it, checking both, renames it over the target and flushes the
    // folder. Throws SaveError, and then the earlier file is unchanged.
    void commit();

    // The file saved: the target with every link on the way followed.
    const QString& path() const { return path_; }
    // The hidden file the bytes go into, for a writer that opens files by name (FFmpeg's
    // muxers): what it writes there, and closes, commit() flushes and names like bytes
    // given to write(). Empty once committed or failed.
    const QString& temporaryPath() const { return temporary_; }

    // Whether a file name is exactly of the shape this class gives its temporary files
    // (TemporaryName::Kind::save): what a killed save can leave behind.
    static bool isTemporaryName(const QString& fileName);

private:
    [[noreturn]] void fail(int systemError);
    // Gives the temporary file the earlier file's owner (where allowed), permissions and
    // extended attributes, or a new file's usual permissions: 0, or the errno value.
    int takeAttributes();

    QString path_;
    QString temporary_;
    Durability durability_;
    int fd_ = -1;
    bool hadEarlierFile_ = false;
};

namespace SafeSave {

// Saves `bytes` as the whole of the file at `path`. Throws SaveError.
void write(const QString& path, const QByteArray& bytes,
           SafeSaveFile::Durability durability = SafeSaveFile::Durability::synced);

// Adds `bytes` to the end of the open file `fd` (at `path`, for the error; opened for reading
// and appending), all of them or none: a write that fails part-way is cut back to the file's
// earlier end. `synced` flushes them before it returns. Throws SaveError. For files of lines
// that only grow (a journal, a record's later parts), whose readers pass over a last line
// without its line feed: `bytes` are whole lines, each ending in a line feed, and such a last
// line, the rest of a write cut short by a kill or a power cut, is cut off first, so that the
// new lines never join it. The file is never left longer than its earlier whole lines and
// the new ones; a reader of it must not map it, as it may shrink under the reader.
void appendTo(int fd, const QString& path, const QByteArray& bytes,
              SafeSaveFile::Durability durability = SafeSaveFile::Durability::synced);
// The same for the file at `path`, made (and its folder flushed, when `synced`) if missing.
void append(const QString& path, const QByteArray& bytes,
            SafeSaveFile::Durability durability = SafeSaveFile::Durability::synced);
// Adds `bytes` to the end of a text for people to read (a log), all of them or none as
// append() does, but keeps whatever the file ends in: `bytes` start on a line of their own
// (with a line feed of their own), so that they never join a line cut short.
void appendText(const QString& path, const QByteArray& bytes,
                SafeSaveFile::Durability durability = SafeSaveFile::Durability::synced);

// Copies the file at `from` to `to` the same way: the copy is named only once every byte
// of it was written and it is as long as the file read. Throws SaveError when the copy
// cannot be written, and AppError (file) when `from` cannot be read.
void copy(const QString& from, const QString& to,
          SafeSaveFile::Durability durability = SafeSaveFile::Durability::synced);

// When this process started, near enough (the libraries are loaded before main()).
QDateTime processStart();

// Removes what killed saves left in `folder`, not in its folders: plain files whose name is
// exactly of the shape isTemporaryName() knows, last changed before `olderThan` (a newer one
// may be a save of this process under way) and held by no save (one of another running copy
// that started before this one, or has paused writing). Failures are ignored; returns how
// many went. A folder listing: off the main thread.
int removeLeftovers(const QString& folder, const QDateTime& olderThan = processStart());

}  // namespace SafeSave
