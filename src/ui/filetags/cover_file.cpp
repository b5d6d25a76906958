/*
 * Loads a cover picture for embedding from a path and describes why one was refused. `read`
 * returns `unreadable` when the file cannot be opened or fully read, and refuses files over
 * `maxBytes` before reading them. PNG and JPEG bytes are returned unchanged. Anything else is
 * decoded and re-encoded as JPEG, and the result is checked against the cap again. `problem` turns
 * a refused result into a user message, or empty.
 */
#include "ui/filetags/cover_file.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include "audio/reader/core/file_source.h"
#include "model/audio_formats.h"

namespace CoverFile {

// Only the leading bytes are compared, so the type comes from the content whatever the file's name
// or extension.
QString mimeOf(const QByteArray& bytes) {
    if (bytes.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n"))) return QStringLiteral("image/png");
    if (bytes.startsWith(QByteArrayLiteral("\xFF\xD8\xFF"))) return QStringLiteral("image/jpeg");
    return {};
}

Result read(const QString& path) {
    Result result;
    const FileSource file = FileSource::open(path);
    if (!file.isOpen()) return result;
    // The size is checked before any bytes are read, so an oversized file is never loaded into
    // memory.
    if (file.size() > static_cast<uint64_t>(maxBytes)) {
        result.status = Result::Status::tooLarge;
        return result;
    }
    const QByteArray bytes = file.read(0, static_cast<int64_t>(file.size()));
    // A short read or an empty file keeps the default status, `unreadable`.
    if (bytes.size() != static_cast<qsizetype>(file.size()) || bytes.isEmpty()) return result;

    if (const QString mime = mimeOf(bytes); !mime.isEmpty()) {
        result = {Result::Status::ok, bytes, mime};
        return result;
    }
    QBuffer input;
    input.setData(bytes);
    QImageReader reader(&input);
    const QImage image = reader.read();
    QByteArray jpeg;
    QBuffer output(&jpeg);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, "jpeg");
    writer.setQuality(92);
    // Converting to an opaque 32-bit format gives the JPEG writer an image it can encode even when
    // the source has alpha.
    if (image.isNull() || !writer.write(image.convertToFormat(QImage::Format_RGB32))) {
        result.status = Result::Status::notImage;
        return result;
    }
    // Re-encoding can make the bytes larger than the source, so the cap is checked again on the
    // JPEG.
    if (jpeg.size() > maxBytes) {
        result.status = Result::Status::tooLarge;
        return result;
    }
    result = {Result::Status::ok, jpeg, QStringLiteral("image/jpeg")};
    return result;
}

QString problem(const Result& result, const QString& path) {
    const QString name = AudioFormats::lastPathComponent(path);
    switch (result.status) {
        case Result::Status::ok:
        case Result::Status::unreadable:
            return {};
        case Result::Status::tooLarge:
            return QStringLiteral("“") + name + QStringLiteral("” is larger than 16 MB: choose a smaller cover.");
        case Result::Status::notImage:
            return QStringLiteral("“") + name + QStringLiteral("” is not a picture Cadenzo can read.");
    }
    return {};
}

}  // namespace CoverFile
