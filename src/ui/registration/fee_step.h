#pragma once

#include <QWidget>
#include <vector>

#include "ui/kit/themed.h"

class PrepSession;
class QVBoxLayout;
class RowList;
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
// of filing before the change, and the fees of every application (a long list scrolls).
class FeeStep : public QWidget {
    Q_OBJECT

public:
    explicit FeeStep(PrepSession& session, QWidget* parent = nullptr);

    // "If paid today", "On or after Nov 11, 2026", "Applications".
    const std::vector<StatTile*>& tiles() const { return tiles_; }
    prep::TextLabel* savingNote() const { return saving_; }
    RowList* rowList() const { return rows_; }
    // The rows in view, in plan order.
    std::vector<FeeRow*> rows() const;
    prep::TextLabel* footnote() const { return footnote_; }

private:
    void refresh();
    void applyMetrics();

    PrepSession& session_;
    std::vector<StatTile*> tiles_;
    QWidget* tileRow_;
    prep::TextLabel* saving_;
    RowList* rows_;
    prep::TextLabel* footnote_;
    QVBoxLayout* column_;
    kit::Themed themed_;
};
