#include "audio/writer/flac/picture_size.h"

#include <QBuffer>
#include <QImageReader>

namespace TagWriter {

std::optional<QSize> pixelSize(const QByteArray& image) {
    QByteArray bytes = image;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return std::nullopt;
    return size;
}

}  // namespace TagWriter
