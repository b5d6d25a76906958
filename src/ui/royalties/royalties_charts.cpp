/*
 * Paints the royalties screen's charts: a monthly bar chart stacked by source, horizontal ranking
 * bars, and a gradient panel title. MonthlySourceChart stores only the series and the currency. On
 * each paint it recomputes its layout: it chooses a money axis for the room above the legend and
 * stacks each month's segments. It then draws the gridlines, legend, bars and a thinned set of
 * month labels. RankingChart draws bars scaled to the largest amount, with the names on their left
 * and compact amounts on their right. The monthly chart takes both its legend swatches and its
 * bars from royaltySourceColor, so a source's swatch matches its segments.
 */
#include "ui/royalties/royalties_charts.h"

#include <QDate>
#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <map>

#include "model/fmt.h"
#include "model/vocab.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/paint.h"

// A source's colour follows its position in the royalty vocabulary; a source outside the
// vocabulary, or past the ninth entry, gets no colour and the caller picks its own.
std::optional<QColor> royaltySourceColor(const QString& source, const Theme& theme) {
    const QStringList& sources = Vocab::royaltySources();
    const QColor colors[] = {theme.accent,
                             theme.accent2,
                             theme.glow,
                             Theme::ok(),
                             Theme::warn(),
                             colorFromHex(QStringLiteral("#7B61FF")),
                             colorFromHex(QStringLiteral("#FF8A65")),
                             colorFromHex(QStringLiteral("#4DD0E1")),
                             theme.text2};
    const qsizetype at = sources.indexOf(source);
    if (at < 0 || at >= qsizetype(std::size(colors))) return std::nullopt;
    return colors[at];
}

// This is the design height of the top-songs ranking: 26 per row plus 20, with the row count
// clamped to 3..10. So no songs gives 98, and ten or more songs give 280.
double topSongsHeight(size_t songs) { return 20 + double(std::clamp<size_t>(songs, 3, 10)) * 26; }

namespace {

void roundedBar(QPainter& p, const QRectF& rect, double radius, const QBrush& brush) {
    QPainterPath path;
    // The radius never exceeds half the shorter side, so a one-pixel bar still forms a valid
    // rounded shape.
    const double r = std::min({radius, rect.width() / 2, rect.height() / 2});
    path.addRoundedRect(rect, r, r);
    p.fillPath(path, brush);
}

QColor faint(const Theme& theme) {
    QColor color = theme.text2;
    // The colour of the gridlines: the secondary text colour at low opacity.
    color.setAlphaF(0.18);
    return color;
}

// Month index (years × 12 + month) of a month start, in the local zone.
int monthIndex(const Date& month) {
    // Reads the month in the local time given by Date::toQDateTime; for example, the third month
    // of year Y gives Y·12 + 2.
    const QDate day = month.toQDateTime().date();
    return day.year() * 12 + day.month() - 1;
}

// One source of the chart's legend: its swatch and its name, placed.
struct LegendEntry {
    QString source;
    QRectF swatch;
    QRectF name;
};

// The legend's entries from `left` to `right`, placed like words in a paragraph (a new
// line where the next would cross the right edge); a name wider than a whole line is fitted.
std::vector<LegendEntry> placeLegend(const std::vector<QString>& sources, const QFontMetricsF& fm, double left,
                                     double right, double swatch, double afterSwatch, int gap) {
    QList<QSize> sizes;
    // Each entry's box holds its swatch, the gap after the swatch and its name. The box is rounded
    // up to whole pixels for the flow layout and is one text line high.
    for (const QString& source : sources)
        sizes << QSize(int(std::ceil(swatch + afterSwatch + fm.horizontalAdvance(source))),
                       int(std::ceil(fm.height())));
    const QRect bounds(int(left), 0, int(right - left), 0);
    // The flow layout returns each entry's top-left corner, counted from y 0; callers move the
    // entries into place afterwards.
    const QList<QPoint> corners = FlowLayout::place(sizes, bounds, gap);
    std::vector<LegendEntry> entries;
    for (size_t i = 0; i < sources.size(); ++i) {
        const QPointF at = corners[qsizetype(i)];
        const double nameLeft = at.x() + swatch + afterSwatch;
        // A name that would run past the right edge gets only the room up to that edge, and
        // fittedText draws it in that narrowed box.
        const double nameRight = std::min(right, at.x() + sizes[qsizetype(i)].width());
        // The swatch is centred vertically on its line of text.
        entries.push_back({sources[i], QRectF(at.x(), at.y() + (fm.height() - swatch) / 2, swatch, swatch),
                           QRectF(nameLeft, at.y(), std::max(0.0, nameRight - nameLeft), fm.height())});
    }
    return entries;
}

}  // namespace

// ---- MonthlySourceChart ----

MonthlySourceChart::MonthlySourceChart(QWidget* parent) : QWidget(parent), themed_(this) {
    // The height is fixed to the size hints below, while the width follows the layout.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MonthlySourceChart::setSeries(std::vector<MonthSource> series, const QString& currency) {
    series_ = std::move(series);
    currency_ = currency;
    update();
}

QSize MonthlySourceChart::sizeHint() const { return {themed_.zi(400), themed_.zi(240)}; }
QSize MonthlySourceChart::minimumSizeHint() const { return {themed_.zi(200), themed_.zi(240)}; }

std::vector<QString> MonthlySourceChart::legendSources() const {
    // The sources present, in the vocabulary's order, others after.
    std::vector<QString> sources;
    // Sources are collected in order of first appearance. The stable sort keeps that order among
    // sources the vocabulary does not know, and they all rank after its last entry.
    for (const MonthSource& segment : series_)
        if (std::find(sources.begin(), sources.end(), segment.source) == sources.end())
            sources.push_back(segment.source);
    const QStringList& order = Vocab::royaltySources();
    std::stable_sort(sources.begin(), sources.end(), [&](const QString& a, const QString& b) {
        const auto rank = [&](const QString& s) { return order.contains(s) ? order.indexOf(s) : order.size(); };
        return rank(a) < rank(b);
    });
    return sources;
}

namespace {

// The legend of the monthly chart at the bottom of `size`, its names starting at `left`, and
// the height it takes.
std::pair<std::vector<LegendEntry>, double> monthlyLegend(const std::vector<QString>& sources, const QFontMetricsF& fm,
                                                          double left, const QSize& size, const kit::Themed& themed) {
    std::vector<LegendEntry> legend =
        placeLegend(sources, fm, left, size.width(), themed.z(8), themed.z(4), themed.zi(10));
    // The flow places entries in order, so the last entry sits on the lowest line; its bottom plus
    // a margin is the legend's height.
    const double height = legend.empty() ? 0 : legend.back().name.bottom() + themed.z(8);
    for (LegendEntry& entry : legend) {
        // Shifting by the height less the margin leaves the margin above the legend and puts its
        // last line flush with the widget's bottom.
        entry.swatch.translate(0, size.height() - height + themed.z(8));
        entry.name.translate(0, size.height() - height + themed.z(8));
    }
    return {std::move(legend), height};
}

}  // namespace

MonthlySourceChart::Layout MonthlySourceChart::layout() const {
    const QFontMetricsF fm(themed_.ui().font(10));
    // Stack the segments of each month: positives up from zero, negatives down.
    std::map<int, std::pair<double, double>> extents;  // month index → (down, up)
    // Within each month, negatives add into the downward total and positives into the upward one.
    // The axis therefore spans the tallest stack in each direction, not each month's net amount.
    for (const MonthSource& segment : series_) {
        auto& [down, up] = extents[monthIndex(segment.month)];
        (segment.amount < 0 ? down : up) += segment.amount;
    }
    // Both ends start at zero, so zero stays on the axis even when every amount has the same sign.
    double lowest = 0, highest = 0;
    for (const auto& [month, extent] : extents) {
        lowest = std::min(lowest, extent.first);
        highest = std::max(highest, extent.second);
    }
    // A step of the axis is at least a label and a half tall, so no two labels touch. The
    // axis is chosen for the room above the legend, and chosen again should the legend,
    // placed after the axis's labels, leave less.
    const double labelRoom = fm.height() * 1.5;
    const std::vector<QString> sources = legendSources();
    Layout out;
    double legendHeight = 0;
    for (int pass = 0; pass < 2; ++pass) {
        // 1.6 lines are held back: half a line above the plot for the top mark's label, and the
        // rest below the plot for the month labels.
        const double room = height() - legendHeight - fm.height() * 1.6;
        // A room that is negative or smaller than one label gives zero or fewer intervals, which
        // MoneyAxis raises to at least one.
        out.axis = MoneyAxis::of(lowest, highest, int(room / labelRoom), currency_);
        double markWidth = 0;
        for (const QString& label : out.axis.labels) markWidth = std::max(markWidth, fm.horizontalAdvance(label));
        // The plot and the legend start after the widest mark label plus a gap. That width depends
        // on the chosen axis, which is why the legend can only be placed after the axis.
        const double legendLeft = markWidth + themed_.z(6);
        legendHeight = monthlyLegend(sources, fm, legendLeft, size(), themed_).second;
        out.plot =
            QRectF(legendLeft, fm.height() / 2, width() - legendLeft, height() - legendHeight - fm.height() * 1.6);
        // The first pass assumed there was no legend. If its steps still clear a label and a half,
        // the loop stops; otherwise the second pass chooses again with the legend's real height,
        // and its result stands either way. The max keeps the single-mark axis from dividing by
        // zero.
        if (out.plot.height() / std::max<size_t>(1, out.axis.marks.size() - 1) >= labelRoom) break;
    }
    const double lo = out.axis.low(), hi = out.axis.high();
    // Maps an amount linearly, from the axis's low end at the plot's bottom to its high end at the
    // top. high() gives 0.01 for the single-mark axis, so the span is never zero.
    const auto yOf = [&](double value) { return out.plot.bottom() - (value - lo) / (hi - lo) * out.plot.height(); };
    for (const double mark : out.axis.marks)
        out.markLabels.emplace_back(0, yOf(mark) - fm.height() / 2, out.plot.left() - themed_.z(6), fm.height());
    // With no series only the axis is laid out; firstMonth, months and segments keep their
    // defaults.
    if (extents.empty()) return out;

    const int first = extents.begin()->first;
    out.firstMonth = first;
    // Months without income between the first and the last month still get a column, so the
    // columns are evenly spaced in time.
    out.months = extents.rbegin()->first - first + 1;
    const double step = out.plot.width() / out.months;
    // A bar takes 70% of its column, centred in it, and is never less than a pixel wide.
    const double barWidth = std::max(1.0, step * 0.7);
    std::map<int, std::pair<double, double>> stacked;  // running (down, up) per month
    // Segments are made in the series' order, one per entry, so segments[i] belongs to series_[i],
    // and paintEvent relies on this. Each segment stacks on the running total of its month and
    // sign.
    for (const MonthSource& segment : series_) {
        const int column = monthIndex(segment.month) - first;
        auto& [down, up] = stacked[column];
        double& base = segment.amount < 0 ? down : up;
        const double from = base, to = base + segment.amount;
        base = to;
        const double x = out.plot.left() + column * step + (step - barWidth) / 2;
        // Taking the smaller y as the top keeps the rectangle's height positive for negative
        // segments, which grow downward from their base.
        out.segments.emplace_back(QPointF(x, std::min(yOf(from), yOf(to))),
                                  QPointF(x + barWidth, std::max(yOf(from), yOf(to))));
    }
    return out;
}

void MonthlySourceChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = themed_.theme();
    const QFont small = themed_.ui().font(10);
    const QFontMetricsF fm(small);
    const auto colorOf = [&](const QString& source) {
        return royaltySourceColor(source, theme).value_or(theme.text2.darker(130));
    };
    const Layout drawn = layout();
    const QRectF& plot = drawn.plot;

    p.setFont(small);
    for (size_t i = 0; i < drawn.axis.marks.size(); ++i) {
        // The gridline runs through the vertical centre of the mark's label box, which is the
        // mark's own y.
        const QRectF& label = drawn.markLabels[i];
        p.setPen(QPen(faint(theme), 1));
        p.drawLine(QPointF(plot.left(), label.center().y()), QPointF(plot.right(), label.center().y()));
        p.setPen(theme.text2);
        p.drawText(label, Qt::AlignRight | Qt::AlignVCenter, drawn.axis.labels[i]);
    }
    // The legend is placed again with the plot's left edge, which is the same left that layout
    // used, so it lands in the room layout kept for it.
    for (const LegendEntry& entry : monthlyLegend(legendSources(), fm, plot.left(), size(), themed_).first) {
        roundedBar(p, entry.swatch, themed_.z(2), colorOf(entry.source));
        kit::paint::fittedText(p, entry.name, Qt::AlignLeft | Qt::AlignVCenter, entry.source);
    }
    // With an empty series, the axis and an empty legend are still drawn.
    if (series_.empty()) return;
    for (size_t i = 0; i < series_.size(); ++i)
        roundedBar(p, drawn.segments[i], themed_.z(2), colorOf(series_[i].source));

    // Month labels, thinned so they do not collide.
    const int first = drawn.firstMonth, columns = drawn.months;
    const double step = plot.width() / columns;
    p.setPen(theme.text2);
    const double labelWidth = fm.horizontalAdvance(QStringLiteral("MMM 00")) + themed_.z(6);
    // Labels every n-th month, where n is the number of columns one label needs. With labels 50
    // wide and columns 20 wide, every third month gets a label.
    const int every = std::max(1, int(std::ceil(labelWidth / step)));
    for (int column = 0; column < columns; column += every) {
        const int index = first + column;
        // Reverses monthIndex: the year is index / 12 and the month is index % 12 + 1.
        const QDate day(index / 12, index % 12 + 1, 1);
        const QString label = QLocale().monthName(day.month(), QLocale::ShortFormat) + QLatin1Char(' ') +
                              QString::number(day.year() % 100).rightJustified(2, QLatin1Char('0'));
        p.drawText(
            QRectF(plot.left() + column * step + step / 2 - labelWidth / 2, plot.bottom() + 2, labelWidth, fm.height()),
            Qt::AlignCenter, label);
    }
}

// ---- RankingChart ----

RankingChart::RankingChart(Fill fill, double cornerRadius, QWidget* parent)
    : QWidget(parent), fill_(fill), cornerRadius_(cornerRadius), themed_(this, [this] { updateGeometry(); }) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RankingChart::setBars(std::vector<NamedAmount> bars, const QString& currency, size_t limit) {
    // A limit of zero keeps every bar.
    if (limit > 0 && bars.size() > limit) bars.resize(limit);
    bars_ = std::move(bars);
    currency_ = currency;
    update();
}

void RankingChart::setDesignHeight(double designHeight) {
    // An unchanged height skips updateGeometry, the call that makes the layout ask for the size
    // hints again.
    if (designHeight == designHeight_) return;
    designHeight_ = designHeight;
    updateGeometry();
}

QSize RankingChart::sizeHint() const { return {themed_.zi(300), themed_.zi(designHeight_)}; }
QSize RankingChart::minimumSizeHint() const { return {themed_.zi(150), themed_.zi(designHeight_)}; }

void RankingChart::paintEvent(QPaintEvent*) {
    if (bars_.empty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = themed_.theme();
    const QFont nameFont = themed_.ui().font(11);
    const QFont valueFont = themed_.ui().font(9);
    const QFontMetricsF names(nameFont), values(valueFont);

    double nameWidth = 0;
    for (const NamedAmount& bar : bars_) nameWidth = std::max(nameWidth, names.horizontalAdvance(bar.name));
    // Names take at most 40% of the width and are elided beyond it.
    nameWidth = std::min(nameWidth, width() * 0.4);
    double valueWidth = 0;
    double top = 0;
    for (const NamedAmount& bar : bars_) {
        valueWidth = std::max(valueWidth, values.horizontalAdvance(Fmt::compactMoney(bar.amount, currency_)));
        top = std::max(top, bar.amount);
    }
    const double gap = themed_.z(6);
    const double left = nameWidth + gap;
    // The bars share what the names, the amounts and two gaps leave, and always get at least a
    // pixel.
    const double room = std::max(1.0, width() - left - valueWidth - gap * 2);
    const double row = double(height()) / double(bars_.size());
    // The rows divide the height evenly; a bar fills 65% of its row, up to 22 design pixels.
    const double thickness = std::min(row * 0.65, themed_.z(22));
    for (size_t i = 0; i < bars_.size(); ++i) {
        const NamedAmount& bar = bars_[i];
        const double y = row * double(i);
        p.setFont(nameFont);
        p.setPen(theme.text);
        p.drawText(QRectF(0, y, nameWidth, row), Qt::AlignRight | Qt::AlignVCenter,
                   names.elidedText(bar.name, Qt::ElideRight, nameWidth));
        // Lengths are in proportion to the largest amount: with 400 pixels of room, amounts of 200
        // and 50 give bars of 400 and 100. Negative amounts, and every bar when no amount is
        // positive, get length zero and are drawn as a one-pixel sliver.
        const double length = top > 0 ? std::max(0.0, bar.amount) / top * room : 0;
        const QRectF rect(left, y + (row - thickness) / 2, std::max(length, 1.0), thickness);
        QLinearGradient gradient(rect.topLeft(), rect.topRight());
        if (fill_ == Fill::accentGradient) {
            gradient = theme.accentGradient(rect);
        } else {
            gradient.setColorAt(0, theme.accent2);
            gradient.setColorAt(1, theme.accent);
        }
        roundedBar(p, rect, themed_.z(cornerRadius_), gradient);
        p.setFont(valueFont);
        p.setPen(theme.text2);
        // The amount is drawn one gap to the right of the bar's end.
        p.drawText(QRectF(rect.right() + gap, y, valueWidth + gap, row), Qt::AlignLeft | Qt::AlignVCenter,
                   Fmt::compactMoney(bar.amount, currency_));
    }
}

// ---- PanelTitle ----

PanelTitle::PanelTitle(const QString& text, QWidget* parent)
    : QWidget(parent), text_(text), themed_(this, [this] { updateGeometry(); }) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize PanelTitle::sizeHint() const {
    const QFontMetricsF fm(themed_.ui().font(13, kit::Weight::bold));
    return {int(std::ceil(fm.horizontalAdvance(text_))) + 2, int(std::ceil(fm.height()))};
}

void PanelTitle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient spans the width of the title's text rather than the whole widget, so its full
    // range of colour falls across the letters.
    const QRectF area(0, 0, sizeHint().width(), height());
    kit::paint::gradientText(p, area, text_, themed_.ui().font(13, kit::Weight::bold),
                             themed_.theme().accentGradient(area));
}
