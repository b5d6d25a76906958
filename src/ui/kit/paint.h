#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

#include "ui/kit/theme.h"

class QPainter;

// The kit's controls as stateless paint functions. Widgets and item delegates both draw
// through these, so a table cell and a stand-alone control look the same and no table
// creates widgets per cell. Every function takes the theme and the zoom; design sizes
// are multiplied by the zoom inside. Sizes returned by the *Size functions are logical
// pixels at that zoom. Small repeated pieces (pills, badges, stars) are cached as
// pixmaps per text, look, theme, zoom and device pixel ratio.
namespace kit::paint {

// ---- Text ----------------------------------------------------------------------------

// `text` whole when it fits in `width` with `font`, else cut at the end with "…", never
// inside a number that words stand before ("Splits don't total…", not "total 10…"). Every
// text the kit draws into a rectangle of a given size goes through it, so no text is ever
// cut mid-glyph by the rectangle's edge.
QString fitted(const QString& text, const QFont& font, double width);
// Draws `text` on one line into `rect` in the painter's font and pen, fitted to the width.
void fittedText(QPainter& p, const QRectF& rect, Qt::Alignment alignment, const QString& text);
// `text` laid out in `width`, one line after another (at word boundaries where it can), the
// lines joined by '\n'; with `maxLines` > 0, cut after that many, the last ending in "…".
QString wrapped(const QString& text, const QFont& font, int width, int maxLines = 0);
// Whether `text` is a figure: digits with only the marks of a count, amount or measure
// around them ("3/12", "$1,234.56", "CA$12", "87%", "−14.2 LUFS", "3 of 12"). A figure is
// never shortened with "…": where room is short it is drawn smaller (shrunkToFit).
bool isFigure(const QString& text);
// `font` made smaller until `text` fits in `width` on one line (never larger).
QFont shrunkToFit(const QFont& font, const QString& text, double width);

// ---- Buttons -------------------------------------------------------------------------

struct ButtonLook {
    bool prominent = true;  // accent gradient and glow; false: faint glass capsule
    double hover = 0;       // 0 (resting) to 1 (pointer over it); animated by the widget
    double scale = 1;       // 0.96 pressed, 1.03 hovered, 1 resting; animated by the widget
    bool enabled = true;    // see neonButton()
};
// Label in 12.5 semibold, margins 14 × 7, optional leading symbol. A disabled button is
// faded, its label kept readable: a prominent one loses its glow and takes the theme's
// text colour on a dimmed accent fill.
QSizeF neonButtonSize(const QString& label, double zoom, const QString& symbol = {});
void neonButton(QPainter& p, const QRectF& rect, const QString& label, const ButtonLook& look, const Theme& theme,
                double zoom, const QString& symbol = {});
// How far the glow reaches past the capsule (unzoomed radius 14 at most).
double neonButtonGlowReach();

struct IconButtonLook {
    bool hovered = false;
    std::optional<QColor> tint;  // else accent when hovered, text2 when not
    bool enabled = true;
};
QSizeF iconButtonSize(double zoom);  // 26 × 26
void iconButton(QPainter& p, const QRectF& rect, const QString& symbol, const IconButtonLook& look, const Theme& theme,
                double zoom);

// ---- Labels and meters ---------------------------------------------------------------

struct PillLook {
    std::optional<QColor> color;  // else the theme's accent2
    bool filled = false;          // filled: coloured capsule with dark text
};
QSizeF pillSize(const QString& text, double zoom);
void pill(QPainter& p, const QRectF& rect, const QString& text, const PillLook& look, const Theme& theme, double zoom);

// The chip colour of a Camelot code: hue steps by a twelfth per wheel number from 0.12
// at 1, saturation 0.55 for codes ending in "A" and 0.4 otherwise.
QColor camelotColor(const QString& code);
// An empty code is an em dash in text2 in `dashFont`.
QSizeF camelotBadgeSize(const QString& code, double zoom, const QFont& dashFont);
void camelotBadge(QPainter& p, const QRectF& rect, const QString& code, const Theme& theme, double zoom,
                  const QFont& dashFont);

QSizeF energyBarSize(double zoom);  // ten bars 4 wide, 1.5 apart, 14 high
void energyBar(QPainter& p, const QRectF& rect, int value, const Theme& theme, double zoom);

QSizeF ratingStarsSize(double zoom);
void ratingStars(QPainter& p, const QRectF& rect, int rating, const Theme& theme, double zoom);
// The star (1 to 5) under `pos` for stars drawn in `rect`, or 0.
int ratingStarAt(const QRectF& rect, const QPointF& pos, double zoom);

// ok from 85, warn from 60, danger below.
QColor healthColor(int score);
struct RingLook {
    double size = 26;      // diameter, design points
    double lineWidth = 3;  // design points
    bool showLabel = true;
};
// `shown` is the drawn fraction of the turn (0 to 1), animated by the widget.
void healthRing(QPainter& p, const QRectF& rect, int score, double shown, const RingLook& look, const Theme& theme,
                double zoom);

// ---- Waveform and artwork ------------------------------------------------------------

// The bars of a waveform in `rect`: step = width / n, bar width max(step − spacing, 1),
// height max((height − 2) × peak, 1.5), centred vertically; a bar whose left edge lies
// left of progress × width is played (all are without progress).
struct WaveBar {
    QRectF rect;
    bool played;
};
std::vector<WaveBar> waveformBars(const QRectF& rect, const std::vector<float>& peaks, std::optional<double> progress,
                                  double barSpacing);

// Rounded bars of `peaks` (fractions of the height) across `rect`; bars left of
// progress × width are played (gradient with glow), the rest in text2 at 0.35. Without
// progress every bar is played. `barSpacing` is in logical pixels.
void waveform(QPainter& p, const QRectF& rect, const std::vector<float>& peaks, std::optional<double> progress,
              double barSpacing, const Theme& theme);

// The start of the placeholder gradient for a seed: 0 top-left, 1 top centre, 2 left
// centre, 3 top-right (the sum of the seed's code points modulo 4).
int placeholderCorner(const QString& seed);
// Artwork of `designSize` points: `image` scaled to fill (cropped), or the seeded
// placeholder; clipped to radius 0.18 × size and outlined in white at 0.18.
void artwork(QPainter& p, const QRectF& rect, const QImage* image, const QString& seed, double designSize,
             const Theme& theme, double zoom);

// ---- Surfaces ------------------------------------------------------------------------

// The window background: the theme's gradient, two blurred lights and the wave band.
void background(QPainter& p, const QSizeF& size, const Theme& theme);
// Seven sine lines across `rect`, sampled every 4 pixels; even lines in `color`, odd in `color2`.
void waveLines(QPainter& p, const QRectF& rect, const QColor& color, const QColor& color2);

// A glass panel's fill, sheen and gradient border (radius in logical pixels). The
// blurred material behind it is drawn by the caller first. Copied from a picture kept per
// size and look where that gives the same pixels (see paint_surfaces.cpp).
void glass(QPainter& p, const QRectF& rect, double radius, const Theme& theme);
// The same glass drawn afresh, never from a kept picture.
void glassAfresh(QPainter& p, const QRectF& rect, double radius, const Theme& theme);
// The panel's shadow: black 0.35 blurred 10, 4 down; or with glow the theme's glow at
// 0.35 blurred 18, centred. Unzoomed.
void glassShadow(QPainter& p, const QRectF& rect, double radius, bool glow, const Theme& theme);
// How far that shadow reaches beyond the panel on each side.
QMarginsF glassShadowReach(bool glow);

// Pop-up menus and drop-down lists: the panel's fill (bgMid, nearly opaque), its frame in
// the theme's stroke, and the rounded accent capsule under the row the pointer is on.
void menuFill(QPainter& p, const QRectF& rect, const Theme& theme);
void menuFrame(QPainter& p, const QRectF& rect, const Theme& theme);
void menuHighlight(QPainter& p, const QRectF& row, const Theme& theme);

// ---- Form pieces ---------------------------------------------------------------------

// A caption in upper case, 9.5 semibold, letter spacing 0.7, text2; fitted to the rect.
QSizeF fieldLabelSize(const QString& text, double zoom);
void fieldLabel(QPainter& p, const QRectF& rect, const QString& text, const Theme& theme, double zoom);
// The text field's well: black 0.28 in a radius-8 rectangle with a 1-pixel stroke border.
void fieldFrame(QPainter& p, const QRectF& rect, const Theme& theme, double zoom, bool focused);

// A tag chip: text 11 semibold, an "xmark" 8 bold, accent capsule.
QSizeF chipSize(const QString& text, double zoom);
void chip(QPainter& p, const QRectF& rect, const QString& text, bool hovered, const Theme& theme, double zoom);

// Text filled with a brush (a gradient), left-aligned and vertically centred in rect,
// fitted to its width.
void gradientText(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, const QBrush& brush);

}  // namespace kit::paint
