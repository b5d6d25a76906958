/*
 * Decodes single FLAC metadata block bodies into the shared FileMetadata record, filling its
 * technical details, Vorbis comments, fields and pictures. Each read goes through ByteReader
 * bounds checks; a body too short for its layout leaves the record unchanged or stops part way.
 * readPicture relies on pictureImageOffset to validate both length fields before reading them
 * again at the same offsets.
 */
#include <algorithm>
#include <climits>

#include "audio/reader/core/byte_count.h"
#include "audio/reader/core/byte_reader.h"
#include "audio/reader/core/tag_key.h"
#include "audio/reader/flac/flac_block_parsers.h"

namespace FLACBlocks {

void readStreamInfo(FileMetadata& meta, const QByteArray& body) {
    const ByteReader r(body);
    // 34 bytes is the full STREAMINFO body; anything shorter adds nothing.
    if (r.size() < 34) return;
    // Bytes 10-17: 20 bits rate, 3 bits channels - 1, 5 bits depth - 1, 36 bits total samples.
    const uint32_t w = r.be32(10);
    // For a 44100 Hz stereo 16-bit stream, w is 44100 << 12 | 1 << 9 | 15 << 4 plus the top sample
    // bits, giving rate 44100, channels 2 and depth 16.
    meta.tech.sampleRate = w >> 12;
    meta.tech.channels = int((w >> 9) & 7) + 1;
    meta.tech.bitDepth = int((w >> 4) & 0x1F) + 1;
    // The top 4 bits of the 36-bit sample count sit in w's low nibble; the other 32 follow at byte
    // 14.
    const uint64_t totalSamples = uint64_t(w & 0xF) << 32 | r.be32(14);
    if (meta.tech.sampleRate > 0) meta.tech.duration = double(totalSamples) / meta.tech.sampleRate;
    const QByteArray md5 = r.slice(18, 16);
    // An all-zero signature adds no note.
    if (md5.count('\0') != md5.size()) {
        meta.tech.notes << QStringLiteral("Audio MD5 (from the encoder): ") + QString::fromLatin1(md5.toHex());
    }
}

void readVorbisComments(FileMetadata& meta, const QByteArray& body, int& index) {
    const ByteReader r(body);
    if (r.size() < 8) return;
    const int64_t vendorLength = r.le32(0);
    if (!r.contains(4, vendorLength) || !r.contains(4 + vendorLength, 4)) return;  // v + 8 past the body
    meta.vorbisVendor = QString::fromUtf8(r.slice(4, vendorLength));
    const uint32_t count = r.le32(vendorLength + 4);
    int64_t position = vendorLength + 8;
    // Each comment takes at least four bytes, so a lying count ends with the body.
    for (uint32_t i = 0; i < count; ++i) {
        if (!r.contains(position, 4)) break;
        const int64_t length = r.le32(position);
        if (!r.contains(position + 4, length)) break;
        const QString comment = QString::fromUtf8(r.slice(position + 4, length));
        position += 4 + length;

        // Only the first '=' splits: "NOTE=a=b" gives name "NOTE" and value "a=b"; a comment with
        // no '=' becomes a name with an empty value.
        const qsizetype equals = comment.indexOf(u'=');
        const QString name = equals < 0 ? comment : comment.left(equals);
        const QString value = equals < 0 ? QString() : comment.mid(equals + 1);
        meta.vorbis.append({name, value});
        const std::optional<TagKey> key = TagKeys::fromVorbis(name);
        // Listed under the upper-cased name; the label falls back to the name as stored when no
        // common key matches.
        meta.fields.append(TagField{QStringLiteral("Vorbis"), name.toUpper(), std::nullopt, value,
                                    key ? TagKeys::label(*key) : name, key, index++, true});
    }
}

std::optional<int64_t> pictureImageOffset(const QByteArray& body) {
    const ByteReader r(body);
    // 32 bytes is the smallest body: the fixed fields with empty MIME type and description.
    if (r.size() < 32) return std::nullopt;
    const int64_t mimeLength = r.be32(4);
    if (r.size() < mimeLength + 12) return std::nullopt;
    const int64_t descriptionLength = r.be32(mimeLength + 8);
    // With "image/png" (9 bytes) and an empty description, the image starts at 41.
    if (r.size() < mimeLength + descriptionLength + 32) return std::nullopt;
    return mimeLength + descriptionLength + 32;
}

void readPicture(FileMetadata& meta, const QByteArray& body, uint64_t unreadBytes) {
    const ByteReader r(body);
    const std::optional<int64_t> imageOffset = pictureImageOffset(body);
    if (!imageOffset) return;
    Picture picture;
    picture.type = static_cast<uint8_t>(r.be32(0) & 0xFF);
    const int64_t mimeLength = r.be32(4);
    picture.mime = r.ascii(8, mimeLength);
    const int64_t descriptionLength = r.be32(mimeLength + 8);
    picture.description = QString::fromUtf8(r.slice(mimeLength + 12, descriptionLength));
    const uint32_t width = r.be32(mimeLength + descriptionLength + 12);
    const uint32_t height = r.be32(mimeLength + descriptionLength + 16);
    if (width > 0 && height > 0 && width <= INT32_MAX && height <= INT32_MAX)
        picture.dimensions = QSize(static_cast<int>(width), static_cast<int>(height));
    // Colour depth and colour count are not needed.
    const int64_t dataLength = r.be32(*imageOffset - 4);
    if (unreadBytes > 0) {
        // As many bytes as a read of the whole body would hold: fewer when the body ends first.
        const int64_t bodyLeft = r.size() + static_cast<int64_t>(unreadBytes) - *imageOffset;
        // With 100 bytes held, 900 unread and the image at 41, 959 bytes remain, capped by the
        // stated data length.
        picture.unreadSize = std::min(dataLength, bodyLeft);
    } else {
        // A view of the block's bytes, which the record keeps anyway in its layout: no copy.
        // Fewer bytes when the body ends first.
        picture.data = r.view(*imageOffset, dataLength);
    }

    // Shown as type name, MIME type and formatted size joined by middle dots, in a field with no
    // common key that is not editable.
    const QString value = picture.typeName() + QStringLiteral(" \u00B7 ") + picture.mime + QStringLiteral(" \u00B7 ") +
                          ByteCount::fileStyle(uint64_t(picture.size()));
    meta.fields.append(TagField{QStringLiteral("FLAC"), QStringLiteral("PICTURE"), picture.description, value,
                                QStringLiteral("Picture"), std::nullopt, 0, false});
    meta.pictures.append(std::move(picture));
}

}  // namespace FLACBlocks
