#include "audio/reader/tag_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <array>
#include <cerrno>
#include <variant>

#include "audio/reader/container_detection.h"
#include "audio/reader/core/file_bytes.h"
#include "audio/reader/flac/flac_reader.h"
#include "audio/reader/media/av_reader.h"
#include "audio/reader/mpeg/mp3_reader.h"
#include "audio/reader/riff/riff_reader.h"

namespace TagReader {

namespace {

using ContainerRead = void (*)(FileMetadata&, const FileSource&, PictureRead);

// The reader of each container. The readers of MP3 and FLAC pass over the images a
// size-and-kind read leaves out; the others read them along with the rest of their chunk.
constexpr std::array<std::pair<AudioContainer, ContainerRead>, 6> kReaders = {{
    {AudioContainer::mp3, readMP3},
    {AudioContainer::wav,
     [](FileMetadata& m, const FileSource& f, PictureRead p) { RIFFReader::read(m, f, IFFDialect::wav, p); }},
    {AudioContainer::aiff,
     [](FileMetadata& m, const FileSource& f, PictureRead p) { RIFFReader::read(m, f, IFFDialect::aiff, p); }},
    {AudioContainer::flac, FLACReader::read},
    {AudioContainer::m4a, [](FileMetadata& m, const FileSource& f, PictureRead) { readAV(m, f); }},
    {AudioContainer::other, [](FileMetadata& m, const FileSource& f, PictureRead) { readAV(m, f); }},
}};

void dispatch(FileMetadata& meta, const FileSource& file, PictureRead pictures) {
    for (const auto& [container, read] : kReaders) {
        if (container == meta.container) {
            read(meta, file, pictures);
            return;
        }
    }
}

// Whether the read left part of a frame or block unread, which a rewrite would then lose.
bool leftBytesUnread(const FileMetadata& meta) {
    if (meta.id3)
        for (const ID3Frame& frame : meta.id3->frames)
            if (frame.unreadBytes > 0) return true;
    if (const auto* blocks = std::get_if<FLACBlockWalk>(&meta.layout))
        for (const FLACBlock& block : blocks->blocks)
            if (block.unreadBytes > 0) return true;
    if (const auto* walk = std::get_if<ChunkWalk>(&meta.layout))
        for (const IFFChunk& chunk : walk->list)
            if (RIFFReader::leftUnloaded(chunk)) return true;
    return false;
}

// A size-and-kind record holds no image bytes, also of the pictures read along with the rest
// (small ones, and those of containers whose reader does not pass over them); and it is not
// written from when a frame or block of it was left partly unread.
void leaveImages(FileMetadata& meta) {
    for (Picture& picture : meta.pictures) {
        if (picture.unreadSize) continue;
        picture.unreadSize = picture.data.size();
        picture.data = QByteArray();
    }
    if (leftBytesUnread(meta))
        meta.blockWriting(
            QStringLiteral("The file was read for its pictures' size and kind only; read it whole to "
                           "save tags to it."));
}

// Qt gives a name whose bytes are not valid UTF-8 with replacement characters, which name
// no file on disk: the file is there, but cannot be reached by that name.
bool nameLostInDecoding(const QString& path, int openError) {
    return openError == ENOENT && path.contains(QChar::ReplacementCharacter);
}

// Whether the file may be written, asked of the open file (which spares walking its path
// again), or of its path where the system cannot answer for a descriptor.
bool writable(const FileSource& file, const QString& path) {
    if (::faccessat(file.fd(), "", W_OK, AT_EMPTY_PATH) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

}  // namespace

FileMetadata read(const QString& path, PictureRead pictures) { return read(FileSource::open(path), path, pictures); }

FileMetadata read(const FileSource& file, const QString& path, PictureRead pictures) {
    FileMetadata meta(path, AudioContainers::detect(file, path));
    meta.tech.fileSize = file.size();
    if (!file.isOpen()) {
        // A file that is there but cannot be read still has a size.
        if (file.fd() < 0) meta.tech.fileSize = FileBytes::size(path);
        if (nameLostInDecoding(path, file.openError())) {
            meta.warnings.append(
                QStringLiteral("The file can't be read: its name is not valid UTF-8 text, so it can't be opened by "
                               "that name. Rename the file to read or tag it."));
            meta.blockWriting(QStringLiteral("The file's name is not valid UTF-8 text; rename the file first."));
        } else {
            meta.warnings.append(QStringLiteral("The file can't be read (missing, or no permission)."));
            meta.blockWriting(QStringLiteral("The file can't be read."));
        }
        return meta;
    }
    dispatch(meta, file, pictures);
    if (pictures == PictureRead::sizeAndKind) leaveImages(meta);
    if (const auto reason = AudioContainers::readOnlyReason(meta.container)) meta.blockWriting(*reason);
    // A file in memory has no drive; only files on disk can be locked.
    if (!meta.writeBlock && file.fd() >= 0 && !writable(file, path))
        meta.blockWriting(QStringLiteral("The file or its drive is locked or read-only."));
    return meta;
}

}  // namespace TagReader
