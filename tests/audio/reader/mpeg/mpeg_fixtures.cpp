/*
 * Builds the byte blocks that the MPEG tests read, and provides helpers that write them to
 * temporary files and run outside programs. Each builder returns a new QByteArray whose size is
 * fixed by its format, so tests can compute offsets and expected lengths from the arguments.
 */
#include "mpeg_fixtures.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "audio/reader/core/byte_buffer.h"
#include "audio/reader/mpeg/mpeg_header.h"
#include "support/temp_env.h"

namespace mpegfixtures {

QByteArray frame(uint8_t b1, uint8_t b2, uint8_t b3, const QByteArray& body) {
    const auto header = MPEGHeader::parse(0xFF, b1, b2, b3);
    // A header that does not parse still gives 4 bytes plus the body, so tests can build frames
    // with invalid headers.
    const int length = header ? header->length : 4 + static_cast<int>(body.size());
    QByteArray bytes(length, '\0');
    bytes[0] = static_cast<char>(0xFF);
    bytes[1] = static_cast<char>(b1);
    bytes[2] = static_cast<char>(b2);
    bytes[3] = static_cast<char>(b3);
    // replace puts the whole body over at most length - 4 bytes, so a long body grows the array;
    // resize then cuts it back to the frame length.
    bytes.replace(4, std::min<qsizetype>(body.size(), length - 4), body);
    bytes.resize(length);
    return bytes;
}

QByteArray frames(uint8_t b1, uint8_t b2, uint8_t b3, int count) { return frame(b1, b2, b3).repeated(count); }

// The tag is 10 header bytes plus a 10-byte frame header, the encoding byte, the title and the
// padding; for example, "Front" with 100 padding bytes gives 126 bytes.
QByteArray id3v23Tag(const QString& title, int padding) {
    QByteArray body;
    QByteArray text = QByteArray(1, '\0') + title.toLatin1();
    body.append("TIT2");
    ByteBuffer::appendBE32(body, static_cast<uint32_t>(text.size()));
    body.append(2, '\0');
    body.append(text);
    body.append(padding, '\0');
    QByteArray tag("ID3\x03\x00\x00", 6);
    ByteBuffer::appendSynchsafe(tag, body.size());
    return tag + body;
}

QByteArray id3v1Tag(const QString& title, uint8_t track) {
    QByteArray tag(128, '\0');
    tag.replace(0, 3, "TAG");
    const QByteArray text = title.toLatin1().left(30);
    tag.replace(3, text.size(), text);
    // Putting the track in byte 126 and leaving byte 125 zero makes this ID3v1.1; genre 255 means
    // none.
    tag[126] = static_cast<char>(track);
    tag[127] = static_cast<char>(255);
    return tag;
}

QByteArray apeTag(int itemBytes, bool withHeader) {
    // The size field counts the items and the footer, not the header.
    const auto block = [&](bool isHeader) {
        QByteArray bytes("APETAGEX");
        ByteBuffer::appendLE32(bytes, 2000);
        ByteBuffer::appendLE32(bytes, static_cast<uint32_t>(itemBytes + 32));
        ByteBuffer::appendLE32(bytes, 0);
        // Bit 31 says the tag has a header and bit 29 marks this block as the header; each block
        // is 32 bytes.
        uint32_t flags = withHeader ? 0x80000000U : 0;
        if (isHeader) flags |= 0x20000000U;
        ByteBuffer::appendLE32(bytes, flags);
        bytes.append(8, '\0');
        return bytes;
    };
    QByteArray tag;
    if (withHeader) tag += block(true);
    tag += QByteArray(itemBytes, 'a');
    tag += block(false);
    return tag;
}

QByteArray lyrics3Block(int contentBytes) {
    QByteArray content("LYRICSBEGIN");
    content.append(QByteArray(std::max(0, contentBytes - 11), 'x'));
    // When contentBytes is under 11, resize also cuts into the LYRICSBEGIN marker.
    content.resize(contentBytes);
    const QByteArray digits = QByteArray::number(contentBytes).rightJustified(6, '0');
    return content + digits + "LYRICS200";
}

QString writeTemp(const QByteArray& bytes, const QString& name) {
    const QString path = testsupport::makeTempDir(QStringLiteral("mpeg")) + QLatin1Char('/') + name;
    QFile file(path);
    // An empty path means the open failed or the write was short.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    return path;
}

std::optional<QByteArray> run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // The wait times out after two minutes; a timeout, a crash and a non-zero exit code all give
    // nullopt.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

bool hasTool(const QString& program) {
    if (program.startsWith(QLatin1Char('/'))) return QFile::exists(program);
    return !QStandardPaths::findExecutable(program).isEmpty();
}

}  // namespace mpegfixtures
