// The whole read of a file, through container detection and every container's reader.
// The input is written to a private temporary file; its first byte picks the extension,
// which decides the container where the content does not. The same file is also read for its
// pictures' size and kind only, which must find the pictures the whole read finds, as large.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "audio/reader/tag_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir folder;
    static const char* const extensions[] = {"mp3", "wav", "aif", "flac"};
    const char* extension = size > 0 ? extensions[data[0] % 4] : "mp3";
    const QString path = folder.filePath(QStringLiteral("input.") + QLatin1String(extension));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();
    const FileMetadata whole = TagReader::read(path);
    const FileMetadata sized = TagReader::read(path, PictureRead::sizeAndKind);
    if (sized.pictures.size() != whole.pictures.size()) std::abort();
    for (qsizetype i = 0; i < whole.pictures.size(); ++i)
        if (sized.pictures[i].size() != whole.pictures[i].size() || !sized.pictures[i].data.isEmpty()) std::abort();
    if (sized.fields != whole.fields || sized.warnings != whole.warnings) std::abort();
    return 0;
}
