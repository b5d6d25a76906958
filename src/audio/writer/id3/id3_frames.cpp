/*
 * Builds single ID3v2 frame contents as byte arrays that begin with a text-encoding byte, and
 * converts existing frames between versions 2.3 and 2.4. The builders choose an encoding with
 * textEncoding or latin1OrUTF16, encode through ID3Text, and wrap the result with frameOf.
 * frameMatches decides which frames hold a tag key. convert maps the date frames, joins 2.4-only
 * multi-value frames for 2.3, and re-encodes text in encodings that 2.3 lacks.
 */
#include "audio/writer/id3/id3_frames.h"

#include <QSet>

#include "audio/reader/core/id3_text.h"

namespace TagWriter {

namespace {

// Every text-bearing frame built here starts with the encoding byte, followed by the encoded
// fields.
QByteArray withEncoding(std::uint8_t encoding, const QByteArray& rest) {
    QByteArray content;
    content.append(static_cast<char>(encoding));
    content.append(rest);
    return content;
}

ID3Frame frameOf(const QString& id, QByteArray content) {
    ID3Frame frame;
    frame.id = id;
    frame.content = std::move(content);
    return frame;
}

// Encoding 0 when the text fits ISO-8859-1, else 1: what version 2.3 can hold.
std::uint8_t latin1OrUTF16(const QString& text) { return ID3Text::isLatin1(text) ? ID3Text::latin1 : ID3Text::utf16; }

// Always uses a 2.3 encoding whatever the target; only convert calls it, and only for frames going
// to 2.3.
ID3Frame latin1OrUTF16Frame(const QString& id, const QString& text) {
    const std::uint8_t enc = latin1OrUTF16(text);
    return frameOf(id, withEncoding(enc, ID3Text::encode(text, enc)));
}

// Empty when the frame yields no values.
QString firstText(const ID3Frame& frame) {
    const QStringList values = ID3Text::values(frame.content);
    return values.isEmpty() ? QString() : values.first();
}

// Three language bytes: the given language followed by "eng", cut to three characters. A
// damaged language that is not plain ASCII letters becomes "eng", so the field stays three bytes.
QByteArray languageBytes(const QString& lang) {
    // Appending "eng" gives short or empty languages three characters: "" becomes "eng", "fra"
    // stays "fra", and "1ab" falls back to "eng".
    const QString three = (lang + QStringLiteral("eng")).left(3);
    for (QChar c : three) {
        if (c.unicode() > 0x7F || !c.isLetter()) return QByteArrayLiteral("eng");
    }
    return three.toLatin1();
}

// Precondition: non-empty content, which every caller checks first.
std::uint8_t encodingByte(const ID3Frame& frame) { return static_cast<std::uint8_t>(frame.content.at(0)); }

}  // namespace

std::uint8_t textEncoding(const QString& text, std::uint8_t major) {
    // Any major version above 3 gets UTF-8.
    if (major > 3) return ID3Text::utf8;
    return latin1OrUTF16(text);
}

ID3Frame textFrame(const QString& id, const QString& value, std::uint8_t major) {
    const std::uint8_t enc = textEncoding(value, major);
    return frameOf(id, withEncoding(enc, ID3Text::encode(value, enc)));
}

ID3Frame describedFrame(const QString& id, const QString& desc, const std::optional<QString>& lang,
                        const QString& value, std::uint8_t major) {
    // One encoding serves both description and value, chosen from their concatenation, so a
    // non-Latin-1 character in either makes both UTF-16 in 2.3. Layout: encoding byte, optional
    // three language bytes, description, terminator, then the value without a terminator.
    const std::uint8_t enc = textEncoding(desc + value, major);
    QByteArray rest;
    if (lang) rest.append(languageBytes(*lang));
    rest.append(ID3Text::encode(desc, enc));
    rest.append(ID3Text::terminator(enc));
    rest.append(ID3Text::encode(value, enc));
    return frameOf(id, withEncoding(enc, rest));
}

// Bytes: encoding 0, MIME, zero, picture type 3, zero for the empty description, then the image
// data, so pictureType in the builder reads 3 from it.
ID3Frame pictureFrame(const QByteArray& image, const QString& mime) {
    QByteArray content;
    content.append('\0');
    content.append(ID3Text::encode(mime, ID3Text::latin1));
    content.append('\0');
    content.append('\x03');
    content.append('\0');
    content.append(image);
    return frameOf(QStringLiteral("APIC"), content);
}

bool frameMatches(const ID3Frame& frame, TagKey key) {
    switch (key) {
        // Setting the year removes the date frames of both versions, so no stale TDAT or TIME
        // outlives a new date.
        case TagKey::year: {
            static const QSet<QString> dates{QStringLiteral("TDRC"), QStringLiteral("TYER"), QStringLiteral("TDAT"),
                                             QStringLiteral("TIME")};
            return dates.contains(frame.id);
        }
        case TagKey::barcode: {
            // Descriptions are compared after upper-casing, so "upc", "Ean" and "BARCODE" all
            // count as the barcode.
            if (frame.id != QStringLiteral("TXXX") || frame.content.isEmpty()) return false;
            const QString desc = ID3Text::split(frame.content.mid(1), encodingByte(frame)).first.toUpper();
            return desc == QStringLiteral("BARCODE") || desc == QStringLiteral("UPC") || desc == QStringLiteral("EAN");
        }
        case TagKey::comment:
            // The content holds an encoding byte and three language bytes before the description.
            // Only a COMM with an empty description is the comment field, so described comments
            // survive edits.
            return frame.id == QStringLiteral("COMM") && frame.content.size() >= 4 &&
                   ID3Text::split(frame.content.mid(4), encodingByte(frame)).first.isEmpty();
        case TagKey::lyrics:
            // Every USLT frame counts, whatever its language or description.
            return frame.id == QStringLiteral("USLT");
        default:
            return frame.id == TagKeys::id3(key);
    }
}

QList<ID3Frame> convert(const ID3Frame& frame, std::uint8_t toMajor) {
    // Opaque frames never cross a version change: they come back as an empty list.
    if (frame.opaque) return {};
    // Empty content has no encoding byte to read, so such a frame passes unchanged.
    if (frame.content.isEmpty()) return {frame};
    const bool to24 = toMajor >= 4;
    const QString& id = frame.id;
    // Going to 2.4, the 2.3 year moves to TDRC, while TDAT, TIME, TRDA and TSIZ are dropped, so
    // the day, month and time held in TDAT and TIME do not carry over.
    if (to24 && id == QStringLiteral("TYER")) return {textFrame(QStringLiteral("TDRC"), firstText(frame), toMajor)};
    if (to24 && (id == QStringLiteral("TDAT") || id == QStringLiteral("TIME") || id == QStringLiteral("TRDA") ||
                 id == QStringLiteral("TSIZ")))
        return {};
    // Going to 2.3, a TDRC such as "2021-03-15" keeps only "2021" in TYER; TDOR becomes TORY the
    // same way.
    if (!to24 && id == QStringLiteral("TDRC"))
        return {latin1OrUTF16Frame(QStringLiteral("TYER"), firstText(frame).left(4))};
    if (!to24 && id == QStringLiteral("TDOR"))
        return {latin1OrUTF16Frame(QStringLiteral("TORY"), firstText(frame).left(4))};
    if (to24 && id == QStringLiteral("TORY")) return {textFrame(QStringLiteral("TDOR"), firstText(frame), toMajor)};
    // For 2.3 the values of these frames are joined into one, e.g. "rock" and "pop" become "rock /
    // pop".
    static const QSet<QString> joinedIn23{QStringLiteral("TDRL"), QStringLiteral("TDEN"), QStringLiteral("TDTG"),
                                          QStringLiteral("TSST"), QStringLiteral("TMOO"), QStringLiteral("TPRO"),
                                          QStringLiteral("TIPL"), QStringLiteral("TMCL")};
    const QString joined = ID3Text::values(frame.content).join(QStringLiteral(" / "));
    if (!to24 && joinedIn23.contains(id)) return {latin1OrUTF16Frame(id, joined)};
    const std::uint8_t enc = encodingByte(frame);
    // Past this point only frames going to 2.3 in an encoding that 2.3 lacks remain. Everything
    // else, every frame going to 2.4 included, is returned unchanged.
    if (to24 || enc == ID3Text::latin1 || enc == ID3Text::utf16) return {frame};

    // Left: frames going to 2.3 in UTF-16BE or UTF-8, which 2.3 lacks. Re-encode them.
    if (id.startsWith(QLatin1Char('T')) && id != QStringLiteral("TXXX")) return {latin1OrUTF16Frame(id, joined)};
    if (id == QStringLiteral("TXXX")) {
        const auto [desc, rest] = ID3Text::split(frame.content.mid(1), enc);
        return {describedFrame(id, desc, std::nullopt, ID3Text::decode(rest, enc), toMajor)};
    }
    if (id == QStringLiteral("COMM") || id == QStringLiteral("USLT")) {
        if (frame.content.size() < 4) return {};
        // The three language bytes are read as they stand; describedFrame passes them through
        // languageBytes, which turns anything that is not three ASCII letters into "eng".
        const QString lang = QString::fromUtf8(frame.content.mid(1, 3));
        const auto [desc, rest] = ID3Text::split(frame.content.mid(4), enc);
        return {describedFrame(id, desc, lang, ID3Text::decode(rest, enc), toMajor)};
    }
    if (id == QStringLiteral("APIC")) {
        // The MIME type stays ISO-8859-1 and the picture-type byte is copied. Only the description
        // is re-encoded, to ISO-8859-1 or UTF-16, and the image bytes follow untouched.
        const auto [mime, afterMime] = ID3Text::split(frame.content.mid(1), ID3Text::latin1);
        if (afterMime.isEmpty()) return {};
        const char pictureType = afterMime.at(0);
        const auto [desc, image] = ID3Text::split(afterMime.mid(1), enc);
        const std::uint8_t newEnc = latin1OrUTF16(desc);
        QByteArray content;
        content.append(static_cast<char>(newEnc));
        content.append(ID3Text::encode(mime, ID3Text::latin1));
        content.append('\0');
        content.append(pictureType);
        content.append(ID3Text::encode(desc, newEnc));
        content.append(ID3Text::terminator(newEnc));
        content.append(image);
        return {frameOf(id, content)};
    }
    // Frames of any other id go to 2.3 unchanged, even in an encoding that 2.3 lacks.
    return {frame};
}

}  // namespace TagWriter
