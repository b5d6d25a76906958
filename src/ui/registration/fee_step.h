#pragma once

#include <QWidget>
#include <vector>

#include "ui/kit/themed.h"

class PrepSession;
class QVBoxLayout;
class ShowMoreRow;
class StatTile;

namespace prep {
class ElidedLine;
class TextLabel;
}  // namespace prep

// One application's line of the fee estimate: number, kind, and both fees.
class FeeRow : public QWidget {
    Q_OBJECT

public:
    explicit FeeRow(QWidget* parent = nullptr);
    void showFees(const QString& number, const QString& title, const QString& fees);
    QString number() const;
    QString title() const;
    QString fees() const;

private:
    void applyMetrics();
    prep::TextLabel* number_;
    prep::ElidedLine* title_;
    prep::TextLabel* fees_;
    kit::Themed themed_;
};

// Step 4: what filing the plan costs today and under the new fee schedule, the saving
// of filing before the change, and both fees of every application.
class FeeStep : public QWidget {
    Q_OBJECT

public:
    static constexpr qsizetype pageSize = 50;

    explicit FeeStep(PrepSession& session, QWidget* parent = nullptr);

    // "If paid today", "On or after Nov 11, 2026", "Applications".
    const std::vector<StatTile*>& tiles() const { return tiles_; }
    prep::TextLabel* savingNote() const { return saving_; }
    const std::vector<FeeRow*>& rows() const { return rows_; }
    prep::TextLabel* footnote() const { return footnote_; }

private:
    void refresh();
    void applyMetrics();

    PrepSession& session_;
    std::vector<StatTile*> tiles_;
    QWidget* tileRow_;
    prep::TextLabel* saving_;
    QWidget* rowBox_;
    std::vector<FeeRow*> rows_;
    ShowMoreRow* more_;
    qsizetype limit_ = pageSize;
    prep::TextLabel* footnote_;
    QVBoxLayout* column_;
    kit::Themed themed_;
};
