#include "audio/reader/riff/riff_reader.h"

#include <cmath>

namespace {

void listChunks(FileMetadata& meta, const QList<IFFChunk>& list) {
    meta.chunks.clear();
    meta.chunks.reserve(list.size());
    for (const IFFChunk& chunk : list) {
        meta.chunks.append(ChunkInfo{chunk.id, chunk.headerOffset, chunk.size, RIFFReader::note(chunk)});
    }
}

// The audio range is what a tag write keeps byte for byte; without it the write can't be verified.
void setAudioRange(FileMetadata& meta, const QList<IFFChunk>& list, bool bigEndian) {
    const QString audioID = bigEndian ? QStringLiteral("SSND") : QStringLiteral("data");
    for (const IFFChunk& chunk : list) {
        if (chunk.id != audioID) continue;
        meta.tech.audioStart = chunk.payloadOffset();
        meta.tech.audioLength = chunk.size;
        const uint64_t fileSize = meta.tech.fileSize;
        if (chunk.size > fileSize || meta.tech.audioStart > fileSize - chunk.size) {
            meta.writeBlock = QStringLiteral("The audio chunk is longer than the file (the file looks truncated).");
        }
        return;
    }
    meta.warnings << QStringLiteral("No audio chunk found.");
    meta.writeBlock = QStringLiteral("No audio chunk was found, so the audio can't be verified after a write.");
}

void interpret(FileMetadata& meta, const ChunkWalk& walk, bool bigEndian) {
    listChunks(meta, walk.list);
    if (bigEndian) {
        RIFFReader::readAIFF(meta, walk.list, walk.formType);
    } else {
        RIFFReader::readWAV(meta, walk.list, walk.form, walk.ds64.has_value());
    }
    setAudioRange(meta, walk.list, bigEndian);

    if (!meta.writeBlock) {
        for (const QString& warning : meta.warnings) {
            if (warning.startsWith(QLatin1String("Unreadable data"))) {
                meta.writeBlock =
                    QStringLiteral("The file has data Cadenzo can't read after the last chunk; it is left untouched.");
                break;
            }
        }
    }
    // Chunks past the limit were never listed, so a rebuilt file would lose them.
    if (walk.tooManyChunks)
        meta.blockWriting(QStringLiteral("The file has more chunks than Cadenzo reads; it is left untouched."));

    const double duration = meta.tech.duration;
    if (duration > 0 && std::isfinite(duration) && meta.tech.audioLength > 0) {
        meta.tech.bitrateKbps = std::round(double(meta.tech.audioLength) * 8.0 / duration / 1000.0);
    }
}

}  // namespace

namespace RIFFReader {

void read(FileMetadata& meta, bool bigEndian) {
    const ChunkWalk walk = chunks(meta.url, bigEndian, meta.tech.fileSize, meta.warnings);
    interpret(meta, walk, bigEndian);
}

void read(FileMetadata& meta, const QByteArray& file, bool bigEndian) {
    meta.tech.fileSize = static_cast<uint64_t>(file.size());
    const ChunkWalk walk = chunks(file, bigEndian, meta.warnings);
    interpret(meta, walk, bigEndian);
}

}  // namespace RIFFReader
