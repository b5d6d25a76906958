#pragma once

#include <QByteArray>
#include <QString>

// An owned POSIX file descriptor, closed on every way out; errors while closing are
// ignored (the data that matters was flushed with fsync before).
class PosixFile {
public:
    explicit PosixFile(int fd = -1) : fd_(fd) {}
    ~PosixFile();
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    explicit operator bool() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // The path in the file system's encoding, for the POSIX calls.
    static QByteArray nativePath(const QString& path);
    struct Native {
        QByteArray bytes;
        operator const char*() const { return bytes.constData(); }
    };
    static Native native(const QString& path) { return Native{nativePath(path)}; }

    // A sentence in lower case ending with a full stop, from an errno value.
    static QString errnoSentence(int error);

    // Flushes a folder's entries (a rename inside it) to stable storage; failures are ignored.
    static void syncFolder(const QString& folder);

private:
    int fd_;
};
