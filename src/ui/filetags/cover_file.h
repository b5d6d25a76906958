#pragma once

#include <QByteArray>
#include <QString>

// A cover image taken from a file for embedding in an audio file. The file is read only when
// it is a regular file (a pipe or a device is refused without waiting) and not larger than
// the cap, which is what a FLAC picture block can hold. The type comes from the bytes, not
// the name: PNG and JPEG are kept as they are, any other picture the platform reads is
// converted to JPEG (quality 92). Synchronous; run it off the main thread.
namespace CoverFile {

inline constexpr qint64 maxBytes = 16'000'000;

struct Result {
    enum class Status { ok, unreadable, tooLarge, notImage };
    Status status = Status::unreadable;
    QByteArray bytes;  // ok: the image to embed
    QString mime;      // ok: "image/png" or "image/jpeg"
};

Result read(const QString& path);

// The type of image bytes by their signature: "image/png", "image/jpeg", or empty.
QString mimeOf(const QByteArray& bytes);

// The message for a refused file; empty for ok and for unreadable (which is silent).
QString problem(const Result& result, const QString& path);

}  // namespace CoverFile
