#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>

// The text encodings of ID3v2 (the byte that begins a text frame), shared by the ID3 reader
// and writer so that what is written reads back the same:
//   0 ISO-8859-1, 1 UTF-16 with byte-order mark, 2 UTF-16 big-endian, 3 UTF-8.
// Any other encoding byte is treated as 0.
namespace ID3Text {

constexpr uint8_t latin1 = 0;
constexpr uint8_t utf16 = 1;
constexpr uint8_t utf16BE = 2;
constexpr uint8_t utf8 = 3;

// The text of the bytes; removes nothing (zero bytes become U+0000). UTF-16 input with an odd
// byte count loses its last byte; unpaired surrogates become U+FFFD.
QString decode(const QByteArray& data, uint8_t encoding);
// The text up to the first terminator of the encoding, and the bytes after that terminator
// (a view sharing the buffer of `data`, see ByteReader::view).
std::pair<QString, QByteArray> split(const QByteArray& data, uint8_t encoding);
// Every string of a text frame's content (encoding byte, then terminator-separated strings).
QStringList values(const QByteArray& content);
// The bytes of the text, without terminator. Characters outside ISO-8859-1 become "?" in
// encoding 0 (isLatin1 tells beforehand).
QByteArray encode(const QString& text, uint8_t encoding);
QByteArray terminator(uint8_t encoding);
// The text without U+0000 characters at either end (left over from terminators).
QString trimZeros(const QString& text);
// The text without blanks, tabs and other space separators (such as U+00A0) at either end;
// line breaks stay.
QString trimBlanks(const QString& text);
int terminatorLength(uint8_t encoding);
bool isLatin1(const QString& text);

}  // namespace ID3Text
