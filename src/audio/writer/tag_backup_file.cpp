/*
 * Writes and reads the single-file backup format. header() builds a first line naming the format,
 * a line with the decimal length of the record, and the JSON record. read() checks those parts
 * against the open file and works out where the saved bytes lie, and bytes() uses that layout to
 * fetch them. read() returns absent at the first check that fails, so a cut-short or foreign file
 * is never taken for a backup. Every read goes through readExactly at an explicit offset, so the
 * descriptor's position is neither used nor moved.
 */
#include "audio/writer/tag_backup_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix_file.h"

namespace TagBackupFile {

namespace {

const QByteArray kFirstLine("Cadenzo tag backup 1\n");
// A record is a few hundred bytes; anything far larger is not one.
constexpr std::int64_t kLargestRecord = 1 << 20;
// Enough for the lines and a usual record in one read.
constexpr std::int64_t kFirstRead = 4096;

// Keeps calling pread until `length` bytes are in, retrying on EINTR. A short read moves the
// buffer and offset on: asking for 4096 and getting 1000 makes the next call ask for 3096 at
// offset+1000. End of file (0) or any other error returns false.
bool readExactly(int fd, char* into, std::int64_t length, std::uint64_t offset) {
    while (length > 0) {
        const ssize_t n = ::pread(fd, into, static_cast<size_t>(length), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        into += n;
        length -= n;
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

}  // namespace

// The length line lets read() find where the record ends without parsing JSON. A 312-byte JSON
// gives the first line, then "312\n", then the JSON, and the saved bytes begin right after it.
QByteArray header(const TagBackupRecord& record) {
    const QByteArray json = TagBackupRecords::encode(record);
    return kFirstLine + QByteArray::number(json.size()) + '\n' + json;
}

std::optional<Layout> read(int fd) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // The first read is capped at the file size, so a small file is read whole instead of failing
    // on a short read.
    QByteArray head(static_cast<qsizetype>(std::min<std::uint64_t>(size, kFirstRead)), Qt::Uninitialized);
    if (!readExactly(fd, head.data(), head.size(), 0) || !head.startsWith(kFirstLine)) return std::nullopt;
    // The search starts after the first line so that line's own newline is skipped. A length line
    // that runs past the first read means the file is not a backup.
    const qsizetype lineEnd = head.indexOf('\n', kFirstLine.size());
    if (lineEnd < 0) return std::nullopt;
    const QByteArray digits = head.mid(kFirstLine.size(), lineEnd - kFirstLine.size());
    bool ok = false;
    const std::int64_t jsonSize = digits.toLongLong(&ok);
    // The empty and sign checks keep the line to bare digits. A length of zero, or more than
    // kLargestRecord, is refused.
    if (!ok || digits.isEmpty() || digits.startsWith('+') || digits.startsWith('-') || jsonSize <= 0 ||
        jsonSize > kLargestRecord)
        return std::nullopt;
    const auto jsonStart = static_cast<std::uint64_t>(lineEnd + 1);
    if (jsonStart + static_cast<std::uint64_t>(jsonSize) > size) return std::nullopt;
    QByteArray json;
    // When the JSON lies inside the first read it is reused; otherwise a second read at its offset
    // fetches it.
    if (jsonStart + static_cast<std::uint64_t>(jsonSize) <= static_cast<std::uint64_t>(head.size())) {
        json = head.mid(static_cast<qsizetype>(jsonStart), static_cast<qsizetype>(jsonSize));
    } else {
        json.resize(static_cast<qsizetype>(jsonSize));
        if (!readExactly(fd, json.data(), jsonSize, jsonStart)) return std::nullopt;
    }
    auto record = TagBackupRecords::decode(json);
    // The range is checked again here so that prefixSize() and suffixSize() cannot wrap around
    // below zero.
    if (!record || record->audioStart > record->originalSize ||
        record->audioLength > record->originalSize - record->audioStart)
        return std::nullopt;
    Layout layout{std::move(*record), jsonStart + static_cast<std::uint64_t>(jsonSize)};
    // The file must hold exactly the saved bytes. With originalSize 10000, audioStart 300 and
    // audioLength 9000, the prefix is 300 and the suffix 700, so the file must be prefixOffset +
    // 1000 bytes long.
    if (size < layout.prefixOffset || size - layout.prefixOffset != layout.prefixSize() + layout.suffixSize())
        return std::nullopt;
    return layout;
}

// A failed open gives a negative descriptor, which read(int) turns into absent.
std::optional<Layout> read(const QString& path) {
    const PosixFile file(::open(PosixFile::native(path), O_RDONLY | O_CLOEXEC));
    return read(file.fd());
}

// One descriptor serves both the layout and the reads, so the bytes fetched come from the same
// file whose sizes were checked.
std::optional<Bytes> bytes(const QString& path) {
    const PosixFile file(::open(PosixFile::native(path), O_RDONLY | O_CLOEXEC));
    const auto layout = read(file.fd());
    if (!layout) return std::nullopt;
    Bytes out;
    out.prefix.resize(static_cast<qsizetype>(layout->prefixSize()));
    out.suffix.resize(static_cast<qsizetype>(layout->suffixSize()));
    if (!readExactly(file.fd(), out.prefix.data(), out.prefix.size(), layout->prefixOffset) ||
        !readExactly(file.fd(), out.suffix.data(), out.suffix.size(), layout->prefixOffset + layout->prefixSize()))
        return std::nullopt;
    return out;
}

}  // namespace TagBackupFile
