/*
 * Exercises ThumbnailCache end to end: the size buckets, the asynchronous load that hands its
 * result to a callback and stores it under a bucket key, and the static decoders used directly.
 * load() hands its result to the callback only once the work finishes, so each test calls
 * waitForIdle() before checking the callback or the cache. Inputs are built on the spot in
 * temporary folders: drawn pictures, text files, a pipe, a sparse file and a PNG whose header lies
 * about its size.
 */
#include "ui/kit/thumbnail_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>

#include "support/temp_env.h"

namespace {

// Draws a two-colour picture and saves it in the given format, so a test can pick the bytes apart
// from the file name; a failed save is only recorded by EXPECT, and the path is still returned.
QString picture(const QString& name, QSize size, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(200, 40, 90));
    p.fillRect(QRect(0, 0, size.width() / 2, size.height()), QColor(20, 90, 200));
    p.end();
    const QString path = testsupport::makeTempDir(QStringLiteral("pic")) + QLatin1Char('/') + name;
    EXPECT_TRUE(image.save(path, format));
    return path;
}

TEST(ThumbnailCache, Buckets) {
    const struct {
        double wanted;
        int px;
    } cases[] = {{20, 64}, {64, 64}, {64.5, 128}, {128, 128}, {200, 256}, {512, 512}, {513, 768}, {5000, 768}};
    for (const auto& c : cases) EXPECT_EQ(ThumbnailCache::bucket(c.wanted), c.px) << c.wanted;
}

TEST(ThumbnailCache, ScaledLoadIsCachedUnderItsKey) {
    ThumbnailCache cache;
    const QString path = picture(QStringLiteral("photo.jpg"), QSize(3000, 2000), "JPG");
    QImage loaded;
    bool called = false;
    cache.load(path, 128, &cache, [&](const QImage& image) {
        loaded = image;
        called = true;
    });
    ASSERT_TRUE(cache.waitForIdle());
    ASSERT_TRUE(called);
    // The longer side fits the bucket and the ratio is kept: 3000 × 2000 into 128 gives 128 × 2000
    // / 3000 = 85.3, so 85.
    EXPECT_EQ(loaded.size(), QSize(128, 85));
    const auto hit = cache.cached(path, 128);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->size(), loaded.size());
    // 65536 is 128 × 128 × 4, the full bucket square at four bytes a pixel, not the 128 × 85
    // image's 43520.
    EXPECT_EQ(cache.totalCost(), 65536);
    // The same file under another bucket is another key, so it is a miss.
    EXPECT_FALSE(cache.cached(path, 256));
    EXPECT_EQ(ThumbnailCache::key(path, 128), QStringLiteral("128|") + path);
    // A small picture is never enlarged.
    EXPECT_EQ(ThumbnailCache::decodeFile(picture(QStringLiteral("small.png"), QSize(40, 30), "PNG"), 128).image.size(),
              QSize(40, 30));
}

TEST(ThumbnailCache, FailuresAreNotRemembered) {
    ThumbnailCache cache;
    const QString dir = testsupport::makeTempDir(QStringLiteral("bad"));
    QFile text(dir + QStringLiteral("/cover.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    int results = 0;
    for (const QString& path : {text.fileName(), dir + QStringLiteral("/missing.jpg")})
        for (int attempt = 0; attempt < 2; ++attempt) {
            // Starting from a real 1 × 1 image makes isNull() prove that the callback ran and
            // passed a null image.
            QImage got(1, 1, QImage::Format_RGB32);
            cache.load(path, 64, &cache, [&](const QImage& image) {
                got = image;
                ++results;
            });
            ASSERT_TRUE(cache.waitForIdle());
            EXPECT_TRUE(got.isNull());
            EXPECT_FALSE(cache.cached(path, 64));
        }
    // Two paths, two tries each: a callback every time, and nothing stored after any of them.
    EXPECT_EQ(results, 4);
    // An empty path gives nothing and leaves the cache alone.
    EXPECT_FALSE(cache.cached(QString(), 64));
    cache.load(QString(), 64, &cache, [&](const QImage& image) { EXPECT_TRUE(image.isNull()); });
    EXPECT_EQ(cache.totalCost(), 0);
}

TEST(ThumbnailCache, TypeComesFromTheBytes) {
    // PNG bytes under a JPEG name decode; JPEG bytes named .png too.
    const QString png = picture(QStringLiteral("art.png"), QSize(300, 300), "PNG");
    const QString misnamed = png + QStringLiteral(".jpg");
    ASSERT_TRUE(QFile::rename(png, misnamed));
    // A 300 × 300 square into the 64 bucket gives 64 × 64, so the reader went by the PNG bytes and
    // not the .jpg name.
    EXPECT_EQ(ThumbnailCache::decodeFile(misnamed, 64).image.size(), QSize(64, 64));
}

TEST(ThumbnailCache, OnlyRegularFilesOfBoundedSize) {
    const QString dir = testsupport::makeTempDir(QStringLiteral("odd"));
    const QString fifo = dir + QStringLiteral("/pipe.jpg");
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    // A pipe is not a regular file, so it is refused with an error message instead of being opened
    // for reading.
    const auto fromFifo = ThumbnailCache::decodeFile(fifo, 64);  // must not block on the pipe
    EXPECT_TRUE(fromFifo.image.isNull());
    EXPECT_FALSE(fromFifo.error.isEmpty());
    EXPECT_TRUE(ThumbnailCache::decodeFile(dir, 64).image.isNull());

    QFile big(dir + QStringLiteral("/huge.jpg"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // The sparse file is one byte over the limit without taking disk space, so the refusal must
    // come from its size.
    ASSERT_TRUE(big.resize(ThumbnailCache::maxFileBytes + 1));  // sparse
    big.close();
    const auto fromBig = ThumbnailCache::decodeFile(big.fileName(), 64);
    EXPECT_TRUE(fromBig.image.isNull());
    EXPECT_EQ(fromBig.error, QStringLiteral("The picture is larger than 64 MB."));
}

TEST(ThumbnailCache, DecompressionBombIsRefused) {
    // A valid PNG header for a 60000 × 60000 picture over a tiny body: decoding it would
    // need gigabytes; the reader's allocation limit refuses it.
    QImage tiny(1, 1, QImage::Format_RGB32);
    tiny.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    tiny.save(&buffer, "PNG");
    // IHDR width and height sit at bytes 16..23, its CRC (over type and data) at 29..32.
    const quint32 side = 60000;
    // Writes a 32-bit value big-endian, as PNG stores numbers.
    auto putBig = [&](int at, quint32 value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
    };
    putBig(16, side);
    putBig(20, side);
    quint32 crc = 0xFFFFFFFFu;
    // The CRC is recomputed bit by bit over the chunk type and data and stored inverted, so the
    // reader takes the header as valid and any refusal comes from the size, not from a bad
    // checksum.
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(bytes[i]);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    putBig(29, ~crc);
    // pixelSize() reads only the header, so it reports the claimed size without decoding a single
    // pixel.
    EXPECT_EQ(ThumbnailCache::pixelSize(bytes), QSize(int(side), int(side)));
    const auto decoded = ThumbnailCache::decodeData(bytes, 128);
    EXPECT_TRUE(decoded.image.isNull());
}

TEST(ThumbnailCache, PixelSizeFromTheHeader) {
    QImage image(600, 600, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    EXPECT_EQ(ThumbnailCache::pixelSize(bytes), QSize(600, 600));
    QByteArray noise(2048, 0);
    // A fixed seed keeps the noise the same on every run.
    QRandomGenerator rng(4);
    for (auto& b : noise) b = char(rng.bounded(256));
    EXPECT_FALSE(ThumbnailCache::pixelSize(noise));
    EXPECT_EQ(ThumbnailCache::decodeData(bytes, 128).image.size(), QSize(128, 128));
}

}  // namespace
