#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "ui/kit/theme.h"
#include "ui/kit/themed.h"

class QPainter;

// A vertical bar chart drawn with QPainter: equal columns from left to right, each with an
// optional bar (an empty column keeps its place, as a month without income does on a time
// axis) and a label under it; value marks with faint grid lines at the leading edge.
// Bars grow from zero, so negative values hang below the zero line. Bars are filled with
// the theme's accent gradient (accent at the bar's leading edge, accent2 at its trailing
// edge) and rounded by a design radius.

struct BarChartColumn {
    QString label;                // under the column; labels that would collide are skipped
    std::optional<double> value;  // none: no bar
};

namespace kit::chart {

// Round marks (steps of 1, 2, 2.5 or 5 times a power of ten) from at or below min(lo, 0)
// to at or above max(hi, 0), about `count` steps; zero is always a mark. Non-finite input
// gives {0}.
std::vector<double> ticks(double lo, double hi, int count = 4);

// The rectangles of the bars in `plot` for a value axis from `lo` (bottom) to `hi`
// (top), one per column with a value, in column order; a bar is `fill` of its column wide and
// at least one pixel high.
struct BarRect {
    int column;
    QRectF rect;
};
std::vector<BarRect> barRects(const QRectF& plot, const std::vector<BarChartColumn>& columns, double lo, double hi,
                              double fill = 0.7);

// The text of a mark: the locale's grouped number, with decimals only when the step has them.
QString markText(double value, double step);

}  // namespace kit::chart

namespace kit::paint {

struct BarChartLook {
    double cornerRadius = 3;  // design points
    // The text of a value mark; empty: kit::chart::markText.
    std::function<QString(double value, double step)> markText;
};
void barChart(QPainter& p, const QRectF& rect, const std::vector<BarChartColumn>& columns, const BarChartLook& look,
              const Theme& theme, double zoom);

}  // namespace kit::paint

// The chart as a widget of a design height (150 unless told), as wide as it is laid out.
class BarChart : public QWidget {
    Q_OBJECT

public:
    explicit BarChart(QWidget* parent = nullptr, double designHeight = 150);

    void setColumns(std::vector<BarChartColumn> columns);
    const std::vector<BarChartColumn>& columns() const { return columns_; }
    void setLook(kit::paint::BarChartLook look);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<BarChartColumn> columns_;
    kit::paint::BarChartLook look_;
    double designHeight_;
    kit::Themed themed_;
};
