/*
 * Computes and draws the bar chart. ticks picks round marks covering the data and zero. barRects
 * maps each valued column to a rectangle between the zero line and its value. barChart lays out
 * the value axis, the plot, the bars and thinned column labels inside the given rect. The BarChart
 * widget stores the columns and look and repaints through barChart at the current theme and zoom.
 */
#include "ui/kit/bar_chart.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ui/kit/fonts.h"
#include "ui/kit/paint.h"

namespace kit::chart {

std::vector<double> ticks(double lo, double hi, int count) {
    if (!std::isfinite(lo) || !std::isfinite(hi)) return {0};
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
    // Since zero is included, the span is empty only when both ends are 0, for example when every
    // value is zero.
    if (hi - lo <= 0) return {0};
    // A raw step for the wanted count is rounded up to a nice step: lo -3, hi 17, count 4 gives
    // raw 5, magnitude 1, step 5.
    const double raw = (hi - lo) / std::max(1, count);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = magnitude * 10;
    for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (magnitude * factor >= raw) {
            step = magnitude * factor;
            break;
        }
    // The epsilon keeps a bound that is already a multiple from gaining an extra mark; in the
    // example, first = floor(-0.6) = -1 and last = ceil(3.4) = 4, giving -5 to 20.
    const double first = std::floor(lo / step + 1e-9);
    const double last = std::ceil(hi / step - 1e-9);
    std::vector<double> marks;
    for (double k = first; k <= last; k += 1) marks.push_back(k == 0 ? 0.0 : k * step);
    return marks;
}

std::vector<BarRect> barRects(const QRectF& plot, const std::vector<BarChartColumn>& columns, double lo, double hi,
                              double fill) {
    std::vector<BarRect> rects;
    if (columns.empty() || !(hi > lo)) return rects;
    const double columnW = plot.width() / double(columns.size());
    const double barW = std::max(1.0, columnW * fill);
    const auto y = [&](double v) { return plot.bottom() - (v - lo) / (hi - lo) * plot.height(); };
    const double zero = y(0);
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!columns[i].value || !std::isfinite(*columns[i].value)) continue;
        const double top = y(*columns[i].value);
        const double x = plot.left() + columnW * double(i) + (columnW - barW) / 2;
        // min and abs let a negative value's bar hang downward from the zero line.
        QRectF r(x, std::min(top, zero), barW, std::abs(zero - top));
        if (r.height() < 1) r.setHeight(1);
        rects.push_back({int(i), r});
    }
    return rects;
}

QString markText(double value, double step) {
    const QLocale locale;
    // Whole steps print grouped integers, so step 5 shows 12000 as "12,000" in an English locale;
    // step 2.5 prints two decimals.
    const bool whole = std::abs(step - std::round(step)) < 1e-9;
    return whole ? locale.toString(qlonglong(std::llround(value))) : locale.toString(value, 'f', 2);
}

}  // namespace kit::chart

namespace kit::paint {

void barChart(QPainter& p, const QRectF& rect, const std::vector<BarChartColumn>& columns, const BarChartLook& look,
              const Theme& theme, double zoom) {
    // Starting both at 0 keeps zero on the axis even when every value is positive or every value
    // is negative.
    double lo = 0, hi = 0;
    for (const BarChartColumn& column : columns)
        if (column.value && std::isfinite(*column.value)) {
            lo = std::min(lo, *column.value);
            hi = std::max(hi, *column.value);
        }
    std::vector<double> marks = chart::ticks(lo, hi);
    if (marks.size() < 2) marks = {0, 1};  // no values: an empty axis from 0 to 1
    const double step = marks[1] - marks[0];
    const auto text = [&](double v) { return look.markText ? look.markText(v, step) : chart::markText(v, step); };

    const QFont font = kit::fonts::font(9 * zoom);
    const QFontMetricsF metrics(font);
    double axisW = 0;
    for (double mark : marks) axisW = std::max(axisW, metrics.horizontalAdvance(text(mark)));
    const double gap = 6 * zoom;
    // Leaves room for the labels below the plot, plus half a text line above and below so the
    // outer mark labels, centred on their lines, stay inside rect.
    const double labelH = columns.empty() ? 0 : metrics.height() + 4 * zoom;
    const double half = metrics.height() / 2;
    const QRectF plot(rect.left() + axisW + gap, rect.top() + half, std::max(1.0, rect.width() - axisW - gap),
                      std::max(1.0, rect.height() - labelH - 2 * half));

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font);
    // The axis runs between the outer marks, not the data extremes, so the highest bar may stop
    // below the top line.
    const double bottom = marks.front(), top = marks.back();
    const auto y = [&](double v) { return plot.bottom() - (v - bottom) / (top - bottom) * plot.height(); };
    QColor grid = theme.text2;
    for (double mark : marks) {
        const double my = y(mark);
        grid.setAlphaF(mark == 0 ? 0.35f : 0.15f);
        p.setPen(QPen(grid, 1));
        p.drawLine(QPointF(plot.left(), my), QPointF(plot.right(), my));
        p.setPen(theme.text2);
        p.drawText(QRectF(rect.left(), my - half, axisW, 2 * half), Qt::AlignRight | Qt::AlignVCenter, text(mark));
    }

    const double radius = look.cornerRadius * zoom;
    for (const chart::BarRect& bar : chart::barRects(plot, columns, bottom, top)) {
        // The radius is capped at half the bar's width and height, so thin or short bars stay
        // valid rounded rectangles.
        const double r = std::min({radius, bar.rect.width() / 2, bar.rect.height() / 2});
        QPainterPath path;
        path.addRoundedRect(bar.rect, r, r);
        p.fillPath(path, theme.accentGradient(bar.rect));
    }

    if (!columns.empty()) {
        // Every n-th label, n chosen so that the widest label fits its share of the width.
        const double columnW = plot.width() / double(columns.size());
        double widest = 0;
        for (const BarChartColumn& column : columns) widest = std::max(widest, metrics.horizontalAdvance(column.label));
        // A widest label of 40 at zoom 1 with 20-wide columns gives ceil(46 / 20) = 3, so columns
        // 0, 3, 6 and so on are labelled.
        const int every = std::max(1, int(std::ceil((widest + 6 * zoom) / columnW)));
        p.setPen(theme.text2);
        for (size_t i = 0; i < columns.size(); i += size_t(every)) {
            const double centre = plot.left() + columnW * (double(i) + 0.5);
            // A label wider than the whole chart is elided rather than cut.
            const double w = std::min(metrics.horizontalAdvance(columns[i].label) + 2, rect.width());
            // Clamped so a label at either end stays inside rect; the range is valid because w
            // never exceeds rect's width.
            const double left = std::clamp(centre - w / 2, rect.left(), rect.right() - w);
            kit::paint::fittedText(p, QRectF(left, plot.bottom() + 4 * zoom, w, metrics.height()), Qt::AlignCenter,
                                   columns[i].label);
        }
    }
    p.restore();
}

}  // namespace kit::paint

BarChart::BarChart(QWidget* parent, double designHeight)
    : QWidget(parent), designHeight_(designHeight), themed_(this, [this] { updateGeometry(); }) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BarChart::setColumns(std::vector<BarChartColumn> columns) {
    columns_ = std::move(columns);
    update();
}

void BarChart::setLook(kit::paint::BarChartLook look) {
    look_ = std::move(look);
    update();
}

QSize BarChart::sizeHint() const { return QSize(themed_.zi(300), themed_.zi(designHeight_)); }

QSize BarChart::minimumSizeHint() const { return QSize(themed_.zi(120), themed_.zi(designHeight_)); }

void BarChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    kit::paint::barChart(p, QRectF(rect()), columns_, look_, themed_.theme(), themed_.zoom());
}
