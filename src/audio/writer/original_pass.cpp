#include "audio/writer/original_pass.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "audio/writer/file_assembly.h"
#include "audio/writer/posix_file.h"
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

OriginalPass::OriginalPass(const FileSource& original, ByteRange audio)
    : original_(original), audio_(audio), large_(original.size() >= kLargeFrom && Parallel::poolSize() > 1) {}

void OriginalPass::assemble(const FilePieces& pieces, int out) {
    checkAudioRange();
    if (large_) {
        TagWriter::assemble(pieces, original_, out);
        return;
    }
    place(pieces, out);
    char* piece = keptBuffer(0);
    for (std::uint64_t i = 0; i < pieceCount(); ++i) {
        if (!original_.readExactly(piece, static_cast<std::int64_t>(lengthOf(i)), offsetOf(i)))
            throw originalEndedEarly();  // the file shrank since it was opened, or cannot be read
        fileSha_.update(piece, lengthOf(i));
        hashAudio(i, piece, nullptr);
        write(i, piece, out);
    }
    finish();
}

bool OriginalPass::sameAudio(const FileSource& rebuilt, std::uint64_t rebuiltAudioStart) {
    if (hashed()) return sameBytes(original_, audio_.lower, rebuilt, rebuiltAudioStart, audio_.upper - audio_.lower);
    hash(&rebuilt, rebuiltAudioStart);
    return same_;
}

const OriginalDigests& OriginalPass::digests() {
    if (!hashed()) hash(nullptr, 0);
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

// Reads the whole original for both checksums, and with `rebuilt` compares its audio with the
// rebuilt file's on the way.
void OriginalPass::hash(const FileSource* rebuilt, std::uint64_t rebuiltAudioStart) {
    checkAudioRange();
    rebuilt_ = rebuilt;
    rebuiltAudioStart_ = rebuiltAudioStart;
    const std::uint64_t count = pieceCount();
    if (!large_) {
        char* piece = keptBuffer(0);
        char* fresh = keptBuffer(1);
        for (std::uint64_t i = 0; i < count; ++i) {
            load(i, piece, fresh);
            fileSha_.update(piece, lengthOf(i));
            hashAudio(i, piece, fresh);
        }
    } else {
        // Two pairs of buffers: while one pair's piece is hashed (the whole file on one thread,
        // the audio and the comparison on another), the next piece is read into the other pair.
        char* pairs[2][2] = {{keptBuffer(0), keptBuffer(1)}, {keptBuffer(2), keptBuffer(3)}};
        load(0, pairs[0][0], pairs[0][1]);
        for (std::uint64_t i = 0; i < count; ++i) {
            char** now = pairs[i % 2];
            char** next = pairs[(i + 1) % 2];
            Parallel::forEach(3, [&](size_t task) {
                if (task == 0 && i + 1 < count) load(i + 1, next[0], next[1]);
                if (task == 0 && i > 0 && rebuilt_) letGo(i - 1);
                if (task == 1) fileSha_.update(now[0], lengthOf(i));
                if (task == 2) hashAudio(i, now[0], now[1]);
            });
        }
    }
    finish();
}

// Reads a piece of the original and, while comparing, the rebuilt file's audio bytes that go
// with it (a rebuilt file that lacks them differs).
void OriginalPass::load(std::uint64_t piece, char* into, char* fresh) {
    if (!original_.readExactly(into, static_cast<std::int64_t>(lengthOf(piece)), offsetOf(piece)))
        throw TagWriteError::io(kCouldNotRead);
    const std::uint64_t from = std::max(offsetOf(piece), audio_.lower);
    const std::uint64_t to = std::min(offsetOf(piece) + lengthOf(piece), audio_.upper);
    if (rebuilt_ && same_ && from < to &&
        !rebuilt_->readExactly(fresh, static_cast<std::int64_t>(to - from), rebuiltAudioStart_ + (from - audio_.lower)))
        same_ = false;
}

// A write reads its original's audio for the last time here: a piece of it is dropped from the
// cache once hashed, so that the close after the rename does not have to drop a large file's
// pages on the way out (where a program that ends waits for it). Only a hint.
void OriginalPass::letGo(std::uint64_t piece) const {
    if (original_.fd() >= 0 && offsetOf(piece) >= audio_.lower && offsetOf(piece) + lengthOf(piece) <= audio_.upper)
        ::posix_fadvise(original_.fd(), static_cast<off_t>(offsetOf(piece)), static_cast<off_t>(lengthOf(piece)),
                        POSIX_FADV_DONTNEED);
}

// Hashes the part of a piece that is audio and, while comparing, compares it with `fresh`.
void OriginalPass::hashAudio(std::uint64_t piece, const char* bytes, const char* fresh) {
    const std::uint64_t from = std::max(offsetOf(piece), audio_.lower);
    const std::uint64_t to = std::min(offsetOf(piece) + lengthOf(piece), audio_.upper);
    if (from >= to) return;
    const char* audio = bytes + (from - offsetOf(piece));
    const auto length = static_cast<size_t>(to - from);
    audioSha_.update(audio, length);
    if (rebuilt_ && same_ && std::memcmp(audio, fresh, length) != 0) same_ = false;
}

void OriginalPass::finish() { digests_ = OriginalDigests{fileSha_.finalHex(), audioSha_.finalHex()}; }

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
