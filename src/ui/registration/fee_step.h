#pragma once

#include <QWidget>
#include <vector>

#include "ui/kit/themed.h"

class PrepSession;
class QVBoxLayout;
class RowList;
class StatTile;

namespace prep {
class TextLabel;
}  // namespace prep

// One application's line of the fee estimate: number, kind, and both fees, side by side.
// The kind takes the room the number and the fees leave and is elided with "…"; the number
// and the fees never are. Drawn as one widget: a new plan builds a screen of these rows in
// the frame that shows it.
class FeeRow : public QWidget {
    Q_OBJECT

public:
    explicit FeeRow(QWidget* parent = nullptr);
    void showFees(const QString& number, const QString& title, const QString& fees);
    const QString& number() const { return number_; }
    const QString& title() const { return title_; }
    const QString& fees() const { return fees_; }
    // The kind as drawn at the row's width.
    QString shownTitle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Where each part is drawn at the row's width.
    struct Places {
        QRect number;
        QRect title;
        QRect fees;
    };
    Places places() const;
    // The fonts at the current zoom, and what the texts measure in them: measured as they
    // change, not each time the layout asks.
    void applyMetrics();
    void measure();

    QFont numberFont_;
    QFont titleFont_;
    QFont feesFont_;
    int numberWidth_ = 0;
    int titleWidth_ = 0;
    int feesWidth_ = 0;
    int lineHeight_ = 0;
    QString number_;
    QString title_;
    QString fees_;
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
    // The tiles, the saving note and the footnote, of the plan shown or of one on its way.
    void showFigures();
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
