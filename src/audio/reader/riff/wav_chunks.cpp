/*
 * Interprets a WAV chunk walk. readWAV names the format (WAV, RF64/BW64 WAV, or Broadcast WAV when
 * a bext chunk is present) and notes the first data chunk's size. It then goes through the chunks
 * in order, passing ID3 chunks to the callback and each loaded fmt, LIST INFO, bext, iXML or acid
 * body to its reader. The format reader fills channels, rate, depth, codec and duration, and the
 * acid reader adds a tempo field. The tag chunks are checked last.
 */
#include <cstring>

#include "audio/reader/core/byte_reader.h"
#include "audio/reader/riff/chunk_parsers.h"
#include "audio/reader/riff/chunk_text.h"
#include "audio/reader/riff/riff_reader.h"

namespace {

// Codes not listed show as four-digit hex, so code 0x161 gives "Format 0x0161".
QString formatCodecName(uint16_t code) {
    switch (code) {
        case 1:
            return QStringLiteral("PCM (integer)");
        case 2:
            return QStringLiteral("MS ADPCM");
        case 3:
            return QStringLiteral("IEEE float");
        case 6:
            return QStringLiteral("A-law");
        case 7:
            return QStringLiteral("\u00B5-law");
        case 17:
            return QStringLiteral("IMA ADPCM");
        case 80:
            return QStringLiteral("MPEG");
        case 85:
            return QStringLiteral("MPEG Layer 3");
        default:
            return QStringLiteral("Format 0x") + QString::number(code, 16).toUpper().rightJustified(4, u'0');
    }
}

constexpr uint16_t kExtensible = 0xFFFE;

}  // namespace

namespace RIFFChunks {

void readFormat(FileMetadata& meta, const QByteArray& body, std::optional<uint64_t> dataSize) {
    const ByteReader r(body);
    // Under 16 bytes nothing is set; every field read below lies in bytes 0 to 15.
    if (r.size() < 16) return;
    uint16_t code = r.le16(0);
    meta.tech.channels = r.le16(2);
    meta.tech.sampleRate = r.le32(4);
    const uint32_t byteRate = r.le32(8);
    meta.tech.bitDepth = r.le16(14);
    // The extensible layout keeps valid bits at 18 and the sub-format GUID from 24, so 26 bytes
    // are needed to read its first two bytes; a shorter body keeps code 0xFFFE.
    if (code == kExtensible && r.size() >= 26) {
        code = r.le16(24);  // the first two bytes of the sub-format GUID
        // A zero keeps the container depth from byte 14; 24 valid bits in a 32-bit container shows
        // as 24.
        if (const uint16_t validBits = r.le16(18); validBits != 0) meta.tech.bitDepth = validBits;
        meta.tech.notes << QStringLiteral("WAVE_FORMAT_EXTENSIBLE");
    }
    meta.tech.codec = formatCodecName(code);
    // Duration is the data size over the byte rate: 1,764,000 bytes at 176,400 bytes per second
    // give 10 s. With no data chunk or a zero byte rate it stays unset.
    if (byteRate != 0 && dataSize) meta.tech.duration = double(*dataSize) / double(byteRate);
}

void readAcid(FileMetadata& meta, const QByteArray& body) {
    const ByteReader r(body);
    if (r.size() < 24) return;
    // A little-endian 32-bit float at byte 20; memcpy takes its bits as a float without breaking
    // aliasing rules.
    const uint32_t bits = r.le32(20);
    float tempo = 0;
    std::memcpy(&tempo, &bits, sizeof tempo);
    if (!(tempo > 0 && tempo < 400)) return;  // also passes over NaN
    meta.fields.append(TagField{QStringLiteral("ACID"), QStringLiteral("tempo"), std::nullopt,
                                ChunkText::twoDecimals(tempo), QStringLiteral("ACID tempo (BPM)"), std::nullopt, 0,
                                false});
}

}  // namespace RIFFChunks

namespace RIFFReader {

void readWAV(FileMetadata& meta, const ChunkWalk& walk, const ID3ChunkRead& id3) {
    const QList<IFFChunk>& list = walk.list;
    // Any other form, such as RF64 or BW64, is named with a " WAV" suffix and blocks writing, as
    // does a ds64 chunk in a plain RIFF file.
    const bool plainRIFF = walk.form == QLatin1String("RIFF");
    meta.tech.format = plainRIFF ? QStringLiteral("WAV") : walk.form + QStringLiteral(" WAV");
    if (walk.ds64 || !plainRIFF) {
        meta.blockWriting(QStringLiteral("RF64/BW64 (larger than 4 GB) WAV files are read-only in Cadenzo."));
    }

    // A first pass, because fmt may come before data and readFormat needs data's size; only the
    // first data chunk counts, while a bext anywhere renames the format.
    std::optional<uint64_t> dataSize;
    for (const IFFChunk& chunk : list) {
        if (chunk.id == QLatin1String("bext")) meta.tech.format = QStringLiteral("Broadcast WAV (BWF)");
        if (chunk.id == QLatin1String("data") && !dataSize) dataSize = chunk.size;
    }

    int infoIndex = 0;
    for (const IFFChunk& chunk : list) {
        // ID3 chunks go to the callback whether or not their body was loaded; every other chunk
        // needs a loaded body.
        if (isID3ChunkID(chunk.id)) {
            id3(meta, chunk);
            continue;
        }
        if (!chunk.payload) continue;
        const QByteArray& body = *chunk.payload;
        const QString& id = chunk.id;
        if (id == QLatin1String("fmt ")) {
            RIFFChunks::readFormat(meta, body, dataSize);
        } else if (id == QLatin1String("LIST")) {
            if (body.startsWith("INFO")) RIFFChunks::readInfoList(meta, body, infoIndex);
        } else if (id == QLatin1String("bext")) {
            RIFFChunks::readBext(meta, body);
        } else if (id == QLatin1String("iXML")) {
            RIFFChunks::readIXML(meta, body);
        } else if (id == QLatin1String("acid")) {
            RIFFChunks::readAcid(meta, body);
        }
    }
    // Runs after all reading, always with the WAV dialect whatever the form; it warns and blocks
    // writing for oversized tag chunks or more than one ID3 chunk.
    RIFFChunks::checkTagChunks(meta, list, IFFDialect::wav);
}

}  // namespace RIFFReader
