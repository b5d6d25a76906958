#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "ui/kit/panels.h"
#include "ui/kit/themed.h"

class NeonButton;
class QLabel;
class QVBoxLayout;

// One stage's column of the sync board: the stage's name, its deal count and the sum of its
// fees over a gradient bar, the deal cards in a scrolling list with an "Add" button under
// them, on a glass panel that glows while a drag hovers over it. It takes plain-text drops
// (deal ids) and reports hover and drop to its owner; what a drop does is the owner's.
class SyncColumn : public GlassPanel {
    Q_OBJECT

public:
    struct Hooks {
        std::function<void(const QString& stage)> entered;
        std::function<void(const QString& stage)> left;
        std::function<void(const QString& stage, const QString& text)> dropped;
    };

    SyncColumn(const QString& stage, Hooks hooks, QWidget* parent = nullptr);

    const QString& stage() const { return stage_; }
    // Replaces the cards (the column owns them) and sets the header's count and total.
    void setCards(const std::vector<QWidget*>& cards, const QString& total);
    int cardCount() const { return int(cards_.size()); }
    const std::vector<QWidget*>& cards() const { return cards_; }
    NeonButton* addButton() const { return add_; }
    QLabel* totalLabel() const { return total_; }
    QLabel* countLabel() const { return count_; }
    void setHighlighted(bool on);
    bool highlighted() const { return glow(); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void applyMetrics();

    QString stage_;
    Hooks hooks_;
    QLabel* name_;
    QLabel* count_;
    QLabel* total_;
    QWidget* bar_;
    QWidget* list_;
    QVBoxLayout* listBox_;
    NeonButton* add_;
    std::vector<QWidget*> cards_;
    kit::Themed themed_;
};
