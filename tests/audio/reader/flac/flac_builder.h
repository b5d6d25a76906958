/*
 * Builds FLAC streams byte by byte, so tests can make valid files and damaged ones that no encoder
 * writes. The integer writers feed the body builders, block() wraps a body in its four-byte
 * metadata header, and file() joins the marker, the blocks and the trailing frame bytes.
 * id3Padding() makes a tag to put in front of that. The optional length and count arguments
 * replace the computed value in a header, so the header can disagree with the bytes that really
 * follow.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <cstdint>

// Hand-made FLAC metadata for the damaged-file cases.
namespace FLACBuilder {

// Writes the low `bytes` bytes of value, most significant first, and drops any higher bits:
// putBE(out, 0x123456, 2) appends 0x34 0x56.
inline void putBE(QByteArray& out, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.append(char((value >> (8 * i)) & 0xFF));
}
inline void putLE(QByteArray& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xFF));
}

// A negative lengthField means the real body size. Any other value is written instead, cut to 24
// bits, so a header can claim 0xFFFFFF bytes over a three-byte body.
inline QByteArray block(uint8_t type, const QByteArray& body, bool last = false, int64_t lengthField = -1) {
    QByteArray out;
    out.append(char(type | (last ? 0x80 : 0)));
    putBE(out, lengthField >= 0 ? uint64_t(lengthField) : uint64_t(body.size()), 3);
    return out + body;
}

// Both block sizes are 4096 and both frame sizes are zero. The packed word holds a 20-bit rate,
// 3-bit channels minus one, 5-bit depth minus one and a 36-bit sample count; 44100 Hz stereo
// 16-bit gives 44100<<44 | 1<<41 | 15<<36.
inline QByteArray streamInfo(uint32_t rate, int channels, int bits, uint64_t samples, const QByteArray& md5 = {}) {
    QByteArray b;
    putBE(b, 4096, 2);
    putBE(b, 4096, 2);
    putBE(b, 0, 3);
    putBE(b, 0, 3);
    const uint64_t packed =
        uint64_t(rate) << 44 | uint64_t(channels - 1) << 41 | uint64_t(bits - 1) << 36 | (samples & 0xFFFFFFFFFull);
    putBE(b, packed, 8);
    b += md5.isEmpty() ? QByteArray(16, '\0') : md5;
    return b;
}

// Vorbis lengths are little-endian, unlike the block header. countField can claim more entries
// than are written.
inline QByteArray vorbis(const QByteArray& vendor, const QList<QByteArray>& comments, int64_t countField = -1) {
    QByteArray b;
    putLE(b, uint64_t(vendor.size()), 4);
    b += vendor;
    putLE(b, countField >= 0 ? uint64_t(countField) : uint64_t(comments.size()), 4);
    for (const QByteArray& c : comments) {
        putLE(b, uint64_t(c.size()), 4);
        b += c;
    }
    return b;
}

inline QByteArray picture(uint32_t type, const QByteArray& mime, const QByteArray& description, const QByteArray& data,
                          int64_t dataLengthField = -1) {
    QByteArray b;
    putBE(b, type, 4);
    putBE(b, uint64_t(mime.size()), 4);
    b += mime;
    putBE(b, uint64_t(description.size()), 4);
    b += description;
    putBE(b, 16, 4);
    putBE(b, 16, 4);
    putBE(b, 24, 4);
    putBE(b, 0, 4);
    putBE(b, dataLengthField >= 0 ? uint64_t(dataLengthField) : uint64_t(data.size()), 4);
    return b + data;
}

// "fLaC", the blocks, then a few bytes standing for audio frames.
inline QByteArray file(const QList<QByteArray>& blocks, const QByteArray& audio = QByteArray("\xFF\xF8"
                                                                                             "audio",
                                                                                             7)) {
    QByteArray out = "fLaC";
    for (const QByteArray& b : blocks) out += b;
    return out + audio;
}

// An ID3v2.3 tag of exactly `total` bytes (header included) holding padding only.
inline QByteArray id3Padding(int total) {
    // The size counts only the body and is split into four 7-bit bytes. For total 1034 the body is
    // 1024, so the size bytes are 00 00 08 00.
    QByteArray out("ID3\x03\x00\x00", 6);
    const uint64_t size = uint64_t(total - 10);
    out.append(char((size >> 21) & 0x7F))
        .append(char((size >> 14) & 0x7F))
        .append(char((size >> 7) & 0x7F))
        .append(char(size & 0x7F));
    return out + QByteArray(total - 10, '\0');
}

}  // namespace FLACBuilder
