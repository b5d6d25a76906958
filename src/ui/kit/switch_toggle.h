#pragma once

#include <QCheckBox>

#include "ui/kit/themed.h"

// An on/off switch with its text after it: a capsule track whose round knob stands at the
// right on the accent gradient when on, at the left on a faint track when off. Underneath
// a check box: a click anywhere on it or the space key flips it and announces toggled().
// The text takes the widget's font and text colour, like a check box's; sizes follow the
// zoom.
class SwitchToggle : public QCheckBox {
    Q_OBJECT

public:
    explicit SwitchToggle(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The track, in the widget's coordinates.
    QRectF trackRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    kit::Themed themed_;
};
