/*
 * Encodes an image in memory and saves the bytes whole through SafeSave.
 */
#include "selftest/picture_file.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

#include "platform/error.h"
#include "platform/safe_save.h"

namespace PictureFile {

void save(const QImage& image, const QString& path, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    // A null image is refused before encoding; the error names only the file's name and the
    // writer's reason.
    if (image.isNull() || !writer.write(image))
        throw AppError(AppError::Domain::file, QStringLiteral("The picture “%1” couldn't be made (%2).")
                                                   .arg(QFileInfo(path).fileName(), writer.errorString()));
    // Reached only with fully encoded bytes, so a failed encoding writes nothing.
    SafeSave::write(path, bytes);
}

}  // namespace PictureFile
