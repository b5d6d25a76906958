#pragma once

#include <QWidget>
#include <vector>

#include "ui/kit/themed.h"
#include "ui/royalties/money_axis.h"
#include "ui/royalties/royalties_analysis.h"

// The painted charts of the "Royalties" screen. Their data comes from RoyaltyAnalysis; they
// only lay it out and paint it.

// The colour of a royalty source in the monthly chart; none for a source outside the
// vocabulary (drawn in a neutral tone).
std::optional<QColor> royaltySourceColor(const QString& source, const Theme& theme);

// Monthly earnings by source: one column per calendar month from the first month of the
// series to the last, the sources of a month stacked, and a legend of the sources at the
// bottom. 240 high.
class MonthlySourceChart : public QWidget {
    Q_OBJECT

public:
    explicit MonthlySourceChart(QWidget* parent = nullptr);

    void setSeries(std::vector<MonthSource> series, const QString& currency);
    const std::vector<MonthSource>& series() const { return series_; }

    // Where the chart paints its value axis and its bars at its present size.
    struct Layout {
        QRectF plot;
        MoneyAxis axis;
        std::vector<QRectF> markLabels;  // one per mark of the axis
        std::vector<QRectF> segments;    // one per segment of the series, in its order
        int firstMonth = 0;              // the first column's month (years × 12 + month - 1)
        int months = 0;                  // columns, one per calendar month
    };
    Layout layout() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QString> legendSources() const;

    std::vector<MonthSource> series_;
    QString currency_;
    kit::Themed themed_;
};

// One horizontal bar per named amount, in the order given, the name at the leading side and
// the amount as compact money at the bar's end. Its height follows the number of bars when
// a height rule is given.
class RankingChart : public QWidget {
    Q_OBJECT

public:
    enum class Fill { accentGradient, accent2ToAccent };

    RankingChart(Fill fill, double cornerRadius, QWidget* parent = nullptr);

    // At most `limit` bars are drawn (0: all).
    void setBars(std::vector<NamedAmount> bars, const QString& currency, size_t limit = 0);
    const std::vector<NamedAmount>& bars() const { return bars_; }
    // Height in design points for the number of bars before the cut to `limit`.
    void setDesignHeight(double designHeight);
    double designHeight() const { return designHeight_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<NamedAmount> bars_;
    QString currency_;
    Fill fill_;
    double cornerRadius_;
    double designHeight_ = 240;
    kit::Themed themed_;
};

// The "Top earning songs" chart's height for a ranking of `songs` songs: 20 + 26 per song,
// counting at least 3 and at most 10.
double topSongsHeight(size_t songs);

// A panel's title painted with the theme's accent gradient (13 bold).
class PanelTitle : public QWidget {
    Q_OBJECT

public:
    explicit PanelTitle(const QString& text, QWidget* parent = nullptr);
    const QString& text() const { return text_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    kit::Themed themed_;
};
