/*
 * Holds the peaks and an optional playback fraction, and repaints through the kit's waveform
 * painter whenever either of them or the bar spacing changes. Its size hint follows the interface
 * zoom.
 */
#include "ui/kit/waveform_view.h"

#include <QPainter>

#include "ui/kit/paint.h"

WaveformView::WaveformView(QWidget* parent, double barSpacing)
    : QWidget(parent), barSpacing_(barSpacing), themed_(this) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void WaveformView::setPeaks(std::vector<float> peaks) {
    peaks_ = std::move(peaks);
    update();
}

void WaveformView::setProgress(std::optional<double> progress) {
    // An equal progress, none included, skips the repaint.
    if (progress == progress_) return;
    progress_ = progress;
    update();
}

void WaveformView::setBarSpacing(double spacing) {
    barSpacing_ = spacing;
    update();
}

QSize WaveformView::sizeHint() const { return QSize(themed_.zi(240), themed_.zi(44)); }

void WaveformView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    kit::paint::waveform(p, rect(), peaks_, progress_, barSpacing_, themed_.theme());
}
