#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/kit/themed.h"
#include "ui/registration/prep_host.h"

class NeonButton;
class PrepExportTask;
class PrepSession;
class QVBoxLayout;

namespace prep {
class ProgressTrack;
class TextLabel;
}  // namespace prep

// Step 5: exporting the plan as a prepared folder (with progress and Stop while it
// runs, also after the screen was left and shown again), or saving the title list
// alone.
class ExportStep : public QWidget {
    Q_OBJECT

public:
    ExportStep(PrepSession& session, PrepHost host, QWidget* parent = nullptr);

    NeonButton* exportButton() const { return export_; }
    NeonButton* titleListButton() const { return titleList_; }
    QWidget* progressRow() const { return progressRow_; }
    prep::ProgressTrack* track() const { return track_; }
    prep::TextLabel* progressLabel() const { return progressLabel_; }
    NeonButton* stopButton() const { return stop_; }
    bool exporting() const { return !task_.isNull(); }

private:
    void exportAll();
    void saveTitleList();
    void attach(PrepExportTask* task);
    void follow();
    void applyMetrics();

    PrepSession& session_;
    PrepHost host_;
    QPointer<PrepExportTask> task_;
    NeonButton* export_;
    NeonButton* titleList_;
    QWidget* progressRow_;
    prep::TextLabel* progressLabel_;
    prep::ProgressTrack* track_;
    NeonButton* stop_;
    QVBoxLayout* column_;
    kit::Themed themed_;
};
