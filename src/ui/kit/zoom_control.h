#pragma once

#include <QWidget>

#include "ui/kit/themed.h"

class IconButton;
class QAbstractButton;

// A compact capsule with zoom out, the zoom label (actual size) and zoom in. Its own
// sizes are fixed: the control looks the same at every zoom. Zoom out is disabled at
// the smallest zoom, zoom in at the largest.
class ZoomControl : public QWidget {
    Q_OBJECT

public:
    explicit ZoomControl(QWidget* parent = nullptr);

    QAbstractButton* zoomOutButton() const { return out_; }
    QAbstractButton* actualSizeButton() const { return actual_; }
    QAbstractButton* zoomInButton() const { return in_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QAbstractButton* out_;
    QAbstractButton* actual_;
    QAbstractButton* in_;
    kit::Themed themed_;
};
