#pragma once

#include <QStringList>
#include <QWidget>

#include "ui/kit/themed.h"

// A row of segments of which one is chosen, as one rounded control: the chosen segment in
// the accent gradient, the others in the secondary text colour. Segments share the width
// equally; a text too long for its segment ends in "…". A click or the arrow keys choose
// a segment and announce it. Sizes follow the zoom.
class SegmentedPicker : public QWidget {
    Q_OBJECT

public:
    explicit SegmentedPicker(const QStringList& segments, QWidget* parent = nullptr);

    const QStringList& segments() const { return segments_; }
    int current() const { return current_; }
    // Shows a choice from the caller without announcing it.
    void setCurrent(int index);
    // The area of one segment, for tests that click it.
    QRect segmentRect(int index) const;
    // A segment's text as drawn: shortened with "…" when the segment is too narrow.
    QString shownText(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(int index);
    QFont font() const;
    QRectF textRect(int index) const;

    QStringList segments_;
    int current_ = 0;
    kit::Themed themed_;
};
