#include <algorithm>

#include "audio/reader/core/file_window.h"
#include "audio/reader/id3/id3_parser.h"
#include "audio/reader/riff/chunk_parsers.h"
#include "audio/reader/riff/chunk_text.h"

namespace {

// Pieces the tag of an unloaded ID3 chunk is read in: the frames between the pictures come in one.
constexpr int64_t kTagReadAhead = 8192;

// Takes the tag read from an ID3 chunk whose body holds `bodyBytes` bytes into the record.
void take(FileMetadata& meta, std::optional<ID3Tag> tag, int64_t bodyBytes) {
    if (!tag) {
        // A rebuilt file replaces this chunk with the tag it writes, so bytes that are not a
        // tag would be lost without the user ever having seen them.
        if (bodyBytes > 0) {
            meta.warnings << QStringLiteral("An ID3 chunk does not hold a readable ID3v2 tag.");
            meta.blockWriting(
                QStringLiteral("An ID3 chunk holds data Cadenzo can't read as a tag; writing would replace it."));
        }
        return;
    }
    ID3Parser::Fields read = ID3Parser::fields(*tag);
    meta.fields.append(read.fields);
    meta.pictures.append(read.pictures);
    meta.id3 = std::move(tag);  // a later ID3 chunk replaces an earlier one
}

}  // namespace

namespace RIFFChunks {

void readID3(FileMetadata& meta, const QByteArray& body) {
    take(meta, ID3Parser::parse(body, meta.warnings), body.size());
}

void readID3LeavingImages(FileMetadata& meta, const FileSource& file, const IFFChunk& chunk) {
    const uint64_t at = chunk.payloadOffset();
    const uint64_t held = file.size() > at ? file.size() - at : 0;
    const auto length = static_cast<int64_t>(std::min(chunk.size, held));
    FileWindow window(file, kTagReadAhead);
    take(meta, ID3Parser::parseLeavingImages(window, at, length, meta.warnings), length);
}

void checkTagChunks(FileMetadata& meta, const QList<IFFChunk>& list, const IFFDialect& dialect) {
    int id3Chunks = 0;
    for (const IFFChunk& chunk : list) {
        const bool id3 = isID3ChunkID(chunk.id);
        if (id3) ++id3Chunks;
        // The rebuilt file takes tag chunks from what was read; one that was too large to
        // load would be dropped, so it is not read and the file is not written.
        if ((id3 || dialect.isTextChunk(chunk.id)) && chunk.size > IFFChunk::maxPayload) {
            meta.warnings << QStringLiteral("Chunk ") + ChunkText::quoted(chunk.id) +
                                 QStringLiteral(" is larger than 16 MiB; its tags were not read.");
            meta.blockWriting(QStringLiteral("Chunk ") + ChunkText::quoted(chunk.id) +
                              QStringLiteral(" is too large for Cadenzo to read (over 16 MiB), so writing "
                                             "could lose its tags."));
        }
    }
    // A rebuilt file holds one ID3 chunk; the tags of the others would be lost.
    if (id3Chunks > 1) {
        meta.warnings
            << QStringLiteral("The file has %1 ID3 chunks; the tags of all of them are shown.").arg(id3Chunks);
        meta.blockWriting(
            QStringLiteral("The file has more than one ID3 chunk, and writing would keep only one of them."));
    }
}

}  // namespace RIFFChunks
