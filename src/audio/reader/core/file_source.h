#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// A half-open range of file offsets, lower ..< upper.
struct ByteRange {
    uint64_t lower = 0;
    uint64_t upper = 0;
    bool operator==(const ByteRange&) const = default;
};

// One file opened once for everything that is read from it: one descriptor, positioned reads
// (pread), every offset and length checked against the size the file had when it was opened.
// A reader hands it down to every part that reads the file, so a file is opened once per read,
// not once per header. It can also hold a whole file already in memory (fuzzing, tests).
//
// Only regular files are opened: a pipe or a device could block the read or never end, and a
// folder has no bytes to give. Nothing here throws; a failed open leaves a closed source whose
// reads give nothing. Reads on one source may run on several threads at once.
class FileSource {
public:
    FileSource() = default;
    // The bytes of a whole file held in memory.
    explicit FileSource(QByteArray bytes);
    FileSource(FileSource&& other) noexcept;
    FileSource& operator=(FileSource&& other) noexcept;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    ~FileSource();

    // Opens `path` for reading; a closed source (see openError) when it cannot be opened or is
    // not a regular file.
    static FileSource open(const QString& path);
    // Takes over an open descriptor (closed with the source); closed when it is no regular file.
    static FileSource adopt(int fd);

    bool isOpen() const { return fd_ >= 0 || memory_; }
    // Why the open failed: an errno value (ENOENT, EACCES, ...; EINVAL for a file that is not
    // a regular file); 0 for an open source.
    int openError() const { return openError_; }
    // The descriptor of a file on disk; -1 for a memory source or a closed one.
    int fd() const { return fd_; }
    // The file's status when it was opened (st_size is `size()`); zeros for a memory source.
    const struct stat& status() const { return status_; }
    // The file's size when it was opened; 0 for a closed source.
    uint64_t size() const { return size_; }

    // Up to `length` bytes from `offset`: fewer when the file ends first, empty when length is
    // below 1, the offset lies at or past the end, or the read fails. Never allocates more than
    // the file holds from `offset`, whatever a damaged size field asks for.
    QByteArray read(uint64_t offset, int64_t length) const;

    // The same as read(offset, length) for a caller already holding `held`, the bytes from
    // `offset` on: those are copied over and only the rest is read from the file. When the
    // rest can't be read, `held` comes back as it was.
    QByteArray readOn(const QByteArray& held, uint64_t offset, int64_t length) const;

    // SHA-256 (64 lower-case hex digits) of the bytes in `range`, or of the whole file without
    // one, read in pieces of 1 MiB; absent when a read fails or the range reaches past the end.
    std::optional<QString> sha256(std::optional<ByteRange> range = std::nullopt) const;

    // Reads exactly `length` bytes at `offset` into `into`; false when fewer come back.
    bool readExactly(char* into, int64_t length, uint64_t offset) const;

private:
    void close();
    // How many bytes read(offset, length) would ask for: 0 where it gives nothing.
    int64_t available(uint64_t offset, int64_t length) const;
    // Reads up to `length` bytes that lie inside the file at `offset` into `into`; how many
    // came back (fewer when the file shrank), or -1 when the read fails.
    int64_t readUpTo(char* into, uint64_t offset, int64_t length) const;

    int fd_ = -1;
    int openError_ = 0;
    bool memory_ = false;
    QByteArray bytes_;
    struct stat status_ {};
    uint64_t size_ = 0;
};
