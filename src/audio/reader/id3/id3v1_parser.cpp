/*
 * Reads the fixed 128-byte ID3v1 layout and turns it into tag fields marked with the source
 * "ID3v1". `parseV1` cuts the text fields at fixed offsets, recognises the v1.1 track byte and
 * reads the genre byte. `fieldsV1` then always gives title, artist, album, year and comment, plus
 * track and genre when they are set.
 */
#include <cstring>

#include "audio/reader/core/byte_reader.h"
#include "audio/reader/core/id3_genres.h"
#include "audio/reader/core/id3_text.h"
#include "audio/reader/id3/id3_parser.h"

namespace ID3Parser {

namespace {

// A fixed-width text field: cut at the first zero byte, Latin-1, blanks trimmed.
QString v1Text(const QByteArray& bytes, qsizetype offset, qsizetype length) {
    // Callers must keep offset plus length within the buffer; every call here stays inside the 128
    // bytes that `parseV1` has checked.
    const char* start = bytes.constData() + offset;
    const void* zero = std::memchr(start, 0, static_cast<size_t>(length));
    const qsizetype used = zero ? static_cast<const char*>(zero) - start : length;
    return ID3Text::trimBlanks(QString::fromLatin1(start, used));
}

TagField v1Field(const QString& key, const QString& label, const QString& value, TagKey tagKey) {
    TagField field;
    field.source = QStringLiteral("ID3v1");
    field.key = key;
    field.value = value;
    field.label = label;
    field.tagKey = tagKey;
    return field;
}

}  // namespace

std::optional<ID3v1Tag> parseV1(const QByteArray& bytes) {
    if (bytes.size() != 128 || !bytes.startsWith("TAG")) return std::nullopt;
    ID3v1Tag tag;
    tag.title = v1Text(bytes, 3, 30);
    tag.artist = v1Text(bytes, 33, 30);
    tag.album = v1Text(bytes, 63, 30);
    tag.year = v1Text(bytes, 93, 4);
    const auto byte = [&](int i) { return static_cast<uint8_t>(bytes[i]); };
    // For example, byte 125 = 0 and byte 126 = 7 give track 7 and a 28-byte comment. When both
    // bytes are zero, the 30-byte comment is read, and the zero cut makes it end at the same
    // place.
    if (byte(125) == 0 && byte(126) != 0) {  // ID3v1.1: the comment's last two bytes hold the track
        tag.comment = v1Text(bytes, 97, 28);
        tag.track = byte(126);
    } else {
        tag.comment = v1Text(bytes, 97, 30);
    }
    tag.genre = byte(127);
    return tag;
}

QList<TagField> fieldsV1(const ID3v1Tag& tag) {
    QList<TagField> out = {
        v1Field(QStringLiteral("Title"), QStringLiteral("Title"), tag.title, TagKey::title),
        v1Field(QStringLiteral("Artist"), QStringLiteral("Artist"), tag.artist, TagKey::artist),
        v1Field(QStringLiteral("Album"), QStringLiteral("Album"), tag.album, TagKey::album),
        v1Field(QStringLiteral("Year"), QStringLiteral("Year"), tag.year, TagKey::year),
        v1Field(QStringLiteral("Comment"), QStringLiteral("Comment"), tag.comment, TagKey::comment),
    };
    // Track 0 means the tag has no track, so no field is added; a set genre byte of 255 likewise
    // gives no genre field below.
    if (tag.track != 0)
        out.append(v1Field(QStringLiteral("Track"), QStringLiteral("Track number"), QString::number(tag.track),
                           TagKey::track));
    if (tag.genre != 255)
        out.append(
            v1Field(QStringLiteral("Genre"), QStringLiteral("Genre"), ID3Genres::name(tag.genre), TagKey::genre));
    return out;
}

}  // namespace ID3Parser
