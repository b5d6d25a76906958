/*
 * Keeps the cards of one stage column as a list model and paints them. The model always ends with
 * one "Add" row after the cards. setCards matches the new cards against the old ones by deal id
 * from both ends, so the view keeps the rows that did not change. The model also caches each
 * card's height for a given width and zoom: the delegate's sizeHint reads that cache and fills it,
 * and setCards clears a row's entry when its card changes. arrive() drives a spring animation
 * through arrival_, which paint reads to scale and fade in one card. Drags carry the deal id as
 * plain text.
 */
#include "ui/sync/sync_cards.h"

#include <QAbstractItemView>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVariantAnimation>
#include <cmath>

#include "ui/kit/fonts.h"
#include "ui/kit/icons.h"
#include "ui/kit/themed.h"
#include "ui/kit/ui_state.h"

// ---- SyncCardModel -------------------------------------------------------------------

void SyncCardModel::setCards(std::vector<SyncCard> cards) {
    // The rows both lists begin and end with (by deal id) stay; the rest between is replaced.
    const size_t oldSize = cards_.size();
    const size_t newSize = cards.size();
    // head counts the matching leading ids. Example: old A B C D and new A C D give head 1 (A).
    // The tail loop then matches D and C, so tail is 2, oldMiddle is 1 (B) and newMiddle is 0,
    // which removes only B.
    size_t head = 0;
    while (head < oldSize && head < newSize && cards_[head].deal.id == cards[head].deal.id) ++head;
    size_t tail = 0;
    // Bounding the tail by the size less head keeps the matched tail from overlapping the matched
    // head in either list.
    while (tail < oldSize - head && tail < newSize - head &&
           cards_[oldSize - 1 - tail].deal.id == cards[newSize - 1 - tail].deal.id)
        ++tail;

    // Kept rows whose content changed: refreshed in place. `newFrom` is where the run starts
    // in the new list.
    const auto refresh = [&](size_t from, size_t to, size_t newFrom) {
        for (size_t row = from; row < to; ++row) {
            SyncCard& now = cards[newFrom + (row - from)];
            // Equal cards are skipped, so they emit no dataChanged and keep their cached height.
            if (cards_[row] == now) continue;
            cards_[row] = std::move(now);
            // The content changed, so the cached height is cleared and the delegate measures the
            // row again.
            heights_[row] = {};
            emit dataChanged(index(int(row)), index(int(row)));
        }
    };
    refresh(0, head, 0);
    // The kept tail sits at old rows oldSize-tail onward and at new positions newSize-tail onward,
    // so the offsets differ whenever the list sizes differ.
    refresh(oldSize - tail, oldSize, newSize - tail);

    const size_t oldMiddle = oldSize - head - tail;
    const size_t newMiddle = newSize - head - tail;
    // Every row between head and tail is replaced as a whole, even one whose id appears in both
    // lists. Removal comes before insertion, and both happen at row head.
    if (oldMiddle > 0) {
        beginRemoveRows({}, int(head), int(head + oldMiddle - 1));
        cards_.erase(cards_.begin() + qsizetype(head), cards_.begin() + qsizetype(head + oldMiddle));
        heights_.erase(heights_.begin() + qsizetype(head), heights_.begin() + qsizetype(head + oldMiddle));
        endRemoveRows();
    }
    if (newMiddle > 0) {
        beginInsertRows({}, int(head), int(head + newMiddle - 1));
        // The new list was taken by value, so its cards are moved into place rather than copied.
        cards_.insert(cards_.begin() + qsizetype(head), std::make_move_iterator(cards.begin() + qsizetype(head)),
                      std::make_move_iterator(cards.begin() + qsizetype(head + newMiddle)));
        // Inserted rows start with a default Height (width -1). cardWidth is never below 1, so the
        // first cachedHeight call on such a row is always a miss.
        heights_.insert(heights_.begin() + qsizetype(head), newMiddle, Height{});
        endInsertRows();
    }
}

// Linear scan that returns -1 when no card has the id. The "Add" row has no id, so it is never
// returned.
int SyncCardModel::rowOf(const QString& dealId) const {
    for (size_t row = 0; row < cards_.size(); ++row)
        if (cards_[row].deal.id == dealId) return int(row);
    return -1;
}

// Returns -1 on a miss. The row must be a card row, because heights_ has no entry for the "Add"
// row.
int SyncCardModel::cachedHeight(int row, int width, double zoom) const {
    const Height& h = heights_[size_t(row)];
    return h.width == width && h.zoom == zoom ? h.height : -1;
}

// This is const but still writes, because heights_ is mutable; the delegate's const sizeHint calls
// it.
void SyncCardModel::setCachedHeight(int row, int width, double zoom, int height) const {
    heights_[size_t(row)] = {width, zoom, height};
}

// Flat list: child indexes have no rows. The extra 1 is the "Add" row.
int SyncCardModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(cards_.size()) + 1; }

QVariant SyncCardModel::data(const QModelIndex& index, int role) const {
    // Row cards_.size() is still valid, because it is the "Add" row.
    if (!index.isValid() || index.row() > int(cards_.size())) return {};
    const bool add = isAddRow(index.row());
    switch (role) {
        case addRole:
            return add;
        case idRole:
            return add ? QVariant() : QVariant(card(index.row()).deal.id.toQString());
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            if (add) return QStringLiteral("Add");
            // The row shows the project name, or the licensee when the project is empty; this is
            // the same text that SyncCardList::dragText uses.
            return (card(index.row()).deal.project.isEmpty() ? card(index.row()).deal.licensee
                                                             : card(index.row()).deal.project)
                .toQString();
        default:
            return {};
    }
}

Qt::ItemFlags SyncCardModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // The "Add" row can be clicked but not dragged.
    if (isAddRow(index.row())) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
}

QStringList SyncCardModel::mimeTypes() const { return {QStringLiteral("text/plain")}; }

// Only the first valid card index counts. The result is null when only the "Add" row was given, so
// callers must check it.
QMimeData* SyncCardModel::mimeData(const QModelIndexList& indexes) const {
    for (const QModelIndex& index : indexes)
        if (index.isValid() && !isAddRow(index.row())) {
            auto* mime = new QMimeData;
            mime->setText(card(index.row()).deal.id);
            return mime;
        }
    return nullptr;
}

// ---- SyncCardDelegate ----------------------------------------------------------------

namespace {

UIState& ui() { return UIState::shared(); }

}  // namespace

SyncCardDelegate::SyncCardDelegate(const RecordSheets::DealCardPainter& painter, QAbstractItemView* view)
    : QStyledItemDelegate(view), painter_(painter), view_(view) {}

// The viewport's width already excludes a visible vertical scroll bar. The floor of 1 keeps the
// card layout away from zero or negative widths.
int SyncCardDelegate::cardWidth() const { return std::max(1, view_->viewport()->width()); }

int SyncCardDelegate::gap() const { return ui().zi(8); }

int SyncCardDelegate::addRowHeight() const {
    // One line of the size-11 font, plus z(6) of padding above and below, rounded up, plus 2 px.
    return int(std::ceil(QFontMetricsF(ui().font(11)).height() + 2 * ui().z(6))) + 2;
}

// Step response of an underdamped spring: progress is scaled to seconds over springMs. Example:
// progress 0 gives t 0 and 1 − 1·(1 + 0) = 0. Progress 1 or more returns exactly 1, so the card
// ends at rest.
double SyncCardDelegate::spring(double progress) {
    if (progress >= 1) return 1;
    constexpr double response = 0.3, damping = 0.825;
    const double omega = 2 * M_PI / response;
    const double damped = omega * std::sqrt(1 - damping * damping);
    const double t = std::max(0.0, progress) * springMs / 1000.0;
    return 1 -
           std::exp(-damping * omega * t) * (std::cos(damped * t) + damping * omega / damped * std::sin(damped * t));
}

void SyncCardDelegate::arrive(const QString& dealId) {
    arriving_ = dealId;
    if (!kit::animationsEnabled()) {
        arrival_ = 1;
        return;
    }
    // Owned by the delegate and deleted when it stops. Each value tick repaints the whole
    // viewport.
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(springMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        arrival_ = spring(value.toDouble());
        view_->viewport()->update();
    });
    // arrival_ is set to 0 before the start, so any paint before the first tick draws the card at
    // 92 % with no opacity.
    arrival_ = 0;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QSize SyncCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    // This assumes the delegate only ever serves a SyncCardModel.
    const auto* model = static_cast<const SyncCardModel*>(index.model());
    const int width = cardWidth();
    if (model->isAddRow(index.row())) return {width, addRowHeight()};
    const double zoom = ui().zoom();
    int height = model->cachedHeight(index.row(), width, zoom);
    // On a miss, the card is measured with the painter's height hook at the card width less the
    // outset on each side. The gap is added and the result is cached. Without a height hook, a
    // card is only the gap tall.
    if (height < 0) {
        const SyncCard& card = model->card(index.row());
        const double out = painter_.outset ? painter_.outset(zoom) : 0;
        const double cardH =
            painter_.height ? painter_.height(card.deal, card.songLine, std::max(1.0, width - 2 * out), zoom) : 0;
        height = int(std::ceil(cardH)) + gap();
        model->setCachedHeight(index.row(), width, zoom, height);
    }
    return {width, height};
}

void SyncCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = static_cast<const SyncCardModel*>(index.model());
    const double zoom = ui().zoom();
    // The width comes from cardWidth, not option.rect, so painting matches the width sizeHint
    // measured at.
    const QRectF row(option.rect.left(), option.rect.top(), cardWidth(), option.rect.height());
    if (model->isAddRow(index.row())) {
        paintAddRow(*p, row);
        return;
    }
    if (!painter_.paint) return;
    const SyncCard& card = model->card(index.row());
    const double out = painter_.outset ? painter_.outset(zoom) : 0;
    // The card is inset by the outset on both sides, leaving that margin for what the painter
    // draws around the card. The gap under the card stays empty.
    const QRectF rect = row.adjusted(out, 0, -out, -gap());
    const double hover = option.state.testFlag(QStyle::State_MouseOver) ? 1 : 0;
    p->save();
    // Only the arriving card is transformed, and only while the spring is below 1. Afterwards it
    // paints plainly.
    if (card.deal.id == arriving_ && arrival_ < 1) {
        // Grows from 92 % about its centre and fades in as the spring settles.
        const double scale = 0.92 + 0.08 * arrival_;
        p->setOpacity(std::clamp(arrival_, 0.0, 1.0));
        p->translate(rect.center());
        p->scale(scale, scale);
        p->translate(-rect.center());
    }
    painter_.paint(*p, rect, card.deal, card.songLine, hover, ui().theme(), zoom);
    p->restore();
}

void SyncCardDelegate::paintAddRow(QPainter& p, const QRectF& row) const {
    const Theme& theme = ui().theme();
    const double out = painter_.outset ? painter_.outset(ui().zoom()) : 0;
    // The half-pixel inset puts the 1 px dashed line on pixel centres, so it draws sharp under
    // antialiasing.
    const QRectF rect = row.adjusted(out + 0.5, 0.5, -out - 0.5, -1.5);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen dashed(theme.stroke, 1);
    dashed.setDashPattern({5, 4});
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(rect, ui().z(10), ui().z(10));

    const QFont font = ui().font(11);
    const QString text = QStringLiteral("Add");
    const double icon = ui().z(11);
    const double textW = QFontMetricsF(font).horizontalAdvance(text);
    const double spacing = ui().z(4);
    // Centres the icon, the spacing and the text as one group in the row.
    const double left = rect.center().x() - (icon + spacing + textW) / 2;
    kit::icons::draw(p, QRectF(left, rect.center().y() - icon / 2, icon, icon), QStringLiteral("plus"), theme.text2);
    p.setFont(font);
    p.setPen(theme.text2);
    // The text box is 2 px wider than the measured advance, so rounding cannot clip the last
    // letter.
    p.drawText(QRectF(left + icon + spacing, rect.top(), textW + 2, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
               text);
    p.restore();
}
