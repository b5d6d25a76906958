/*
 * Builds and serializes ID3v2 tags and the fixed-size ID3v1 tag, and lays out a rewritten MP3 as
 * file pieces. buildID3 takes the existing frames, converted when the version changes, then uses
 * the frame helpers to apply standard keys, custom TXXX fields and artwork. serialize and
 * serializeChecked turn the frame list into a header, frames and padding. id3v1 fills the 128-byte
 * trailer from edited or current values. mp3Pieces chains these into the new ID3v2 tag, the audio
 * range, kept trailing bytes and an optional new ID3v1 tag.
 */
#include "audio/writer/id3/id3_builder.h"

#include <QStringConverter>
#include <algorithm>

#include "audio/reader/core/byte_buffer.h"
#include "audio/reader/core/id3_genres.h"
#include "audio/reader/core/id3_text.h"
#include "audio/writer/id3/id3_frames.h"
#include "audio/writer/tag_write_error.h"

namespace TagWriter {

namespace {

const QString kTXXX = QStringLiteral("TXXX");

// Removes every frame that frameMatches ties to the key, e.g. all four date frames for the year.
void removeMatching(QList<ID3Frame>& frames, TagKey key) {
    frames.removeIf([key](const ID3Frame& f) { return frameMatches(f, key); });
}

// Version 2.4 takes the full date text in TDRC. For 2.3, TYER gets the first four characters, and
// a date with month and day adds TDAT: "2021-03-15" writes TYER "2021" and TDAT "1503". Both
// "2021" and "2021-3-15" write TYER only.
void appendYear(QList<ID3Frame>& frames, const QString& text, std::uint8_t major) {
    if (major >= 4) {
        frames.append(textFrame(QStringLiteral("TDRC"), text, major));
        return;
    }
    frames.append(textFrame(QStringLiteral("TYER"), text.left(4), major));
    // A full date also keeps its day and month, which 2.3 stores as DDMM.
    const QStringList parts = text.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (parts.size() >= 3 && parts[1].size() == 2 && parts[2].size() >= 2)
        frames.append(textFrame(QStringLiteral("TDAT"), parts[2].left(2) + parts[1], major));
}

// Comment and lyrics get an empty description and language "eng", and barcode becomes a TXXX named
// BARCODE, so frameMatches finds each of them on the next edit. Every other key except the year is
// a plain text frame under its ID3 id.
void appendKey(QList<ID3Frame>& frames, TagKey key, const QString& text, std::uint8_t major) {
    switch (key) {
        case TagKey::year:
            appendYear(frames, text, major);
            return;
        case TagKey::barcode:
            frames.append(describedFrame(kTXXX, QStringLiteral("BARCODE"), std::nullopt, text, major));
            return;
        case TagKey::comment:
            frames.append(describedFrame(QStringLiteral("COMM"), QString(), QStringLiteral("eng"), text, major));
            return;
        case TagKey::lyrics:
            frames.append(describedFrame(QStringLiteral("USLT"), QString(), QStringLiteral("eng"), text, major));
            return;
        default:
            frames.append(textFrame(TagKeys::id3(key), text, major));
            return;
    }
}

// Decoded with the frame's own encoding byte; empty for any frame that is not TXXX or has no
// content.
QString txxxDescription(const ID3Frame& frame) {
    if (frame.id != kTXXX || frame.content.isEmpty()) return {};
    return ID3Text::split(frame.content.mid(1), static_cast<std::uint8_t>(frame.content.at(0))).first;
}

// The picture type of an APIC frame: the first byte after its MIME type.
int pictureType(const ID3Frame& frame) {
    // The MIME type is ISO-8859-1 ended by one zero, so splitting with latin1 skips it whatever
    // the frame's encoding; -1 when nothing follows it.
    const QByteArray rest = ID3Text::split(frame.content.mid(1), ID3Text::latin1).second;
    return rest.isEmpty() ? -1 : static_cast<std::uint8_t>(rest.at(0));
}

// Replace with exactly one existing picture removes it whatever its type. With several, only front
// covers (type 3) go; with none, nothing is removed. The new front cover is appended in every
// Replace case.
void applyArtwork(QList<ID3Frame>& frames, const ArtworkChange& artwork) {
    const auto isPicture = [](const ID3Frame& f) { return f.id == QStringLiteral("APIC"); };
    switch (artwork.kind) {
        case ArtworkChange::Kind::Keep:
            return;
        case ArtworkChange::Kind::Remove:
            frames.removeIf(isPicture);
            return;
        case ArtworkChange::Kind::Replace: {
            const auto pictures = std::count_if(frames.cbegin(), frames.cend(), isPicture);
            if (pictures == 1)
                frames.removeIf(isPicture);
            else
                frames.removeIf([&](const ID3Frame& f) { return isPicture(f) && pictureType(f) == 3; });
            frames.append(pictureFrame(artwork.image, artwork.mime));
            return;
        }
    }
}

// A text field of ID3v1: ISO-8859-1 (lossy), cut and zero-padded to its width.
QByteArray fixedLatin1(const QString& text, int width) {
    // Characters outside ISO-8859-1 are lost. The result is always exactly width bytes, e.g. "Abc"
    // at width 4 becomes "Abc" plus one zero.
    QByteArray bytes = ID3Text::encode(text, ID3Text::latin1).left(width);
    bytes.append(QByteArray(width - bytes.size(), '\0'));
    return bytes;
}

// Returns the number before the slash, clamped to 0..255. "7/12" gives 7 and "300" gives 255.
// Empty, negative or non-numeric text gives 0, which id3v1 treats as no track.
std::uint8_t id3v1Track(const QString& track) {
    const QStringList parts = track.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return 0;
    bool ok = false;
    const qlonglong n = parts.first().toLongLong(&ok);
    if (!ok || n < 0) return 0;
    return n > 255 ? 255 : static_cast<std::uint8_t>(n);
}

}  // namespace

std::optional<ID3Tag> buildID3(const std::optional<ID3Tag>& existing, const TagEdit& edit, std::uint8_t defaultMajor) {
    // The edit's version, else the existing tag's, else the default; any value under 4, 2
    // included, becomes 3.
    std::uint8_t major = edit.id3Version ? *edit.id3Version : existing ? existing->major : defaultMajor;
    if (major < 4) major = 3;

    QList<ID3Frame> frames;
    if (!edit.stripAll && existing) {
        for (const ID3Frame& frame : existing->frames) {
            // Frames are copied as they are only when the version stays. Otherwise convert may
            // drop or rewrite each frame, and whatever list it returns is appended.
            if (existing->major == major)
                frames.append(frame);
            else
                frames.append(convert(frame, major));
        }
    }
    for (TagKey key : TagKeys::allCases()) {
        const auto it = edit.set.find(key);
        if (it == edit.set.end()) continue;
        // All frames for the key go first, so an empty value deletes the field and a set value
        // leaves only the newly appended frames.
        removeMatching(frames, key);
        if (!it->second.isEmpty()) appendKey(frames, key, it->second, major);
    }
    for (const auto& entry : edit.custom) {
        const QString& name = entry.first;
        const QString& value = entry.second;
        // Matching is by description and ignores case, so setting "mood" replaces a TXXX "MOOD".
        // Removal comes before the empty check, so an empty value deletes the field without
        // validating the name.
        frames.removeIf([&](const ID3Frame& f) {
            return f.id == kTXXX && txxxDescription(f).compare(name, Qt::CaseInsensitive) == 0;
        });
        if (value.isEmpty()) continue;
        // The description ends at its first zero, so a name with control characters would
        // change what the frame says.
        if (std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }))
            throw TagWriteError::blocked(QStringLiteral("the custom field name \u201C") + name +
                                         QStringLiteral("\u201D cannot be stored in an ID3 tag (it holds control "
                                                        "characters)."));
        // Stored under the name as given, without changing its case.
        frames.append(describedFrame(kTXXX, name, std::nullopt, value, major));
    }
    applyArtwork(frames, edit.artwork);
    // An edit that leaves no frame yields no tag at all, and mp3Pieces then writes no ID3v2 tag.
    if (frames.isEmpty()) return std::nullopt;
    ID3Tag tag;
    tag.major = major;
    tag.frames = frames;
    tag.sizeOnDisk = 0;
    return tag;
}

// Layout: "ID3", major version, revision 0, flags 0, then the synchsafe size of frames plus
// padding. Each frame is a four-byte id, its content size (synchsafe in 2.4, plain big-endian in
// 2.3), two flag bytes and the content.
QByteArray serialize(const ID3Tag& tag, int padding) {
    QByteArray body;
    for (const ID3Frame& frame : tag.frames) {
        const QByteArray id = frame.id.toUtf8();
        // The id must be four characters that are also four UTF-8 bytes, so only ASCII ids pass;
        // any other frame is skipped so the four-byte id field stays aligned.
        if (frame.id.size() != 4 || id.size() != 4) continue;
        body.append(id);
        if (tag.major >= 4)
            ByteBuffer::appendSynchsafe(body, frame.content.size());
        else
            ByteBuffer::appendBE32(body, static_cast<std::uint32_t>(frame.content.size()));
        // The parser already removed what non-zero flags announce, except for opaque frames.
        body.append(static_cast<char>(frame.opaque ? frame.flags[0] : 0));
        body.append(static_cast<char>(frame.opaque ? frame.flags[1] : 0));
        body.append(frame.content);
    }
    QByteArray out("ID3");
    out.append(static_cast<char>(tag.major));
    out.append('\0');
    out.append('\0');
    // Negative padding counts as zero both here and in the zeros appended below, so the size
    // always matches the bytes that follow.
    ByteBuffer::appendSynchsafe(out, body.size() + std::max(padding, 0));
    out.append(body);
    out.append(QByteArray(std::max(padding, 0), '\0'));
    return out;
}

// Fixed layout: "TAG", then title, artist and album at 30 bytes each, year at 4, the comment, and
// a genre byte. A value the edit sets wins even when empty; otherwise the file's value is used
// unless stripping.
QByteArray id3v1(const FileMetadata& meta, const TagEdit& edit) {
    const auto value = [&](TagKey key) {
        if (const auto it = edit.set.find(key); it != edit.set.end()) return it->second;
        return edit.stripAll ? QString() : meta.value(key);
    };
    QByteArray out("TAG");
    out.append(fixedLatin1(value(TagKey::title), 30));
    out.append(fixedLatin1(value(TagKey::artist), 30));
    out.append(fixedLatin1(value(TagKey::album), 30));
    out.append(fixedLatin1(value(TagKey::year).left(4), 4));
    const std::uint8_t track = id3v1Track(value(TagKey::track));
    // Track 0 keeps the full 30-byte comment. Any other track uses the ID3v1.1 form: a 28-byte
    // comment, a zero byte and the track number, so the total stays 128 bytes.
    if (track == 0) {
        out.append(fixedLatin1(value(TagKey::comment), 30));
    } else {
        out.append(fixedLatin1(value(TagKey::comment), 28));
        out.append('\0');
        out.append(static_cast<char>(track));
    }
    out.append(static_cast<char>(ID3Genres::index(ID3Genres::resolve(value(TagKey::genre)))));
    return out;
}

QByteArray serializeChecked(const ID3Tag& tag, int padding) {
    // Sizes in the tag header are 28-bit synchsafe numbers: anything larger would be cut.
    constexpr qsizetype kLargest = (qsizetype{1} << 28) - 1;
    // The estimate is the padding plus a 10-byte header and the content for each frame, and one
    // frame over the limit pushes the total past it at once. For example, 2048 bytes of padding
    // and one 5 MB picture come to about 5.2 MB, far below 268,435,455.
    qsizetype total = padding;
    for (const ID3Frame& frame : tag.frames) {
        if (frame.content.size() > kLargest) total = kLargest + 1;
        total += 10 + frame.content.size();
    }
    if (total > kLargest) throw TagWriteError::blocked(QStringLiteral("the ID3 tag would be larger than 256 MB."));
    return serialize(tag, padding);
}

FilePieces mp3Pieces(const FileMetadata& meta, const TagEdit& edit) {
    FilePieces pieces;
    // ID3v2.3 is written when the edit names no version and the file has no ID3v2 tag.
    std::optional<ID3Tag> tag = buildID3(meta.id3, edit, 3);
    // Applies only when the edit would create an ID3v2 tag where the file had just ID3v1. If the
    // edit leaves no frames, no ID3v2 tag is written and nothing needs carrying.
    if (tag && !meta.id3 && meta.id3v1 && !edit.stripAll) {
        // The file's first ID3v2 tag also carries what its ID3v1 tag holds: players and
        // libraries that find an ID3v2 tag read nothing else, so those fields would vanish.
        TagEdit carried = edit;
        for (const TagField& field : meta.fields)
            if (field.source == u"ID3v1" && field.tagKey && !field.value.isEmpty())
                carried.set.emplace(*field.tagKey, field.value);  // what the edit sets wins
        tag = buildID3(meta.id3, carried, 3);
    }
    // The frames are followed by 2048 zero bytes of padding.
    if (tag) pieces.push_back(FilePiece::bytes(serializeChecked(*tag, 2048)));
    const std::uint64_t audioEnd = meta.tech.audioStart + meta.tech.audioLength;
    pieces.push_back(FilePiece::range(meta.tech.audioStart, meta.tech.audioLength));
    std::uint64_t tailEnd = meta.tech.fileSize;
    // An existing ID3v1 tag occupies the last 128 bytes, so it is always cut from the copied tail
    // and written again below when wanted.
    if (meta.id3v1 && tailEnd >= 128) tailEnd -= 128;
    // Bytes between the audio and that tag are kept unless stripping. Example: file size 5,000,128
    // with ID3v1, audio from 1,000 for 4,999,000 bytes; audioEnd and tailEnd are both 5,000,000,
    // so no tail piece is added.
    if (!edit.stripAll && tailEnd > audioEnd) pieces.push_back(FilePiece::range(audioEnd, tailEnd - audioEnd));
    // The edit's explicit choice wins; otherwise ID3v1 is written only where one existed and the
    // edit does not strip all.
    const bool writeV1 = edit.writeID3v1 ? *edit.writeID3v1 : (meta.id3v1.has_value() && !edit.stripAll);
    if (writeV1) pieces.push_back(FilePiece::bytes(id3v1(meta, edit)));
    return pieces;
}

}  // namespace TagWriter
