#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// Appending numbers and text to a byte buffer the way the tag writers lay them out, and a
// short hexadecimal view of bytes for the user.
namespace ByteBuffer {

void appendBE32(QByteArray& data, uint32_t value);
void appendLE32(QByteArray& data, uint32_t value);
// The low 24 bits, most significant first; higher bits are dropped.
void appendBE24(QByteArray& data, uint32_t value);
// Four bytes of seven bits each (bits 21-27, 14-20, 7-13, 0-6); bits above 27 are dropped.
void appendSynchsafe(QByteArray& data, int64_t value);
// The text's UTF-8 bytes exactly, without terminator.
void appendASCII(QByteArray& data, const QString& text);

// The first 24 bytes as upper-case hex pairs separated by blanks, then " …" when there are more.
QString hexPreview(const QByteArray& data);

}  // namespace ByteBuffer
