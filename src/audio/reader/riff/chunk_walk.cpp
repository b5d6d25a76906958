#include <QByteArray>
#include <algorithm>

#include "audio/reader/core/byte_reader.h"
#include "audio/reader/core/file_window.h"
#include "audio/reader/riff/chunk_text.h"
#include "audio/reader/riff/riff_reader.h"

namespace {

// A real file never has this many chunks; the cap keeps a hostile file of tiny chunks from
// exhausting memory.
constexpr int kMaxChunks = 100000;

// The chunks before the audio are read in pieces of a few KiB: most files' tag chunks come
// with the first, and the audio chunk's bytes are not read.
constexpr int64_t kReadAhead = 8192;

// A size-and-kind read leaves the body of an ID3 chunk larger than this unloaded (it holds
// pictures, as a rule); smaller ones come with the pieces read anyway.
constexpr uint64_t kLoadedID3Bytes = 16 * 1024;

using ChunkText::quoted;

// Exactly four bytes, each printable ASCII.
bool isChunkID(const QByteArray& bytes) {
    if (bytes.size() != 4) return false;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b > 0x7E) return false;
    }
    return true;
}

}  // namespace

namespace RIFFReader {

ChunkWalk chunks(const FileSource& file, const IFFDialect& dialect, QStringList& warnings, PictureRead pictures) {
    FileWindow window(file, kReadAhead);
    const uint64_t fileSize = file.size();
    ChunkWalk result;
    const ByteReader head(window.read(0, 12));
    result.form = head.ascii(0, 4);
    result.formType = head.ascii(8, 4);

    uint64_t position = 12;
    // position <= fileSize - 8, written so that it cannot wrap.
    while (fileSize >= 8 && position <= fileSize - 8) {
        if (result.list.size() >= kMaxChunks) {
            warnings << QStringLiteral("The file has more than %1 chunks; reading stopped at byte %2.")
                            .arg(kMaxChunks)
                            .arg(position);
            result.end = WalkEnd::tooManyChunks;
            break;
        }
        const QByteArray header = window.read(position, 8);
        if (header.size() < 8) break;
        if (!isChunkID(header.left(4))) {
            warnings << QStringLiteral("Unreadable data at byte ") + QString::number(position) +
                            QStringLiteral(" (not a chunk header); reading stopped there.");
            result.end = WalkEnd::badHeader;
            break;
        }
        IFFChunk chunk;
        chunk.id = QString::fromLatin1(header.constData(), 4);
        chunk.headerOffset = position;
        chunk.size = dialect.size32(header.constData() + 4);

        // Bytes of the body that lie inside the file.
        const uint64_t available = fileSize - position - 8;
        if (chunk.id == dialect.audioChunk) {
            if (!dialect.bigEndian && chunk.size == 0xFFFFFFFFu && result.ds64) chunk.size = result.ds64->dataSize;
        } else if (chunk.size <= IFFChunk::maxPayload) {
            // Read no more than the file holds, so a lying size cannot make us allocate.
            const uint64_t wanted = std::min(chunk.size, available);
            const bool leftForTheTag =
                pictures == PictureRead::sizeAndKind && isID3ChunkID(chunk.id) && wanted > kLoadedID3Bytes;
            if (!leftForTheTag)
                chunk.payload = wanted > 0 ? window.keep(position + 8, static_cast<int64_t>(wanted)) : QByteArray();
        }
        if (chunk.id == QLatin1String("ds64") && chunk.payload && chunk.payload->size() >= 16) {
            const ByteReader body(*chunk.payload);
            result.ds64 = DS64Sizes{body.le64(0), body.le64(8)};
        }
        result.list.append(chunk);

        if (chunk.size > available) {
            warnings << QStringLiteral("Chunk ") + quoted(chunk.id) + QStringLiteral(" says it is ") +
                            QString::number(chunk.size) + QStringLiteral(" bytes but the file ends ") +
                            QString::number(chunk.size - available) + QStringLiteral(" bytes early (truncated file).");
            result.end = WalkEnd::truncated;
            break;
        }
        const uint64_t end = position + 8 + chunk.size;  // <= fileSize
        uint64_t next = end + (chunk.size % 2);

        // A pad byte is taken only when a valid chunk id follows it; an odd chunk followed
        // directly by the next chunk header lost its pad byte.
        if (chunk.size % 2 == 1 && next <= fileSize && fileSize - next >= 4) {
            if (!isChunkID(window.read(next, 4)) && isChunkID(window.read(next - 1, 4))) {
                warnings << QStringLiteral("Chunk ") + quoted(chunk.id) +
                                QStringLiteral(" has an odd size without its pad byte.");
                next -= 1;
            }
        }
        position = next;
    }
    return result;
}

QString note(const IFFChunk& chunk) {
    const QString& id = chunk.id;
    if (id == QLatin1String("fmt ") || id == QLatin1String("COMM")) return QStringLiteral("format");
    if (id == QLatin1String("data") || id == QLatin1String("SSND")) return QStringLiteral("audio samples");
    if (id == QLatin1String("LIST")) {
        if (!chunk.payload) return QStringLiteral("list");
        const QString type = ByteReader(chunk.payload->left(4)).ascii(0, 4);
        return type == QLatin1String("INFO") ? QStringLiteral("INFO tags") : QStringLiteral("list ") + quoted(type);
    }
    if (id == QLatin1String("bext")) return QStringLiteral("Broadcast WAV");
    if (isID3ChunkID(id)) return QStringLiteral("ID3v2 tag");
    if (id == QLatin1String("iXML")) return QStringLiteral("iXML");
    if (id == QLatin1String("_PMX")) return QStringLiteral("XMP");
    if (id == QLatin1String("cue ")) return QStringLiteral("cue points");
    if (id == QLatin1String("smpl")) return QStringLiteral("sampler loop");
    if (id == QLatin1String("acid")) return QStringLiteral("ACID (tempo/loop)");
    if (id == QLatin1String("ds64")) return QStringLiteral("RF64 sizes");
    if (id == QLatin1String("NAME") || id == QLatin1String("AUTH") || id == QLatin1String("(c) ") ||
        id == QLatin1String("ANNO"))
        return QStringLiteral("text");
    if (id == QLatin1String("JUNK") || id == QLatin1String("junk") || id == QLatin1String("PAD ") ||
        id == QLatin1String("FLLR"))
        return QStringLiteral("padding");
    return {};
}

}  // namespace RIFFReader
