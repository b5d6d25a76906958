#pragma once

#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>
#include <vector>

#include "ui/kit/themed.h"

class CadenzoTextField;
class NeonButton;
class PrepSession;
class QVBoxLayout;
class PickListModel;
class UIState;

// One song of the list: its check box, title, whether it is released, its registration
// pill and, at the right, its writers; painted, so the list holds no widgets per row.
class PickRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit PickRowDelegate(UIState& ui, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    int rowHeight() const;

private:
    UIState& ui_;
};

// The song list: at least 120 points high, 230 by preference, 260 at most, on a dark
// rounded well. A click on a row (or Space on the current one) picks or unpicks it.
class PickList : public QListView {
    Q_OBJECT

public:
    PickList(PickListModel& model, PrepSession& session, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    void applyMetrics();
    void toggle(const QModelIndex& index);

    PickListModel& model_;
    PrepSession& session_;
    PickRowDelegate* delegate_;
    kit::Themed themed_;
};

// The dark rounded well the song list lies in.
class PickWell : public QWidget {
    Q_OBJECT

public:
    explicit PickWell(QWidget* content, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kit::Themed themed_;
};

// Step 2: the filter and the quick picks, the owner details and the song list.
class PickStep : public QWidget {
    Q_OBJECT

public:
    explicit PickStep(PrepSession& session, QWidget* parent = nullptr);

    CadenzoTextField* filterField() const { return filter_; }
    // "All Not Registered", "Unreleased Only", "Released Only", "Library Selection", "None".
    const std::vector<NeonButton*>& quickPicks() const { return quickPicks_; }
    CadenzoTextField* claimantField() const { return claimant_; }
    CadenzoTextField* recordingAuthorField() const { return author_; }
    CadenzoTextField* nationField() const { return nation_; }
    PickListModel* model() const { return model_; }
    PickList* list() const { return list_; }

private:
    void followSettings(const QString& key);
    void followSelection();
    void applyMetrics();

    PrepSession& session_;
    PickListModel* model_;
    CadenzoTextField* filter_;
    std::vector<NeonButton*> quickPicks_;
    CadenzoTextField* claimant_;
    CadenzoTextField* author_;
    CadenzoTextField* nation_;
    PickList* list_;
    QVBoxLayout* column_;
    kit::Themed themed_;
};
