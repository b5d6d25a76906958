/*
 * Inline helpers that write the byte layout of RIFF/WAV and FORM/AIFF files by hand. They include
 * integer writers in either byte order and a generic chunk builder whose size field and pad byte
 * can be falsified. Form wrappers and bodies for fmt, COMM, SSND, data and a one-frame ID3 tag
 * build on them. The form builders only concatenate already-built chunks, so callers can insert
 * any raw or broken bytes among them.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

// Builders of small hand-made WAV and AIFF files for the damaged-file cases.
namespace IFFBuilder {

// Writes the low `bytes` bytes of value, least significant first; higher bytes are dropped.
inline void putLE(QByteArray& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xFF));
}
// Same bytes as putLE, most significant first.
inline void putBE(QByteArray& out, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.append(char((value >> (8 * i)) & 0xFF));
}

// A chunk with the given size field (by default the body's length) and a pad byte after an
// odd body unless `pad` is false.
inline QByteArray chunk(const QByteArray& id, const QByteArray& body, bool bigEndian = false, bool pad = true,
                        int64_t sizeField = -1) {
    // The size field counts only the body, never the header or pad; any negative sizeField uses
    // the body length.
    QByteArray out = id;
    const uint64_t size = sizeField >= 0 ? uint64_t(sizeField) : uint64_t(body.size());
    bigEndian ? putBE(out, size, 4) : putLE(out, size, 4);
    out += body;
    // The pad byte depends on the real body length, not on sizeField.
    if (pad && body.size() % 2 == 1) out.append('\0');
    return out;
}

inline QByteArray wav(const QList<QByteArray>& chunks, const QByteArray& form = "RIFF") {
    QByteArray body = "WAVE";
    for (const QByteArray& c : chunks) body += c;
    QByteArray out = form;
    // The size field covers the form type and all chunks but not the 8-byte outer header.
    putLE(out, uint64_t(body.size()), 4);
    return out + body;
}

inline QByteArray aiff(const QList<QByteArray>& chunks, const QByteArray& formType = "AIFF") {
    QByteArray body = formType;
    for (const QByteArray& c : chunks) body += c;
    QByteArray out = "FORM";
    putBE(out, uint64_t(body.size()), 4);
    return out + body;
}

inline QByteArray fmtBody(uint16_t code, uint16_t channels, uint32_t rate, uint16_t bits) {
    QByteArray b;
    // Bytes per frame: 2 channels of 16 bits give 4, so 44100 Hz gives a byte rate of 176400.
    const uint16_t align = uint16_t(channels * ((bits + 7) / 8));
    putLE(b, code, 2);
    putLE(b, channels, 2);
    putLE(b, rate, 4);
    putLE(b, uint64_t(rate) * align, 4);
    putLE(b, align, 2);
    putLE(b, bits, 2);
    return b;
}

inline QByteArray fmtChunk() { return chunk("fmt ", fmtBody(1, 2, 44100, 16)); }
inline QByteArray dataChunk(int bytes = 400) { return chunk("data", QByteArray(bytes, '\x01')); }

// An 80-bit extended number for the AIFF sample rate (integers only, enough for rates).
inline QByteArray extended80(uint32_t value) {
    QByteArray out;
    // Zero has no highest bit to normalize on, so it is written as ten zero bytes.
    if (value == 0) return QByteArray(10, '\0');
    int shift = 0;
    uint64_t mantissa = value;
    // Shifts left until bit 63 is set; for 44100 the top bit is bit 15, so shift is 48 and the
    // exponent written is 16383 + 63 - 48 = 16398.
    while (!(mantissa & (uint64_t(1) << 63))) {
        mantissa <<= 1;
        ++shift;
    }
    putBE(out, uint64_t(16383 + 63 - shift), 2);
    putBE(out, mantissa, 8);
    return out;
}

inline QByteArray commBody(uint16_t channels, uint32_t frames, uint16_t bits, uint32_t rate,
                           const QByteArray& compression = {}) {
    QByteArray b;
    putBE(b, channels, 2);
    putBE(b, frames, 4);
    putBE(b, bits, 2);
    b += extended80(rate);
    // The compression ID is appended only when given, followed by two zero bytes.
    if (!compression.isEmpty()) b += compression + QByteArray(2, '\0');
    return b;
}

inline QByteArray ssndChunk(int bytes = 400) {
    // The first 8 body bytes are the SSND offset and block-size words, both zero; the samples
    // follow.
    return chunk("SSND", QByteArray(8, '\0') + QByteArray(bytes, '\x02'), true);
}

// A minimal ID3v2.3 tag with one title frame.
inline QByteArray id3Tag(const QByteArray& title) {
    QByteArray frame = "TIT2";
    // The frame size counts the encoding byte plus the title.
    putBE(frame, uint64_t(title.size() + 1), 4);
    // Two zero flag bytes, then encoding byte 0 before the title.
    frame += QByteArray(2, '\0');
    frame += '\0' + title;
    QByteArray out = "ID3";
    out += QByteArray("\x03\x00\x00", 3);
    const uint64_t size = uint64_t(frame.size());
    // The tag size is spread over four bytes of seven bits each; a title "T" gives a 12-byte frame
    // and size bytes 0, 0, 0, 12.
    out.append(char((size >> 21) & 0x7F))
        .append(char((size >> 14) & 0x7F))
        .append(char((size >> 7) & 0x7F))
        .append(char(size & 0x7F));
    return out + frame;
}

}  // namespace IFFBuilder
