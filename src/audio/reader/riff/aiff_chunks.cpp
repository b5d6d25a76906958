/*
 * Reads an AIFF or AIFF-C chunk list into the metadata record. The COMM chunk supplies channels,
 * frame count, bit depth, an 80-bit float sample rate and, in AIFF-C, the compression type. The
 * dialect's text chunks become editable fields, and ID3 chunks go to the supplied reader. After
 * the walk, the whole list is handed to the tag-chunk check.
 */
#include <cmath>

#include "audio/reader/core/byte_reader.h"
#include "audio/reader/core/tag_key.h"
#include "audio/reader/riff/chunk_parsers.h"
#include "audio/reader/riff/chunk_text.h"
#include "audio/reader/riff/riff_reader.h"

namespace {

// Unknown AIFF-C compression types are shown by their quoted four-character code; both spellings
// of the 32-bit float code are accepted.
QString compressionName(const QString& type) {
    if (type == QLatin1String("NONE")) return QStringLiteral("PCM (big-endian)");
    if (type == QLatin1String("sowt")) return QStringLiteral("PCM (little-endian)");
    if (type == QLatin1String("fl32") || type == QLatin1String("FL32")) return QStringLiteral("32-bit float");
    if (type == QLatin1String("fl64")) return QStringLiteral("64-bit float");
    if (type == QLatin1String("alaw")) return QStringLiteral("A-law");
    if (type == QLatin1String("ulaw")) return QStringLiteral("\u00B5-law");
    if (type == QLatin1String("ima4")) return QStringLiteral("IMA 4:1");
    return QStringLiteral("Compression ") + ChunkText::quoted(type);
}

// Any id other than NAME, AUTH and "(c) " is labelled Annotation, which is how ANNO, the dialect's
// remaining text chunk, gets its label.
QString textLabel(const QString& id) {
    if (id == QLatin1String("NAME")) return QStringLiteral("Name");
    if (id == QLatin1String("AUTH")) return QStringLiteral("Author");
    if (id == QLatin1String("(c) ")) return QStringLiteral("Copyright");
    return QStringLiteral("Annotation");
}

// Scans every tag key for one whose AIFF chunk id matches, taking the first; no match leaves the
// field without a key.
std::optional<TagKey> textTagKey(const QString& id) {
    for (TagKey key : TagKeys::allCases()) {
        if (TagKeys::aiffChunk(key) == id) return key;
    }
    return std::nullopt;
}

// Only zero characters at either end are removed; zeros inside the text stay.
QString trimZeros(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == QChar(0)) ++start;
    while (end > start && text[end - 1] == QChar(0)) --end;
    return text.mid(start, end - start);
}

// COMM layout: channels at 0, frame count at 2, bit depth at 6 and the 80-bit rate at 8, making 18
// bytes the minimum; AIFF-C adds a four-byte compression type at 18.
void readCommon(FileMetadata& meta, const QByteArray& body) {
    const ByteReader r(body);
    if (r.size() < 18) return;
    meta.tech.channels = r.be16(0);
    const uint32_t frames = r.be32(2);
    meta.tech.bitDepth = r.be16(6);
    const double rate = RIFFReader::extended80(r.slice(8, 10));
    // A damaged exponent can give infinity or a rate so small that the duration overflows;
    // neither is a rate, and later arithmetic must not see them.
    if (std::isfinite(rate)) meta.tech.sampleRate = rate;
    // For example, 441000 frames at 44100 Hz give 10 s; a zero or negative rate leaves the
    // duration unset.
    if (rate > 0 && std::isfinite(rate)) {
        const double duration = frames / rate;
        if (std::isfinite(duration)) meta.tech.duration = duration;
    }
    // Plain AIFF has no compression field, so big-endian PCM is set first and replaced only when
    // the AIFF-C field is present.
    meta.tech.codec = QStringLiteral("PCM (big-endian)");
    if (r.size() >= 22) meta.tech.codec = compressionName(r.ascii(18, 4));
}

}  // namespace

namespace RIFFReader {

// The 80-bit extended value is a sign bit, a 15-bit exponent biased by 16383 and a 64-bit mantissa
// with an explicit integer bit. Read as an integer, the mantissa scales by 2^(exponent − 16383 −
// 63), hence 16446. For example, 44100 Hz is stored as exponent 16398 with mantissa 44100·2^48,
// giving 44100·2^48·2^−48. A short input or a zero mantissa gives 0.
double extended80(const QByteArray& bytes) {
    const ByteReader r(bytes);
    if (r.size() < 10) return 0;
    const int exponent = r.be16(0) & 0x7FFF;
    const uint64_t mantissa = uint64_t{r.be32(2)} << 32 | r.be32(6);
    if (mantissa == 0) return 0;
    const double value = std::ldexp(static_cast<double>(mantissa), exponent - 16446);
    return (r.u8(0) & 0x80) ? -value : value;
}

void readAIFF(FileMetadata& meta, const ChunkWalk& walk, const ID3ChunkRead& id3) {
    const QList<IFFChunk>& list = walk.list;
    meta.tech.format = walk.formType == QLatin1String("AIFC") ? QStringLiteral("AIFF-C") : QStringLiteral("AIFF");
    int textIndex = 0;
    for (const IFFChunk& chunk : list) {
        // ID3 chunks are handed over before the payload test, because a large ID3 chunk can come
        // without a loaded body.
        if (isID3ChunkID(chunk.id)) {
            id3(meta, chunk);
            continue;
        }
        // The audio chunk and bodies over the load limit have no payload and are passed over here.
        if (!chunk.payload) continue;
        const QString& id = chunk.id;
        if (id == QLatin1String("COMM")) {
            readCommon(meta, *chunk.payload);
        } else if (IFFDialect::aiff.isTextChunk(id)) {
            const QString text = trimZeros(ChunkText::utf8OrLatin1(*chunk.payload));
            // Each text chunk is kept twice: as a raw id/text pair, and as an editable field
            // numbered in order of appearance.
            meta.aiffText.append({id, text});
            meta.fields.append(TagField{QStringLiteral("AIFF"), id, std::nullopt, text, textLabel(id), textTagKey(id),
                                        textIndex++, true});
        }
    }
    RIFFChunks::checkTagChunks(meta, list, IFFDialect::aiff);
}

}  // namespace RIFFReader
