#pragma once

#include <QByteArray>
#include <cstdint>

#include "audio/reader/core/byte_buffer.h"

// Hand-made ID3 bytes for tests, including the damaged kinds no tool writes.
namespace id3test {

inline QByteArray frame22(const char* id, const QByteArray& content) {
    QByteArray out(id, 3);
    ByteBuffer::appendBE24(out, uint32_t(content.size()));
    return out + content;
}

inline QByteArray frame23(const char* id, const QByteArray& content, uint8_t flags1 = 0) {
    QByteArray out(id, 4);
    ByteBuffer::appendBE32(out, uint32_t(content.size()));
    out.append('\0').append(char(flags1));
    return out + content;
}

// A v2.4 frame; `plainSize` stores the size as a plain 32-bit number, as some programs do.
inline QByteArray frame24(const char* id, const QByteArray& content, uint8_t flags1 = 0, bool plainSize = false) {
    QByteArray out(id, 4);
    if (plainSize)
        ByteBuffer::appendBE32(out, uint32_t(content.size()));
    else
        ByteBuffer::appendSynchsafe(out, content.size());
    out.append('\0').append(char(flags1));
    return out + content;
}

inline QByteArray header(uint8_t major, uint8_t flags, int64_t bodySize) {
    QByteArray out("ID3");
    out.append(char(major)).append('\0').append(char(flags));
    ByteBuffer::appendSynchsafe(out, bodySize);
    return out;
}

inline QByteArray makeTag(uint8_t major, const QByteArray& body, uint8_t flags = 0) {
    return header(major, flags, body.size()) + body;
}

// A text frame's content: encoding byte, then the text bytes as given.
inline QByteArray text(const QByteArray& bytes, uint8_t encoding = 0) { return QByteArray(1, char(encoding)) + bytes; }

}  // namespace id3test
