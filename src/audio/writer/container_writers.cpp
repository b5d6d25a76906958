/*
 * Holds the writer table for each container. Each entry pairs a container with the function that
 * builds its new file's pieces, plus an optional check run on the rebuilt file once it is read
 * back. WAV and AIFF share the IFF builder with their own dialect and check that the format chunk
 * is unchanged. FLAC checks its stream info, and MP3 has no extra check. containerWriter() returns
 * a container's entry, or null when it has none.
 */
#include "audio/writer/container_writers.h"

#include <array>

#include "audio/reader/riff/iff_dialect.h"
#include "audio/writer/flac/flac_metadata_builder.h"
#include "audio/writer/id3/id3_builder.h"
#include "audio/writer/riff/iff_tag_builder.h"
#include "audio/writer/tag_write_error.h"

namespace TagWriter {

namespace {

// The chunk that describes the audio ("fmt ", "COMM") is carried over byte for byte.
template <const IFFDialect& dialect>
void verifyFormatChunk(const FileMetadata& before, const FileMetadata& after) {
    // The dialect is a template argument, so each instantiation is a plain function that fits the
    // table's function pointer.
    const auto find = [](const FileMetadata& meta) -> const IFFChunk* {
        if (const auto* walk = std::get_if<ChunkWalk>(&meta.layout))
            for (const IFFChunk& chunk : walk->list)
                if (chunk.id == dialect.formatChunk) return &chunk;
        return nullptr;
    };
    const IFFChunk* old = find(before);
    const IFFChunk* now = find(after);
    // Fails when either file lacks the chunk, the old body wasn't loaded, or the sizes or bodies
    // differ; only the first chunk with the id is compared.
    if (!old || !now || !old->payload || old->size != now->size || old->payload != now->payload)
        throw TagWriteError::verify(QStringLiteral("the audio format chunk changed."));
}

// The stream information (the first metadata block: its header and 34 body bytes) is carried
// over unchanged, apart from the last-block flag: a new padding block always ends the metadata.
void verifyStreamInfo(const FileMetadata& before, const FileMetadata& after) {
    const auto first = [](const FileMetadata& meta) -> const FLACBlock* {
        const auto* walk = std::get_if<FLACBlockWalk>(&meta.layout);
        return walk && !walk->blocks.isEmpty() ? &walk->blocks.first() : nullptr;
    };
    const FLACBlock* old = first(before);
    const FLACBlock* now = first(after);
    // Compares the type, the data size and the first 34 bytes of data.
    if (!old || !now || old->type != now->type || old->data.size() != now->data.size() ||
        old->data.left(34) != now->data.left(34))
        throw TagWriteError::verify(QStringLiteral("the FLAC stream info changed."));
}

FilePieces wavPieces(const FileMetadata& meta, const TagEdit& edit) { return iffPieces(meta, edit, IFFDialect::wav); }
FilePieces aiffPieces(const FileMetadata& meta, const TagEdit& edit) { return iffPieces(meta, edit, IFFDialect::aiff); }

// Only four entries: m4a and other are absent, so containerWriter gives null for them.
constexpr std::array<ContainerWriter, 4> kWriters = {{
    {AudioContainer::mp3, mp3Pieces, nullptr},
    {AudioContainer::wav, wavPieces, verifyFormatChunk<IFFDialect::wav>},
    {AudioContainer::aiff, aiffPieces, verifyFormatChunk<IFFDialect::aiff>},
    {AudioContainer::flac, flacPieces, verifyStreamInfo},
}};

}  // namespace

const ContainerWriter* containerWriter(AudioContainer container) {
    for (const ContainerWriter& writer : kWriters)
        if (writer.container == container) return &writer;
    return nullptr;
}

}  // namespace TagWriter
