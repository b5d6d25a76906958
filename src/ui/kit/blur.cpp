/*
 * Blurs images with repeated box passes and draws soft rounded-rectangle shadows from blurred
 * tiles that are cached per shape. Each box pass blurs rows in place. Columns are blurred by
 * transposing the image, running the same row passes and transposing back. roundedShadow renders a
 * blurred shape once per corner, blur, colour and dpr, stores it in a shared pixmap cache, and
 * draws it as nine slices so that its size can stretch. When the rectangle is too small to slice,
 * it renders a tile of that exact size instead.
 */
#include "ui/kit/blur.h"

#include <QCache>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace kit::blur {

namespace {

// One horizontal box pass of half-width r over every row (four channels).
void boxPassRows(uchar* bits, int width, int height, qsizetype stride, int r) {
    // A zero or negative half-width leaves the row unchanged.
    if (r <= 0 || width <= 0) return;
    // Each row is copied first, so the sliding sum reads the original pixels while the blurred
    // ones overwrite the row.
    std::vector<int> line(size_t(width) * 4);
    const int window = 2 * r + 1;
    for (int y = 0; y < height; ++y) {
        quint8* row = reinterpret_cast<quint8*>(bits + y * stride);
        for (int i = 0; i < width * 4; ++i) line[size_t(i)] = row[i];
        for (int c = 0; c < 4; ++c) {
            int sum = 0;
            // The first window is centred on pixel 0. Positions left of the image are clamped to
            // the edge pixel, so edge colours repeat instead of fading to black.
            for (int x = -r; x <= r; ++x) sum += line[size_t(std::clamp(x, 0, width - 1) * 4 + c)];
            for (int x = 0; x < width; ++x) {
                row[x * 4 + c] = quint8(sum / window);
                // The window slides by adding the pixel that enters on the right and removing the
                // one that leaves on the left, both clamped to the row. This keeps the cost per
                // pixel constant whatever r is.
                const int add = std::min(x + r + 1, width - 1);
                const int sub = std::max(x - r, 0);
                sum += line[size_t(add * 4 + c)] - line[size_t(sub * 4 + c)];
            }
        }
    }
}

// Swaps rows and columns in an image of the same format. Each pixel is read as one 32-bit QRgb, so
// the image must be a 4-byte-per-pixel format such as the premultiplied one boxBlur converts to.
QImage transposed(const QImage& image) {
    QImage out(image.height(), image.width(), image.format());
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) reinterpret_cast<QRgb*>(out.scanLine(x))[y] = src[x];
    }
    return out;
}

}  // namespace

void boxBlur(QImage& image, double radius) {
    // Radii up to half a pixel, and null images, are returned untouched.
    if (radius <= 0.5 || image.isNull()) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three passes of half-width r approximate a Gaussian of sigma ≈ radius / 2.
    const int r = std::max(1, int(std::lround(radius / 3.0 * 1.15)));
    for (int pass = 0; pass < 3; ++pass)
        boxPassRows(image.bits(), image.width(), image.height(), image.bytesPerLine(), r);
    // The vertical passes run as row passes on a transposed copy, which is then transposed back.
    QImage t = transposed(image);
    for (int pass = 0; pass < 3; ++pass) boxPassRows(t.bits(), t.width(), t.height(), t.bytesPerLine(), r);
    image = transposed(t);
}

QImage blurred(const QImage& source, double radiusDevicePx) {
    // The padding gives the blur transparent room to spread. With radius 4.2, pad is 6, so the
    // result is 12 pixels wider and taller than the source.
    const int pad = int(std::ceil(radiusDevicePx)) + 1;
    QImage out(source.width() + 2 * pad, source.height() + 2 * pad, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        // The painter is scoped so that it ends before boxBlur writes to the image's bits.
        QPainter p(&out);
        p.drawImage(pad, pad, source);
    }
    boxBlur(out, radiusDevicePx);
    return out;
}

QMarginsF shadowReach(const Shadow& s) {
    // A positive offset shrinks the reach on its own side and grows it on the far side. With blur
    // 10 and offset (0, 4), the margins are 11, 7, 11, 15 (left, top, right, bottom).
    const double b = s.blurRadius + 1;
    return QMarginsF(b - s.offset.x(), b - s.offset.y(), b + s.offset.x(), b + s.offset.y());
}

namespace {

QCache<QString, QPixmap>& tileCache() {
    // One cache shared by all calls. Costs are counted in bytes of pixel data, so it holds about
    // 16 MiB of tiles.
    static QCache<QString, QPixmap> cache(16 * 1024 * 1024);
    return cache;
}

// A blurred rounded rectangle of `shape` size (device pixels) on a transparent image
// padded by `inset` on every side.
QPixmap renderShadow(QSizeF shape, double cornerPx, double inset, const Shadow& s, double blurPx) {
    const int w = int(std::ceil(shape.width() + 2 * inset));
    const int h = int(std::ceil(shape.height() + 2 * inset));
    // Sizes are rounded up and kept at least 1 × 1, so an empty shape still yields a valid image.
    QImage image(std::max(1, w), std::max(1, h), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(s.color);
        p.drawRoundedRect(QRectF(inset, inset, shape.width(), shape.height()), cornerPx, cornerPx);
    }
    boxBlur(image, blurPx);
    return QPixmap::fromImage(image);
}

QPixmap cachedShadow(const QString& key, const std::function<QPixmap()>& make) {
    // A hit returns a copy of the cached pixmap.
    if (QPixmap* hit = tileCache().object(key)) return *hit;
    QPixmap pm = make();
    // The cache owns the heap copy and may drop it, so the caller gets the local pixmap rather
    // than a pointer into the cache.
    tileCache().insert(key, new QPixmap(pm), qsizetype(pm.width()) * pm.height() * 4);
    return pm;
}

}  // namespace

void roundedShadow(QPainter& painter, const QRectF& rect, double cornerRadius, const Shadow& s) {
    // An empty rectangle or a fully transparent colour draws nothing.
    if (rect.isEmpty() || s.color.alpha() == 0) return;
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The corner is clamped to half the shorter side, so the rounded rectangle never becomes
    // self-intersecting.
    const double corner = std::min(cornerRadius, std::min(rect.width(), rect.height()) / 2);
    const double blurPx = s.blurRadius * dpr;
    const double cornerPx = corner * dpr;
    // The shape starts `inset` in from the tile's border; a border slice reaches `edge`
    // in, far enough that the middle row and column no longer see corners or the far
    // side, so stretching them is exact.
    const double inset = std::ceil(blurPx) + 1;
    const double edge = inset + std::ceil(cornerPx + blurPx);
    const QRectF shapeTarget = rect.translated(s.offset);
    // The offset is not part of the key, because it only moves where the tile is drawn.
    const QString base =
        QStringLiteral("%1|%2|%3|%4").arg(corner).arg(s.blurRadius).arg(s.color.rgba64(), 0, 16).arg(dpr);
    const double reach = inset / dpr;
    const QRectF target = shapeTarget.adjusted(-reach, -reach, reach, reach);

    // Slicing needs at least two device pixels of middle between the two border slices. Worked
    // example: with dpr 1, blur 10 and corner 8, inset is 11 and edge is 29, so rectangles
    // narrower or shorter than 38 pixels take this path.
    if (rect.width() * dpr < 2 * (edge - inset) + 2 || rect.height() * dpr < 2 * (edge - inset) + 2) {
        // Too small to slice: one image of this exact size.
        const QSizeF shape(rect.width() * dpr, rect.height() * dpr);
        const QString key = base + QStringLiteral("|%1x%2").arg(shape.width()).arg(shape.height());
        // The key carries the exact device size, so each small size is cached separately.
        const QPixmap pm = cachedShadow(key, [&] { return renderShadow(shape, cornerPx, inset, s, blurPx); });
        painter.drawPixmap(QRectF(target.topLeft(), QSizeF(pm.width() / dpr, pm.height() / dpr)), pm,
                           QRectF(0, 0, pm.width(), pm.height()));
        return;
    }
    const double middle = 2;
    // Because inset and edge are whole numbers, the tile is 2 × edge + 2 pixels on a side, which
    // leaves a middle slice 2 pixels wide. In the example above the tile is 60 pixels wide, sliced
    // at 0, 29, 31 and 60.
    const QSizeF shape(2 * (edge - inset) + middle, 2 * (edge - inset) + middle);
    const QPixmap tile = cachedShadow(base, [&] { return renderShadow(shape, cornerPx, inset, s, blurPx); });
    const double tw = tile.width(), th = tile.height();
    const double margin = edge / dpr;
    const double xs[4] = {0, edge, tw - edge, tw};
    const double ys[4] = {0, edge, th - edge, th};
    // Corner slices map edge device pixels onto edge / dpr logical pixels, so they are drawn
    // unscaled. Side slices stretch in one direction and the centre slice stretches in both.
    const double xt[4] = {target.left(), target.left() + margin, target.right() - margin, target.right()};
    const double yt[4] = {target.top(), target.top() + margin, target.bottom() - margin, target.bottom()};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const QRectF src(xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]);
            const QRectF dst(xt[col], yt[row], xt[col + 1] - xt[col], yt[row + 1] - yt[row]);
            // Slices with no area on either side are skipped.
            if (src.isEmpty() || dst.isEmpty()) continue;
            painter.drawPixmap(dst, tile, src);
        }
}

}  // namespace kit::blur
