#pragma once

#include <QStringList>
#include <QWidget>

#include "ui/kit/themed.h"

class BatchLogView;
class BatchRunProgress;
class BatchSession;
class NeonButton;
class ElidedNote;
class Pill;
class QProgressBar;
struct BatchSummary;

// The colours of a batch log's lines: "✗" lines in the danger colour, "✓" lines in the text
// colour, the rest in the secondary text colour.
namespace LogColors {
QColor of(const QString& line, const Theme& theme);
}

// The batch sheet's third page: the progress of an apply or undo started there (with Stop:
// BatchRunProgress), then the log of the batch shown, its file and its undo.
class BatchResultPage : public QWidget {
    Q_OBJECT

public:
    BatchResultPage(BatchSession& session, QWidget* parent = nullptr);

    QProgressBar* progressBar() const;
    ElidedNote* progressLabel() const;
    NeonButton* stopButton() const;
    ElidedNote* recordName() const { return name_; }
    NeonButton* showLogButton() const { return showLog_; }
    NeonButton* undoButton() const { return undo_; }
    Pill* undonePill() const { return undone_; }
    BatchLogView* logView() const { return log_; }

private:
    void showRecord();
    void followWorking();
    void applyMetrics();

    BatchSession& session_;
    BatchRunProgress* progress_;
    QWidget* record_;
    ElidedNote* name_;
    NeonButton* showLog_;
    NeonButton* undo_;
    Pill* undone_;
    BatchLogView* log_;
    kit::Themed themed_;
};
