/*
 * Turns hex colour texts into QColors and builds the fixed theme list from a table of rows. make()
 * converts one row field by field, and all() converts the whole table once and keeps the list;
 * named(), the status colours and the gradients only read from it or from fixed texts.
 */
#include "ui/kit/theme.h"

#include <cstdint>

namespace {

// Gives the value of one hex digit in either case, or -1 for anything else, which ends the digit
// run in colorFromHex.
int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

}  // namespace

QColor colorFromHex(const QString& text, double opacity) {
    // Opacity is clamped to 0..1: 1.5 gives 1, -0.2 gives 0, and NaN, which fails both
    // comparisons, gives 0.
    const double alpha = opacity >= 0 && opacity <= 1 ? opacity : (opacity > 1 ? 1.0 : 0.0);
    QStringView rest = QStringView(text).trimmed();
    if (rest.startsWith(u'#')) rest = rest.mid(1);
    while (!rest.isEmpty() && rest.front().isSpace()) rest = rest.mid(1);
    // The prefix is skipped only when a hex digit follows it, so "0x" alone or "0xZ" reads the
    // leading 0, stops at x and gives black.
    if (rest.size() > 2 && (rest.startsWith(u"0x") || rest.startsWith(u"0X")) && hexDigit(rest[2]) >= 0)
        rest = rest.mid(2);
    // The lowest 24 bits of the number the leading run of digits writes, however long the
    // run: its last six digits. Whatever follows the run is ignored.
    std::uint32_t value = 0;
    for (const QChar c : rest) {
        const int digit = hexDigit(c);
        if (digit < 0) break;
        // Each digit shifts in four bits and the mask drops whatever moves past bit 23, so
        // "1234567" ends as 0x234567.
        value = ((value << 4) | std::uint32_t(digit)) & 0xFFFFFF;
    }
    // Bits 16 to 23 are red, 8 to 15 green and 0 to 7 blue, so "#12" gives red 0, green 0 and blue
    // 18.
    QColor color = QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
    color.setAlphaF(float(alpha));
    return color;
}

QColor Theme::ok() { return colorFromHex(QStringLiteral("#3DFF9A")); }
QColor Theme::warn() { return colorFromHex(QStringLiteral("#FFC53D")); }
QColor Theme::danger() { return colorFromHex(QStringLiteral("#FF4D6D")); }

QLinearGradient Theme::accentGradient(const QRectF& rect) const {
    // Both end points lie on the horizontal line through the rectangle's centre, so the colour
    // changes only from left to right.
    QLinearGradient g(rect.left(), rect.center().y(), rect.right(), rect.center().y());
    g.setColorAt(0, accent);
    g.setColorAt(1, accent2);
    return g;
}

QLinearGradient Theme::diagonalGradient(const QRectF& rect) const {
    QLinearGradient g(rect.topLeft(), rect.bottomRight());
    g.setColorAt(0, accent);
    g.setColorAt(1, accent2);
    return g;
}

namespace {

struct Row {
    const char* id;
    const char* name;
    const char* tagline;
    const char* bgTop;
    const char* bgMid;
    const char* bgBottom;
    const char* panel;
    double panelOpacity;
    const char* stroke;
    double strokeOpacity;
    const char* text;
    const char* text2;
    const char* accent;
    const char* accent2;
    const char* glow;
};

// clang-format off
constexpr Row rows[] = {
    {"neon", "Neon Night", "Black-violet with magenta and cyan",
     "#120826", "#0B0517", "#040208", "#1C1033", 0.62, "#FF2BD6", 0.28, "#F6F0FF", "#A99CCB", "#FF2BD6", "#00F0FF", "#B026FF"},
    {"aurora", "Aurora", "Polar greens over midnight violet",
     "#062027", "#071419", "#03080C", "#0D2A30", 0.6, "#3DFFB0", 0.26, "#E9FFF7", "#8DBDB0", "#3DFFB0", "#A78BFA", "#21D49A"},
    {"solar", "Solar Flare", "Molten orange and gold on ember black",
     "#2A0E05", "#160704", "#080302", "#331408", 0.6, "#FF7A1A", 0.3, "#FFF4EA", "#CBA58C", "#FF7A1A", "#FFD23F", "#FF4D1A"},
    {"ocean", "Deep Ocean", "Abyssal navy with electric azure",
     "#06204A", "#041330", "#010612", "#0A2550", 0.58, "#2E9BFF", 0.3, "#EAF5FF", "#89A8C9", "#2E9BFF", "#4FFFE1", "#1F6FFF"},
    {"steel", "Mono Steel", "Brushed graphite, silver and steel blue",
     "#20242B", "#13161A", "#08090B", "#262B33", 0.62, "#C9D2DE", 0.2, "#F3F5F8", "#9AA4B1", "#DDE3EC", "#7FA6D6", "#7FA6D6"},
    {"synth", "Synthwave", "Retro-future sunset: hot pink and amber",
     "#2E0846", "#18042A", "#090112", "#34104F", 0.58, "#FFB800", 0.26, "#FFF0FB", "#C79BC4", "#FF3E9A", "#FFB800", "#FF3E9A"},
    {"black", "Black Chrome", "True black with polished chrome",
     "#141418", "#09090B", "#000000", "#17171B", 0.7, "#D9DEE6", 0.18, "#F4F5F7", "#9EA2AA", "#E9EEF4", "#B9C3CF", "#46505C"},
    {"graphite", "Graphite Gray", "Neutral graphite grays, crisp white text",
     "#3B3E44", "#2B2D32", "#1B1C20", "#43474E", 0.62, "#E2E5EA", 0.22, "#FAFAFB", "#C3C7CE", "#D3D8DF", "#9199A4", "#7A8390"},
};
// clang-format on

Theme make(const Row& r) {
    // Every colour except panel and stroke is opaque. The initializer follows Theme's member
    // order, so a field added to Theme needs a matching place here.
    auto hex = [](const char* text, double opacity = 1.0) { return colorFromHex(QString::fromLatin1(text), opacity); };
    return Theme{QString::fromLatin1(r.id),
                 QString::fromLatin1(r.name),
                 QString::fromLatin1(r.tagline),
                 hex(r.bgTop),
                 hex(r.bgMid),
                 hex(r.bgBottom),
                 hex(r.panel, r.panelOpacity),
                 hex(r.stroke, r.strokeOpacity),
                 hex(r.text),
                 hex(r.text2),
                 hex(r.accent),
                 hex(r.accent2),
                 hex(r.glow)};
}

}  // namespace

const std::vector<Theme>& Theme::all() {
    // Built by a function-local static, which C++ initializes only once even across threads; the
    // returned reference stays valid for the rest of the program.
    static const std::vector<Theme> themes = [] {
        std::vector<Theme> list;
        for (const Row& r : rows) list.push_back(make(r));
        return list;
    }();
    return themes;
}

const Theme& Theme::named(const QString& id) {
    for (const Theme& t : all())
        if (t.id == id) return t;
    // Unknown or empty ids fall back to the first table row; the table is never empty, so front()
    // always has a theme.
    return all().front();
}
