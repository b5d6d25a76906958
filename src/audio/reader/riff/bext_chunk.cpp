#include "audio/reader/core/byte_reader.h"
#include "audio/reader/riff/chunk_parsers.h"
#include "audio/reader/riff/chunk_text.h"

// The Broadcast WAV description chunk of EBU Tech 3285, little-endian.
namespace {

constexpr int64_t kMinimumSize = 348;    // up to and including the version word
constexpr int64_t kUMIDEnd = 412;        // 348 + 64
constexpr int64_t kLoudnessEnd = 418;    // three 16-bit loudness words (version 2)
constexpr int64_t kCodingHistory = 602;  // after the 180 reserved bytes
constexpr uint16_t kNoLoudness = 0x7FFF;

// A fixed-width text field: cut at the first zero, UTF-8 else Latin-1, spaces and tabs trimmed.
QString textField(const ByteReader& r, int64_t offset, int64_t width) {
    return ChunkText::trimSpacesAndTabs(ChunkText::utf8OrLatin1(ChunkText::cutAtZero(r.slice(offset, width))));
}

// Hundredths of a unit as a signed 16-bit word; 0x7FFF means no measurement.
std::optional<double> loudness(const ByteReader& r, int64_t offset) {
    const uint16_t word = r.le16(offset);
    if (word == kNoLoudness) return std::nullopt;
    return static_cast<int16_t>(word) / 100.0;
}

QString umid(const ByteReader& r) {
    if (r.size() < kUMIDEnd) return {};
    const QByteArray all = r.slice(kMinimumSize, 64);
    if (all.count('\0') == all.size()) return {};
    return QString::fromLatin1(all.left(32).toHex().toUpper());
}

QString loudnessText(const std::optional<double>& value) { return value ? ChunkText::twoDecimals(*value) : QString(); }

}  // namespace

namespace RIFFChunks {

void readBext(FileMetadata& meta, const QByteArray& body) {
    const ByteReader r(body);
    if (r.size() < kMinimumSize) return;
    BextInfo bext;
    bext.description = textField(r, 0, 256);
    bext.originator = textField(r, 256, 32);
    bext.originatorReference = textField(r, 288, 32);
    bext.originationDate = textField(r, 320, 10);
    bext.originationTime = textField(r, 330, 8);
    bext.timeReference = r.le64(338);
    bext.version = r.le16(346);
    bext.umid = umid(r);
    if (bext.version >= 2 && r.size() >= kLoudnessEnd) {
        bext.loudnessValue = loudness(r, 412);
        bext.loudnessRange = loudness(r, 414);
        bext.maxTruePeak = loudness(r, 416);
    }
    if (r.size() > kCodingHistory) bext.codingHistory = textField(r, kCodingHistory, r.size() - kCodingHistory);

    const struct {
        const char* key;
        const char* label;
        QString value;
    } rows[] = {
        {"Description", "Description", bext.description},
        {"Originator", "Originator", bext.originator},
        {"OriginatorReference", "Originator reference", bext.originatorReference},
        {"OriginationDate", "Origination date", bext.originationDate},
        {"OriginationTime", "Origination time", bext.originationTime},
        {"TimeReference", "Time reference (samples)", QString::number(bext.timeReference)},
        {"Version", "BWF version", QString::number(bext.version)},
        {"UMID", "UMID", bext.umid},
        {"LoudnessValue", "Loudness (LUFS)", loudnessText(bext.loudnessValue)},
        {"LoudnessRange", "Loudness range (LU)", loudnessText(bext.loudnessRange)},
        {"MaxTruePeakLevel", "Max true peak (dBTP)", loudnessText(bext.maxTruePeak)},
        {"CodingHistory", "Coding history", bext.codingHistory},
    };
    int index = 0;
    for (const auto& row : rows) {
        // Only the descriptive texts are patched by the writer; the rest is shown for information.
        const bool editable = index <= 4;
        meta.fields.append(TagField{QStringLiteral("BWF bext"), QString::fromLatin1(row.key), std::nullopt, row.value,
                                    QString::fromLatin1(row.label), std::nullopt, index, editable});
        ++index;
    }
    meta.bext = bext;
}

}  // namespace RIFFChunks
