// The window background and glass panels.
#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "ui/kit/blur.h"
#include "ui/kit/paint.h"

namespace kit::paint {

namespace {

QColor surfaceAlpha(QColor c, double alpha) {
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

// A filled circle of `diameter` blurred by `blurRadius`, as a radial gradient: full
// colour inside, a smooth fall over ±blur around the rim.
void blurredCircle(QPainter& p, const QPointF& centre, double diameter, double blurRadius, const QColor& color) {
    const double r = diameter / 2;
    const double outer = r + blurRadius;
    if (outer <= 0) return;
    QRadialGradient g(centre, outer);
    const int steps = 12;
    for (int i = 0; i <= steps; ++i) {
        const double d = (r - blurRadius) + 2 * blurRadius * double(i) / steps;  // distance from centre
        if (d < 0) continue;
        const double t = double(i) / steps;                 // 0 inside … 1 outside
        const double coverage = 1 - (t * t * (3 - 2 * t));  // smoothstep fall
        g.setColorAt(std::min(d / outer, 1.0), surfaceAlpha(color, coverage));
    }
    if (r - blurRadius > 0) g.setColorAt(0, color);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, outer, outer);
}

}  // namespace

void waveLines(QPainter& p, const QRectF& rect, const QColor& color, const QColor& color2) {
    const double W = rect.width(), H = rect.height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 7; ++i) {
        const double a = (0.08 + 0.025 * i) * H;
        const double f = 1.4 + 0.22 * i;
        const double phase = 0.7 * i;
        QPainterPath path(QPointF(rect.left(), rect.top() + H / 2));
        if (W >= 0)
            for (double x = 0; x <= W; x += 4) {
                const double t = x / std::max(W, 1.0);
                const double y = H / 2 + a * std::sin(M_PI * t) * std::sin(2 * M_PI * f * t + phase);
                path.lineTo(rect.left() + x, rect.top() + y);
            }
        p.setPen(QPen(i % 2 == 0 ? color : color2, 1.2));
        p.drawPath(path);
    }
    p.restore();
}

void background(QPainter& p, const QSizeF& size, const Theme& theme) {
    const double w = size.width(), h = size.height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, theme.bgTop);
    g.setColorAt(0.5, theme.bgMid);
    g.setColorAt(1, theme.bgBottom);
    p.fillRect(QRectF(0, 0, w, h), g);
    const QPointF centre(w / 2, h / 2);
    blurredCircle(p, centre + QPointF(-0.3 * w, -0.35 * h), 0.7 * w, 120, surfaceAlpha(theme.glow, 0.22));
    blurredCircle(p, centre + QPointF(0.35 * w, 0.4 * h), 0.6 * w, 140, surfaceAlpha(theme.accent2, 0.13));
    const double band = 0.5 * h;
    waveLines(p, QRectF(0, h / 2 - band / 2 + 0.28 * h, w, band), surfaceAlpha(theme.accent, 0.06),
              surfaceAlpha(theme.accent2, 0.05));
    p.restore();
}

void glassAfresh(QPainter& p, const QRectF& rect, double radius, const Theme& theme) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme.panel);
    p.drawRoundedRect(rect, radius, radius);
    QLinearGradient sheen(rect.topLeft(), QPointF(rect.left(), rect.center().y()));
    sheen.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.07f));
    sheen.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
    p.setBrush(sheen);
    p.drawRoundedRect(rect, radius, radius);
    QLinearGradient border(rect.topLeft(), rect.bottomRight());
    border.setColorAt(0, surfaceAlpha(theme.accent, 0.45));
    border.setColorAt(0.5, theme.stroke);
    border.setColorAt(1, surfaceAlpha(theme.accent2, 0.35));
    p.setPen(QPen(QBrush(border), 1));
    p.setBrush(Qt::NoBrush);
    const double r = std::max(radius - 0.5, 0.0);
    p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    p.restore();
}

namespace {

// Glass of one size and look, drawn once and kept: the raster engine fills a large shape
// in batches of rows that it hands to other threads and waits for, which makes a window of
// panels slow to paint, while copying a picture of the same pixels is one plain pass. The
// screens' panels come back at the same sizes each time a section shows, and a list's cards
// share one size. The budget holds the Library's panels and another screen's in a window of
// the usual size (about 8 MB).
QCache<QString, QPixmap>& glassPictures() {
    static QCache<QString, QPixmap> cache(8 * 1024 * 1024);
    return cache;
}

QPixmap glassPicture(QSize size, double radius, const Theme& theme) {
    const QString key = QStringLiteral("%1x%2|%3|%4|%5|%6|%7")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(radius)
                            .arg(theme.panel.rgba64(), 0, 16)
                            .arg(theme.accent.rgba64(), 0, 16)
                            .arg(theme.accent2.rgba64(), 0, 16)
                            .arg(theme.stroke.rgba64(), 0, 16);
    if (const QPixmap* hit = glassPictures().object(key)) return *hit;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    glassAfresh(painter, QRectF(QPointF(0, 0), QSizeF(size)), radius, theme);
    painter.end();
    const QPixmap picture = QPixmap::fromImage(std::move(image));
    glassPictures().insert(key, new QPixmap(picture), qsizetype(size.width()) * size.height() * 4);
    return picture;
}

bool isWhole(double value) { return std::abs(value - std::round(value)) < 1e-9; }

}  // namespace

void glass(QPainter& p, const QRectF& rect, double radius, const Theme& theme) {
    // The picture stands in only where it gives the very pixels: copied 1:1 onto whole
    // device pixels, over what is there, at full opacity.
    const QTransform& device = p.deviceTransform();
    const QPointF at = device.map(rect.topLeft());
    const bool copiesExactly = device.type() <= QTransform::TxTranslate && isWhole(at.x()) && isWhole(at.y()) &&
                               isWhole(rect.width()) && isWhole(rect.height()) &&
                               p.compositionMode() == QPainter::CompositionMode_SourceOver && p.opacity() == 1.0;
    const qsizetype bytes = qsizetype(rect.width()) * qsizetype(rect.height()) * 4;
    if (!copiesExactly || rect.isEmpty() || bytes > glassPictures().maxCost()) {
        glassAfresh(p, rect, radius, theme);
        return;
    }
    p.drawPixmap(rect.topLeft(), glassPicture(rect.size().toSize(), radius, theme));
}

namespace {

blur::Shadow glassShadowOf(bool glow, const Theme& theme) {
    if (glow) return {surfaceAlpha(theme.glow, 0.35), 18, {}};
    return {QColor::fromRgbF(0, 0, 0, 0.35f), 10, QPointF(0, 4)};
}

}  // namespace

void glassShadow(QPainter& p, const QRectF& rect, double radius, bool glow, const Theme& theme) {
    blur::roundedShadow(p, rect, radius, glassShadowOf(glow, theme));
}

QMarginsF glassShadowReach(bool glow) { return blur::shadowReach(glassShadowOf(glow, Theme::all().front())); }

void menuFill(QPainter& p, const QRectF& rect, const Theme& theme) {
    QColor fill = theme.bgMid;
    fill.setAlpha(250);
    p.fillRect(rect, fill);
}

void menuFrame(QPainter& p, const QRectF& rect, const Theme& theme) {
    p.save();
    p.setPen(QPen(theme.stroke, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    p.restore();
}

void menuHighlight(QPainter& p, const QRectF& row, const Theme& theme) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(surfaceAlpha(theme.accent, 0.3));
    p.drawRoundedRect(row.adjusted(3, 1, -3, -1), 4, 4);
    p.restore();
}

}  // namespace kit::paint
