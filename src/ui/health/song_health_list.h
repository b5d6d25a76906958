#pragma once

#include <QHash>
#include <QSet>
#include <array>
#include <vector>

#include "app/core/ordered_rows.h"
#include "model/record_id.h"
#include "store/health_cache.h"
#include "ui/health/card_list.h"
#include "ui/health/health_tally.h"
#include "ui/kit/ordered_rows_model.h"

class AppContext;

// The health screen's by-song view: one painted card per song (score ring, title, version
// and issue count, severity pills, "Open Song", a chevron from four issues on) and, while
// open, a line per issue with its hint and "Fix". A list view over the tally's songs, so a
// catalogue of 100,000 songs costs no widgets; a card's open state lives in the screen's set.
//
// The rows are song slots in the list's order (lowest score first, ties in stored order),
// kept as ordered rows. relist() takes them anew for a new filter (a reset); a store change
// re-places only the songs it names (HealthTally::Follower): a removal, an insertion, a
// move or a change.
class SongHealthModel : public OrderedRowsModel, public HealthTally::Follower {
    Q_OBJECT

public:
    using Slot = HealthTally::Slot;

    // One card as it is drawn.
    struct Card {
        Slot slot = 0;
        QString songId;
        int score = 100;
        std::vector<HealthCache::ShapeRef> shown;  // the song's issues that pass the focus
        std::array<int, 3> counts{};               // of those, by severity
    };

    SongHealthModel(AppContext& app, const HealthTally& tally, QSet<RecordId>& expanded, QObject* parent = nullptr);

    // Lists the songs anew under the tally's filter (a reset).
    void relist(bool hidePerfect);
    bool hidePerfect() const { return hidePerfect_; }
    const std::vector<Slot>& rows() const { return rows_.keys(); }
    Card card(int row) const;
    bool isOpen(const Card& card) const;
    // The shown issues of the row's song by severity, and whether its card is open, without
    // making the card (what a row's height depends on).
    std::array<int, 3> counts(int row) const;
    bool isOpen(int row) const;
    // Opens or closes the card of the row (only cards with four or more issues close).
    void toggle(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    AppContext& app() const { return app_; }
    const HealthTally& tally() const { return tally_; }

    void songChanging(Slot slot) override;
    void songChanged(Slot slot, bool present) override;

private:
    AppContext& app_;
    const HealthTally& tally_;
    QSet<RecordId>& expanded_;
    bool hidePerfect_ = true;
    OrderedRows<Slot> rows_;
    // Where the song being followed stood before its change.
    std::optional<qsizetype> from_;
};

// Where each part of a song card lies, for painting and for clicks.
struct SongCardGeometry {
    QRectF card, ring, title, subtitle, openSong, chevron;
    std::vector<QRectF> pills;
    std::vector<QRectF> rows, fixes;
    double height = 0;  // the row's
};

class SongHealthDelegate : public CardDelegate {
    Q_OBJECT

public:
    enum Part { openSong = 0, chevron = 1, firstFix = 100 };

    SongHealthDelegate(SongHealthModel& model, CardList* view);

    // The shown issues by severity and whether the card is open give its whole layout.
    SongCardGeometry geometry(const QRect& rect, const std::array<int, 3>& counts, bool open) const;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    std::vector<CardPart> parts(const QModelIndex& index, const QRect& rect) const override;
    void activate(const QModelIndex& index, int part) override;
    QString tip(const QModelIndex& index, const QRect& rect, const QPointF& at) const override;

private:
    double zoom() const;
    SongHealthModel& model_;
    CardList* view_;
    // Heights by the counts and open state they come from, at one width and zoom: a list of
    // 100,000 songs asks for every row's height when it lays them out.
    mutable QHash<quint64, int> heights_;
    mutable int heightsWidth_ = -1;
    mutable double heightsZoom_ = 0;
};

class SongHealthList : public CardList {
    Q_OBJECT

public:
    SongHealthList(AppContext& app, const HealthTally& tally, QSet<RecordId>& expanded, QWidget* parent = nullptr);
    SongHealthModel* songModel() const { return model_; }
    SongHealthDelegate* delegate() const { return delegate_; }

private:
    SongHealthModel* model_;
    SongHealthDelegate* delegate_;
};
