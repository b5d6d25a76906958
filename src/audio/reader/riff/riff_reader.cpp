/*
 * Ties RIFF and AIFF reading together. read() walks the chunks once, lists them, and hands the
 * walk to the WAV or AIFF interpreter according to the dialect's byte order. It then sets the
 * audio range, applies any write block the walk's end calls for, derives the bitrate, and moves
 * the walk into meta.layout. ID3 chunks reach the interpreters through a callback that reads a
 * loaded body, or reads the tag straight from the file when the body was left unloaded.
 */
#include "audio/reader/riff/riff_reader.h"

#include <cmath>

namespace {

void listChunks(FileMetadata& meta, const QList<IFFChunk>& list) {
    // Cleared first, so the listing holds only this walk's chunks.
    meta.chunks.clear();
    meta.chunks.reserve(list.size());
    for (const IFFChunk& chunk : list) {
        meta.chunks.append(ChunkInfo{chunk.id, chunk.headerOffset, chunk.size, RIFFReader::note(chunk)});
    }
}

// The audio range is what a tag write keeps byte for byte; without it the write can't be verified.
void setAudioRange(FileMetadata& meta, const QList<IFFChunk>& list, const IFFDialect& dialect) {
    // Only the first chunk with the dialect's audio id counts.
    for (const IFFChunk& chunk : list) {
        if (chunk.id != dialect.audioChunk) continue;
        meta.tech.audioStart = chunk.payloadOffset();
        meta.tech.audioLength = chunk.size;
        const uint64_t fileSize = meta.tech.fileSize;
        // Two comparisons, so start plus size can't overflow: in a 1000-byte file, a 900-byte
        // chunk at 200 fails because 200 > 1000 - 900.
        if (chunk.size > fileSize || meta.tech.audioStart > fileSize - chunk.size) {
            meta.writeBlock = QStringLiteral("The audio chunk is longer than the file (the file looks truncated).");
        }
        return;
    }
    meta.warnings << QStringLiteral("No audio chunk found.");
    meta.writeBlock = QStringLiteral("No audio chunk was found, so the audio can't be verified after a write.");
}

}  // namespace

namespace RIFFReader {

bool leftUnloaded(const IFFChunk& chunk) {
    // Chunks over maxPayload don't count here; checkTagChunks blocks writing for those instead.
    return isID3ChunkID(chunk.id) && !chunk.payload && chunk.size <= IFFChunk::maxPayload;
}

std::optional<QString> writeBlock(WalkEnd end) {
    switch (end) {
        case WalkEnd::badHeader:
            return QStringLiteral("The file has data Cadenzo can't read after the last chunk; it is left untouched.");
        case WalkEnd::tooManyChunks:
            // Chunks past the limit were never listed, so a rebuilt file would lose them.
            return QStringLiteral("The file has more chunks than Cadenzo reads; it is left untouched.");
        case WalkEnd::end:
        case WalkEnd::truncated:  // the audio range decides; a cut tag chunk is dropped on writing
            break;
    }
    return std::nullopt;
}

void read(FileMetadata& meta, const FileSource& file, const IFFDialect& dialect, PictureRead pictures) {
    ChunkWalk walk = chunks(file, dialect, meta.warnings, pictures);
    listChunks(meta, walk.list);
    // Captures file by reference; it is only called inside read(), while file is alive.
    const ID3ChunkRead id3 = [&file](FileMetadata& m, const IFFChunk& chunk) {
        if (chunk.payload)
            RIFFChunks::readID3(m, *chunk.payload);
        else if (leftUnloaded(chunk))
            RIFFChunks::readID3LeavingImages(m, file, chunk);
    };
    if (dialect.bigEndian) {
        readAIFF(meta, walk, id3);
    } else {
        readWAV(meta, walk, id3);
    }
    // Runs after the interpreters and needs meta.tech.fileSize, which the caller sets.
    setAudioRange(meta, walk.list, dialect);
    if (const auto reason = writeBlock(walk.end)) meta.blockWriting(*reason);

    const double duration = meta.tech.duration;
    // Needs a duration from an interpreter: 10,584,000 audio bytes over 60 s give 10,584,000 × 8 /
    // 60 / 1000 = 1411.2, rounded to 1411 kbps.
    if (duration > 0 && std::isfinite(duration) && meta.tech.audioLength > 0) {
        meta.tech.bitrateKbps = std::round(double(meta.tech.audioLength) * 8.0 / duration / 1000.0);
    }
    // Moved last, since the calls above still use walk.list.
    meta.layout = std::move(walk);
}

}  // namespace RIFFReader
