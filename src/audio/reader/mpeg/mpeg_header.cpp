/*
 * Decodes MPEG audio frame headers and derives technical info from the start of an audio region.
 * analyse takes a small piece, from the preloaded file start when it lies inside, and widens to
 * the full window only when settlesSearch says the piece cannot decide the search. findFirstFrame
 * scans for a header whose successor agrees in version, layer and rate. analyseWindow then sets
 * codec, rate and channels. Duration and bitrate come from a Xing/Info or VBRI frame count when
 * present, else from the region length and the header's bitrate.
 */
#include "audio/reader/mpeg/mpeg_header.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "audio/reader/core/byte_reader.h"
#include "audio/reader/core/tech_info.h"

namespace MPEGHeader {
namespace {

using BitrateTable = std::array<std::array<int, 15>, 3>;

// ISO/IEC 11172-3 bit rates, layers I, II, III; index 0 is free format.
constexpr BitrateTable kV1 = {{
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
}};

// ISO/IEC 13818-3 lower sampling frequencies: layer I, then layers II and III share one list.
constexpr BitrateTable kV2 = {{
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
}};

// Indexed by the header's two sample-rate bits, then divided by 2 for version 2 and by 4 for
// version 2.5.
constexpr std::array<int, 3> kSampleRates = {44100, 48000, 32000};

QString versionText(double version) {
    if (version == 1) return QStringLiteral("1");
    if (version == 2) return QStringLiteral("2");
    return QStringLiteral("2.5");
}

QString layerText(int layer) {
    static const std::array<QString, 3> names = {QStringLiteral("I"), QStringLiteral("II"), QStringLiteral("III")};
    // Relies on parse limiting layers to 1 through 3.
    return names[static_cast<std::size_t>(layer - 1)];
}

// Bytes of side information between the frame header and a Xing/Info tag.
int sideInfoLength(const Frame& frame) {
    // Side information fills 17 or 32 bytes for version 1 and 9 or 17 for the other versions, for
    // mono and for other channel modes.
    if (frame.version == 1) return frame.channels == 1 ? 17 : 32;
    return frame.channels == 1 ? 9 : 17;
}

std::optional<Frame> frameAt(const ByteReader& reader, std::int64_t size, std::int64_t offset) {
    if (offset < 0 || offset + 4 > size) return std::nullopt;
    return parse(reader.u8(offset), reader.u8(offset + 1), reader.u8(offset + 2), reader.u8(offset + 3));
}

// A stray 0xFF 0xEx in tag garbage or pictures decodes as a header now and then, and a
// chance successor would let it pass. Real streams keep version, layer and sample rate
// from frame to frame, so the successor must agree in them.
bool continues(const Frame& first, const Frame& next) {
    return next.version == first.version && next.layer == first.layer && next.sampleRate == first.sampleRate;
}

struct FirstFrame {
    std::int64_t offset = 0;
    Frame frame;
};

std::optional<FirstFrame> findFirstFrame(const ByteReader& reader, std::int64_t size) {
    for (std::int64_t i = 0; i + 4 <= size; ++i) {
        if (reader.u8(i) != 0xFF) continue;  // cheap pre-check: no sync byte, no header
        const auto frame = frameAt(reader, size, i);
        // A length of 4 or less is skipped, so the successor always lies past this header.
        if (!frame || frame->length <= 4) continue;
        const std::int64_t next = i + frame->length;
        // A frame whose successor would fall beyond the window is accepted without that check.
        if (next + 4 > size) return FirstFrame{i, *frame};
        const auto successor = frameAt(reader, size, next);
        if (successor && continues(*frame, *successor)) return FirstFrame{i, *frame};
    }
    return std::nullopt;
}

// The frame count of a Xing/Info or VBRI header in the first frame; absent when it has none.
struct VbrHeader {
    std::uint32_t frames = 0;
};

std::optional<VbrHeader> readXingOrInfo(const ByteReader& reader, std::int64_t size, const FirstFrame& first,
                                        TechInfo& tech) {
    // For version 1 stereo at offset 0, the tag is looked for at byte 36.
    const std::int64_t p = first.offset + 4 + sideInfoLength(first.frame);
    const bool xing = reader.matches(p, "Xing", 4);
    // Twelve bytes are needed: the tag, a flags word and the frame count.
    if ((!xing && !reader.matches(p, "Info", 4)) || size < p + 12) return std::nullopt;
    const std::uint32_t flags = reader.be32(p + 4);
    VbrHeader header;
    // Flag bit 0 marks a frame count; without it the count is 0, and analyseWindow falls back to
    // the header bitrate.
    header.frames = (flags & 1U) != 0 ? reader.be32(p + 8) : 0;
    tech.vbr = xing;
    tech.notes.append(xing ? QStringLiteral("VBR (Xing header)") : QStringLiteral("CBR (LAME Info header)"));
    return header;
}

std::optional<VbrHeader> readVbri(const ByteReader& reader, std::int64_t size, const FirstFrame& first,
                                  TechInfo& tech) {
    // VBRI sits 36 bytes into the frame, and its frame count at 50 needs bytes up to 54.
    const std::int64_t p = first.offset + 36;
    if (!reader.matches(p, "VBRI", 4) || size < first.offset + 54) return std::nullopt;
    tech.vbr = true;
    tech.notes.append(QStringLiteral("VBR (Fraunhofer VBRI header)"));
    return VbrHeader{reader.be32(first.offset + 50)};
}

}  // namespace

std::optional<Frame> parse(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    // The sync check needs 0xFF followed by a byte with its top three bits set.
    if (b0 != 0xFF || b1 < 0xE0) return std::nullopt;
    Frame frame;
    // Version bits 3, 2 and 0 give 1, 2 and 2.5; the value 1 is rejected.
    switch ((b1 >> 3) & 3) {
        case 3:
            frame.version = 1;
            break;
        case 2:
            frame.version = 2;
            break;
        case 0:
            frame.version = 2.5;
            break;
        default:
            return std::nullopt;
    }
    const int layerBits = (b1 >> 1) & 3;
    if (layerBits == 0) return std::nullopt;
    // Layer bits 3, 2 and 1 become layers I, II and III.
    frame.layer = 4 - layerBits;
    const int bitrateIndex = b2 >> 4;
    // Free format (index 0) and index 15 are rejected, so the bitrate is never 0 and the divisions
    // below never divide by zero.
    if (bitrateIndex == 0 || bitrateIndex == 15) return std::nullopt;
    const BitrateTable& table = frame.version == 1 ? kV1 : kV2;
    frame.bitrate = table[static_cast<std::size_t>(frame.layer - 1)][static_cast<std::size_t>(bitrateIndex)];
    const int rateIndex = (b2 >> 2) & 3;
    if (rateIndex == 3) return std::nullopt;
    const int divisor = frame.version == 1 ? 1 : (frame.version == 2 ? 2 : 4);
    frame.sampleRate = kSampleRates[static_cast<std::size_t>(rateIndex)] / divisor;
    frame.padding = (b2 >> 1) & 1;
    frame.channels = (b3 >> 6) == 3 ? 1 : 2;
    if (frame.layer == 1)
        frame.samples = 384;
    else if (frame.layer == 2 || frame.version == 1)
        frame.samples = 1152;
    else
        frame.samples = 576;
    // Integer arithmetic; version 1 layer III at 128 kbps and 44100 Hz gives 144 * 128000 / 44100,
    // which truncates to 417 bytes.
    if (frame.layer == 1)
        frame.length = (12 * frame.bitrate * 1000 / frame.sampleRate + frame.padding) * 4;
    else
        frame.length = (frame.samples / 8) * frame.bitrate * 1000 / frame.sampleRate + frame.padding;
    return frame;
}

void analyseWindow(const QByteArray& window, std::uint64_t regionLength, TechInfo& tech) {
    const ByteReader reader(window);
    const std::int64_t size = window.size();
    const auto first = findFirstFrame(reader, size);
    if (!first) {
        // In that case the codec, rate and duration in tech are left as they were.
        tech.notes.append(QStringLiteral("No MPEG audio frame found in the first 256 KB."));
        return;
    }
    if (first->offset > 0)
        tech.notes.append(QString::number(first->offset) +
                          QStringLiteral(" bytes of non-audio data before the first MPEG frame."));

    const Frame& frame = first->frame;
    tech.codec =
        QStringLiteral("MPEG-") + versionText(frame.version) + QStringLiteral(" Layer ") + layerText(frame.layer);
    tech.sampleRate = frame.sampleRate;
    tech.bitrateKbps = frame.bitrate;
    tech.channels = frame.channels;

    const std::uint64_t offset = static_cast<std::uint64_t>(first->offset);
    // Any bytes before the first frame are excluded from the audio size.
    const std::uint64_t audioBytes = regionLength > offset ? regionLength - offset : 0;

    auto header = readXingOrInfo(reader, size, *first, tech);
    if (!header) header = readVbri(reader, size, *first, tech);

    const std::uint32_t frameCount = header ? header->frames : 0;
    if (frameCount != 0) {
        // For example, 10000 frames of 1152 samples at 44100 Hz last about 261.2 s; 4000000 bytes
        // over that time average about 122.5 kbps.
        tech.duration = static_cast<double>(frameCount) * frame.samples / frame.sampleRate;
        if (tech.duration > 0)
            tech.bitrateKbps = std::round(static_cast<double>(audioBytes) * 8 / tech.duration / 1000);
    } else {
        // Assumes constant bitrate, so 4000000 bytes at 128 kbps gives 250 s.
        tech.duration = static_cast<double>(audioBytes) * 8 / (frame.bitrate * 1000.0);
    }
}

bool settlesSearch(const QByteArray& piece) {
    const ByteReader reader(piece);
    const auto first = findFirstFrame(reader, reader.size());
    // The piece settles the search only if it holds the first frame and the next header, plus 54
    // bytes for a VBRI count, so the full window would give the same result.
    return first && first->offset + first->frame.length + 4 <= reader.size() && first->offset + 54 <= reader.size();
}

void analyse(const FileSource& file, std::uint64_t start, std::uint64_t end, TechInfo& tech,
             const QByteArray& fileStart) {
    const std::uint64_t regionLength = end > start ? end - start : 0;
    const auto length =
        static_cast<std::int64_t>(std::min<std::uint64_t>(regionLength, static_cast<std::uint64_t>(kWindowBytes)));
    // The first frame is nearly always at the start: load a small piece first, and the whole
    // window only when the piece cannot settle the search as the whole window would.
    const std::int64_t nearLength = std::min(length, kFirstReadBytes);
    // The piece is taken from fileStart only when it lies wholly inside those bytes.
    const bool preloaded = start <= static_cast<std::uint64_t>(fileStart.size()) &&
                           static_cast<std::int64_t>(start) + nearLength <= fileStart.size();
    QByteArray window = preloaded ? ByteReader(fileStart).view(static_cast<std::int64_t>(start), nearLength)
                                  : file.read(start, nearLength);
    // A short read means the file ends within the piece, so no wider read is tried.
    if (window.size() == nearLength && nearLength < length && !settlesSearch(window)) window = file.read(start, length);
    analyseWindow(window, regionLength, tech);
}

}  // namespace MPEGHeader
