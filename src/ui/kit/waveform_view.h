#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "ui/kit/themed.h"

// A waveform as rounded bars in the accent gradient; during a preview the bars left of
// the played fraction glow and the rest are dimmed. `barSpacing` is in logical pixels.
class WaveformView : public QWidget {
    Q_OBJECT

public:
    explicit WaveformView(QWidget* parent = nullptr, double barSpacing = 1.5);

    void setPeaks(std::vector<float> peaks);
    const std::vector<float>& peaks() const { return peaks_; }
    void setProgress(std::optional<double> progress);
    std::optional<double> progress() const { return progress_; }
    void setBarSpacing(double spacing);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<float> peaks_;
    std::optional<double> progress_;
    double barSpacing_;
    kit::Themed themed_;
};
