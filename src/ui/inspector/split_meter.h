#pragma once

#include <QList>
#include <QWidget>

#include "model/credit.h"
#include "ui/kit/themed.h"
#include "ui/library/split_math.h"

// The writers' shares at a glance: "Writer splits" with the state (ready, over, under)
// in its colour, and a bar with one segment per writer, labelled with the first word of
// the name and the share when the share is at least 12 %.
class SplitMeter : public QWidget {
    Q_OBJECT

public:
    explicit SplitMeter(QWidget* parent = nullptr);

    void setWriters(const QList<Credit>& writers);
    double total() const { return total_; }
    SplitMath::MeterState state() const { return SplitMath::state(total_); }
    QString statusText() const { return SplitMath::statusText(total_, writers_.size()); }
    // The segments' rectangles in the widget's coordinates (for tests).
    QList<QRectF> segmentRects() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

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
