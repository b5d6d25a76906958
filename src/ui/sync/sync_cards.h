#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <vector>

#include "app/core/registries.h"
#include "model/sync_deal.h"

class QAbstractItemView;

// One card of a sync board column: the deal and the line of its song as the card shows it.
struct SyncCard {
    SyncDeal deal;
    QString songLine;

    bool operator==(const SyncCard&) const = default;
};

// The cards of one stage's column, in the board's order, followed by one "Add" row. Rows
// are values, so a change of the board replaces only the rows that differ: a moved deal
// is one removal here and one insertion in its new column, and the cards around it keep
// their place, their laid-out heights and the view's scroll position.
class SyncCardModel : public QAbstractListModel {
    Q_OBJECT

public:
    // The deal id of a card row (none for the "Add" row).
    static constexpr int idRole = Qt::UserRole + 1;
    static constexpr int addRole = Qt::UserRole + 2;

    using QAbstractListModel::QAbstractListModel;

    // Replaces the cards, changing only the rows that differ.
    void setCards(std::vector<SyncCard> cards);
    int cardCount() const { return int(cards_.size()); }
    const SyncCard& card(int row) const { return cards_[size_t(row)]; }
    bool isAddRow(int row) const { return row == int(cards_.size()); }
    int rowOf(const QString& dealId) const;

    // The laid-out height of a card row at a width and zoom, kept until the card changes.
    int cachedHeight(int row, int width, double zoom) const;
    void setCachedHeight(int row, int width, double zoom, int height) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    // The deal id as plain text.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

private:
    struct Height {
        int width = -1;
        double zoom = 0;
        int height = 0;
    };
    std::vector<SyncCard> cards_;
    mutable std::vector<Height> heights_;
};

// Paints the rows of a SyncCardModel: cards through the inspector's card painter, the
// "Add" row as a dashed outline. The card that just arrived in the column grows into place
// on a spring (see arrive()).
class SyncCardDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    SyncCardDelegate(const RecordSheets::DealCardPainter& painter, QAbstractItemView* view);

    // The width cards are laid out in: the view's, less its scroll bar when it shows. (The
    // bar shows while the cards at that width overflow, so it settles after one turn.)
    int cardWidth() const;
    // Gap under each card and the "Add" row's height at the current zoom.
    int gap() const;
    int addRowHeight() const;

    // Starts the arrival of the deal's card: it grows from 92 % on a spring (response
    // 0.3 s, damping 0.825). Without animations it is in place at once.
    void arrive(const QString& dealId);
    const QString& arriving() const { return arriving_; }
    double arrival() const { return arrival_; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The spring's position at a fraction of its settling time, from 0 to 1 (overshooting a
    // little on the way).
    static double spring(double progress);
    static constexpr int springMs = 420;

private:
    void paintAddRow(QPainter& p, const QRectF& rect) const;

    const RecordSheets::DealCardPainter& painter_;
    QAbstractItemView* view_;
    QString arriving_;
    double arrival_ = 1;
};
