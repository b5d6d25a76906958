#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// Small hand-built MPEG streams and tag blocks, and the independent tools that make and
// inspect real files.
namespace mpegfixtures {

// One frame: the four header bytes, then zero bytes up to the frame length the header
// states. `body` is copied over the start of the frame's payload (after the header).
QByteArray frame(uint8_t b1, uint8_t b2, uint8_t b3, const QByteArray& body = {});
// `count` copies of one frame.
QByteArray frames(uint8_t b1, uint8_t b2, uint8_t b3, int count);

// A 128-kbit/s 44.1-kHz joint-stereo MPEG-1 layer III frame (417 bytes).
inline QByteArray mpeg1Frame(const QByteArray& body = {}) { return frame(0xFB, 0x90, 0x64, body); }

// An ID3v2.3 tag with one TIT2 frame and `padding` zero bytes.
QByteArray id3v23Tag(const QString& title, int padding = 0);
// A 128-byte ID3v1.1 tag.
QByteArray id3v1Tag(const QString& title, uint8_t track);
// An APEv2 tag of `itemBytes` payload bytes, with or without its header.
QByteArray apeTag(int itemBytes, bool withHeader);
// A Lyrics3v2 block whose size field counts `contentBytes` bytes.
QByteArray lyrics3Block(int contentBytes);

// Writes bytes to a new file in a fresh temporary folder and returns its path.
QString writeTemp(const QByteArray& bytes, const QString& name = QStringLiteral("test.mp3"));

// Runs a program; its standard output when it exits with status 0.
std::optional<QByteArray> run(const QString& program, const QStringList& arguments);
// True when the program is on the PATH (or is an existing absolute path).
bool hasTool(const QString& program);

}  // namespace mpegfixtures
