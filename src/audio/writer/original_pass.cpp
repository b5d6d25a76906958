#include "audio/writer/original_pass.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "audio/writer/file_assembly.h"
#include "platform/posix_file.h"
#include "audio/writer/tag_write_error.h"
#include "platform/parallel.h"

namespace TagWriter {

namespace {

constexpr std::uint64_t kPassPiece = 1 << 20;
// From this size on, a file is copied in the kernel and hashed on several threads (see the
// header); below it, several files of a batch are written at once, each on one thread.
constexpr std::uint64_t kLargeFrom = 8 << 20;
// Long stretches are compared in parts of this size, on several threads.
constexpr std::uint64_t kComparedPart = 8 << 20;

const QString kCouldNotRead = QStringLiteral("the file could not be read.");

// Buffers of kPassPiece bytes a thread keeps for its next pass: memory that was just allocated
// costs a page fault per page when it is first read into, on every piece.
char* keptBuffer(size_t slot) {
    thread_local std::vector<std::unique_ptr<char[]>> buffers;
    while (buffers.size() <= slot) buffers.emplace_back(new char[kPassPiece]);  // not zero-filled: read into
    return buffers[slot].get();
}

// How two stretches of bytes compare; the first one's failure to read is told apart.
enum class Comparison { Same, Differ, FirstUnreadable };

Comparison compareStretch(const FileSource& a, std::uint64_t aStart, const FileSource& b, std::uint64_t bStart,
                          std::uint64_t length) {
    char* left = keptBuffer(0);
    char* right = keptBuffer(1);
    for (std::uint64_t done = 0; done < length;) {
        const auto n = static_cast<std::int64_t>(std::min(kPassPiece, length - done));
        if (!a.readExactly(left, n, aStart + done)) return Comparison::FirstUnreadable;
        if (!b.readExactly(right, n, bStart + done) || std::memcmp(left, right, static_cast<size_t>(n)) != 0)
            return Comparison::Differ;
        done += static_cast<std::uint64_t>(n);
    }
    return Comparison::Same;
}

// The same over a long stretch, in parts on several threads. A part that finds the first
// stretch unreadable outweighs one that finds a difference; once either is found, parts not
// yet begun are skipped.
Comparison compareInParts(const FileSource& a, std::uint64_t aStart, const FileSource& b, std::uint64_t bStart,
                          std::uint64_t length) {
    if (aStart > a.size() || length > a.size() - aStart) return Comparison::FirstUnreadable;
    if (bStart > b.size() || length > b.size() - bStart) return Comparison::Differ;
    if (length <= kComparedPart) return compareStretch(a, aStart, b, bStart, length);
    std::atomic<bool> differ{false};
    std::atomic<bool> unreadable{false};
    Parallel::forEach((length + kComparedPart - 1) / kComparedPart, [&](size_t part) {
        if (differ || unreadable) return;
        const std::uint64_t from = part * kComparedPart;
        const Comparison c = compareStretch(a, aStart + from, b, bStart + from, std::min(kComparedPart, length - from));
        if (c == Comparison::Differ) differ = true;
        if (c == Comparison::FirstUnreadable) unreadable = true;
    });
    if (unreadable) return Comparison::FirstUnreadable;
    return differ ? Comparison::Differ : Comparison::Same;
}

}  // namespace

OriginalPass::OriginalPass(const FileSource& original, ByteRange audio)
    : original_(original), audio_(audio), large_(original.size() >= kLargeFrom && Parallel::poolSize() > 1) {}

void OriginalPass::alongside(const std::function<void()>& work) {
    if (!large_ || digests_ || hashError_) {
        work();
        return;
    }
    // The work (the copy, then the checks of the new file) usually stays on the calling thread
    // and the hashing goes to the pool; with the pool busy, the caller does both in turn.
    try {
        Parallel::forEach(2, [&](size_t task) {
            if (task == 1) {
                try {
                    hash();
                } catch (...) {
                    hashError_ = std::current_exception();
                }
                return;
            }
            try {
                work();
            } catch (...) {
                abandoned_ = true;
                throw;
            }
        });
    } catch (...) {
        abandoned_ = false;  // a later digests() hashes afresh
        throw;
    }
    if (!hashError_) letGoOfAudio();
}

// Once checked and hashed, the original's audio is not read again: its pages are dropped from
// the cache on a thread that waits for the system, while the write goes on, rather than in
// the close after the rename (which a program that ends waits for). Only a hint.
void OriginalPass::letGoOfAudio() const {
    const int own = original_.fd() >= 0 ? ::fcntl(original_.fd(), F_DUPFD_CLOEXEC, 0) : -1;
    if (own < 0) return;
    Parallel::detachWaitingOrRunHere([own, audio = audio_] {
        ::posix_fadvise(own, static_cast<off_t>(audio.lower), static_cast<off_t>(audio.upper - audio.lower),
                        POSIX_FADV_DONTNEED);
        ::close(own);
    });
}

void OriginalPass::assemble(const FilePieces& pieces, int out) {
    checkAudioRange();
    if (large_) {
        TagWriter::assemble(pieces, original_, out, Writeback::AsWritten);
        return;
    }
    place(pieces, out);
    Sha256 file;
    Sha256 audio;
    char* piece = keptBuffer(0);
    for (std::uint64_t i = 0; i < pieceCount(); ++i) {
        if (!original_.readExactly(piece, static_cast<std::int64_t>(lengthOf(i)), offsetOf(i)))
            throw originalEndedEarly();  // the file shrank since it was opened, or cannot be read
        file.update(piece, lengthOf(i));
        hashAudio(audio, i, piece);
        write(i, piece, out);
    }
    digests_ = OriginalDigests{file.finalHex(), audio.finalHex()};
}

bool OriginalPass::sameAudio(const FileSource& rebuilt, std::uint64_t rebuiltAudioStart) {
    const std::uint64_t length = audio_.upper - audio_.lower;
    if (!large_) return sameBytes(original_, audio_.lower, rebuilt, rebuiltAudioStart, length);
    checkAudioRange();
    const Comparison c = compareInParts(original_, audio_.lower, rebuilt, rebuiltAudioStart, length);
    if (c == Comparison::FirstUnreadable) throw TagWriteError::io(kCouldNotRead);
    return c == Comparison::Same;
}

const OriginalDigests& OriginalPass::digests() {
    if (hashError_) std::rethrow_exception(hashError_);
    if (!digests_) hash();
    return *digests_;
}

void OriginalPass::checkAudioRange() const {
    if (!original_.isOpen() || audio_.upper < audio_.lower || audio_.upper > original_.size())
        throw TagWriteError::io(kCouldNotRead);
}

std::uint64_t OriginalPass::offsetOf(std::uint64_t piece) const { return piece * kPassPiece; }

std::uint64_t OriginalPass::lengthOf(std::uint64_t piece) const {
    return std::min(kPassPiece, original_.size() - offsetOf(piece));
}

std::uint64_t OriginalPass::pieceCount() const { return (original_.size() + kPassPiece - 1) / kPassPiece; }

// Writes the byte pieces at their places in the new file, and notes where each range piece's
// bytes go, once the range pieces were found to lie inside the original.
void OriginalPass::place(const FilePieces& pieces, int out) {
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
        if (piece.kind == FilePiece::Kind::Bytes && !piece.data.isEmpty())
            if (const int error = PosixFile::writeAllAt(out, piece.data.constData(), piece.data.size(), at))
                throw TagWriteError::io(PosixFile::errnoSentence(error));
        at += piece.size();
    }
}

// The parts of the range pieces that lie in this piece of the original, to their places.
void OriginalPass::write(std::uint64_t piece, const char* bytes, int out) const {
    const std::uint64_t start = offsetOf(piece);
    const std::uint64_t end = start + lengthOf(piece);
    for (const Placement& p : placements_) {
        const std::uint64_t from = std::max(p.from, start);
        const std::uint64_t to = std::min(p.to, end);
        if (from >= to) continue;
        if (const int error = PosixFile::writeAllAt(out, bytes + (from - start), static_cast<qsizetype>(to - from),
                                                    p.at + (from - p.from)))
            throw TagWriteError::io(PosixFile::errnoSentence(error));
    }
}

// Reads the whole original for both checksums. Ends early, without checksums, once the work
// alongside was abandoned.
void OriginalPass::hash() {
    checkAudioRange();
    Sha256 file;
    Sha256 audio;
    const std::uint64_t count = pieceCount();
    if (!large_) {
        char* piece = keptBuffer(0);
        for (std::uint64_t i = 0; i < count; ++i) {
            read(i, piece);
            file.update(piece, lengthOf(i));
            hashAudio(audio, i, piece);
        }
    } else {
        // Each checksum on a thread of its own, reading its own stretch: the two read the same
        // pages at about the same pace (the second finds them cached), and neither waits for
        // the other at every piece.
        Parallel::forEach(2, [&](size_t task) {
            if (task == 0) hashStretch(file, 0, original_.size());
            if (task == 1) hashStretch(audio, audio_.lower, audio_.upper);
        });
        if (abandoned_) return;
    }
    digests_ = OriginalDigests{file.finalHex(), audio.finalHex()};
}

// Hashes the original's bytes from `from` to `to` in pieces; stops early once the work
// alongside was abandoned.
void OriginalPass::hashStretch(Sha256& sha, std::uint64_t from, std::uint64_t to) const {
    char* piece = keptBuffer(0);
    for (std::uint64_t at = from; at < to && !abandoned_; at += kPassPiece) {
        const auto n = static_cast<std::int64_t>(std::min(kPassPiece, to - at));
        if (!original_.readExactly(piece, n, at)) throw TagWriteError::io(kCouldNotRead);
        sha.update(piece, static_cast<size_t>(n));
    }
}

void OriginalPass::read(std::uint64_t piece, char* into) const {
    if (!original_.readExactly(into, static_cast<std::int64_t>(lengthOf(piece)), offsetOf(piece)))
        throw TagWriteError::io(kCouldNotRead);
}

// Hashes the part of a piece that is audio.
void OriginalPass::hashAudio(Sha256& sha, std::uint64_t piece, const char* bytes) const {
    const std::uint64_t from = std::max(offsetOf(piece), audio_.lower);
    const std::uint64_t to = std::min(offsetOf(piece) + lengthOf(piece), audio_.upper);
    if (from < to) sha.update(bytes + (from - offsetOf(piece)), static_cast<size_t>(to - from));
}

std::optional<OriginalDigests> digestOriginal(const FileSource& original, ByteRange audio) {
    try {
        OriginalPass pass(original, audio);
        return pass.digests();
    } catch (const TagWriteError&) {
        return std::nullopt;
    }
}

bool sameBytes(const FileSource& a, std::uint64_t aStart, const FileSource& b, std::uint64_t bStart,
               std::uint64_t length) {
    return compareInParts(a, aStart, b, bStart, length) == Comparison::Same;
}

}  // namespace TagWriter
