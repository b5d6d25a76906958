#include "audio/writer/original_pass.h"

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "audio/writer/file_assembly.h"
#include "audio/writer/posix_file.h"
#include "audio/writer/tag_write_error.h"
#include "platform/parallel.h"
#include "platform/sha256.h"

namespace TagWriter {

namespace {

constexpr std::uint64_t kPassPiece = 1 << 20;
// Files up to this size are read once, in order, on the calling thread, each piece hashed for
// both checksums and written while it is at hand (a batch writes several files at once). A
// larger file goes three ways at once, each on its own reading of the original so that none
// waits for another: the whole file hashed, the audio hashed, the new file copied in the kernel.
constexpr std::uint64_t kSplitFrom = 8 << 20;
// Long stretches are compared in parts of this size, on several threads.
constexpr std::uint64_t kComparedPart = 8 << 20;

// Buffers of kPassPiece bytes a thread keeps for its next pass: memory that was just allocated
// costs a page fault per page when it is first read into, on every piece.
char* keptBuffer(size_t slot) {
    thread_local std::vector<std::unique_ptr<char[]>> buffers;
    while (buffers.size() <= slot) buffers.emplace_back(new char[kPassPiece]);  // not zero-filled: read into
    return buffers[slot].get();
}

// Where the bytes of a range piece come from in the original and go to in the new file.
struct Placement {
    std::uint64_t from = 0;  // the first byte in the original
    std::uint64_t to = 0;    // one past the last
    std::uint64_t at = 0;    // where the first goes in the new file
};

class OriginalPass {
public:
    OriginalPass(const FileSource& original, ByteRange audio, int out)
        : original_(original), audio_(audio), out_(out) {}

    // Throws TagWriteError (io).
    OriginalDigests run(const FilePieces& pieces) {
        const std::uint64_t size = original_.size();
        if (!original_.isOpen() || audio_.upper < audio_.lower || audio_.upper > size)
            throw TagWriteError::io(QStringLiteral("the file could not be read."));
        if (size < kSplitFrom || Parallel::poolSize() < 2) {
            place(pieces);
            char* piece = keptBuffer(0);
            for (std::uint64_t i = 0, count = (size + kPassPiece - 1) / kPassPiece; i < count; ++i) {
                load(i, piece);
                fileSha_.update(piece, lengthOf(i));
                hashAudio(i, piece);
                write(i, piece);
            }
        } else {
            Parallel::forEach(3, [&](size_t task) {
                if (task == 0) hashRange(fileSha_, ByteRange{0, size});
                if (task == 1) hashRange(audioSha_, audio_);
                if (task == 2 && out_ >= 0) assemble(pieces, original_, out_);
            });
        }
        return OriginalDigests{fileSha_.finalHex(), audioSha_.finalHex()};
    }

private:
    std::uint64_t offsetOf(std::uint64_t piece) const { return piece * kPassPiece; }
    std::uint64_t lengthOf(std::uint64_t piece) const {
        return std::min(kPassPiece, original_.size() - offsetOf(piece));
    }

    // Writes the byte pieces at their places in the new file, and notes where each range
    // piece's bytes go, once the pieces were found to lie inside the original.
    void place(const FilePieces& pieces) {
        std::uint64_t at = 0;
        for (const FilePiece& piece : pieces) {
            if (piece.kind == FilePiece::Kind::Range) {
                if (piece.offset > original_.size() || piece.length > original_.size() - piece.offset)
                    throw originalEndedEarly();
                if (piece.length > 0) placements_.push_back({piece.offset, piece.offset + piece.length, at});
            }
            at += piece.size();
        }
        at = 0;
        for (const FilePiece& piece : pieces) {
            if (piece.kind == FilePiece::Kind::Bytes) writeAt(piece.data.constData(), piece.size(), at);
            at += piece.size();
        }
    }

    void load(std::uint64_t piece, char* into) const {
        if (!original_.readExactly(into, static_cast<std::int64_t>(lengthOf(piece)), offsetOf(piece)))
            throw originalEndedEarly();  // the file shrank since it was opened, or cannot be read
    }

    // Reads `range` of the original on its own and hashes it, on the calling thread.
    void hashRange(Sha256& sha, ByteRange range) const {
        char* piece = keptBuffer(0);
        for (std::uint64_t at = range.lower; at < range.upper;) {
            const std::uint64_t n = std::min(kPassPiece, range.upper - at);
            if (!original_.readExactly(piece, static_cast<std::int64_t>(n), at)) throw originalEndedEarly();
            sha.update(piece, n);
            at += n;
        }
    }

    void hashAudio(std::uint64_t piece, const char* bytes) {
        const std::uint64_t from = std::max(offsetOf(piece), audio_.lower);
        const std::uint64_t to = std::min(offsetOf(piece) + lengthOf(piece), audio_.upper);
        if (from < to) audioSha_.update(bytes + (from - offsetOf(piece)), static_cast<size_t>(to - from));
    }

    // The parts of the range pieces that lie in this piece of the original, to their places.
    void write(std::uint64_t piece, const char* bytes) {
        const std::uint64_t start = offsetOf(piece);
        const std::uint64_t end = start + lengthOf(piece);
        for (const Placement& p : placements_) {
            const std::uint64_t from = std::max(p.from, start);
            const std::uint64_t to = std::min(p.to, end);
            if (from < to) writeAt(bytes + (from - start), to - from, p.at + (from - p.from));
        }
    }

    void writeAt(const char* bytes, std::uint64_t length, std::uint64_t at) {
        if (out_ < 0 || length == 0) return;
        if (const int error = PosixFile::writeAllAt(out_, bytes, static_cast<qsizetype>(length), at))
            throw TagWriteError::io(PosixFile::errnoSentence(error));
        unsent_ += length;
        if (unsent_ >= kWritebackStepBytes) {
            // Only a hint: the flush before the rename is what makes the file durable.
            ::sync_file_range(out_, 0, 0, SYNC_FILE_RANGE_WRITE);
            unsent_ = 0;
        }
    }

    const FileSource& original_;
    const ByteRange audio_;
    const int out_;
    std::vector<Placement> placements_;
    std::uint64_t unsent_ = 0;  // bytes written since the last were started on their way to the disk
    Sha256 fileSha_;
    Sha256 audioSha_;
};

bool sameStretch(const FileSource& a, std::uint64_t aStart, const FileSource& b, std::uint64_t bStart,
                 std::uint64_t length) {
    char* left = keptBuffer(0);
    char* right = keptBuffer(1);
    for (std::uint64_t done = 0; done < length;) {
        const auto n = static_cast<std::int64_t>(std::min(kPassPiece, length - done));
        if (!a.readExactly(left, n, aStart + done) || !b.readExactly(right, n, bStart + done) ||
            std::memcmp(left, right, static_cast<size_t>(n)) != 0)
            return false;
        done += static_cast<std::uint64_t>(n);
    }
    return true;
}

}  // namespace

std::optional<OriginalDigests> digestOriginal(const FileSource& original, ByteRange audio) {
    try {
        return OriginalPass(original, audio, -1).run({});
    } catch (const TagWriteError&) {
        return std::nullopt;
    }
}

OriginalDigests assembleDigesting(const FilePieces& pieces, const FileSource& original, ByteRange audio, int out) {
    return OriginalPass(original, audio, out).run(pieces);
}

bool sameBytes(const FileSource& a, std::uint64_t aStart, const FileSource& b, std::uint64_t bStart,
               std::uint64_t length) {
    if (aStart > a.size() || length > a.size() - aStart || bStart > b.size() || length > b.size() - bStart)
        return false;
    if (length <= kComparedPart) return sameStretch(a, aStart, b, bStart, length);
    std::atomic<bool> same{true};
    Parallel::forEach((length + kComparedPart - 1) / kComparedPart, [&](size_t part) {
        const std::uint64_t from = part * kComparedPart;
        if (same && !sameStretch(a, aStart + from, b, bStart + from, std::min(kComparedPart, length - from)))
            same = false;
    });
    return same;
}

}  // namespace TagWriter
