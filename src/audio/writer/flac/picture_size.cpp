#include "audio/writer/flac/picture_size.h"

#include <cstdint>

namespace TagWriter {

namespace {

// Read from the header of the formats pictures in tags come in (PNG, JPEG, GIF, BMP), without
// an image library: the writer has no use for pixels, and the library's load costs every
// program that writes tags time at start.

std::uint32_t bigEndian(const QByteArray& b, qsizetype at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | static_cast<std::uint8_t>(b[at + i]);
    return value;
}

std::uint32_t littleEndian(const QByteArray& b, qsizetype at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(b[at + i]);
    return value;
}

std::optional<QSize> sized(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return std::nullopt;
    return QSize(static_cast<int>(width), static_cast<int>(height));
}

std::optional<QSize> jpegSize(const QByteArray& b) {
    // Segment by segment up to the frame header (a start-of-frame marker other than those that
    // share its range: DHT C4, JPG C8, DAC CC).
    qsizetype at = 2;
    while (at + 4 <= b.size()) {
        if (static_cast<std::uint8_t>(b[at]) != 0xFF) return std::nullopt;
        const std::uint8_t marker = static_cast<std::uint8_t>(b[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            at += 2;
            continue;
        }
        const std::uint32_t length = bigEndian(b, at + 2, 2);
        if (length < 2) return std::nullopt;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (at + 9 > b.size()) return std::nullopt;
            return sized(bigEndian(b, at + 7, 2), bigEndian(b, at + 5, 2));
        }
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<QSize> pixelSize(const QByteArray& image) {
    const QByteArray& b = image;
    if (b.startsWith("\x89PNG\r\n\x1a\n") && b.size() >= 24 && b.mid(12, 4) == "IHDR")
        return sized(bigEndian(b, 16, 4), bigEndian(b, 20, 4));
    if (b.startsWith("\xFF\xD8")) return jpegSize(b);
    if ((b.startsWith("GIF87a") || b.startsWith("GIF89a")) && b.size() >= 10)
        return sized(littleEndian(b, 6, 2), littleEndian(b, 8, 2));
    if (b.startsWith("BM") && b.size() >= 26) {
        if (littleEndian(b, 14, 4) == 12)  // the old core header: 16-bit sizes
            return sized(littleEndian(b, 18, 2), littleEndian(b, 20, 2));
        const auto height = static_cast<std::int32_t>(littleEndian(b, 22, 4));  // negative: stored top down
        return sized(static_cast<std::int32_t>(littleEndian(b, 18, 4)), height < 0 ? -std::int64_t(height) : height);
    }
    return std::nullopt;
}

}  // namespace TagWriter
