/*
 * Checks two helpers used by the FLAC metadata builder: which comment field names are accepted,
 * and reading an image's pixel size from its encoded bytes, including GIF data and truncated
 * headers that give no size.
 */
#include "audio/writer/flac/flac_metadata_builder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "audio/writer/flac/picture_size.h"

namespace {

TEST(FLACPieces, CommentNamesThatReadBackAsWritten) {
    // Accepted names use printable ASCII from space up to "}", without "=".
    for (const char* good : {"MOOD", "my field", "A_B-C.1", "}"})
        EXPECT_TRUE(TagWriter::isVorbisCommentName(good)) << good;
    // Rejected are the empty name, "=", a tab, non-ASCII letters, "~" (just above "}") and a line
    // break.
    for (const QString& bad : {QString(), QStringLiteral("A=B"), QStringLiteral("tab\there"), QStringLiteral("Ärger"),
                               QStringLiteral("~"), QStringLiteral("line\n")})
        EXPECT_FALSE(TagWriter::isVorbisCommentName(bad)) << bad.toStdString();
}

TEST(FLACPieces, PixelSizeOfAnImageAndOfNoImage) {
    QImage image(37, 21, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (const char* format : {"PNG", "JPEG", "BMP"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, format)) << format;
        EXPECT_EQ(TagWriter::pixelSize(bytes), QSize(37, 21)) << format;
    }
    // The two little-endian 16-bit fields after the GIF signature give 0x25 = 37 by 0x15 = 21.
    EXPECT_EQ(TagWriter::pixelSize(QByteArray("GIF89a\x25\x00\x15\x00\xF0\x00\x00", 13)), QSize(37, 21));
    // Plain text, a bare PNG signature, a JPEG start with no frame header and a bare GIF signature
    // each give an empty result.
    for (const char* bad : {"not an image", "\x89PNG\r\n\x1a\n", "\xFF\xD8\xFF\xE0\x00\x10JFIF", "GIF89a"})
        EXPECT_FALSE(TagWriter::pixelSize(bad)) << bad;
}

}  // namespace
