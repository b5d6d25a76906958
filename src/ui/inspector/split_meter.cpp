/*
 * Draws the writers' shares: a rounded plate tinted by the split state, a "Writer splits" header
 * with a status text and symbol at its right, and below it a capsule bar of writer segments.
 * setWriters stores the writers and their total from SplitRules::total. The state, colour, status
 * and segment rectangles are all derived from those two values on each paint. The static helpers
 * take plain values, so the same rules can be called without a widget.
 */
#include "ui/inspector/split_meter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "model/fmt.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

// A Fixed vertical policy means the height comes only from sizeHint.
SplitMeter::SplitMeter(QWidget* parent) : QWidget(parent), themed_(this) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The total is computed once here; state() and statusText() read the cached value, and update()
// schedules a repaint.
void SplitMeter::setWriters(const QList<Credit>& writers) {
    writers_ = writers;
    total_ = SplitRules::total(writers);
    update();
}

QFont SplitMeter::headerFont() const { return themed_.ui().font(11, kit::Weight::semibold); }
QFont SplitMeter::statusFont() const { return themed_.ui().font(12, kit::Weight::semibold); }

// Height is z(12) padding above and below, plus one header line (the taller of the two fonts), a
// z(6) gap and the z(18) bar, rounded up.
QSize SplitMeter::sizeHint() const {
    const double header = std::max(QFontMetricsF(headerFont()).height(), QFontMetricsF(statusFont()).height());
    const double height = themed_.z(12) * 2 + header + themed_.z(6) + themed_.z(18);
    return QSize(themed_.zi(300), int(std::ceil(height)));
}

// The minimum height equals the hinted height, so the meter never gets squashed vertically; only
// its width can shrink, down to zi(120).
QSize SplitMeter::minimumSizeHint() const { return QSize(themed_.zi(120), sizeHint().height()); }

// The bar sits at the bottom, inset z(12) on the left, right and bottom.
QRectF SplitMeter::barRect() const {
    const double pad = themed_.z(12);
    const double barHeight = themed_.z(18);
    return QRectF(pad, height() - pad - barHeight, width() - 2 * pad, barHeight);
}

// Segments run left to right in writer order, with 1.5 px added after each. For example, a bar 200
// wide with splits 50 and 30 (total 80) gives widths 100 and 60, at bar.left and bar.left + 101.5;
// the rest of the bar stays empty.
QList<QRectF> SplitMeter::segmentRects() const {
    QList<QRectF> out;
    const QRectF bar = barRect();
    double x = bar.left();
    for (const Credit& writer : writers_) {
        const double w = segmentWidth(writer.split, total_, bar.width());
        out << QRectF(x, bar.top(), w, bar.height());
        x += w + 1.5;
    }
    return out;
}

void SplitMeter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = themed_.theme();
    const SplitRules::State meterState = state();
    const QColor color = stateColor(meterState);

    QPainterPath plate;
    const double radius = themed_.z(12);
    // The half-pixel inset puts the 1 px border on pixel centres.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    plate.addRoundedRect(box, radius, radius);
    // Fill (8 %) and border (35 %) are both the state colour at different strengths.
    QColor fill = color;
    fill.setAlphaF(0.08f);
    p.fillPath(plate, fill);
    QColor border = color;
    border.setAlphaF(0.35f);
    p.setPen(QPen(border, 1));
    p.drawPath(plate);

    const double pad = themed_.z(12);
    const QFontMetricsF headerMetrics(headerFont());
    const QFontMetricsF statusMetrics(statusFont());
    const double lineHeight = std::max(headerMetrics.height(), statusMetrics.height());
    const QRectF header(pad, pad, width() - 2 * pad, lineHeight);
    p.setFont(headerFont());
    p.setPen(theme.text2);
    p.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Writer splits"));
    const QString status = statusText();
    // The status width is measured with the status font, so the text is right-aligned exactly; the
    // icon sits z(6) to its left, 0.9 of a status line high and centred on the header line.
    const double statusWidth = statusMetrics.horizontalAdvance(status);
    p.setFont(statusFont());
    p.setPen(color);
    p.drawText(QRectF(header.right() - statusWidth, header.top(), statusWidth, lineHeight),
               Qt::AlignRight | Qt::AlignVCenter, status);
    const double icon = statusMetrics.height() * 0.9;
    kit::icons::draw(
        p, QRectF(header.right() - statusWidth - themed_.z(6) - icon, header.center().y() - icon / 2, icon, icon),
        stateSymbol(meterState), color);

    const QRectF bar = barRect();
    QPainterPath capsule;
    capsule.addRoundedRect(bar, bar.height() / 2, bar.height() / 2);
    // save/restore limit the capsule clip to the bar: the track, the segments and the labels are
    // cut to it, which rounds the ends of the first and last segments.
    p.save();
    p.setClipPath(capsule);
    // A faint white track under the segments shows the part of 100 no writer covers.
    p.fillRect(bar, QColor::fromRgbF(1, 1, 1, 0.07f));
    const QList<QRectF> segments = segmentRects();
    const QFont labelFont = themed_.ui().font(9, kit::Weight::bold);
    p.setFont(labelFont);
    for (int i = 0; i < segments.size(); ++i) {
        // Accent and accent2 alternate by index, so neighbouring segments differ.
        p.fillRect(segments[i], i % 2 == 0 ? theme.accent : theme.accent2);
        const QString label = segmentLabel(writers_[i]);
        if (label.isEmpty()) continue;
        p.setPen(QColor::fromRgbF(0, 0, 0, 0.8f));
        p.drawText(segments[i], Qt::AlignCenter | Qt::TextSingleLine, label);
    }
    p.restore();
}

// under, and any value not listed, fall through to the warning colour.
QColor SplitMeter::stateColor(SplitRules::State state) {
    switch (state) {
        case SplitRules::State::ready:
            return Theme::ok();
        case SplitRules::State::over:
            return Theme::danger();
        case SplitRules::State::under:
            break;
    }
    return Theme::warn();
}

// Ready is checked first. Otherwise, with writers present, the text is the formatted total
// followed by " of 100%".
QString SplitMeter::statusText(double total, qsizetype writers) {
    if (SplitRules::state(total) == SplitRules::State::ready) return QStringLiteral("100% — ready to register");
    if (writers > 0) return Fmt::percent(total) + QStringLiteral(" of 100%");
    return QStringLiteral("No writers");
}

QString SplitMeter::stateSymbol(SplitRules::State state) {
    return state == SplitRules::State::ready ? QStringLiteral("checkmark.seal.fill")
                                             : QStringLiteral("exclamationmark.triangle.fill");
}

// The split is capped at 100 and divided by the larger of total and 100: split 60 of total 120 in
// a bar 240 wide gives 120. A negative share gives 0, and NaN in either value makes the width
// non-finite, which also gives 0.
double SplitMeter::segmentWidth(double split, double total, double barWidth) {
    const double width = barWidth * std::min(split, 100.0) / std::max(total, 100.0);
    return std::isfinite(width) ? std::max(0.0, width) : 0.0;
}

QString SplitMeter::segmentLabel(const Credit& writer) {
    // The negated test also rejects NaN. A name with no words still gets a label, beginning with a
    // space.
    if (!(writer.split >= 12)) return {};
    const QStringList words = writer.name.split(u' ', Qt::SkipEmptyParts);
    const QString first = words.isEmpty() ? QString() : words.front();
    return first + u' ' + Fmt::percent(writer.split);
}
