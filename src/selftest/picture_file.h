#pragma once

#include <QImage>
#include <QString>

// Pictures the self-test and its tools write: encoded in memory, then saved whole or not at
// all (SafeSave), so a full disk never leaves a cut picture that looks made.
namespace PictureFile {

// Saves `image` at `path` in `format` ("PNG", "JPEG"), at `quality` (0–100, -1 for the
// format's default). Throws AppError when the picture cannot be encoded, SaveError when it
// cannot be saved.
void save(const QImage& image, const QString& path, const char* format, int quality = -1);

}  // namespace PictureFile
