#include "audio/reader/flac/flac_reader.h"

#include <cmath>

#include "audio/reader/core/byte_reader.h"
#include "audio/reader/core/file_window.h"
#include "audio/reader/flac/flac_block_parsers.h"
#include "audio/reader/id3/id3_parser.h"

namespace {

// A real file has a handful of blocks; the cap keeps a hostile run of empty blocks from
// exhausting memory.
constexpr int kMaxBlocks = 100000;

enum BlockType : uint8_t { streamInfo = 0, vorbisComment = 4, picture = 6 };

// The metadata is read in pieces of a few KiB: most files' blocks come with the first, and a
// picture block with the headers behind it in one more.
constexpr int64_t kReadAhead = 8192;

// The first bytes of a picture block a size-and-kind read takes: the type, MIME type,
// description and dimensions, which end well within them in practice.
constexpr int64_t kPictureHead = 1024;

// A picture block read without its image: its first bytes, or the whole body when the image
// does not start within them.
FLACBlock pictureHead(FileWindow& window, uint64_t position, uint64_t length) {
    FLACBlock block{picture, position, window.keep(position + 4, kPictureHead)};
    if (block.data.size() == kPictureHead && FLACBlocks::pictureImageOffset(block.data)) {
        block.unreadBytes = length - kPictureHead;
        return block;
    }
    block.data = window.keep(position + 4, static_cast<int64_t>(length));
    return block;
}

std::optional<FLACBlockWalk> walk(const FileSource& file, QStringList& warnings, PictureRead pictures) {
    const uint64_t fileSize = file.size();
    FileWindow window(file, kReadAhead);
    FLACBlockWalk result;
    if (const std::optional<int64_t> tagSize = ID3Parser::totalSize(window.read(0, 10))) {
        result.prefix = static_cast<uint64_t>(*tagSize);
        warnings << QStringLiteral("This FLAC file starts with an ID3v2 tag (not standard). It is kept unchanged.");
    }
    if (window.read(result.prefix, 4) != "fLaC") return std::nullopt;

    uint64_t position = result.prefix + 4;
    while (true) {
        if (position > fileSize || fileSize - position < 4) {
            result.audioStart = position;
            return result;
        }
        if (result.blocks.size() >= kMaxBlocks) {
            warnings
                << QStringLiteral("The FLAC file has more than %1 metadata blocks; reading stopped.").arg(kMaxBlocks);
            return std::nullopt;
        }
        const ByteReader header(window.read(position, 4));
        if (header.size() < 4) return std::nullopt;
        const bool last = header.u8(0) & 0x80;
        const uint8_t type = header.u8(0) & 0x7F;
        const uint64_t length = header.be24(1);
        if (length > fileSize - position - 4) {
            warnings << QStringLiteral("A FLAC metadata block runs past the end of the file.");
            return std::nullopt;
        }
        FLACBlock block{type, position};
        if (pictures == PictureRead::sizeAndKind && type == picture && length > kPictureHead)
            block = pictureHead(window, position, length);
        else if (length > 0)
            block.data = window.keep(position + 4, static_cast<int64_t>(length));
        // A file that shrank under us gives a short body: the metadata was not read whole.
        if (block.size() != length) return std::nullopt;
        result.blocks.append(std::move(block));
        position += 4 + length;
        if (last) {
            result.audioStart = position;
            return result;
        }
    }
}

void interpret(FileMetadata& meta, std::optional<FLACBlockWalk> walk) {
    meta.tech.format = QStringLiteral("FLAC");
    meta.tech.codec = QStringLiteral("FLAC (lossless)");
    if (!walk) {
        meta.blockWriting(QStringLiteral("The FLAC metadata could not be read completely."));
        return;
    }
    meta.chunks.clear();
    for (const FLACBlock& block : walk->blocks) {
        meta.chunks.append(ChunkInfo{FLACReader::blockName(block.type), block.offset, block.size(), QString()});
    }
    int vorbisIndex = 0;
    for (const FLACBlock& block : walk->blocks) {
        switch (block.type) {
            case streamInfo:
                FLACBlocks::readStreamInfo(meta, block.data);
                break;
            case vorbisComment:
                FLACBlocks::readVorbisComments(meta, block.data, vorbisIndex);
                break;
            case picture:
                FLACBlocks::readPicture(meta, block.data, block.unreadBytes);
                break;
            default:
                break;
        }
    }
    const uint64_t fileSize = meta.tech.fileSize;
    meta.tech.audioStart = walk->audioStart;
    meta.tech.audioLength = walk->audioStart <= fileSize ? fileSize - walk->audioStart : 0;
    const double duration = meta.tech.duration;
    if (duration > 0 && std::isfinite(duration)) {
        meta.tech.bitrateKbps = std::round(double(meta.tech.audioLength) * 8.0 / duration / 1000.0);
    }
    meta.layout = std::move(*walk);
}

}  // namespace

namespace FLACReader {

std::optional<FLACBlockWalk> blocks(const FileSource& file, QStringList& warnings) {
    return walk(file, warnings, PictureRead::withBytes);
}

void read(FileMetadata& meta, const FileSource& file, PictureRead pictures) {
    interpret(meta, walk(file, meta.warnings, pictures));
}

QString blockName(uint8_t type) {
    switch (type) {
        case 0:
            return QStringLiteral("STREAMINFO");
        case 1:
            return QStringLiteral("PADDING");
        case 2:
            return QStringLiteral("APPLICATION");
        case 3:
            return QStringLiteral("SEEKTABLE");
        case 4:
            return QStringLiteral("VORBIS_COMMENT");
        case 5:
            return QStringLiteral("CUESHEET");
        case 6:
            return QStringLiteral("PICTURE");
        default:
            return QStringLiteral("TYPE ") + QString::number(type);
    }
}

}  // namespace FLACReader
