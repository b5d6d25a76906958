/*
 * Builds the kit's QFonts from a size in logical pixels and a design weight. Each font gets a
 * fallback family list, a point size converted through the primary screen's logical DPI, and a
 * mapped Qt weight. load registers the bundled font files from the resources, and the result is
 * cached in a function-local static, so only the first call does any work. markRoom measures how
 * far accents above capitals rise past the ascent.
 */
#include "ui/kit/fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <algorithm>

namespace kit::fonts {

namespace {

const QStringList& uiFamilies() {
    // The order of the list is the fallback order given to setFamilies.
    static const QStringList families = {QStringLiteral("Lato"), QStringLiteral("DejaVu Sans"),
                                         QStringLiteral("Noto Sans")};
    return families;
}

QFont::Weight qtWeight(Weight weight) {
    switch (weight) {
        case Weight::light:
            return QFont::Light;
        case Weight::regular:
            return QFont::Normal;
        case Weight::medium:
            return QFont::Medium;
        case Weight::semibold:
            return QFont::DemiBold;
        case Weight::bold:
            return QFont::Bold;
        case Weight::heavy:
            return QFont::ExtraBold;
    }
    // Reached only when weight holds a value outside the enumerators.
    return QFont::Normal;
}

// Point size for `px` logical pixels: QFont::setPixelSize takes only whole pixels.
double pointsFor(double px) {
    double dpi = 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) dpi = screen->logicalDotsPerInchY();
    // The negated comparison also catches zero, negative and NaN readings.
    if (!(dpi > 0)) dpi = 96;
    // Example: 13 px at 96 dpi gives 9.75 pt, and at 120 dpi it gives 7.8 pt.
    const double pt = px * 72.0 / dpi;
    // The 0.1 floor keeps zero or negative sizes out of setPointSizeF.
    return pt > 0.1 ? pt : 0.1;
}

}  // namespace

bool load() {
    static const bool loaded = [] {
        static const char* files[] = {
            "Lato-Regular.ttf",        "Lato-Medium.ttf",      "Lato-Semibold.ttf",   "Lato-Bold.ttf",
            "Lato-Heavy.ttf",          "DejaVuSans.ttf",       "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf",
            "DejaVuSansMono-Bold.ttf", "NotoSans-Regular.ttf", "NotoSans-Bold.ttf",
        };
        bool ok = true;
        for (const char* file : files)
            ok = QFontDatabase::addApplicationFont(QStringLiteral(":/kit/fonts/") + QLatin1String(file)) >= 0 && ok;
        return ok;
    }();
    return loaded;
}

QFont font(double px, Weight weight, Design design) {
    // Only monospaced switches face; rounded takes the same path as standard.
    if (design == Design::monospaced) return mono(px, weight);
    QFont f;
    f.setFamilies(uiFamilies());
    f.setPointSizeF(pointsFor(px));
    f.setWeight(qtWeight(weight));
    f.setHintingPreference(QFont::PreferVerticalHinting);
    return f;
}

QFont mono(double px, Weight weight) {
    QFont f;
    f.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("DejaVu Sans")});
    f.setPointSizeF(pointsFor(px));
    f.setWeight(qtWeight(weight));
    f.setStyleHint(QFont::Monospace);
    return f;
}

double markRoom(const QFont& font) {
    const QFontMetricsF metrics(font);
    const QRectF marks = metrics.tightBoundingRect(QStringLiteral("ÅÉÖÜ"));
    // tightBoundingRect's top is negative above the baseline, so -top is the marks' height.
    // Whatever exceeds the ascent is returned, clamped at 0.
    return std::max(0.0, -marks.top() - metrics.ascent());
}

}  // namespace kit::fonts
