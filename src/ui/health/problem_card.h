#pragma once

#include <QWidget>

#include "ui/health/health_figures.h"
#include "ui/kit/panels.h"

class AppContext;
class QLabel;
class QVBoxLayout;
class NeonButton;
class Pill;

// One problem kind on the health screen's by-problem view: a header that opens and closes
// it (severity dot, symbol, title, meaning, severity and song pills, chevron) and, while
// open, the guide (why it matters, how to fix it), the fix and hand-over buttons and the
// affected songs (at most 200 rows, built only while open).
class ProblemCard : public GlassPanel {
    Q_OBJECT

public:
    ProblemCard(AppContext& app, HealthFigures::ProblemGroup group, bool open, QWidget* parent = nullptr);

    const HealthFigures::ProblemGroup& group() const { return group_; }
    bool isOpen() const { return open_; }
    // The fix button, the "Open …" button, the batch button (null when the kind has none).
    NeonButton* fixButton() const { return fixButton_; }
    NeonButton* jumpButton() const { return jumpButton_; }
    NeonButton* batchButton() const { return batchButton_; }
    QWidget* header() const { return header_; }
    // The rows of affected songs shown (empty while closed).
    QList<QWidget*> songRows() const;
    QLabel* moreLabel() const { return more_; }
    Pill* severityPill() const { return severityPill_; }
    Pill* songsPill() const { return songsPill_; }

signals:
    // The header was clicked: the screen opens or closes the card.
    void toggled(HealthKind kind);

private:
    void buildBody();
    void followRuns();

    AppContext& app_;
    HealthFigures::ProblemGroup group_;
    bool open_;
    QWidget* header_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    NeonButton* fixButton_ = nullptr;
    NeonButton* jumpButton_ = nullptr;
    NeonButton* batchButton_ = nullptr;
    QLabel* more_ = nullptr;
    Pill* severityPill_ = nullptr;
    Pill* songsPill_ = nullptr;
};
