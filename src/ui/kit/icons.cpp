/*
 * Turns symbol names into tinted pixmaps. files() maps each name of iconTable to its SVG file
 * once; renderer() loads one QSvgRenderer per name on first use and keeps it for the life of the
 * program, drawing unknown names from the fallback symbol. tinted() renders the symbol as a black
 * mask at device-pixel size and fills its shape with a colour or gradient; pixmap() keeps the
 * result in a QCache keyed by name, size, ratio and fill. draw() and the icon engine both go
 * through pixmap(), so painted symbols and menu icons share one cache.
 */
#include "ui/kit/icons.h"

#include <QCache>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <memory>

#include "ui/kit/icon_table.h"

namespace kit::icons {

namespace {

const QString& fallback() {
    static const QString name = QStringLiteral("questionmark.square.dashed");
    return name;
}

const QHash<QString, QString>& files() {
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        for (const IconEntry& e : iconTable()) m.insert(QLatin1String(e.name), QLatin1String(e.file));
        return m;
    }();
    return map;
}

// This one symbol of the set points up; the interface wants it pointing left.
bool rotatedLeft(const QString& name) { return name == QLatin1String("hand.point.left.fill"); }

QSvgRenderer* renderer(const QString& name) {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    // An unknown name is loaded and stored under the fallback's key, so every unknown name shares
    // the one fallback renderer.
    const QString key = has(name) ? name : fallback();
    auto it = renderers.find(key);
    if (it == renderers.end()) {
        auto r = std::make_shared<QSvgRenderer>(QStringLiteral(":/kit/icons/") + files().value(key));
        it = renderers.insert(key, r);
    }
    return it->get();
}

// The symbol in opaque black on a transparent square of `side` device pixels.
QImage mask(const QString& name, int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Rotating by -90 degrees about the centre turns the upward-pointing symbol to point left.
    if (rotatedLeft(name)) {
        p.translate(side / 2.0, side / 2.0);
        p.rotate(-90);
        p.translate(-side / 2.0, -side / 2.0);
    }
    renderer(name)->render(&p, QRectF(0, 0, side, side));
    return image;
}

QPixmap tinted(const QString& name, double px, double dpr, const QBrush& brush) {
    // The side in device pixels is px × dpr rounded, at least 1: 16 at 1.5 gives 24, 0.2 at 1
    // gives 1.
    const int side = std::max(1, int(std::lround(px * dpr)));
    QImage image = mask(name, side);
    QPainter p(&image);
    // SourceIn keeps the mask's alpha and takes the colour from the brush, so only the symbol's
    // shape is filled.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRectF(0, 0, side, side), brush);
    p.end();
    QPixmap pm = QPixmap::fromImage(std::move(image));
    // With the ratio set, the pixmap draws at px logical pixels.
    pm.setDevicePixelRatio(dpr);
    return pm;
}

QCache<QString, QPixmap>& cache() {
    // The limit is in cost units; with a cost of 4 per pixel it holds about 16 MiB of pixels, and
    // QCache drops the least recently used entries when a new one would go over it.
    static QCache<QString, QPixmap> c(16 * 1024 * 1024);
    return c;
}

QString baseKey(const QString& name, double px, double dpr) {
    return name + QLatin1Char('|') + QString::number(px) + QLatin1Char('|') + QString::number(dpr);
}

QString gradientKey(const QGradient& g) {
    // Only linear gradients add their endpoints; any other type is keyed by its type and stops
    // alone.
    QString key = QString::number(int(g.type()));
    if (g.type() == QGradient::LinearGradient) {
        const auto& lg = static_cast<const QLinearGradient&>(g);
        key += QStringLiteral("|%1,%2,%3,%4")
                   .arg(lg.start().x())
                   .arg(lg.start().y())
                   .arg(lg.finalStop().x())
                   .arg(lg.finalStop().y());
    }
    for (const auto& stop : g.stops())
        key += QLatin1Char('|') + QString::number(stop.first) + QLatin1Char(':') +
               QString::number(stop.second.rgba64(), 16);
    return key;
}

QPixmap cached(const QString& key, const std::function<QPixmap()>& make) {
    if (QPixmap* hit = cache().object(key)) return *hit;
    QPixmap pm = make();
    // The cost counts 4 bytes per device pixel, so a 24 × 24 pixmap costs 2304.
    const qsizetype cost = qsizetype(pm.width()) * pm.height() * 4;
    cache().insert(key, new QPixmap(pm), cost);
    return pm;
}

void drawCentred(QPainter& painter, const QRectF& rect, const std::function<QPixmap(double px, double dpr)>& make) {
    const double side = std::min(rect.width(), rect.height());
    // An empty or inverted rect draws nothing.
    if (side <= 0) return;
    // Without a paint device the ratio is taken as 1.
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pm = make(side, dpr);
    // The square is centred in the rect: a 40 × 20 rect at the origin gets a 20 × 20 square at
    // (10, 0).
    painter.drawPixmap(QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side), pm,
                       QRectF(0, 0, pm.width(), pm.height()));
}

// Re-tints on every paint, so menu and toolbar icons follow theme changes.
class TintEngine : public QIconEngine {
public:
    TintEngine(QString name, std::function<QColor()> color) : name_(std::move(name)), color_(std::move(color)) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // With no colour function the symbol is white; disabled multiplies the alpha by 0.4, so
        // 255 becomes 102.
        QColor c = color_ ? color_() : QColor(Qt::white);
        if (mode == QIcon::Disabled) c.setAlphaF(c.alphaF() * 0.4f);
        draw(*painter, rect, name_, c);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        QColor c = color_ ? color_() : QColor(Qt::white);
        if (mode == QIcon::Disabled) c.setAlphaF(c.alphaF() * 0.4f);
        // The shorter side of the requested size is the symbol's size, and the scale is used as
        // the device pixel ratio.
        return icons::pixmap(name_, std::min(size.width(), size.height()), c, scale);
    }
    // The clone keeps the same colour function, so it follows the theme too.
    QIconEngine* clone() const override { return new TintEngine(name_, color_); }
    QString key() const override { return QStringLiteral("kit-tint"); }

private:
    QString name_;
    std::function<QColor()> color_;
};

}  // namespace

bool has(const QString& name) { return files().contains(name); }

QString fallbackName() { return fallback(); }

QPixmap pixmap(const QString& name, double px, const QColor& color, double dpr) {
    // The colour's rgba64 is part of the key, so each tint is cached apart.
    const QString key = baseKey(name, px, dpr) + QLatin1Char('|') + QString::number(color.rgba64(), 16);
    return cached(key, [&] { return tinted(name, px, dpr, QBrush(color)); });
}

QPixmap pixmap(const QString& name, double px, const QGradient& gradient, double dpr) {
    // The "g" marks a gradient key so it cannot match a colour key.
    const QString key = baseKey(name, px, dpr) + QLatin1String("|g") + gradientKey(gradient);
    return cached(key, [&] {
        QGradient g = gradient;
        // Object mode makes the gradient's 0 to 1 coordinates span the filled square of the
        // symbol.
        g.setCoordinateMode(QGradient::ObjectMode);
        return tinted(name, px, dpr, QBrush(g));
    });
}

void draw(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color) {
    drawCentred(painter, rect, [&](double px, double dpr) { return pixmap(name, px, color, dpr); });
}

void draw(QPainter& painter, const QRectF& rect, const QString& name, const QGradient& gradient) {
    drawCentred(painter, rect, [&](double px, double dpr) { return pixmap(name, px, gradient, dpr); });
}

QIcon icon(const QString& name, std::function<QColor()> color) { return QIcon(new TintEngine(name, std::move(color))); }

// Only the pixmaps are dropped; the renderers stay loaded.
void clearCache() { cache().clear(); }

}  // namespace kit::icons
