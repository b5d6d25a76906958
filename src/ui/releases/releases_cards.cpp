/*
 * Supplies a flat Qt item model and delegate for a list of release cards. The model reads its row
 * count and ids from a ReleaseRows at each call. It builds a ReleaseCardData from the catalogue
 * only when a row is asked for, and caches it by release id in kept_. Callers keep that cache in
 * step with store changes through forget, forgetAll and refreshKept; refreshKept also reports rows
 * whose card changed through rowChanged. The delegate asks the model for each painted row's card
 * and draws background, artwork, three text lines and a status pill, requesting missing thumbnails
 * as it goes.
 */
#include "ui/releases/releases_cards.h"

#include <QPainter>
#include <QPainterPath>

#include "store/catalog_reader.h"
#include "ui/kit/paint.h"
#include "ui/kit/thumbnail_cache.h"
#include "ui/kit/ui_state.h"

// ---- Model ----

ReleaseCardsModel::ReleaseCardsModel(const ReleaseRows& rows, const CatalogReader& catalog, QObject* parent)
    : OrderedRowsModel(parent), rows_(rows), catalog_(catalog) {}

namespace {

// Cards kept for painting before the store of them starts afresh.
constexpr qsizetype kMostKept = 256;

}  // namespace

// Looks the id up in the catalogue index and checks that the slot is still among the releases. If
// either check fails, the card carries only the id, and paint skips a card whose title is empty.
ReleaseCardData ReleaseCardsModel::make(const QString& releaseId) const {
    if (const std::optional<RecordSlot> at = catalog_.index().releasePosition(releaseId);
        at && catalog_.releases().contains(*at))
        return ReleasesList::card(catalog_, catalog_.releases()[*at]);
    ReleaseCardData gone;
    gone.id = releaseId;
    return gone;
}

// Const, but fills the mutable kept_. At 256 entries the whole cache is cleared rather than one
// entry evicted: the 257th distinct id leaves a cache of one, and cards on screen are rebuilt as
// they repaint.
ReleaseCardData ReleaseCardsModel::card(int row) const {
    const QString id = idAt(row);
    if (const auto found = kept_.constFind(id); found != kept_.cend()) return *found;
    if (kept_.size() >= kMostKept) kept_.clear();
    return *kept_.insert(id, make(id));
}

QString ReleaseCardsModel::idAt(int row) const {
    return row >= 0 && row < rows_.rowCount() ? rows_.idAt(row) : QString();
}

int ReleaseCardsModel::rowOf(const QString& releaseId) const { return int(rows_.rowOf(releaseId).value_or(-1)); }

void ReleaseCardsModel::forget(const QSet<QString>& releaseIds) {
    for (const QString& id : releaseIds) kept_.remove(id);
}

// Keys stay put, so values can be replaced while iterating. rowChanged goes out only for cards
// that differ and still have a row.
void ReleaseCardsModel::refreshKept() {
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        ReleaseCardData now = make(it.key());
        if (now == *it) continue;
        *it = std::move(now);
        if (const int row = rowOf(it.key()); row >= 0) rowChanged(row);
    }
}

int ReleaseCardsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.rowCount());
}

int ReleaseCardsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

// UserRole returns the id without building a card. The display and tooltip roles go through card()
// and so fill the cache.
QVariant ReleaseCardsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return card(index.row()).title;
        case Qt::UserRole:
            return idAt(index.row());
        default:
            return {};
    }
}

// ---- Delegate ----

ReleaseCardDelegate::ReleaseCardDelegate(const ReleaseCardsModel& model, UIState& ui, ThumbnailCache& thumbnails,
                                         QObject* parent)
    : QStyledItemDelegate(parent), model_(model), ui_(ui), thumbnails_(thumbnails) {}

// Both the thumbnail lookup and the request on a miss use this one size, so they name the same
// thumbnail.
int ReleaseCardDelegate::coverPixels() const { return ThumbnailCache::bucket(2 * ui_.z(artworkSize)); }

// At 10 + 56 + 10 + 8 = 84 design points scaled by zi, the height is fixed; the width is the
// view's.
QSize ReleaseCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // Margin 10, artwork 56 (the text column is shorter), and 8 between cards.
    return {option.rect.width(), ui_.zi(10 + artworkSize + 10 + 8)};
}

void ReleaseCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.row() >= model_.rowCount()) return;
    const ReleaseCardData card = model_.card(index.row());
    if (card.title.isEmpty()) return;  // gone since: the list follows at the end of this turn
    const Theme& theme = ui_.theme();
    const double zoom = ui_.zoom();
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    // The card, with the gap below it left empty.
    const QRectF rect = QRectF(option.rect).adjusted(0.6, 0.6, -0.6, -ui_.z(8) - 0.6);
    const double radius = ui_.z(12);
    const bool selected = card.id == selectedId_;
    const bool hovered = option.state & QStyle::State_MouseOver;
    QColor fill = selected ? theme.accent : QColor(Qt::white);
    fill.setAlphaF(selected ? 0.16 : hovered ? 0.07 : 0.03);
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    p.fillPath(shape, fill);
    if (selected) p.strokePath(shape, QPen(QBrush(theme.accentGradient(rect)), 1.2));

    // Artwork, then the three lines; in a list too narrow for both (at a large zoom) the
    // lines alone, so that the title keeps its words.
    const QRectF inner = rect.adjusted(ui_.z(10), ui_.z(10), -ui_.z(10), -ui_.z(10));
    const double art = ui_.z(artworkSize);
    double left = inner.left();
    // Artwork shows only if the lines keep textLeast beside it. Where z returns its argument, an
    // inner width of 190 leaves 190 - 56 - 12 = 122 ≥ 120 and shows the artwork. A width of 180
    // leaves 112, so the lines start at the inner left edge.
    if (inner.width() - art - ui_.z(12) >= ui_.z(textLeast)) {
        const QRectF artRect(inner.left(), inner.center().y() - art / 2, art, art);
        std::optional<QImage> image;
        if (!card.artworkPath.isEmpty()) {
            image = thumbnails_.cached(card.artworkPath, coverPixels());
            // On a miss, the artwork is painted from the card's seed without an image, and the
            // thumbnail is requested.
            if (!image) thumbnails_.request(card.artworkPath, coverPixels());
        }
        kit::paint::artwork(p, artRect, image ? &*image : nullptr, card.seed, artworkSize, theme, zoom);
        left = artRect.right() + ui_.z(12);
    }

    const double width = std::max(0.0, inner.right() - left);
    const QFont titleFont = ui_.font(14, kit::Weight::bold);
    const QFont lineFont = ui_.font(11);
    const QFont smallFont = ui_.font(10);
    const double h1 = QFontMetricsF(titleFont).height(), h2 = QFontMetricsF(lineFont).height();
    const QSizeF pill = kit::paint::pillSize(card.status, zoom);
    const double h3 = std::max(pill.height(), QFontMetricsF(smallFont).height());
    // Centres the three lines and their two 3-point gaps (6 in all) on the inner rectangle. h3 is
    // the taller of the pill and the small text.
    double y = inner.center().y() - (h1 + h2 + h3 + 6) / 2;
    p.setFont(titleFont);
    p.setPen(theme.text);
    p.drawText(QRectF(left, y, width, h1), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(titleFont).elidedText(card.title, Qt::ElideRight, width));
    y += h1 + 3;
    p.setFont(lineFont);
    p.setPen(theme.text2);
    p.drawText(QRectF(left, y, width, h2), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(lineFont).elidedText(card.typeArtist, Qt::ElideRight, width));
    y += h2 + 3;
    const QRectF pillRect(left, y + (h3 - pill.height()) / 2, std::min(pill.width(), width), pill.height());
    kit::paint::pill(p, pillRect, card.status, {.color = card.released ? Theme::ok() : theme.accent2, .filled = false},
                     theme, zoom);
    // The count and date start 4 after the pill, and their width is clamped at zero when the pill
    // fills the line.
    const double after = pillRect.right() + 4;
    p.setFont(smallFont);
    p.drawText(QRectF(after, y, std::max(0.0, inner.right() - after), h3), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(smallFont).elidedText(card.countDate, Qt::ElideRight, inner.right() - after));
    p.restore();
}
