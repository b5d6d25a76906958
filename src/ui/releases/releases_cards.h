#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <vector>

#include "ui/releases/releases_list.h"

class ThumbnailCache;
class UIState;

// The release cards in list order; each row is a ReleaseCardData.
class ReleaseCardsModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // New cards: a reset only when the releases listed differ; otherwise the cards whose
    // content changed are announced.
    void setCards(std::vector<ReleaseCardData> cards);
    const std::vector<ReleaseCardData>& cards() const { return cards_; }
    int rowOf(const QString& releaseId) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<ReleaseCardData> cards_;
};

// Paints one card: artwork, title, type and artist, status pill, tracks and date, and the
// selected, hovered or resting background.
class ReleaseCardDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr double artworkSize = 56;

    ReleaseCardDelegate(const ReleaseCardsModel& model, UIState& ui, ThumbnailCache& thumbnails,
                        QObject* parent = nullptr);
    void setSelectedId(const QString& id) { selectedId_ = id; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    int coverPixels() const;

private:
    const ReleaseCardsModel& model_;
    UIState& ui_;
    ThumbnailCache& thumbnails_;
    QString selectedId_;
};
