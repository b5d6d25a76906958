#include "audio/writer/original_pass.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/parallel.h"
#include "platform/sha256.h"

namespace TagWriter {

namespace {

constexpr std::uint64_t kPiece = 1 << 20;
// Files up to this size are read and hashed on the calling thread alone (a batch writes
// several at once); larger ones hash on two threads while the next pieces are read.
constexpr std::uint64_t kPipelinedBytes = 8 << 20;

// Buffers of kPiece bytes a thread keeps for its next pass: memory that was just allocated
// costs a page fault per page when it is first read into, on every piece.
char* keptBuffer(size_t slot) {
    thread_local std::vector<std::unique_ptr<char[]>> buffers;
    while (buffers.size() <= slot) buffers.emplace_back(new char[kPiece]);  // not zero-filled: read into
    return buffers[slot].get();
}

class Pass {
public:
    Pass(const FileSource& original, ByteRange audio, const FileSource* rebuilt, std::uint64_t rebuiltAudioStart)
        : original_(original), audio_(audio), rebuilt_(rebuilt), rebuiltAudioStart_(rebuiltAudioStart) {}

    std::optional<OriginalDigests> run() {
        const std::uint64_t size = original_.size();
        if (!original_.isOpen() || audio_.upper < audio_.lower || audio_.upper > size) return std::nullopt;
        const std::uint64_t pieces = (size + kPiece - 1) / kPiece;
        const bool pipelined = size > kPipelinedBytes && Parallel::poolSize() > 1;
        if (!pipelined) {
            char* piece = keptBuffer(0);
            char* fresh = keptBuffer(1);
            for (std::uint64_t i = 0; i < pieces; ++i) {
                if (!load(i, piece, fresh)) return std::nullopt;
                hashFile(i, piece);
                hashAudio(i, piece, fresh);
            }
        } else {
            // Two slots: while one slot's piece is hashed (the whole file on one thread, the
            // audio and the comparison on another), the next piece is read into the other.
            char* pair[2][2] = {{keptBuffer(0), keptBuffer(1)}, {keptBuffer(2), keptBuffer(3)}};
            if (!load(0, pair[0][0], pair[0][1])) return std::nullopt;
            std::atomic<bool> readFailed{false};
            for (std::uint64_t i = 0; i < pieces && !readFailed; ++i) {
                char** now = pair[i % 2];
                char** next = pair[(i + 1) % 2];
                Parallel::forEach(3, [&](size_t task) {
                    if (task == 0 && i + 1 < pieces && !load(i + 1, next[0], next[1])) readFailed = true;
                    if (task == 1) hashFile(i, now[0]);
                    if (task == 2) hashAudio(i, now[0], now[1]);
                });
            }
            if (readFailed) return std::nullopt;
        }
        return OriginalDigests{fileSha_.finalHex(), audioSha_.finalHex(), same_};
    }

private:
    std::uint64_t offsetOf(std::uint64_t piece) const { return piece * kPiece; }
    std::uint64_t lengthOf(std::uint64_t piece) const { return std::min(kPiece, original_.size() - offsetOf(piece)); }
    // The part of a piece that is audio, as offsets into the file; empty when none is.
    ByteRange audioIn(std::uint64_t piece) const {
        const std::uint64_t from = std::max(offsetOf(piece), audio_.lower);
        const std::uint64_t to = std::min(offsetOf(piece) + lengthOf(piece), audio_.upper);
        return from < to ? ByteRange{from, to} : ByteRange{from, from};
    }

    // Reads a piece of the original, and the rebuilt file's audio bytes that go with it.
    bool load(std::uint64_t piece, char* into, char* fresh) {
        if (!original_.readExactly(into, static_cast<std::int64_t>(lengthOf(piece)), offsetOf(piece))) return false;
        const ByteRange part = audioIn(piece);
        if (rebuilt_ && same_ && part.upper > part.lower &&
            !rebuilt_->readExactly(fresh, static_cast<std::int64_t>(part.upper - part.lower),
                                   rebuiltAudioStart_ + (part.lower - audio_.lower)))
            same_ = false;  // the rebuilt file lacks those bytes
        return true;
    }

    void hashFile(std::uint64_t piece, const char* bytes) { fileSha_.update(bytes, lengthOf(piece)); }

    void hashAudio(std::uint64_t piece, const char* bytes, const char* fresh) {
        const ByteRange part = audioIn(piece);
        if (part.upper == part.lower) return;
        const char* audio = bytes + (part.lower - offsetOf(piece));
        const auto length = static_cast<size_t>(part.upper - part.lower);
        audioSha_.update(audio, length);
        if (rebuilt_ && same_ && std::memcmp(audio, fresh, length) != 0) same_ = false;
    }

    const FileSource& original_;
    const ByteRange audio_;
    const FileSource* rebuilt_;
    const std::uint64_t rebuiltAudioStart_;
    Sha256 fileSha_;
    Sha256 audioSha_;
    // Written by the reading and the comparing task of one step, read after the step.
    std::atomic<bool> same_{true};
};

}  // namespace

std::optional<OriginalDigests> digestOriginal(const FileSource& original, ByteRange audio, const FileSource* rebuilt,
                                              std::uint64_t rebuiltAudioStart) {
    return Pass(original, audio, rebuilt, rebuiltAudioStart).run();
}

bool sameBytes(const FileSource& a, std::uint64_t aStart, const FileSource& b, std::uint64_t bStart,
               std::uint64_t length) {
    if (aStart > a.size() || length > a.size() - aStart || bStart > b.size() || length > b.size() - bStart)
        return false;
    char* left = keptBuffer(0);
    char* right = keptBuffer(1);
    for (std::uint64_t done = 0; done < length;) {
        const auto n = static_cast<std::int64_t>(std::min(kPiece, length - done));
        if (!a.readExactly(left, n, aStart + done) || !b.readExactly(right, n, bStart + done) ||
            std::memcmp(left, right, static_cast<size_t>(n)) != 0)
            return false;
        done += static_cast<std::uint64_t>(n);
    }
    return true;
}

}  // namespace TagWriter
