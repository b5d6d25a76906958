#include "audio/reader/tag_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "audio/reader/container_detection.h"
#include "audio/reader/core/file_bytes.h"
#include "audio/reader/flac/flac_reader.h"
#include "audio/reader/media/av_reader.h"
#include "audio/reader/mpeg/mp3_reader.h"
#include "audio/reader/riff/riff_reader.h"

namespace TagReader {

namespace {

// Only regular files are read: a folder has no audio, and a pipe or device could block the
// read or never end.
bool isReadableFile(const QByteArray& path) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.constData(), R_OK) == 0;
}

void dispatch(FileMetadata& meta) {
    switch (meta.container) {
        case AudioContainer::mp3:
            readMP3(meta);
            return;
        case AudioContainer::wav:
            RIFFReader::read(meta, false);
            return;
        case AudioContainer::aiff:
            RIFFReader::read(meta, true);
            return;
        case AudioContainer::flac:
            FLACReader::read(meta);
            return;
        case AudioContainer::m4a:
        case AudioContainer::other:
            readAV(meta);
            return;
    }
}

}  // namespace

FileMetadata read(const QString& path) {
    FileMetadata meta(path, AudioContainers::detect(path));
    meta.tech.fileSize = FileBytes::size(path);
    const QByteArray nativePath = QFile::encodeName(path);
    if (!isReadableFile(nativePath)) {
        meta.warnings.append(QStringLiteral("The file can't be read (missing, or no permission)."));
        meta.blockWriting(QStringLiteral("The file can't be read."));
        return meta;
    }
    dispatch(meta);
    if (meta.container == AudioContainer::m4a)
        meta.blockWriting(
            QStringLiteral("M4A/AAC files are read-only in Cadenzo: rewriting an MP4 container safely needs a full "
                           "remux, which could change more than the tags."));
    else if (meta.container == AudioContainer::other)
        meta.blockWriting(QStringLiteral("Cadenzo can only write tags to MP3, WAV, AIFF and FLAC files."));
    if (!meta.writeBlock && ::access(nativePath.constData(), W_OK) != 0)
        meta.blockWriting(QStringLiteral("The file or its drive is locked or read-only."));
    return meta;
}

}  // namespace TagReader
