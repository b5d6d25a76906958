/*
 * Writes integers in fixed byte orders by shifting each byte down and truncating it to char. It
 * also renders a short hex preview by looking up each half of a byte in a digit table.
 */
#include "audio/reader/core/byte_buffer.h"

namespace ByteBuffer {

void appendBE32(QByteArray& data, uint32_t value) {
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    data.append(bytes, 4);
}

void appendLE32(QByteArray& data, uint32_t value) {
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    data.append(bytes, 4);
}

void appendBE24(QByteArray& data, uint32_t value) {
    const char bytes[3] = {char(value >> 16), char(value >> 8), char(value)};
    data.append(bytes, 3);
}

void appendSynchsafe(QByteArray& data, int64_t value) {
    const auto v = static_cast<uint64_t>(value);
    // For example, 300 gives 00 00 02 2C: its low seven bits are 0x2C and the next seven are 0x02.
    const char bytes[4] = {char((v >> 21) & 0x7F), char((v >> 14) & 0x7F), char((v >> 7) & 0x7F), char(v & 0x7F)};
    data.append(bytes, 4);
}

void appendASCII(QByteArray& data, const QString& text) { data.append(text.toUtf8()); }

QString hexPreview(const QByteArray& data) {
    static const char digits[] = "0123456789ABCDEF";
    constexpr qsizetype shown = 24;
    QString out;
    const qsizetype count = qMin(data.size(), shown);
    // Two digits and a blank per byte, plus two for the " …" at the end.
    out.reserve(count * 3 + 2);
    for (qsizetype i = 0; i < count; ++i) {
        const auto byte = static_cast<uint8_t>(data[i]);
        if (i > 0) out.append(QLatin1Char(' '));
        out.append(QLatin1Char(digits[byte >> 4]));
        out.append(QLatin1Char(digits[byte & 0x0F]));
    }
    if (data.size() > shown) out.append(QStringLiteral(" \u2026"));
    return out;
}

}  // namespace ByteBuffer
