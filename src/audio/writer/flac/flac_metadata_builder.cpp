/*
 * Rebuilds the metadata section of a FLAC file from the block walk the reader stored and a
 * TagEdit, and returns the whole file as pieces for the writer. editedComments produces the new
 * Vorbis comment list. commentBody and pictureBody serialize the comment and picture block bodies,
 * and keepsPicture decides which existing picture blocks stay. flacPieces puts the blocks in order
 * and writes each block header with its 24-bit length and last-block flag. It then places the
 * result between the untouched leading bytes and the audio.
 */
#include "audio/writer/flac/flac_metadata_builder.h"

#include <QStringList>

#include "audio/reader/core/byte_buffer.h"
#include "audio/reader/core/byte_reader.h"
#include "audio/writer/flac/picture_size.h"
#include "audio/writer/tag_write_error.h"

namespace TagWriter {

namespace {

// Block type numbers from the FLAC metadata block header, whose low seven bits hold the type.
constexpr std::uint8_t kStreamInfo = 0;
constexpr std::uint8_t kPadding = 1;
constexpr std::uint8_t kVorbisComment = 4;
constexpr std::uint8_t kPicture = 6;
// The largest value of the 24-bit length in a block header; every block body is checked against it
// before writing.
constexpr qsizetype kLargestBody = 0xFFFFFF;
// Size of the zero-filled padding block, which is always appended last, so the last-block flag
// always lands on it.
constexpr int kPaddingBytes = 4096;

using Comments = QList<TextPair>;

// Starts from the file's comments, or from none when stripping all. A key the edit sets removes
// every comment that TagKeys::fromVorbis maps to that key. One comment under the key's Vorbis name
// is then added, unless the new value is empty, which means delete. New comments go to the end, so
// untouched comments keep their order.
Comments editedComments(const FileMetadata& meta, const TagEdit& edit) {
    Comments comments = edit.stripAll ? Comments() : meta.vorbis;
    for (TagKey key : TagKeys::allCases()) {
        const auto it = edit.set.find(key);
        if (it == edit.set.end()) continue;
        comments.removeIf([key](const TextPair& c) { return TagKeys::fromVorbis(c.first) == key; });
        if (!it->second.isEmpty()) comments.append({TagKeys::vorbis(key), it->second});
    }
    for (const auto& entry : edit.custom) {
        const QString& name = entry.first;
        const QString& value = entry.second;
        // Custom names match case-insensitively, so a custom name equal to a standard field's
        // Vorbis name also removes that field's comments. The name is validated only when a value
        // will be written, so deleting an unwritable name never throws.
        comments.removeIf([&](const TextPair& c) { return c.first.compare(name, Qt::CaseInsensitive) == 0; });
        if (value.isEmpty()) continue;
        if (!isVorbisCommentName(name))
            throw TagWriteError::blocked(QStringLiteral("the custom field name \u201C") + name +
                                         QStringLiteral("\u201D cannot be stored in a FLAC file (only plain "
                                                        "ASCII characters without \u201C=\u201D are allowed)."));
        // Stored upper-cased, e.g. "mood" becomes "MOOD"; a name that passed isVorbisCommentName
        // stays ASCII after toUpper.
        comments.append({name.toUpper(), value});
    }
    return comments;
}

// Vorbis comment layout as FLAC stores it: 32-bit little-endian lengths (unlike the big-endian
// block header), the vendor string, the entry count, then each "NAME=value" entry as UTF-8. Each
// entry is preceded by its byte length, not its character count.
QByteArray commentBody(const QString& vendor, const Comments& comments) {
    QByteArray body;
    const QByteArray vendorBytes = vendor.toUtf8();
    ByteBuffer::appendLE32(body, static_cast<std::uint32_t>(vendorBytes.size()));
    body.append(vendorBytes);
    ByteBuffer::appendLE32(body, static_cast<std::uint32_t>(comments.size()));
    for (const auto& [name, value] : comments) {
        const QByteArray entry = (name + QLatin1Char('=') + value).toUtf8();
        ByteBuffer::appendLE32(body, static_cast<std::uint32_t>(entry.size()));
        body.append(entry);
    }
    return body;
}

// FLAC picture block body, all fields big-endian: type, MIME length and text, empty description,
// width, height, depth, colour count, data length and data. Width and height are 0 when pixelSize
// cannot read the image header.
QByteArray pictureBody(const QByteArray& image, const QString& mime) {
    const QByteArray mimeBytes = mime.toLatin1();
    const QSize size = pixelSize(image).value_or(QSize(0, 0));
    QByteArray body;
    ByteBuffer::appendBE32(body, 3);  // front cover
    ByteBuffer::appendBE32(body, static_cast<std::uint32_t>(mimeBytes.size()));
    body.append(mimeBytes);
    ByteBuffer::appendBE32(body, 0);  // no description
    ByteBuffer::appendBE32(body, static_cast<std::uint32_t>(size.width()));
    ByteBuffer::appendBE32(body, static_cast<std::uint32_t>(size.height()));
    ByteBuffer::appendBE32(body, 24);  // colour depth
    ByteBuffer::appendBE32(body, 0);   // not an indexed-colour picture
    // An image too large for the 32-bit length field cannot fit a block anyway.
    const qsizetype length = image.size() > kLargestBody ? kLargestBody + 1 : image.size();
    // Capping the length at kLargestBody + 1 keeps this cast from wrapping while the check below
    // still fails.
    ByteBuffer::appendBE32(body, static_cast<std::uint32_t>(length));
    // Worked example: with MIME "image/jpeg" the fixed fields and the MIME take 42 bytes, so the
    // largest image accepted is 16,777,215 − 42 = 16,777,173 bytes.
    if (body.size() + image.size() > kLargestBody)
        throw TagWriteError::blocked(QStringLiteral("the artwork is too large for a FLAC picture block (16 MB)."));
    body.append(image);
    return body;
}

// Keep leaves existing pictures unless the whole tag is stripped. Replace drops only pictures
// whose type field, the first big-endian word of the body, is 3 (front cover), so other pictures
// stay beside the new one.
bool keepsPicture(const FLACBlock& block, const TagEdit& edit) {
    switch (edit.artwork.kind) {
        case ArtworkChange::Kind::Keep:
            return !edit.stripAll;
        case ArtworkChange::Kind::Remove:
            return false;
        case ArtworkChange::Kind::Replace:
            return ByteReader(block.data).be32(0) != 3;
    }
    return false;
}

}  // namespace

// Accepts characters from 0x20 through 0x7D except "="; "~" (0x7E), every non-ASCII character and
// the empty name are refused.
bool isVorbisCommentName(const QString& name) {
    if (name.isEmpty()) return false;
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7D || c == QLatin1Char('=')) return false;
    }
    return true;
}

FilePieces flacPieces(const FileMetadata& meta, const TagEdit& edit) {
    const auto* walk = std::get_if<FLACBlockWalk>(&meta.layout);
    // Precondition: the reader's layout must be a block walk whose first block is STREAMINFO,
    // which the loop below keeps at index 0.
    if (!walk || walk->blocks.isEmpty() || walk->blocks.first().type != kStreamInfo)
        throw TagWriteError::blocked(QStringLiteral("the FLAC metadata could not be read."));

    const Comments comments = editedComments(meta, edit);

    struct Block {
        std::uint8_t type;
        QByteArray body;
    };
    QList<Block> blocks;
    for (const FLACBlock& block : walk->blocks) {
        // All old padding and comment blocks go: the comment block is regenerated, and a single
        // padding block is added at the end. Every other block keeps its relative order.
        if (block.type == kPadding || block.type == kVorbisComment) continue;
        if (block.type == kPicture && !keepsPicture(block, edit)) continue;
        blocks.append({block.type, block.data});
    }
    // A comment block is written when comments remain, or to keep an existing vendor string when
    // not stripping; otherwise the file ends up without one. Index 1 puts it right after
    // STREAMINFO, which is always at index 0 because the first block was checked and that type is
    // never filtered out.
    if (!comments.isEmpty() || (!meta.vorbisVendor.isEmpty() && !edit.stripAll)) {
        const QString vendor = meta.vorbisVendor.isEmpty() ? kFLACDefaultVendor : meta.vorbisVendor;
        blocks.insert(1, {kVorbisComment, commentBody(vendor, comments)});
    }
    if (edit.artwork.kind == ArtworkChange::Kind::Replace)
        blocks.append({kPicture, pictureBody(edit.artwork.image, edit.artwork.mime)});
    // Example: STREAMINFO, SEEKTABLE, VORBIS_COMMENT, front-cover PICTURE, PADDING with a Replace
    // edit come out as STREAMINFO, VORBIS_COMMENT, SEEKTABLE, new PICTURE, PADDING.
    blocks.append({kPadding, QByteArray(kPaddingBytes, '\0')});

    QByteArray metadata("fLaC");
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const Block& block = blocks[i];
        // Checked for every block, kept ones and the comment block included, because the header
        // has only 24 bits for the length.
        if (block.body.size() > kLargestBody)
            throw TagWriteError::blocked(QStringLiteral("a metadata block is larger than 16 MB."));
        const bool last = i == blocks.size() - 1;
        // The high bit marks the final block; since padding is always last, its header byte is
        // 0x81.
        metadata.append(static_cast<char>(block.type | (last ? 0x80 : 0)));
        ByteBuffer::appendBE24(metadata, static_cast<std::uint32_t>(block.body.size()));
        metadata.append(block.body);
    }

    FilePieces pieces;
    // The walk->prefix bytes before the old metadata are copied unchanged from the original file.
    if (walk->prefix > 0) pieces.push_back(FilePiece::range(0, walk->prefix));
    pieces.push_back(FilePiece::bytes(metadata));
    const std::uint64_t size = meta.tech.fileSize;
    // Everything from audioStart to the end of the file is copied; a file size at or below
    // audioStart yields an empty range instead of an unsigned wraparound.
    pieces.push_back(FilePiece::range(walk->audioStart, size > walk->audioStart ? size - walk->audioStart : 0));
    return pieces;
}

}  // namespace TagWriter
