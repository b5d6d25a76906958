// Buttons, pills, badges, meters and form pieces.
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <charconv>
#include <cmath>

#include "ui/kit/blur.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icons.h"
#include "ui/kit/paint.h"
#include "ui/kit/paint_sprites.h"

namespace kit::paint {

namespace {

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

// The near-black used for text on solid accent surfaces: the prominent button's label, a filled
// pill's text and every Camelot badge.
const QColor darkText() { return QColor::fromRgbF(0, 0, 0, 0.85f); }

double textWidth(const QFont& font, const QString& text) { return QFontMetricsF(font).horizontalAdvance(text); }
double lineHeight(const QFont& font) { return QFontMetricsF(font).height(); }

// Insets by half the line width on each side, so a stroke centred on the path lies wholly inside
// `r`; a 0.8 line moves each edge by 0.4.
QRectF capsuleInside(const QRectF& r, double lineWidth) {
    return r.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
}

// The radius is half the shorter side, so both ends are full half-circles. The border is skipped
// for a zero line width or a fully transparent colour, and its radius is taken again from the
// inset rectangle so the stroke follows the fill's curve.
void capsule(QPainter& p, const QRectF& r, const QBrush& fill, const QColor& border, double lineWidth) {
    const double radius = std::min(r.width(), r.height()) / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
    if (lineWidth > 0 && border.alpha() > 0) {
        const QRectF inner = capsuleInside(r, lineWidth);
        const double ir = std::min(inner.width(), inner.height()) / 2;
        p.setPen(QPen(border, lineWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(inner, ir, ir);
    }
}

QFont buttonFont(double zoom) { return fonts::font(12.5 * zoom, Weight::semibold); }
QFont pillFont(double zoom) { return fonts::font(10.5 * zoom, Weight::semibold); }
QFont badgeFont(double zoom) { return fonts::font(11 * zoom, Weight::bold, Design::rounded); }
// Only the size follows the zoom; the 0.7 letter spacing stays the same at every zoom. This
// spacing is what the retry loop in fitted() corrects for.
QFont labelFont(double zoom) {
    QFont f = fonts::font(9.5 * zoom, Weight::semibold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    return f;
}
QFont chipFont(double zoom) { return fonts::font(11 * zoom, Weight::semibold); }

// Design units, multiplied by the zoom in ratingStarsSize(), ratingStars() and ratingStarAt(); the
// three must agree so a click lands on the star drawn there. At zoom 1 the pitch is 14 per star.
constexpr double starGap = 2;
constexpr double starSide = 12;  // the star symbol at an 11-point font

}  // namespace

// ---- Text ----------------------------------------------------------------------------

QString fitted(const QString& text, const QFont& font, double width) {
    const QFontMetricsF metrics(font);
    // A negative width is treated as no room at all.
    double room = std::max(0.0, width);
    QString shown = metrics.elidedText(text, Qt::ElideRight, room);
    // Qt measures the ellipsis without the font's letter spacing, so a spaced caption can
    // come back a little too wide: ask again with less room until it fits.
    while (room > 0 && shown != text && metrics.horizontalAdvance(shown) > width) {
        // Each retry takes one logical pixel off. The loop ends when the result fits the real
        // width, when the whole text came back, or when the room reaches zero.
        room -= 1;
        shown = metrics.elidedText(text, Qt::ElideRight, room);
    }
    // Part of a number reads as another number ("total 10…" for "total 100%"): a cut inside
    // one moves back to the words before it. A text that is one number is left to its caller,
    // who gives it room.
    const qsizetype kept = shown.size() - 1;
    if (shown != text && kept > 0 && kept < text.size() && shown.endsWith(QChar(0x2026)) && text[kept - 1].isDigit() &&
        !text[kept].isSpace()) {
        qsizetype start = kept;
        while (start > 0 && !text[start - 1].isSpace()) --start;
        const QString before = text.left(start).trimmed();
        if (!before.isEmpty()) shown = before + QChar(0x2026);
    }
    return shown;
}

QString wrapped(const QString& text, const QFont& font, int width, int maxLines) {
    // Without a positive width the text comes back unchanged, with no breaks.
    if (width <= 0) return text;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);  // a long file name too
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    // With no limit, lines are made until the layout runs out of text.
    for (int i = 0; maxLines <= 0 || i < maxLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        const int start = line.textStart();
        const int length = line.textLength();
        // On the last allowed line, when text remains past it, everything from that line's start
        // is elided to the width as one line, so the "…" ends the last line instead of the text
        // stopping silently.
        if (maxLines > 0 && i == maxLines - 1 && start + length < text.size()) {
            const QFontMetrics fm(font);
            lines << fm.elidedText(text.mid(start), Qt::ElideRight, width);
            break;
        }
        // Trimming drops the space the layout leaves at a word break.
        lines << text.mid(start, length).trimmed();
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

void fittedText(QPainter& p, const QRectF& rect, Qt::Alignment alignment, const QString& text) {
    // Fitted against the painter's current font, so the caller sets the font first; TextSingleLine
    // keeps any '\n' in the text from starting a new line.
    p.drawText(rect, int(alignment) | Qt::TextSingleLine, fitted(text, p.font(), rect.width()));
}

bool isFigure(const QString& text) {
    // Words that may stand beside the digits: units, and "of" in a count.
    static const QStringList units = {QStringLiteral("of"),   QStringLiteral("kr"),   QStringLiteral("dB"),
                                      QStringLiteral("dBTP"), QStringLiteral("LUFS"), QStringLiteral("LU"),
                                      QStringLiteral("Hz"),   QStringLiteral("kHz"),  QStringLiteral("kbps"),
                                      QStringLiteral("ms"),   QStringLiteral("s"),    QStringLiteral("min"),
                                      QStringLiteral("h"),    QStringLiteral("x")};
    // Walks the text in runs of letters. Non-letters (digits, signs, "$", "%", "/", "−", spaces)
    // always pass; each letter run must be a listed unit or a code. At least one digit is needed:
    // "USD" alone is not a figure, "3 of 12" and "CA$12" are, "Track 3" is not. The match is
    // case-sensitive, so "Of" fails.
    bool digits = false;
    for (qsizetype i = 0; i < text.size();) {
        if (!text[i].isLetter()) {
            digits = digits || text[i].isDigit();
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && text[end].isLetter()) ++end;
        const QString run = text.mid(i, end - i);
        // A currency's code or prefix ("USD", "CA$") is a few capitals.
        const bool code = run.size() <= 3 && run == run.toUpper();
        if (!code && !units.contains(run)) return false;
        i = end;
    }
    return digits;
}

QFont shrunkToFit(const QFont& font, const QString& text, double width) {
    QFont shrunk = font;
    double wide = textWidth(shrunk, text);
    // Glyph widths do not scale exactly with the size (hinting): measure again after each step.
    while (wide > width && wide > 0 && shrunk.pointSizeF() > 1) {
        // Each step scales by the shortfall but always by at least 2 %, and never below 1 point:
        // 12 points at 120 wide for 100 of room goes to 10; 101 for 100 goes to 11.76. The loop
        // also stops for text of zero width.
        shrunk.setPointSizeF(std::max(1.0, shrunk.pointSizeF() * std::min(0.98, width / wide)));
        wide = textWidth(shrunk, text);
    }
    return shrunk;
}

// ---- Buttons -------------------------------------------------------------------------

QSizeF neonButtonSize(const QString& label, double zoom, const QString& symbol) {
    const QFont font = buttonFont(zoom);
    double w = textWidth(font, label);
    // A symbol adds its 13-wide icon and a 6 gap.
    if (!symbol.isEmpty()) w += 13 * zoom + 6 * zoom;
    // 28 is the 14 margin on each side and 14 the 7 above and below; both are rounded up to whole
    // pixels. A 60-wide label at zoom 1 gives a width of 88.
    return QSizeF(std::ceil(w + 28 * zoom), std::ceil(lineHeight(font) + 14 * zoom));
}

// A fixed 6 logical pixels, independent of zoom and hover.
double neonButtonGlowReach() { return 6; }

void neonButton(QPainter& p, const QRectF& rect, const QString& label, const ButtonLook& look, const Theme& theme,
                double zoom, const QString& symbol) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Fading the whole prominent button would leave dark text on a dark, dimmed accent: a
    // disabled one keeps a faint accent fill under the theme's own (light) text instead.
    const bool dimmedProminent = look.prominent && !look.enabled;
    // Only the faint, non-prominent button fades as a whole.
    if (!look.enabled && !look.prominent) p.setOpacity(p.opacity() * 0.4);
    const QPointF c = rect.center();
    // Scaling about the centre makes a pressed or hovered button shrink or grow in place;
    // restore() at the end undoes it.
    p.translate(c);
    p.scale(look.scale, look.scale);
    p.translate(-c);
    // Hover is clamped, so the glow runs only from alpha 0.4 with blur 8 up to 0.7 with blur 14.
    const double h = std::clamp(look.hover, 0.0, 1.0);
    const double radius = rect.height() / 2;
    if (dimmedProminent) {
        QLinearGradient fill = theme.accentGradient(rect);
        fill.setStops({{0, withAlpha(theme.accent, 0.2)}, {1, withAlpha(theme.accent2, 0.2)}});
        capsule(p, rect, QBrush(fill), QColor::fromRgbF(1, 1, 1, 0.18f), 1);
    } else if (look.prominent) {
        // The glow is drawn first so the capsule covers its middle.
        blur::roundedShadow(p, rect, radius, {withAlpha(theme.glow, 0.4 + 0.3 * h), 8 + 6 * h, {}});
        capsule(p, rect, QBrush(theme.accentGradient(rect)), QColor::fromRgbF(1, 1, 1, 0.35f), 1);
    } else {
        // Fill alpha runs from 0.07 to 0.12 and the accent border from 0.35 to 0.7 with hover.
        capsule(p, rect, QBrush(QColor::fromRgbF(1, 1, 1, float(0.07 + 0.05 * h))),
                withAlpha(theme.accent, 0.35 + 0.35 * h), 1);
    }
    const QColor textColor = dimmedProminent ? withAlpha(theme.text, 0.85) : (look.prominent ? darkText() : theme.text);
    const QFont font = buttonFont(zoom);
    QRectF content = rect.adjusted(14 * zoom, 0, -14 * zoom, 0);
    // 19 is the icon's 13 plus its 6 gap, kept free beside the text.
    const QString shown = fitted(label, font, content.width() - (symbol.isEmpty() ? 0 : 19 * zoom));
    if (!symbol.isEmpty()) {
        const double side = 13 * zoom;
        // Icon and text are centred as one group. The content is then narrowed to the fitted
        // text's width, so AlignCenter puts the text right after the icon.
        const double total = side + 6 * zoom + textWidth(font, shown);
        const double x = content.center().x() - total / 2;
        icons::draw(p, QRectF(x, c.y() - side / 2, side, side), symbol, textColor);
        content.setLeft(x + side + 6 * zoom);
        content.setWidth(total - side - 6 * zoom);
    }
    p.setFont(font);
    p.setPen(textColor);
    p.drawText(content, Qt::AlignCenter | Qt::TextSingleLine, shown);
    p.restore();
}

QSizeF iconButtonSize(double zoom) { return QSizeF(26 * zoom, 26 * zoom); }

void iconButton(QPainter& p, const QRectF& rect, const QString& symbol, const IconButtonLook& look, const Theme& theme,
                double zoom) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (!look.enabled) p.setOpacity(p.opacity() * 0.4);
    // The largest square centred in `rect` keeps the circle round in a rectangle that is not
    // square.
    const double side = std::min(rect.width(), rect.height());
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(1, 1, 1, look.hovered ? 0.12f : 0.05f));
    p.drawEllipse(square);
    // A tint overrides the hover colour; the glyph stays 13 zoomed whatever the rect's size.
    const QColor color = look.tint ? *look.tint : (look.hovered ? theme.accent : theme.text2);
    const double glyph = 13 * zoom;  // a 12-point semibold symbol
    icons::draw(p, QRectF(square.center().x() - glyph / 2, square.center().y() - glyph / 2, glyph, glyph), symbol,
                color);
    p.restore();
}

// ---- Labels and meters ---------------------------------------------------------------

QSizeF pillSize(const QString& text, double zoom) {
    // Text width plus 16 and line height plus 5, zoomed and rounded up; the lambda is the
    // computation handed to sprites::measured with the kind, text and zoom.
    return sprites::measured(sprites::Kind::pill, text, zoom, [&] {
        const QFont font = pillFont(zoom);
        return QSizeF(std::ceil(textWidth(font, text) + 16 * zoom), std::ceil(lineHeight(font) + 5 * zoom));
    });
}

void pill(QPainter& p, const QRectF& rect, const QString& text, const PillLook& look, const Theme& theme, double zoom) {
    // The theme enters only through this resolved colour, which is part of the sprite key,
    // together with the text, the filled flag and the zoom.
    const QColor c = look.color ? *look.color : theme.accent2;
    sprites::Key key{sprites::Kind::pill, text, c.rgba64()};
    key.n = look.filled;
    key.zoom = zoom;
    sprites::blit(p, rect.topLeft(), rect.size(), std::move(key), [&](QPainter& sp) {
        const QRectF r(QPointF(0, 0), rect.size());
        // Filled is the solid colour; otherwise the colour at 0.14 under a 0.45 border. The text
        // is fitted 6 in from each side.
        capsule(sp, r, look.filled ? QBrush(c) : QBrush(withAlpha(c, 0.14)), withAlpha(c, 0.45), 0.8);
        sp.setFont(pillFont(zoom));
        sp.setPen(look.filled ? darkText() : c);
        fittedText(sp, r.adjusted(6 * zoom, 0, -6 * zoom, 0), Qt::AlignCenter, text);
    });
}

QColor camelotColor(const QString& code) {
    // The last character (the letter) is dropped and the rest read as the wheel number. An empty
    // or non-numeric code gives step 0, hue 0.12.
    const QString number = code.isEmpty() ? QString() : code.left(code.size() - 1);
    double step = 0;
    // An optional sign and digits only; anything else, or a number too large, is step 0.
    const QByteArray digits = number.toLatin1();
    bool plain = !number.isEmpty();
    for (qsizetype i = 0; i < number.size() && plain; ++i) {
        const QChar ch = number[i];
        // A sign is allowed only first and only with at least one more character, so "+" or "-"
        // alone is rejected.
        plain = (ch >= u'0' && ch <= u'9') || (i == 0 && (ch == u'+' || ch == u'-') && number.size() > 1);
    }
    if (plain) {
        const char* begin = digits.constData();
        const char* end = begin + digits.size();
        // from_chars accepts a leading '-' but not '+', so '+' is skipped here. Only ASCII
        // characters pass the check, so the Latin-1 bytes line up with the characters.
        if (*begin == '+') ++begin;
        long long value = 0;
        const auto [ptr, ec] = std::from_chars(begin, end, value);
        // A number too large for long long gives an error code, and the step stays 0.
        if (ec == std::errc() && ptr == end) step = double(value) - 1;
    }
    const double x = step / 12.0 + 0.12;
    // Examples: "8A" is 7/12 + 0.12 = 0.703 with saturation 0.55; "12A" is 1.037, so hue 0.037;
    // "-1A" is −0.047, whose fractional part stays negative and wraps to 0.953.
    double hue = x - std::trunc(x);
    if (hue < 0) hue += 1;  // a defined colour for negative numbers
    const double saturation = code.endsWith(QLatin1Char('A')) ? 0.55 : 0.4;
    return QColor::fromHsvF(float(hue), float(saturation), 1.0f, 1.0f);
}

QSizeF camelotBadgeSize(const QString& code, double zoom, const QFont& dashFont) {
    // The dash is measured in the caller's font, not cached; other codes are text width plus 12
    // and line height plus 4, zoomed.
    if (code.isEmpty()) {
        const QString dash = QStringLiteral("\u2014");
        return QSizeF(std::ceil(textWidth(dashFont, dash)), std::ceil(lineHeight(dashFont)));
    }
    return sprites::measured(sprites::Kind::badge, code, zoom, [&] {
        const QFont font = badgeFont(zoom);
        return QSizeF(std::ceil(textWidth(font, code) + 12 * zoom), std::ceil(lineHeight(font) + 4 * zoom));
    });
}

void camelotBadge(QPainter& p, const QRectF& rect, const QString& code, const Theme& theme, double zoom,
                  const QFont& dashFont) {
    if (code.isEmpty()) {
        p.save();
        p.setFont(dashFont);
        p.setPen(theme.text2);
        p.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("\u2014"));
        p.restore();
        return;
    }
    // The key holds only kind, code and zoom: the badge's colour comes from the code and its text
    // is darkText(), so the theme plays no part here.
    sprites::Key key{sprites::Kind::badge, code};
    key.zoom = zoom;
    sprites::blit(p, rect.topLeft(), rect.size(), std::move(key), [&](QPainter& sp) {
        const QRectF r(QPointF(0, 0), rect.size());
        sp.setPen(Qt::NoPen);
        sp.setBrush(camelotColor(code));
        sp.drawRoundedRect(r, 5 * zoom, 5 * zoom);
        sp.setFont(badgeFont(zoom));
        sp.setPen(darkText());
        sp.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, code);
    });
}

// Ten bars of 4 and nine gaps of 1.5: 53.5 wide and 14 high at zoom 1.
QSizeF energyBarSize(double zoom) { return QSizeF((10 * 4 + 9 * 1.5) * zoom, 14 * zoom); }

void energyBar(QPainter& p, const QRectF& rect, int value, const Theme& theme, double zoom) {
    // The sprite is drawn at energyBarSize() from rect's top-left, whatever rect's size. The
    // clamped value in the key matches the drawing, since values over 10 fill all bars and values
    // under 0 fill none.
    sprites::Key key{sprites::Kind::energy, {}, theme.accent.rgba64(), theme.accent2.rgba64()};
    key.n = std::clamp(value, 0, 10);
    key.zoom = zoom;
    sprites::blit(p, rect.topLeft(), energyBarSize(zoom), std::move(key), [&](QPainter& sp) {
        sp.setPen(Qt::NoPen);
        // Bars are centred on one another; the row (13 high) sits at the bottom of 14.
        const double centreY = (14 - 13.0 / 2) * zoom;
        for (int i = 1; i <= 10; ++i) {
            const double w = 4 * zoom;
            const double h = (0.9 * i + 4) * zoom;
            // A pitch of 5.5 is the 4 width plus the 1.5 gap; each bar takes its own accent
            // gradient, and the unfilled ones are white at 0.1.
            const QRectF bar((i - 1) * 5.5 * zoom, centreY - h / 2, w, h);
            sp.setBrush(i <= value ? QBrush(theme.accentGradient(bar)) : QBrush(QColor::fromRgbF(1, 1, 1, 0.1f)));
            sp.drawRoundedRect(bar, 1, 1);
        }
    });
}

// Five 12-wide stars and four 2 gaps: 68 × 12 at zoom 1.
QSizeF ratingStarsSize(double zoom) { return QSizeF((5 * starSide + 4 * starGap) * zoom, starSide * zoom); }

void ratingStars(QPainter& p, const QRectF& rect, int rating, const Theme& theme, double zoom) {
    const QSizeF size = ratingStarsSize(zoom);
    // Left-aligned and vertically centred in `rect`, as ratingStarAt() assumes.
    const QPointF origin(rect.left(), rect.center().y() - size.height() / 2);
    sprites::Key key{sprites::Kind::stars, {}, theme.accent2.rgba64(), theme.text2.rgba64()};
    key.n = std::clamp(rating, 0, 5);
    key.zoom = zoom;
    sprites::blit(p, origin, size, std::move(key), [&](QPainter& sp) {
        QColor empty = theme.text2;
        // setAlphaF replaces the alpha here, unlike withAlpha.
        empty.setAlphaF(0.5f);
        for (int i = 1; i <= 5; ++i) {
            const QRectF star((i - 1) * (starSide + starGap) * zoom, 0, starSide * zoom, starSide * zoom);
            const bool filled = rating >= i;
            icons::draw(sp, star, filled ? QStringLiteral("star.fill") : QStringLiteral("star"),
                        filled ? theme.accent2 : empty);
        }
    });
}

int ratingStarAt(const QRectF& rect, const QPointF& pos, double zoom) {
    const double x = pos.x() - rect.left();
    // Only the vertical test uses the whole rect, not the 12-high row of stars.
    if (x < 0 || pos.y() < rect.top() || pos.y() > rect.bottom()) return 0;
    const double pitch = (starSide + starGap) * zoom;
    const int index = int(x / pitch);
    // Example at zoom 1: x = 20 gives index 1, star 2; x = 13, in the gap, gives star 1. Anything
    // from x = 70 on is index 5 or more and returns 0, so the 2 pixels past the drawn 68 still
    // count for star 5.
    if (index > 4) return 0;
    return index + 1;  // a click in the gap after a star counts for that star
}

// ---- Form pieces ---------------------------------------------------------------------

QSizeF fieldLabelSize(const QString& text, double zoom) {
    const QFont font = labelFont(zoom);
    // The upper-cased text is measured, as fieldLabel() draws it.
    return QSizeF(std::ceil(textWidth(font, text.toUpper())), std::ceil(lineHeight(font)));
}

void fieldLabel(QPainter& p, const QRectF& rect, const QString& text, const Theme& theme, double zoom) {
    p.save();
    p.setFont(labelFont(zoom));
    p.setPen(theme.text2);
    fittedText(p, rect, Qt::AlignLeft | Qt::AlignVCenter, text.toUpper());
    p.restore();
}

void fieldFrame(QPainter& p, const QRectF& rect, const Theme& theme, double zoom, bool focused) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double r = 8 * zoom;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0, 0, 0, 0.28f));
    p.drawRoundedRect(rect, r, r);
    p.setPen(QPen(focused ? withAlpha(theme.accent, 0.6) : theme.stroke, 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1-pixel border on pixel centres inside `rect`. The line width
    // is not zoomed; focus swaps the stroke colour for the accent at 0.6.
    p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    p.restore();
}

QSizeF chipSize(const QString& text, double zoom) {
    const QFont font = chipFont(zoom);
    // Text, a 3 gap (not zoomed), the 8 mark and 8 padding on each side.
    const double w = textWidth(font, text) + 3 + 8 * zoom + 16 * zoom;
    return QSizeF(std::ceil(w), std::ceil(lineHeight(font) + 6 * zoom));
}

void chip(QPainter& p, const QRectF& rect, const QString& text, bool hovered, const Theme& theme, double zoom) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    capsule(p, rect, QBrush(withAlpha(theme.accent, hovered ? 0.3 : 0.2)), withAlpha(theme.accent, 0.5), 0.8);
    const QFont font = chipFont(zoom);
    const QRectF content = rect.adjusted(8 * zoom, 0, -8 * zoom, 0);
    p.setFont(font);
    p.setPen(theme.text);
    const double xs = 8 * zoom;
    // The mark keeps its place at the end; a chip squeezed narrower than its text elides it.
    const QString shown = fitted(text, font, content.width() - 3 - xs);
    const double tw = textWidth(font, shown);
    // The text box is one pixel wider than the measured text, and the mark follows it at a 3-pixel
    // gap.
    p.drawText(QRectF(content.left(), content.top(), tw + 1, content.height()), Qt::AlignLeft | Qt::AlignVCenter,
               shown);
    icons::draw(p, QRectF(content.left() + tw + 3, content.center().y() - xs / 2, xs, xs), QStringLiteral("xmark"),
                theme.text);
    p.restore();
}

void gradientText(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, const QBrush& brush) {
    p.save();
    p.setFont(font);
    // drawText paints glyphs with the pen, so a pen made from the brush fills the letters with the
    // gradient.
    p.setPen(QPen(brush, 1));
    fittedText(p, rect, Qt::AlignLeft | Qt::AlignVCenter, text);
    p.restore();
}

}  // namespace kit::paint
