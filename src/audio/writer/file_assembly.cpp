#include "audio/writer/file_assembly.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "platform/posix_file.h"
#include "audio/writer/tag_write_error.h"

namespace TagWriter {

namespace {

[[noreturn]] void fail(int error) { throw TagWriteError::io(PosixFile::errnoSentence(error)); }

// Writes a run of byte pieces with as few system calls as their count allows.
void writeBytes(int out, std::vector<iovec>& run) {
    std::size_t first = 0;
    while (first < run.size()) {
        const int count = static_cast<int>(std::min<std::size_t>(run.size() - first, IOV_MAX));
        const ssize_t n = ::writev(out, run.data() + first, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        // Step over what was written, partly written vectors included.
        auto left = static_cast<std::size_t>(n);
        while (first < run.size() && left >= run[first].iov_len) left -= run[first++].iov_len;
        if (left > 0) {
            run[first].iov_base = static_cast<char*>(run[first].iov_base) + left;
            run[first].iov_len -= left;
        }
    }
    run.clear();
}

// Starts the bytes of `out` written so far on their way to the disk, in stretches of whole
// pages (a page still being filled would be written twice).
class EarlyWriteback {
public:
    EarlyWriteback(int out, Writeback writeback) : out_(out), on_(writeback == Writeback::AsWritten) {
        if (!on_) return;
        const off_t position = ::lseek(out, 0, SEEK_CUR);
        on_ = position >= 0;  // not a file one can seek in: nothing to start
        written_ = on_ ? static_cast<std::uint64_t>(position) : 0;
        started_ = written_ / kPage * kPage;
    }

    void written(std::uint64_t bytes) {
        written_ += bytes;
        const std::uint64_t upTo = written_ / kPage * kPage;
        if (!on_ || upTo - started_ < kStretch) return;
        // Only a hint: the flush before the rename is what makes the file durable.
        ::sync_file_range(out_, static_cast<off_t>(started_), static_cast<off_t>(upTo - started_),
                          SYNC_FILE_RANGE_WRITE);
        started_ = upTo;
    }

private:
    static constexpr std::uint64_t kPage = 4096;
    static constexpr std::uint64_t kStretch = 8 * 1024 * 1024;

    int out_;
    bool on_;
    std::uint64_t written_ = 0;
    std::uint64_t started_ = 0;
};

class RangeCopier {
public:
    RangeCopier(const FileSource& from, int out, EarlyWriteback& writeback)
        : from_(from), out_(out), writeback_(writeback), kernelCopy_(from.fd() >= 0) {}

    void copy(std::uint64_t offset, std::uint64_t length) {
        if (length == 0) return;
        if (offset > from_.size() || length > from_.size() - offset) throw originalEndedEarly();
        while (length > 0) {
            const auto n = static_cast<std::int64_t>(std::min<std::uint64_t>(length, kCopyPieceBytes));
            const std::int64_t copied = kernelCopy_ ? copyInKernel(offset, n) : copyThroughMemory(offset, n);
            offset += static_cast<std::uint64_t>(copied);
            length -= static_cast<std::uint64_t>(copied);
            writeback_.written(static_cast<std::uint64_t>(copied));
        }
    }

private:
    // Bytes copied, at least one; 0 falls back to copying through memory.
    std::int64_t copyInKernel(std::uint64_t offset, std::int64_t n) {
        for (;;) {
            auto from = static_cast<off_t>(offset);
            const ssize_t copied = ::copy_file_range(from_.fd(), &from, out_, nullptr, static_cast<size_t>(n), 0);
            if (copied > 0) return copied;
            if (copied == 0) throw originalEndedEarly();  // the file shrank since it was opened
            if (errno == EINTR) continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL && errno != EBADF)
                fail(errno);
            kernelCopy_ = false;  // not between these files: copy through memory instead
            return copyThroughMemory(offset, n);
        }
    }

    std::int64_t copyThroughMemory(std::uint64_t offset, std::int64_t n) {
        // Allocated once, and not zero-filled: every byte is read into before it is used.
        if (!buffer_) buffer_.reset(new char[kCopyPieceBytes]);
        if (!from_.readExactly(buffer_.get(), n, offset)) throw originalEndedEarly();
        if (const int error = PosixFile::writeAll(out_, buffer_.get(), n)) fail(error);
        return n;
    }

    const FileSource& from_;
    int out_;
    EarlyWriteback& writeback_;
    bool kernelCopy_;
    std::unique_ptr<char[]> buffer_;
};

}  // namespace

TagWriteError originalEndedEarly() { return TagWriteError::io(QStringLiteral("the original file ended early.")); }

void assemble(const FilePieces& pieces, const FileSource& from, int out, Writeback writeback) {
    EarlyWriteback early(out, writeback);
    RangeCopier copier(from, out, early);
    std::vector<iovec> run;
    std::uint64_t runBytes = 0;
    const auto writeRun = [&] {
        writeBytes(out, run);
        early.written(runBytes);
        runBytes = 0;
    };
    for (const FilePiece& piece : pieces) {
        if (piece.kind == FilePiece::Kind::Bytes) {
            if (!piece.data.isEmpty())
                run.push_back(iovec{const_cast<char*>(piece.data.constData()), static_cast<size_t>(piece.data.size())});
            runBytes += piece.size();
            continue;
        }
        writeRun();
        copier.copy(piece.offset, piece.length);
    }
    writeRun();
}

void assemble(const FilePieces& pieces, const QString& from, const QString& to) {
    const QString couldNotCreate = QStringLiteral("could not create the temporary file.");
    PosixFile out(::open(PosixFile::native(to), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!out) throw TagWriteError::io(couldNotCreate);
    const FileSource source = FileSource::open(from);
    if (!source.isOpen()) throw TagWriteError::io(couldNotCreate);
    assemble(pieces, source, out.fd());
    if (::fsync(out.fd()) != 0) fail(errno);
}

}  // namespace TagWriter
