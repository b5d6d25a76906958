/*
 * Reduces one read by our tag reader to a ReadSummary, so its totals can be compared with
 * TagLib's.
 */
#include "cadenzo_read.h"

#include "audio/reader/tag_reader.h"

ReadSummary readWithCadenzo(const QString& path, PictureRead pictures) {
    ReadSummary summary;
    const FileMetadata meta = TagReader::read(path, pictures);
    // A file counts as titled only when title, artist and album are non-empty and the duration is
    // above zero.
    if (!meta.value(TagKey::title).isEmpty() && !meta.value(TagKey::artist).isEmpty() &&
        !meta.value(TagKey::album).isEmpty() && meta.tech.duration > 0)
        summary.titled = 1;
    for (const Picture& picture : meta.pictures) {
        // Pictures without a MIME type are left out of every count.
        if (picture.mime.isEmpty()) continue;
        ++summary.pictures;
        if (picture.type == 3) ++summary.frontCovers;  // the front cover's picture-type code
        summary.pictureBytes += picture.size();
    }
    return summary;
}
