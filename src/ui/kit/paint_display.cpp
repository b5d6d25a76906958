// The health ring, waveforms and artwork.
#include <QCache>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ui/kit/blur.h"
#include "ui/kit/fonts.h"
#include "ui/kit/paint.h"
#include "ui/kit/paint_sprites.h"
#include "ui/kit/waveform_peaks.h"

namespace kit::paint {

namespace {

// Multiplies the existing alpha, as in paint_controls.cpp.
QColor displayAlpha(QColor c, double alpha) {
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

// 1 when the painter has no device.
double dprOf(const QPainter& p) { return p.device() ? p.device()->devicePixelRatioF() : 1.0; }

// A path drawn into an image of `rect`'s size (plus `pad`), blurred, for glows.
QPixmap glowOf(const QPainterPath& path, const QBrush& brush, const QRectF& rect, double radius, double dpr,
               const QPen& pen = Qt::NoPen) {
    // The pad leaves room for the blur to spread. The image is in device pixels, and the painter
    // is scaled and moved so `rect`'s top-left lands at (pad, pad). A pen strokes the path;
    // otherwise it is filled with the brush. The pixmap carries the ratio, so it draws at logical
    // size, and callers place it `pad` up and left of the rect.
    const double pad = radius + 2;
    QImage image(int(std::ceil((rect.width() + 2 * pad) * dpr)), int(std::ceil((rect.height() + 2 * pad) * dpr)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.translate(pad - rect.left(), pad - rect.top());
        if (pen.style() != Qt::NoPen) {
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(brush);
        }
        p.drawPath(path);
    }
    blur::boxBlur(image, radius * dpr);
    QPixmap pm = QPixmap::fromImage(image);
    pm.setDevicePixelRatio(dpr);
    return pm;
}

QCache<QString, QPixmap>& glowCache() {
    // One static cache for ring sprites and waveform glows, limited to 16 MiB counted in bytes
    // (cachedGlow passes width × height × 4).
    static QCache<QString, QPixmap> cache(16 * 1024 * 1024);
    return cache;
}

// The key must name everything the picture depends on. On a miss the picture is built and a heap
// copy handed to QCache, which owns it; the local one is returned either way.
QPixmap cachedGlow(const QString& key, const std::function<QPixmap()>& make) {
    if (QPixmap* hit = glowCache().object(key)) return *hit;
    QPixmap pm = make();
    glowCache().insert(key, new QPixmap(pm), qsizetype(pm.width()) * pm.height() * 4);
    return pm;
}

}  // namespace

// ---- Health ring ---------------------------------------------------------------------

QColor healthColor(int score) {
    // 85 and up is ok, 60 to 84 warn, anything lower, negatives included, danger.
    if (score >= 85) return Theme::ok();
    if (score >= 60) return Theme::warn();
    return Theme::danger();
}

namespace {

// The ring in a square of `side` at the origin: the faint track, the arc with its glow,
// the score in the middle.
void drawRing(QPainter& p, double side, int score, double fraction, const RingLook& look, const Theme& theme,
              double zoom, double dpr) {
    p.setRenderHint(QPainter::Antialiasing);
    const double lw = look.lineWidth * zoom;
    const QRectF frame(0, 0, side, side);
    // The stroke stays inside the frame.
    const QRectF circle = frame.adjusted(lw / 2, lw / 2, -lw / 2, -lw / 2);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.1f), lw, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle);

    const QColor color = healthColor(score);
    if (fraction > 0) {
        QPainterPath arc;
        // Starts at 90°, the top; Qt counts angles anticlockwise, so the negative sweep runs
        // clockwise, and 0.25 ends at three o'clock.
        arc.arcMoveTo(circle, 90);
        arc.arcTo(circle, 90, -360.0 * fraction);
        const QRectF local(0, 0, circle.width(), circle.height());
        // The glow is blurred with radius 4, so glowOf pads by 4 + 2. Drawing it at the circle's
        // corner minus that pad lines it up with the arc.
        const QPixmap glow = glowOf(arc.translated(-circle.topLeft()), {}, local, 4, dpr,
                                    QPen(displayAlpha(color, 0.6), lw, Qt::SolidLine, Qt::RoundCap));
        const double pad = 4 + 2;
        p.drawPixmap(QPointF(circle.left() - pad, circle.top() - pad), glow);
        p.setPen(QPen(color, lw, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(arc);
    }
    if (look.showLabel) {
        // The label is 0.36 of the design diameter, zoomed: 9.36 for the default 26.
        p.setFont(fonts::font(look.size * 0.36 * zoom, Weight::bold, Design::rounded));
        p.setPen(theme.text);
        p.drawText(frame, Qt::AlignCenter | Qt::TextSingleLine, QString::number(score));
    }
}

}  // namespace

// Tables paint hundreds of rings a frame: each look is drawn once into a cached sprite
// (the arc in 400 steps, as an animation shows it).
void healthRing(QPainter& p, const QRectF& rect, int score, double shown, const RingLook& look, const Theme& theme,
                double zoom) {
    const double side = look.size * zoom;
    // Rounded to 1/400 of a turn: shown 0.3337 becomes 133/400 = 0.3325. An animation then makes
    // at most 401 sprites for each score and look.
    const double fraction = std::lround(std::clamp(shown, 0.0, 1.0) * 400) / 400.0;
    const double dpr = dprOf(p);
    // 6 for the glow's pad plus 1 spare.
    const double pad = 4 + 2 + 1;  // the glow reaches past the ring
    // healthColor() depends only on the score, and drawRing() reads only theme.text from the
    // theme, so these fields cover every input.
    const QString key = QStringLiteral("ring|%1|%2|%3|%4|%5|%6|%7|%8")
                            .arg(score)
                            .arg(std::lround(fraction * 400))
                            .arg(side)
                            .arg(look.lineWidth * zoom)
                            .arg(dpr)
                            .arg(look.showLabel)
                            .arg(look.size)
                            .arg(theme.text.rgba64(), 0, 16);
    const QPixmap sprite = cachedGlow(key, [&] {
        QImage image(int(std::ceil((side + 2 * pad) * dpr)), int(std::ceil((side + 2 * pad) * dpr)),
                     QImage::Format_ARGB32_Premultiplied);
        // The image is sized in device pixels; its ratio lets the ring be painted in logical
        // units.
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.translate(pad, pad);
            drawRing(painter, side, score, fraction, look, theme, zoom, dpr);
        }
        return QPixmap::fromImage(image);
    });
    // Centred on `rect`; the ring keeps its look size and does not scale to the rect.
    p.drawPixmap(QPointF(rect.center().x() - side / 2 - pad, rect.center().y() - side / 2 - pad), sprite);
}

// ---- Waveform ------------------------------------------------------------------------

std::vector<WaveBar> waveformBars(const QRectF& rect, const std::vector<float>& peaks, std::optional<double> progress,
                                  double barSpacing) {
    std::vector<WaveBar> bars;
    const size_t n = peaks.size();
    if (n == 0) return bars;
    const double W = rect.width(), H = rect.height();
    // Example: 100 wide, 50 peaks, spacing 1 gives step 2 and bar width 1. Progress 0.5 puts the
    // cutoff at 50, so the first 25 bars are played; without progress the cutoff is the full width
    // and every bar is played.
    const double step = W / double(n);
    const double w = std::max(step - barSpacing, 1.0);
    const double cutoff = progress ? *progress * W : W;
    bars.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        // Peaks are used as given: in a rect 30 high a peak of 0.5 makes a bar 14 high.
        const double h = std::max((H - 2) * double(peaks[i]), 1.5);
        const double x = step * double(i);
        bars.push_back({QRectF(rect.left() + x, rect.top() + H / 2 - h / 2, w, h), x < cutoff});
    }
    return bars;
}

void waveform(QPainter& p, const QRectF& rect, const std::vector<float>& peaks, std::optional<double> progress,
              double barSpacing, const Theme& theme) {
    if (peaks.empty() || rect.width() <= 0 || rect.height() <= 0) return;
    const double W = rect.width(), H = rect.height();
    QPainterPath played, rest;
    for (const WaveBar& bar : waveformBars(rect, peaks, progress, barSpacing)) {
        // Corners are rounded by half the bar width, at most 2.
        const double radius = std::min(bar.rect.width() / 2, 2.0);
        (bar.played ? played : rest).addRoundedRect(bar.rect, radius, radius);
    }
    const size_t n = peaks.size();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QLinearGradient gradient = theme.accentGradient(rect);
    if (!played.isEmpty()) {
        const double dpr = dprOf(p);
        // The glow depends on the bars, the played part, the size and the colours.
        size_t hash = n;
        // Each peak is rounded to thousandths before mixing, so peaks differing by less than that
        // share one glow.
        for (float v : peaks) hash = hash * 1315423911u + size_t(std::lround(v * 1000));
        const QString key = QStringLiteral("wave|%1|%2x%3|%4|%5|%6|%7|%8")
                                .arg(hash)
                                .arg(W)
                                .arg(H)
                                .arg(played.elementCount())
                                .arg(barSpacing)
                                .arg(theme.accent.rgba64(), 0, 16)
                                .arg(theme.accent2.rgba64(), 0, 16)
                                .arg(dpr);
        const QPainterPath local = played.translated(-rect.topLeft());
        QLinearGradient localGradient = theme.accentGradient(QRectF(0, 0, W, H));
        const QPixmap glow =
            cachedGlow(key, [&] { return glowOf(local, QBrush(localGradient), QRectF(0, 0, W, H), 6, dpr); });
        p.save();
        // The glow goes under the bars at 55 % of the current opacity, before the played bars are
        // filled.
        p.setOpacity(p.opacity() * 0.55);
        p.drawPixmap(QPointF(rect.left() - 8, rect.top() - 8), glow);
        p.restore();
        p.fillPath(played, QBrush(gradient));
    }
    if (!rest.isEmpty()) p.fillPath(rest, displayAlpha(theme.text2, 0.35));
    p.restore();
}

// ---- Artwork -------------------------------------------------------------------------

int placeholderCorner(const QString& seed) {
    unsigned long long sum = 0;
    // The sum of code points, mod 4; an empty seed gives 0.
    for (char32_t c : seed.toUcs4()) sum += c;
    return int(sum % 4);
}

void artwork(QPainter& p, const QRectF& rect, const QImage* image, const QString& seed, double designSize,
             const Theme& theme, double zoom) {
    // The radius follows the design size, not the rect.
    const double radius = designSize * 0.18 * zoom;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(rect, radius, radius);
    p.setClipPath(clip);
    if (image && !image->isNull()) {
        // Fill the square, keeping the aspect ratio; the overflow is cut off.
        const QSizeF src = image->size();
        // The larger scale makes the image cover both sides. Example: 200 × 100 into 50 × 50 takes
        // scale 0.5, so the source is the centred 100 × 100 square from x = 50.
        const double scale = std::max(rect.width() / src.width(), rect.height() / src.height());
        const QSizeF shown(rect.width() / scale, rect.height() / scale);
        const QRectF source((src.width() - shown.width()) / 2, (src.height() - shown.height()) / 2, shown.width(),
                            shown.height());
        p.drawImage(rect, *image, source);
    } else {
        sprites::Key key{sprites::Kind::artwork, seed, theme.accent.rgba64(), theme.accent2.rgba64(),
                         theme.glow.rgba64()};
        // The design size is kept in hundredths, together with the seed, the three theme colours
        // and the zoom.
        key.n = int(std::lround(designSize * 100));
        key.zoom = zoom;
        // The sprite is drawn under the rounded clip set above, so its corners are cut with the
        // rest.
        sprites::blit(p, rect.topLeft(), rect.size(), std::move(key), [&](QPainter& sp) {
            const QRectF r(QPointF(0, 0), rect.size());
            const QPointF starts[4] = {r.topLeft(), QPointF(r.center().x(), r.top()), QPointF(r.left(), r.center().y()),
                                       r.topRight()};
            QLinearGradient g(starts[placeholderCorner(seed)], r.bottomRight());
            g.setColorAt(0, displayAlpha(theme.accent, 0.85));
            g.setColorAt(0.5, displayAlpha(theme.glow, 0.6));
            g.setColorAt(1, displayAlpha(theme.accent2, 0.8));
            sp.fillRect(r, g);
            const double inset = designSize * 0.2 * zoom;
            sp.setOpacity(0.55);
            // A synthetic waveform for the seed at 55 % opacity, inset by 0.2 of the design size;
            // with no progress every bar is played.
            waveform(sp, r.adjusted(inset, inset, -inset, -inset), peaks::synthetic(seed, 16, 6), std::nullopt, 1,
                     theme);
        });
    }
    // Clipping is turned off first so the outline is not cut. Its 0.4 inset is half the 0.8 pen,
    // keeping it inside `rect`.
    p.setClipping(false);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.18f), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(rect.adjusted(0.4, 0.4, -0.4, -0.4), radius, radius);
    p.restore();
}

}  // namespace kit::paint
