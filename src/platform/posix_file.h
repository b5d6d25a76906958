#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <vector>

struct stat;

// An owned POSIX file descriptor, closed on every way out; errors while closing are
// ignored (the data that matters was flushed with fsync before).
class PosixFile {
public:
    explicit PosixFile(int fd = -1) : fd_(fd) {}
    ~PosixFile();
    PosixFile(PosixFile&& other) noexcept : fd_(other.release()) {}
    PosixFile& operator=(PosixFile&& other) noexcept;
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    explicit operator bool() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    int release();

    // The path in the file system's encoding, for the POSIX calls.
    static QByteArray nativePath(const QString& path);
    struct Native {
        QByteArray bytes;
        operator const char*() const { return bytes.constData(); }
    };
    static Native native(const QString& path) { return Native{nativePath(path)}; }

    // A sentence in lower case ending with a full stop, from an errno value. The C library's
    // English text, whatever the user's language: it stands inside an English message.
    static QString errnoSentence(int error);

    // Writes all of `bytes` at the descriptor's position; an errno value, 0 on success.
    static int writeAll(int fd, const char* bytes, qsizetype size);
    // Writes all of `bytes` at `offset`, leaving the descriptor's position; an errno value, 0 on success.
    static int writeAllAt(int fd, const char* bytes, qsizetype size, std::uint64_t offset);

    // Copies every extended attribute of the open file `from` to the open file `to` (desktop
    // tags, comments, access lists). Those the system keeps for itself (the "security." and
    // "trusted." names) are copied where permitted and otherwise left to the system. Returns an
    // errno value, 0 on success.
    static int copyExtendedAttributes(int from, int to);

    // What giving a new file an earlier one's attributes failed at: nothing (error 0), its
    // permissions, or its extended attributes.
    struct AttributesFailure {
        int error = 0;
        bool inExtendedAttributes = false;
    };
    // Gives the open file `to` (a new file of this process) what the system keeps beside the
    // bytes of an earlier file whose status is `from`: its owner and group where allowed, read
    // through `fromFd` its extended attributes (copyExtendedAttributes; none when `fromFd` is
    // below 0, for a file that could not be opened), and last its permissions, which may take
    // away the right to write the attributes (an earlier file read-only for its owner). Only a
    // privileged process may give a file away, so failing that is no failure; the group is
    // then still kept where this user belongs to it, so that those who shared the file through
    // their group still do.
    static AttributesFailure copyAttributes(const struct stat& from, int fromFd, int to);

    // Takes the advisory lock (flock, exclusive) of the open file or folder at once, without
    // waiting: false only when another open file holds it, in this process or another. Where
    // the file system keeps no such locks, every caller takes it.
    static bool lockNow(int fd);

    // Flushes several files (or folders) to stable storage at once: one by one when few, or,
    // from kWholeFileSystemFrom descriptors on one file system, that whole file system in one
    // flush (not one in user space, whose server may not carry it out). Returns one errno
    // value per descriptor, 0 where the flush succeeded. Descriptors below 0 are passed over.
    static std::vector<int> syncAll(const std::vector<int>& fds);
    static constexpr size_t kWholeFileSystemFrom = 16;

private:
    int fd_;
};
