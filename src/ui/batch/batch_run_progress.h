#pragma once

#include <QWidget>

#include "ui/kit/themed.h"

class BatchSession;
class ElidedNote;
class NeonButton;
class QProgressBar;

// The run under way in the batch sheet, as the user follows and stops it: its bar, what it does
// ("Undoing “Genres”: 2 of 40 files", "…: Waiting for another program to finish with the
// catalog…") and, while an apply or an undo works (also while it is prepared, reads its record
// or waits for the catalogue), Stop. A plan has no Stop.
//
// The sheet shows it in two places, and only one at a time: on the result page, where an apply
// and an undo started there are followed above their log, and in the footer on every other page
// (an undo started from History & Undo, a plan, an apply followed from the history). Wherever a
// run is under way, its Stop is at hand.
class BatchRunProgress : public QWidget {
    Q_OBJECT

public:
    enum class Place { resultPage, footer };

    BatchRunProgress(BatchSession& session, Place place, QWidget* parent = nullptr);

    QProgressBar* bar() const { return bar_; }
    ElidedNote* label() const { return label_; }
    NeonButton* stopButton() const { return stop_; }

private:
    void follow();
    void showProgress();
    void applyMetrics();

    BatchSession& session_;
    Place place_;
    QProgressBar* bar_;
    ElidedNote* label_;
    NeonButton* stop_;
    kit::Themed themed_;
};
