/*
 * Makes painted cards in a list view behave like rows of buttons. The delegate reports each card's
 * parts and which of them are enabled. The list keeps the keyboard position as an index (part_)
 * into the current card's enabled parts. Tab, Shift+Tab and the arrow keys move that index through
 * stepPart, crossing into neighbouring rows. Return, Enter, Space and left clicks hand the chosen
 * part's id to the delegate's activate, while painting asks focusedPart where to draw the ring and
 * tooltips are resolved part by part.
 */
#include "ui/health/card_list.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

// With no selection and no editing, the current index is the only marker of the card in use; mouse
// tracking lets hover and tooltip events arrive without a pressed button.
CardList::CardList(QWidget* parent) : QListView(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
}

// Installs the delegate for painting and also keeps it typed as a CardDelegate, since every part
// query goes through delegate_; calling setItemDelegate alone would leave the keyboard and clicks
// inert.
void CardList::setCardDelegate(CardDelegate* delegate) {
    delegate_ = delegate;
    setItemDelegate(delegate);
}

// Keeps the delegate's parts for the card's visual rect in the delegate's order, dropping disabled
// ones, so part_ counts enabled parts only. Empty without a delegate or for an invalid index.
std::vector<CardPart> CardList::enabledParts(const QModelIndex& index) const {
    std::vector<CardPart> out;
    if (!delegate_ || !index.isValid()) return out;
    for (CardPart& part : delegate_->parts(index, visualRect(index)))
        if (delegate_->enabled(index, part.id)) out.push_back(std::move(part));
    return out;
}

// Turns the stored position into a part id. Example: enabled ids {3, 7, 9} with part_ 1 give 7; if
// the card now has only one enabled part, part_ 1 is out of range and no ring is drawn.
int CardList::focusedPart(const QModelIndex& index) const {
    if (!hasFocus() || index != currentIndex()) return -1;
    const std::vector<CardPart> parts = enabledParts(index);
    return part_ >= 0 && part_ < int(parts.size()) ? parts[size_t(part_)].id : -1;
}

// setCurrentIndex resets part_ to 0 through currentChanged when the card changes, so an id that is
// not among the enabled parts leaves the first part focused.
void CardList::focusPart(const QModelIndex& index, int part) {
    setCurrentIndex(index);
    const std::vector<CardPart> parts = enabledParts(index);
    for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i].id == part) part_ = int(i);
    setFocus(Qt::OtherFocusReason);
    viewport()->update();
}

// A new current card starts at its first part; focusInEvent and stepPart set part_ after this runs
// when they need another one.
void CardList::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QListView::currentChanged(current, previous);
    part_ = 0;
    viewport()->update();
}

void CardList::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    if (!currentIndex().isValid() && model() && model()->rowCount(rootIndex()) > 0)
        setCurrentIndex(model()->index(0, 0, rootIndex()));
    // Coming back with Shift+Tab lands on the last part of the card.
    if (event->reason() == Qt::TabFocusReason) part_ = 0;
    // With three enabled parts this gives 2; a card with none gives 0 through the max.
    if (event->reason() == Qt::BacktabFocusReason) part_ = std::max(0, int(enabledParts(currentIndex()).size()) - 1);
    viewport()->update();
}

// Steps once, and while the target lies outside the card's enabled parts, moves to the
// neighbouring row, landing on its first part going forward or its last going back; rows with no
// enabled parts are passed over by looping again. Example: part_ 2 of 3, forward, gives 3, which
// is out of range, so the next row's part 0 is used. Past the first or last row it returns false
// and changes nothing.
bool CardList::stepPart(bool forward) {
    QModelIndex index = currentIndex();
    if (!index.isValid()) return false;
    int at = part_ + (forward ? 1 : -1);
    while (true) {
        const int count = int(enabledParts(index).size());
        if (at >= 0 && at < count) break;
        const int row = index.row() + (forward ? 1 : -1);
        if (row < 0 || row >= model()->rowCount(rootIndex())) return false;
        index = model()->index(row, 0, rootIndex());
        at = forward ? 0 : int(enabledParts(index).size()) - 1;
    }
    // Changing the current index runs currentChanged, which zeroes part_, so the position is
    // assigned only after it.
    if (index != currentIndex()) setCurrentIndex(index);
    part_ = at;
    scrollTo(index);
    viewport()->update();
    return true;
}

bool CardList::focusNextPrevChild(bool next) {
    // Tab walks the parts of the cards before it leaves the list.
    if (hasFocus() && stepPart(next)) return true;
    // Calls QWidget's version directly rather than QListView's, so leaving the list is plain
    // widget focus traversal.
    return QWidget::focusNextPrevChild(next);
}

void CardList::activateFocused() {
    const QModelIndex index = currentIndex();
    const std::vector<CardPart> parts = enabledParts(index);
    // Without a delegate, enabledParts is empty, so this returns before the delegate is used.
    if (part_ < 0 || part_ >= int(parts.size())) return;
    delegate_->activate(index, parts[size_t(part_)].id);
}

void CardList::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            activateFocused();
            event->accept();
            return;
        // Unlike Tab, the arrows never leave the list: the result of stepPart is ignored and the
        // key is always accepted. Other keys go to QListView, whose moves of the current card
        // reset the position to its first part.
        case Qt::Key_Right:
        case Qt::Key_Left:
            stepPart(event->key() == Qt::Key_Right);
            event->accept();
            return;
        default:
            QListView::keyPressEvent(event);
    }
}

void CardList::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    // Only enabled parts react; a click elsewhere on a card leaves the position as the base class
    // set it. The position follows the clicked part, so the keyboard carries on from there.
    if (event->button() != Qt::LeftButton || !delegate_) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    const std::vector<CardPart> parts = enabledParts(index);
    for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i].rect.contains(event->position())) {
            part_ = int(i);
            delegate_->activate(index, parts[i].id);
            return;
        }
}

bool CardList::viewportEvent(QEvent* event) {
    // Returning true in both branches keeps QListView's own tooltip handling from running; an
    // empty tip also hides any tooltip already shown.
    if (event->type() != QEvent::ToolTip || !delegate_) return QListView::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString tip = delegate_->tip(index, visualRect(index), help->pos());
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), tip, viewport());
    }
    return true;
}

// The first part containing the point wins, whether or not it is enabled, since all parts are
// asked for here.
QString CardDelegate::tip(const QModelIndex& index, const QRect& rect, const QPointF& at) const {
    if (!index.isValid()) return {};
    for (const CardPart& part : parts(index, rect))
        if (part.rect.contains(at)) return part.tip;
    return {};
}

// Example: zoom 2 on a 100×20 part gives a 108×28 ring, a pen of 3 and a radius of min(14, 16) =
// 14, so short parts get pill ends. save and restore leave the painter as the rest of the card
// expects.
void CardDelegate::paintFocus(QPainter& p, const QModelIndex& index, const QRect& rect, const CardList& view,
                              const QColor& color, double zoom) const {
    const int focused = view.focusedPart(index);
    if (focused < 0) return;
    for (const CardPart& part : parts(index, rect)) {
        if (part.id != focused) continue;
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(color, std::max(1.5, 1.5 * zoom)));
        p.setBrush(Qt::NoBrush);
        const QRectF ring = part.rect.adjusted(-2 * zoom, -2 * zoom, 2 * zoom, 2 * zoom);
        const double radius = std::min(ring.height() / 2, 8 * zoom);
        p.drawRoundedRect(ring, radius, radius);
        p.restore();
    }
}
