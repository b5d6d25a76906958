#pragma once

#include <QTimer>
#include <QWidget>

#include "ui/kit/themed.h"

class AppState;
class GlassPanel;
class NeonButton;
class QLabel;

// Dims the whole window content while a long operation runs (AppState::busy holds its
// message) and takes every click meant for the controls beneath: a glass card with a
// spinner, the message, the progress when the operation reports it, and "Cancel" when
// it can be cancelled. It follows AppState alone; whoever set the message clears it.
class BusyOverlay : public QWidget {
    Q_OBJECT

public:
    BusyOverlay(AppState& state, QWidget* parent);

    QString message() const;
    NeonButton* cancelButton() const { return cancel_; }
    // The progress drawn, or a negative number while none is known.
    double shownProgress() const { return progress_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void applyMetrics();
    void place();

    AppState& state_;
    GlassPanel* card_;
    QWidget* spinner_;
    QLabel* message_;
    QWidget* bar_;
    NeonButton* cancel_;
    double progress_ = -1;
    kit::Themed themed_;
};
