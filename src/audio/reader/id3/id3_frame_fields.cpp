/*
 * Turns the frames of a parsed ID3v2 tag into display fields and pictures. `fields` walks the
 * frames in order, has `view` build what each frame shows by its id, then stamps each field with
 * the tag's source, the frame id and how many earlier frames share that id. `view` hands each
 * frame to a small builder: user text, comment or lyrics, attached picture, user URL, other URL
 * and text frames, owner-plus-data frames, the rating frame, and a byte count with a hex preview
 * for anything else. `pictureHeadComplete` reuses the same APIC splitting that `attachedPicture`
 * uses.
 */
#include "audio/reader/core/byte_buffer.h"
#include "audio/reader/core/byte_count.h"
#include "audio/reader/core/byte_reader.h"
#include "audio/reader/core/id3_genres.h"
#include "audio/reader/core/id3_text.h"
#include "audio/reader/core/tag_key.h"
#include "audio/reader/id3/id3_parser.h"

namespace ID3Parser {

namespace {

// The separator between the parts of a shown value, such as a picture's type, MIME type and size.
const QString dot = QStringLiteral(" \u00B7 ");

// What one frame shows; `field` absent when the frame gives none.
struct FrameView {
    std::optional<TagField> field;
    std::optional<Picture> picture;
};

// Fields built here are always read-only and have no tag key; the descriptor is set only when one
// is passed.
TagField infoField(const QString& label, const QString& value, std::optional<QString> descriptor = std::nullopt) {
    TagField field;
    field.label = label;
    field.value = value;
    field.descriptor = std::move(descriptor);
    field.editable = false;
    return field;
}

// The encoding byte is put back in front of the bytes after the description, so `ID3Text::values`
// decodes them with the frame's encoding, as it does for whole text frames. The tag key is looked
// up by the description, and the label falls back to "Custom text" when the description is empty.
FrameView customText(const QByteArray& content, uint8_t encoding) {
    auto [description, rest] = ID3Text::split(content.mid(1), encoding);
    TagField field;
    field.descriptor = description;
    field.value = ID3Text::values(content.left(1) + rest).join(QStringLiteral("; "));
    field.label = description.isEmpty() ? QStringLiteral("Custom text") : description;
    field.tagKey = TagKeys::fromID3(QStringLiteral("TXXX"), description);
    return {field, std::nullopt};
}

// COMM and USLT: encoding, three-byte language, description, text.
FrameView commentOrLyrics(const QString& id, const QByteArray& content, uint8_t encoding) {
    // With fewer than 4 bytes there is no room for the encoding and language, so the frame shows
    // nothing.
    if (content.size() < 4) return {};
    const QString language = ByteReader(content).ascii(1, 3);
    auto [description, textBytes] = ID3Text::split(content.mid(4), encoding);
    const bool comment = id == u"COMM";
    const bool iTunes = description.startsWith(QStringLiteral("iTun"));  // iTunes' private numbers
    TagField field;
    // Joining the description and the language keeps the descriptors apart for two frames that
    // differ only in language.
    field.descriptor = description + QLatin1Char('|') + language;
    field.value = ID3Text::trimZeros(ID3Text::decode(textBytes, encoding));
    field.label = comment ? QStringLiteral("Comment") : QStringLiteral("Lyrics");
    if (!description.isEmpty()) field.label += QStringLiteral(" (") + description + QLatin1Char(')');
    // Descriptions starting with "iTun" get no tag key and cannot be edited. A lyrics frame
    // otherwise always maps to lyrics, but a comment maps to the comment key only when its
    // description is empty.
    if (!iTunes) {
        if (!comment)
            field.tagKey = TagKey::lyrics;
        else if (description.isEmpty())
            field.tagKey = TagKey::comment;
    }
    field.editable = !iTunes;
    return {field, std::nullopt};
}

// An APIC frame's content in its parts; absent when its MIME type does not end (no picture).
struct PictureParts {
    QString mime;
    uint8_t type = 0;
    QString description;
    QByteArray image;  // a view of the content's bytes
};

// The layout is: encoding byte, Latin-1 MIME type up to its terminator, one picture-type byte, a
// description in the frame's encoding, and the image. When nothing follows the MIME type there is
// no picture, but the image itself may be empty.
std::optional<PictureParts> pictureParts(const QByteArray& content) {
    if (content.isEmpty()) return std::nullopt;
    const auto encoding = static_cast<uint8_t>(content[0]);
    auto [mime, rest] = ID3Text::split(ByteReader(content).view(1, content.size() - 1), ID3Text::latin1);
    if (rest.isEmpty()) return std::nullopt;
    const auto type = static_cast<uint8_t>(rest.at(0));
    auto [description, image] = ID3Text::split(ByteReader(rest).view(1, rest.size() - 1), encoding);
    return PictureParts{std::move(mime), type, std::move(description), std::move(image)};
}

// The picture's bytes stay views of the frame's: a cover is not copied on its way to the record.
// A frame whose image was left unread gives the picture's size without bytes.
FrameView attachedPicture(const QByteArray& content, int64_t unreadBytes) {
    std::optional<PictureParts> parts = pictureParts(content);
    if (!parts) return {};
    Picture picture;
    picture.type = parts->type;
    picture.mime = parts->mime.isEmpty() ? QStringLiteral("image/jpeg") : parts->mime;
    picture.description = parts->description;
    // A frame cut after its head reports the held image bytes plus the unread ones. For example, a
    // 1024-byte head whose image starts at byte 30 holds 994 image bytes; with 50000 unread, the
    // picture's size is 50994.
    if (unreadBytes > 0)
        picture.unreadSize = parts->image.size() + unreadBytes;
    else
        picture.data = parts->image;
    TagField field =
        infoField(QStringLiteral("Picture"),
                  picture.typeName() + dot + parts->mime + dot + ByteCount::fileStyle(uint64_t(picture.size())),
                  parts->description);
    return {field, picture};
}

FrameView customURL(const QByteArray& content, uint8_t encoding) {
    // The description is decoded in the frame's encoding, but the URL is always read as UTF-8.
    auto [description, url] = ID3Text::split(content.mid(1), encoding);
    const QString label =
        description.isEmpty() ? QStringLiteral("URL") : QStringLiteral("URL (") + description + QLatin1Char(')');
    return {infoField(label, QString::fromUtf8(url), description), std::nullopt};
}

FrameView textFrame(const QString& id, const QString& label, const QByteArray& content) {
    QStringList texts = ID3Text::values(content);
    // Each TCON value is passed through the genre resolver before the values are joined with "; ".
    if (id == u"TCON")
        for (QString& text : texts) text = ID3Genres::resolve(text);
    TagField field;
    field.value = texts.join(QStringLiteral("; "));
    field.label = label;
    field.tagKey = TagKeys::fromID3(id);
    return {field, std::nullopt};
}

// UFID, PRIV and GEOB: an owner text, then data.
FrameView ownedData(const QString& label, const QByteArray& content) {
    // The owner is Latin-1 text up to its terminator; only the size of the data after it is shown.
    auto [owner, data] = ID3Text::split(content, ID3Text::latin1);
    const QString count = QString::number(data.size()) + QStringLiteral(" bytes");
    return {infoField(label, owner.isEmpty() ? count : owner + dot + count, owner), std::nullopt};
}

FrameView popularimeter(const QString& label, const QByteArray& content) {
    auto [email, rest] = ID3Text::split(content, ID3Text::latin1);
    // Only the first byte after the email is read. For example, a byte of 0xC4 gives "196/255",
    // and no byte at all gives "0/255".
    const int rating = rest.isEmpty() ? 0 : static_cast<uint8_t>(rest.at(0));
    QString value = QString::number(rating) + QStringLiteral("/255");
    if (!email.isEmpty()) value += dot + email;
    return {infoField(label, value, email), std::nullopt};
}

FrameView view(const ID3Frame& frame, const QString& label) {
    const QByteArray& content = frame.content;
    const QString& id = frame.id;
    // Compressed or encrypted content cannot be decoded, so this check comes first and shows only
    // the byte count.
    if (frame.opaque)
        return {
            infoField(label,
                      QStringLiteral("(compressed or encrypted, %1 bytes \u2014 kept unchanged)").arg(content.size())),
            std::nullopt};
    // An empty frame reads as encoding 0; the builders that need content check for emptiness
    // themselves.
    const uint8_t encoding = content.isEmpty() ? 0 : static_cast<uint8_t>(content[0]);
    // TXXX and WXXX are tested before the generic "T" and "W" prefixes; otherwise they would fall
    // into the plain text and URL builders.
    if (id == u"TXXX") return content.isEmpty() ? FrameView{} : customText(content, encoding);
    if (id == u"COMM" || id == u"USLT") return commentOrLyrics(id, content, encoding);
    if (id == u"APIC") return attachedPicture(content, frame.unreadBytes);
    if (id == u"WXXX") return content.isEmpty() ? FrameView{} : customURL(content, encoding);
    // Other URL frames are read as UTF-8 with trailing zeros trimmed.
    if (id.startsWith(u'W')) return {infoField(label, ID3Text::trimZeros(QString::fromUtf8(content))), std::nullopt};
    if (id.startsWith(u'T')) return textFrame(id, label, content);
    if (id == u"UFID" || id == u"PRIV" || id == u"GEOB") return ownedData(label, content);
    if (id == u"POPM") return popularimeter(label, content);
    return {infoField(label, QString::number(content.size()) + QStringLiteral(" bytes \u00B7 ") +
                                 ByteBuffer::hexPreview(content)),
            std::nullopt};
}

}  // namespace

// This is true only when the bytes reach past the description into at least one image byte. The
// ID3v2 walk reads a picture frame whole when it is false.
bool pictureHeadComplete(const QByteArray& head) {
    const std::optional<PictureParts> parts = pictureParts(head);
    return parts && !parts->image.isEmpty();
}

QString source(const ID3Tag& tag) { return QStringLiteral("ID3v2.") + QString::number(tag.major); }

Fields fields(const ID3Tag& tag) {
    Fields out;
    const QString tagSource = source(tag);
    QHash<QString, int> seen;
    for (const ID3Frame& frame : tag.frames) {
        // For example, two COMM frames get index 0 and 1, even if a frame between them with the
        // same id gave no field.
        const int index = seen[frame.id]++;  // counts frames that give no field as well
        // Frames whose id has no display name are labelled with the id itself.
        FrameView shown = view(frame, frameNames().value(frame.id, frame.id));
        // A picture is kept even when a later frame with the same id gives no field.
        if (shown.picture) out.pictures.append(std::move(*shown.picture));
        if (!shown.field) continue;
        TagField& field = *shown.field;
        field.source = tagSource;
        field.key = frame.id;
        field.index = index;
        out.fields.append(std::move(field));
    }
    return out;
}

}  // namespace ID3Parser
