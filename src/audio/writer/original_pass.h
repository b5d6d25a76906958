#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "audio/reader/core/file_source.h"
#include "audio/writer/file_parts.h"
#include "platform/sha256.h"

namespace TagWriter {

// The checksums of the file a write replaces.
struct OriginalDigests {
    QString fileSHA;   // SHA-256 of the whole file
    QString audioSHA;  // SHA-256 of its audio bytes
};

// What a write reads of the file it replaces: the new file's bytes, the original's checksums
// (of the whole file for the backup record, of the audio for the result and the record) and
// the proof that the new file holds the same audio, each taken where it costs least.
//
// A file below 8 MiB is read once, in order, while the new file is written from it: each piece
// is hashed for both checksums and written while it is at hand; the new file's audio is then
// compared with the original's. A larger one is copied in the kernel, each stretch of the new
// file sent on to the disk as soon as it is written; meanwhile (alongside()) the original is
// hashed on two threads, one per checksum, each reading what it hashes. Its audio is compared
// with the new file's as read back, in parts on several threads. The pieces go into buffers
// each thread keeps for its next pass.
class OriginalPass {
public:
    // `audio` is the range of the original's audio bytes.
    OriginalPass(const FileSource& original, ByteRange audio);
    OriginalPass(const OriginalPass&) = delete;
    OriginalPass& operator=(const OriginalPass&) = delete;

    // Runs `work` (which assembles the new file through this pass and checks it, but does not
    // ask for digests()) and, for a large file, takes the original's checksums at the same time
    // on other threads; once both are done, the original's audio is let go from the cache. An
    // exception of `work` is rethrown here once the hashing stopped; a failure of the hashing
    // is left for digests().
    void alongside(const std::function<void()>& work);

    // Writes the concatenation of `pieces` to the descriptor `out` from offset 0. Does not
    // flush. Throws TagWriteError (io): "the original file ended early." when a range piece
    // reaches past the end of the original or a read comes back short, "the file could not be
    // read." when the audio lies outside the original, else the failing write's own text.
    void assemble(const FilePieces& pieces, int out);

    // Once the new file is written and read back as `rebuilt`: whether its bytes from
    // `rebuiltAudioStart`, as many as the original's audio, are the original's audio (a
    // rebuilt file that cannot be read whole differs). Throws TagWriteError (io), "the file
    // could not be read.", when the original's audio cannot be read.
    bool sameAudio(const FileSource& rebuilt, std::uint64_t rebuiltAudioStart);

    // The checksums (reading the original for them if neither alongside() nor assemble() took
    // them). Throws TagWriteError (io), "the file could not be read.", when the original cannot
    // be read whole.
    const OriginalDigests& digests();

private:
    // Where the bytes of a range piece come from in the original and go to in the new file.
    struct Placement {
        std::uint64_t from = 0;  // the first byte in the original
        std::uint64_t to = 0;    // one past the last
        std::uint64_t at = 0;    // where the first goes in the new file
    };

    void checkAudioRange() const;
    void place(const FilePieces& pieces, int out);
    void letGoOfAudio() const;
    void hash();
    void hashStretch(Sha256& sha, std::uint64_t from, std::uint64_t to) const;
    void read(std::uint64_t piece, char* into) const;
    void hashAudio(Sha256& sha, std::uint64_t piece, const char* bytes) const;
    void write(std::uint64_t piece, const char* bytes, int out) const;
    std::uint64_t offsetOf(std::uint64_t piece) const;
    std::uint64_t lengthOf(std::uint64_t piece) const;
    std::uint64_t pieceCount() const;

    const FileSource& original_;
    const ByteRange audio_;
    const bool large_;
    std::vector<Placement> placements_;
    // Set by the hashing and read once it ended (alongside() waits for it).
    std::optional<OriginalDigests> digests_;
    std::exception_ptr hashError_;
    // Set when the work alongside the hashing failed: the hashing stops at its next piece.
    std::atomic<bool> abandoned_{false};
};

// The SHA-256 of the whole of `original` and of its `audio` range, on one reading of the file.
// Absent when a read fails or the range lies outside the file.
std::optional<OriginalDigests> digestOriginal(const FileSource& original, ByteRange audio);

// Whether `length` bytes of `a` from `aStart` equal those of `b` from `bStart`; false when
// either cannot be read whole. Reads into the calling thread's kept buffers; a long stretch is
// compared in parts on several threads.
bool sameBytes(const FileSource& a, std::uint64_t aStart, const FileSource& b, std::uint64_t bStart,
               std::uint64_t length);

}  // namespace TagWriter
