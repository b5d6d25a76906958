#pragma once

#include <QList>
#include <QWidget>

#include "model/credit.h"
#include "model/split_rules.h"
#include "ui/kit/themed.h"

// The writers' shares at a glance: "Writer splits" with the state (ready, over, under)
// in its colour, and a bar with one segment per writer, labelled with the first word of
// the name and the share when the share is at least 12 %.
class SplitMeter : public QWidget {
    Q_OBJECT

public:
    explicit SplitMeter(QWidget* parent = nullptr);

    void setWriters(const QList<Credit>& writers);
    double total() const { return total_; }
    SplitRules::State state() const { return SplitRules::state(total_); }
    QString statusText() const { return statusText(total_, writers_.size()); }
    // The segments' rectangles in the widget's coordinates (for tests).
    QList<QRectF> segmentRects() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static QColor stateColor(SplitRules::State state);
    // "100% — ready to register", "62.5% of 100%" or "No writers".
    static QString statusText(double total, qsizetype writers);
    static QString stateSymbol(SplitRules::State state);
    // A segment's width in a bar `barWidth` wide: the share as a part of 100, or of the
    // total when that is larger; negative shares draw nothing.
    static double segmentWidth(double split, double total, double barWidth);
    // "Ana 50%" for shares of at least 12, else empty: the first word of the name (split at
    // spaces only) and the share.
    static QString segmentLabel(const Credit& writer);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF barRect() const;
    QFont headerFont() const;
    QFont statusFont() const;

    QList<Credit> writers_;
    double total_ = 0;
    kit::Themed themed_;
};
