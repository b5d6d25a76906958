#pragma once

#include <QListView>
#include <QString>
#include <functional>
#include <vector>

#include "app/core/registries.h"
#include "ui/kit/panels.h"
#include "ui/kit/themed.h"
#include "ui/sync/sync_cards.h"

class QLabel;
struct Theme;

// The list of a column's cards: painted rows of a SyncCardModel, laid out in batches so a
// column of thousands opens at once. A card drags its deal's id as plain text under a label
// of its project (its licensee when the project is empty) once the pointer, pressed on it,
// has moved past the drag distance; the list takes no drops itself, so they reach the
// column around it.
class SyncCardList : public QListView {
    Q_OBJECT

public:
    SyncCardList(SyncCardModel* model, const RecordSheets::DealCardPainter& painter, QWidget* parent = nullptr);

    SyncCardModel* cards() const { return model_; }
    SyncCardDelegate* delegate() const { return delegate_; }
    // Lays the rows out again (the zoom or the cards changed).
    void relayout() {
        scheduleDelayedItemsLayout();
        updateGeometry();
    }
    // Room for two cards (the tallest of the first two, twice): a column never shows less.
    QSize minimumSizeHint() const override;

    // The text and image a dragged card shows: the label on a rounded accent plate, inset 8.
    static QString dragText(const SyncDeal& deal);
    static QPixmap dragImage(const QString& text, const Theme& theme, double dpr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    bool viewportEvent(QEvent* event) override;

private:
    SyncCardModel* model_;
    SyncCardDelegate* delegate_;
    QPersistentModelIndex hovered_;
    QPersistentModelIndex pressed_;
    QPoint pressedAt_;
    // A drag began since the last press: its release is no click.
    bool dragged_ = false;
};

// One stage's column of the sync board: the stage's icon and name, its deal count and the
// sum of its fees over a gradient bar, then the deal cards with an "Add" row under them, on
// a glass panel that glows and takes an accent outline while a drag hovers over it. It
// takes plain-text drops (deal ids) and reports hover, drop, clicks and menu requests to its
// owner; what they do is the owner's.
class SyncColumn : public GlassPanel {
    Q_OBJECT

public:
    struct Hooks {
        std::function<void(const QString& stage)> entered;
        std::function<void(const QString& stage)> left;
        std::function<void(const QString& stage, const QString& text)> dropped;
        std::function<void(const SyncDeal& deal)> clicked;
        std::function<void(const QString& stage)> add;
        std::function<void(const SyncDeal& deal, const QPoint& globalPos)> menu;
    };

    SyncColumn(const QString& stage, const RecordSheets::DealCardPainter& painter, Hooks hooks,
               QWidget* parent = nullptr);

    // The narrowest a column gets at zoom 1, in points.
    static constexpr int minimumCardWidth = 200;

    const QString& stage() const { return stage_; }
    // The symbol of a stage's header.
    static QString stageSymbol(const QString& stage);

    // Replaces the cards (only the rows that differ change) and sets the count and total.
    void setCards(std::vector<SyncCard> cards, const QString& total);
    int cardCount() const { return model_->cardCount(); }
    SyncCardModel* cards() const { return model_; }
    SyncCardList* list() const { return list_; }
    QLabel* totalLabel() const { return total_; }
    QLabel* countLabel() const { return count_; }
    void setHighlighted(bool on);
    bool highlighted() const { return glow(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void applyMetrics();

    QString stage_;
    Hooks hooks_;
    QWidget* icon_;
    QLabel* name_;
    QLabel* count_;
    QLabel* total_;
    QWidget* bar_;
    SyncCardModel* model_;
    SyncCardList* list_;
    kit::Themed themed_;
};
