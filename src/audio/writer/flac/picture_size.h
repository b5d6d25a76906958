#pragma once

#include <QByteArray>
#include <QSize>
#include <optional>

namespace TagWriter {

// The pixel width and height of image bytes, read from the image header without decoding
// the picture; absent when the bytes are not a readable image.
std::optional<QSize> pixelSize(const QByteArray& image);

}  // namespace TagWriter
