/*
 * Defines the two dialect constants and the helpers they share. WAV is little-endian, keeps its
 * text in a LIST INFO chunk and has no standalone text chunks. AIFF is big-endian with four
 * standalone text chunks. Each dialect lists the chunks removed when all tags are dropped.
 */
#include "audio/reader/riff/iff_dialect.h"

#include <QByteArray>
#include <algorithm>

namespace {

constexpr QLatin1String kAIFFText[] = {QLatin1String("NAME"), QLatin1String("AUTH"), QLatin1String("(c) "),
                                       QLatin1String("ANNO")};
constexpr QLatin1String kWAVStripped[] = {QLatin1String("bext"), QLatin1String("iXML"), QLatin1String("_PMX"),
                                          QLatin1String("id3 "), QLatin1String("ID3 ")};
constexpr QLatin1String kAIFFStripped[] = {QLatin1String("NAME"), QLatin1String("AUTH"), QLatin1String("(c) "),
                                           QLatin1String("ANNO"), QLatin1String("ID3 "), QLatin1String("id3 ")};

bool contains(std::span<const QLatin1String> ids, const QString& id) {
    return std::any_of(ids.begin(), ids.end(), [&](QLatin1String candidate) { return id == candidate; });
}

}  // namespace

// The positional initialiser follows the member order of IFFDialect, from container through
// strippedChunks. Reordering those members would silently change what each value means.
const IFFDialect IFFDialect::wav{
    AudioContainer::wav, false, QLatin1String("data"), QLatin1String("fmt "), QLatin1String("id3 "), true, {},
    kWAVStripped};

const IFFDialect IFFDialect::aiff{
    AudioContainer::aiff, true, QLatin1String("SSND"), QLatin1String("COMM"), QLatin1String("ID3 "), false, kAIFFText,
    kAIFFStripped};

// Each byte is widened as unsigned first, so bytes of 0x80 and above do not sign-extend. For
// example, bytes 00 00 01 00 read as 256 in AIFF and as 65536 in WAV.
uint32_t IFFDialect::size32(const char* bytes) const {
    const auto b = [bytes](int i) { return uint32_t{static_cast<uint8_t>(bytes[i])}; };
    return bigEndian ? (b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3)) : (b(3) << 24 | b(2) << 16 | b(1) << 8 | b(0));
}

// Inverse of size32: writes the four bytes in the same dialect order, most significant first for
// AIFF.
void IFFDialect::appendSize32(QByteArray& out, uint32_t value) const {
    for (int i = 0; i < 4; ++i) {
        const int shift = bigEndian ? 24 - 8 * i : 8 * i;
        out.append(static_cast<char>((value >> shift) & 0xFF));
    }
}

bool IFFDialect::isTextChunk(const QString& id) const { return contains(textChunks, id); }

bool IFFDialect::isStripped(const QString& id) const { return contains(strippedChunks, id); }

bool isID3ChunkID(const QString& id) { return id == QLatin1String("ID3 ") || id == QLatin1String("id3 "); }
