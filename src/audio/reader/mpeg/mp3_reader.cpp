#include "audio/reader/mpeg/mp3_reader.h"

#include <algorithm>

#include "audio/reader/core/byte_reader.h"
#include "audio/reader/core/file_metadata.h"
#include "audio/reader/core/file_source.h"
#include "audio/reader/core/file_window.h"
#include "audio/reader/id3/id3_parser.h"
#include "audio/reader/mpeg/mp3_trailer.h"
#include "audio/reader/mpeg/mpeg_header.h"

namespace TagReader {
namespace {

// The bytes at the end of the file loaded at once for the trailer search.
constexpr int64_t kTrailerNearBytes = 4096;

// Bytes loaded at once from the start of the file: the ID3v2 header, most tags with the
// bytes behind them, and often the first piece of the audio.
constexpr int64_t kHeadBytes = 32768;

// Pieces a size-and-kind read walks the tag in: the frames between the pictures come in one.
constexpr int64_t kTagReadAhead = 8192;

// The leading tag read for its pictures' size and kind only: frame by frame from the bytes
// already loaded on, passing over the images.
std::optional<ID3Tag> parseLeavingImages(FileMetadata& meta, const FileSource& file, const QByteArray& loaded,
                                         int64_t tagBytes) {
    FileWindow window(file, kTagReadAhead, 0, loaded);
    const auto held = static_cast<int64_t>(std::min<uint64_t>(file.size(), INT64_MAX));
    return ID3Parser::parseLeavingImages(window, 0, std::min(tagBytes, held), meta.warnings);
}

// Reads the leading ID3v2 tag, if any, and returns the bytes it occupies (S). `loaded`
// receives the bytes read from offset 0, for the analysis to reuse.
int64_t readLeadingTag(FileMetadata& meta, const FileSource& file, QByteArray& loaded, PictureRead pictures) {
    loaded = file.read(0, kHeadBytes);
    const auto total = ID3Parser::totalSize(loaded.left(10));
    if (!total) return 0;
    const int64_t tagSize = *total;
    const auto fileSize = static_cast<int64_t>(std::min<uint64_t>(meta.tech.fileSize, INT64_MAX));

    // The tag and the 3 bytes behind it (a second tag's start) come in one read when the
    // tag is within the read limit, with the first piece of the audio when it is larger
    // than the head. A size-and-kind read takes the rest of the tag frame by frame instead.
    const int64_t tagBytes = std::min(tagSize, ID3Parser::readLimit);
    const bool withNext = tagSize <= ID3Parser::readLimit;
    const int64_t wanted = tagBytes + (withNext ? 3 : 0);
    const bool wholeTag = pictures == PictureRead::withBytes;
    if (wholeTag && loaded.size() < wanted && loaded.size() == kHeadBytes)
        loaded = file.readOn(loaded, 0, wanted + (withNext ? MPEGHeader::kFirstReadBytes : 0));
    const bool secondTag = withNext && loaded.size() >= wanted
                               ? ByteReader(loaded).matches(tagBytes, "ID3", 3)
                               : file.read(static_cast<uint64_t>(tagSize), 3) == QByteArrayLiteral("ID3");

    // The tag is parsed where it was read: its large frames and pictures stay in that buffer.
    auto tag = wholeTag ? ID3Parser::parse(ByteReader(loaded).view(0, tagBytes), meta.warnings)
                        : parseLeavingImages(meta, file, loaded, tagBytes);
    if (tag) {
        auto parts = ID3Parser::fields(*tag);
        meta.fields.append(std::move(parts.fields));
        meta.pictures.append(std::move(parts.pictures));
        if (tag->major == 2)
            meta.warnings.append(QStringLiteral("This file has an old ID3v2.2 tag. Saving converts it to ID3v2.3."));
        meta.id3 = std::move(tag);
    }
    // Whatever is not read whole must not be rewritten: a later save would drop the rest.
    if (tagSize > ID3Parser::readLimit) {
        meta.warnings.append(QStringLiteral("The ID3v2 tag is ") + QString::number(tagSize) +
                             QStringLiteral(" bytes; only its first 64 MiB were read."));
        meta.blockWriting(QStringLiteral(
            "The ID3v2 tag is larger than 64 MiB and could not be read whole; saving could lose part of it."));
    } else if (tagSize > fileSize) {
        // A size field that claims more than the file holds hides whatever follows the real
        // tag, audio included; rewriting the tag would drop it.
        meta.blockWriting(
            QStringLiteral("The ID3v2 tag claims more bytes than the file holds; saving could lose the audio."));
    }

    if (secondTag) {
        meta.warnings.append(
            QStringLiteral("This file has a second ID3v2 tag right after the first. Only the first is shown."));
        meta.blockWriting(
            QStringLiteral("The file has two ID3v2 tags in a row; fix it in a dedicated tag repair tool first."));
    }
    return tagSize;
}

}  // namespace

void readMP3(FileMetadata& meta, const FileSource& file, PictureRead pictures) {
    meta.tech.format = QStringLiteral("MP3");
    const auto fileSize = static_cast<int64_t>(std::min<uint64_t>(meta.tech.fileSize, INT64_MAX));
    QByteArray loaded;
    const int64_t audioStart = readLeadingTag(meta, file, loaded, pictures);

    // Trailing blocks are looked for in the last 512 KiB behind the tag only. Their footers
    // lie near the end, so only the last few KiB are loaded; a footer further back (an APE
    // tag in front of a long Lyrics3 block) is fetched on its own.
    const int64_t behindTag = fileSize - std::min(audioStart, fileSize);
    int64_t tailLength = std::min<int64_t>(behindTag, kTrailerSearchBytes);
    const int64_t tailStart = fileSize - tailLength;
    const int64_t nearLength = std::min<int64_t>(tailLength, kTrailerNearBytes);
    // A short file's end is often in the bytes already loaded from its start.
    const int64_t nearStartInFile = fileSize - nearLength;
    const QByteArray nearEnd =
        nearStartInFile + nearLength <= loaded.size()
            ? loaded.mid(static_cast<qsizetype>(nearStartInFile), static_cast<qsizetype>(nearLength))
            : file.read(static_cast<uint64_t>(nearStartInFile), nearLength);
    if (nearEnd.size() != nearLength) tailLength = 0;  // the file changed under us: no trailer
    const ByteReader nearReader(nearEnd);
    const auto tailBytes = [&](int64_t at, int64_t length) {
        const int64_t nearStart = tailLength - nearLength;
        if (at >= nearStart) return nearReader.slice(at - nearStart, length);
        return file.read(static_cast<uint64_t>(tailStart + at), length);
    };

    const Mp3Trailer trailer = findTrailer(tailBytes, tailLength, fileSize, audioStart);
    const int64_t audioEnd = trailer.audioEnd;
    if (trailer.id3v1) {
        meta.id3v1 = *trailer.id3v1;
        meta.fields.append(ID3Parser::fieldsV1(*trailer.id3v1));
    }
    if (trailer.lyrics3Length > 0) meta.warnings.append(QStringLiteral("Lyrics3v2 block found (kept unchanged)."));
    if (trailer.hasAPE) {
        meta.hasAPE = true;
        meta.warnings.append(QStringLiteral("APEv2 tag found (kept unchanged; Cadenzo edits ID3)."));
    }

    meta.tech.audioStart = static_cast<uint64_t>(audioStart);
    meta.tech.audioLength = audioEnd > audioStart ? static_cast<uint64_t>(audioEnd - audioStart) : 0;
    MPEGHeader::analyse(file, static_cast<uint64_t>(audioStart), static_cast<uint64_t>(std::max(audioEnd, audioStart)),
                        meta.tech, loaded);

    meta.chunks.clear();
    if (audioStart > 0) {
        QString note;
        if (meta.id3)
            note = QStringLiteral("v2.") + QString::number(meta.id3->major) + QStringLiteral(", ") +
                   QString::number(meta.id3->frames.size()) + QStringLiteral(" frames");
        meta.chunks.append(ChunkInfo{QStringLiteral("ID3v2"), 0, static_cast<uint64_t>(audioStart), note});
    }
    meta.chunks.append(ChunkInfo{QStringLiteral("audio"), static_cast<uint64_t>(audioStart), meta.tech.audioLength,
                                 QStringLiteral("MPEG frames")});
    if (fileSize > audioEnd) {
        QStringList names;
        if (trailer.hasAPE) names.append(QStringLiteral("APEv2"));
        if (trailer.id3v1) names.append(QStringLiteral("ID3v1"));
        meta.chunks.append(ChunkInfo{QStringLiteral("trailer"), static_cast<uint64_t>(audioEnd),
                                     static_cast<uint64_t>(fileSize - audioEnd), names.join(QStringLiteral(" + "))});
    }
}

}  // namespace TagReader
