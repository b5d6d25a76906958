#pragma once

#include <QHash>
#include <QSet>
#include <QStyledItemDelegate>

#include "ui/kit/ordered_rows_model.h"
#include "ui/releases/releases_list.h"

class CatalogReader;
class ThumbnailCache;
class UIState;

// The release cards in list order: the rows of a ReleaseRows, read through it at each
// call (the screen passes this model to it as its RowListener). A card's texts are made
// from the catalogue when it is painted and kept while it may be painted again, so only
// the cards in view are ever formatted.
class ReleaseCardsModel : public OrderedRowsModel {
    Q_OBJECT

public:
    ReleaseCardsModel(const ReleaseRows& rows, const CatalogReader& catalog, QObject* parent = nullptr);

    // The card of a row; a release gone meanwhile gives an empty card with its id.
    ReleaseCardData card(int row) const;
    QString idAt(int row) const;
    int rowOf(const QString& releaseId) const;
    // These releases changed (or all did): their cards are made again when next painted.
    void forget(const QSet<QString>& releaseIds);
    void forgetAll() { kept_.clear(); }
    // The tracks or songs the cards show may have changed: the cards kept are made again,
    // and those that differ announced.
    void refreshKept();
    // How many cards are kept (tests).
    qsizetype kept() const { return kept_.size(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    ReleaseCardData make(const QString& releaseId) const;

    const ReleaseRows& rows_;
    const CatalogReader& catalog_;
    // The cards made for painting, by release id: never more than a few screens' worth.
    mutable QHash<QString, ReleaseCardData> kept_;
};

// Paints one card: artwork (left out in a list too narrow for it beside the lines), title,
// type and artist, status pill, tracks and date, and the selected, hovered or resting
// background.
class ReleaseCardDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr double artworkSize = 56;
    // The least width, in design points, the lines keep beside the artwork.
    static constexpr double textLeast = 120;

    ReleaseCardDelegate(const ReleaseCardsModel& model, UIState& ui, ThumbnailCache& thumbnails,
                        QObject* parent = nullptr);
    void setSelectedId(const QString& id) { selectedId_ = id; }
    const QString& selectedId() const { return selectedId_; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    int coverPixels() const;

private:
    const ReleaseCardsModel& model_;
    UIState& ui_;
    ThumbnailCache& thumbnails_;
    QString selectedId_;
};
