/*
 * Builds one stage column of the sync board. A header holds the stage symbol, the upper-cased
 * name, the card count and a total, with an accent bar beneath it. Below that, a SyncCardList
 * shows a SyncCardModel. The list starts card drags itself, because it selects no rows. The column
 * accepts text drops and reports drag enter, leave and drop, card clicks, "Add" clicks and card
 * context menus through optional Hooks callbacks. setCards feeds the model and header, and
 * setHighlighted draws an accent outline over the glass panel.
 */
#include "ui/sync/sync_column.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/kit/symbol_view.h"

namespace {

// The thin accent bar under a column's header.
class AccentBar : public QWidget {
public:
    explicit AccentBar(QWidget* parent = nullptr) : QWidget(parent), themed_(this) { setFixedHeight(2); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The theme's accent gradient is spread over the bar's own rect at 70 % opacity.
        p.setOpacity(0.7);
        p.fillRect(rect(), themed_.theme().accentGradient(QRectF(rect())));
    }

private:
    kit::Themed themed_;
};

}  // namespace

// ---- SyncCardList --------------------------------------------------------------------

QSize SyncCardList::minimumSizeHint() const {
    // The list's minimum height fits its first two rows, taking the tallest of them twice. The
    // "Add" row counts, so a column with one card of 120 px needs 240 px plus the frame. rowCount
    // is never 0, so at least one row is always measured.
    int tallest = 0;
    for (int row = 0; row < std::min(2, model_->rowCount()); ++row) tallest = std::max(tallest, sizeHintForRow(row));
    const QSize least = QListView::minimumSizeHint();
    return {least.width(), std::max(least.height(), std::min(2, model_->rowCount()) * tallest + 2 * frameWidth())};
}

void SyncCardList::resizeEvent(QResizeEvent* event) {
    // Cards grow taller as they narrow, so only a width change alters that minimum.
    QListView::resizeEvent(event);
    // Cards grow taller as they narrow: the room two of them need changes with the width.
    if (event->size().width() != event->oldSize().width()) updateGeometry();
}

SyncCardList::SyncCardList(SyncCardModel* model, const RecordSheets::DealCardPainter& painter, QWidget* parent)
    : QListView(parent), model_(model), delegate_(new SyncCardDelegate(painter, this)) {
    // The delegate was created with this list as its parent, so the list owns it.
    setModel(model_);
    setItemDelegate(delegate_);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Per-pixel scrolling suits rows of varying height.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // With nothing ever selected, the base drag never starts, which is why mouseMoveEvent starts
    // drags here.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    // Rows are laid out in batches of 60 per pass, so a long column does not stall the event loop.
    setLayoutMode(QListView::Batched);
    setBatchSize(60);
    // The list only starts drags and never takes drops; dropping is handled by SyncColumn.
    setDragDropMode(QAbstractItemView::DragOnly);
    setMouseTracking(true);
    // Hover state lets the delegate see State_MouseOver and sends hover events to viewportEvent.
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // Right clicks emit customContextMenuRequested, which SyncColumn turns into its menu hook.
    setContextMenuPolicy(Qt::CustomContextMenu);
}

QString SyncCardList::dragText(const SyncDeal& deal) { return deal.project.isEmpty() ? deal.licensee : deal.project; }

// The drag image is a pill around the text, with 8 px of padding on each side, drawn at the
// screen's pixel ratio. Example: text 100×17 gives 116×33 logical pixels, which is 232×66 device
// pixels at a ratio of 2.
QPixmap SyncCardList::dragImage(const QString& text, const Theme& theme, double dpr) {
    const QFont font = UIState::shared().font(13, kit::Weight::semibold);
    const QFontMetricsF metrics(font);
    const QSizeF size(std::ceil(metrics.horizontalAdvance(text)) + 16, std::ceil(metrics.height()) + 16);
    QPixmap pixmap((size * dpr).toSize());
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme.accent);
    p.drawRoundedRect(QRectF(QPointF(0, 0), size), 8, 8);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(QPointF(8, 8), size - QSizeF(16, 16)), Qt::AlignCenter, text);
    return pixmap;
}

void SyncCardList::mousePressEvent(QMouseEvent* event) {
    // The press point and row are kept for the drag threshold in mouseMoveEvent and for startDrag.
    pressedAt_ = event->position().toPoint();
    pressed_ = indexAt(pressedAt_);
    dragged_ = false;
    QListView::mousePressEvent(event);
}

void SyncCardList::mouseMoveEvent(QMouseEvent* event) {
    // The item view starts a drag only from selected rows, and this list selects none: a
    // card pressed and moved past the drag distance starts its drag here.
    const bool dragging =
        (event->buttons() & Qt::LeftButton) && pressed_.isValid() && !model_->isAddRow(pressed_.row()) &&
        (event->position().toPoint() - pressedAt_).manhattanLength() > QApplication::startDragDistance();
    if (!dragging) return QListView::mouseMoveEvent(event);
    dragged_ = true;
    // exec() runs its own event loop while the drag lasts, and the list may be destroyed during
    // it. Members are only touched afterwards if the list still exists.
    QPointer<SyncCardList> self(this);
    startDrag(Qt::MoveAction);  // returns once the card is dropped or the drag cancelled
    // Clearing the pressed row stops a second drag from starting before the next press.
    if (self) pressed_ = QPersistentModelIndex();
}

void SyncCardList::mouseReleaseEvent(QMouseEvent* event) {
    // std::exchange resets the flag. Skipping the base handler keeps a drag's release from
    // emitting clicked.
    if (std::exchange(dragged_, false)) return;  // the end of a drag, not a click on the card
    QListView::mouseReleaseEvent(event);
}

void SyncCardList::startDrag(Qt::DropActions) {
    const QModelIndex index = pressed_;
    // The actions argument is ignored: a drag always comes from the pressed card and always moves.
    if (!index.isValid() || model_->isAddRow(index.row())) return;
    QMimeData* mime = model_->mimeData({index});
    if (!mime) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // The window's screen ratio is used when the window has a handle, and the widget's ratio
    // otherwise.
    const double dpr = window()->windowHandle() ? window()->windowHandle()->devicePixelRatio() : devicePixelRatioF();
    const QPixmap image = dragImage(dragText(model_->card(index.row()).deal), UIState::shared().theme(), dpr);
    drag->setPixmap(image);
    // The hot spot is the image centre in logical pixels. Example: 232 px at ratio 2 gives 232 / 2
    // / 2 = 58.
    drag->setHotSpot(QPoint(int(image.width() / dpr / 2), int(image.height() / dpr / 2)));
    // This blocks until the drop or cancel. The result is unused, because the move reaches the
    // board through the target column's drop hook.
    drag->exec(Qt::MoveAction);
}

bool SyncCardList::viewportEvent(QEvent* event) {
    // The hover glow reaches past a card's row: repaint the visible cards when it moves.
    const QEvent::Type type = event->type();
    if (type == QEvent::HoverMove || type == QEvent::HoverEnter || type == QEvent::HoverLeave ||
        type == QEvent::Leave) {
        // Leave events count as no row, so the hover glow clears when the pointer exits.
        const QModelIndex now = type == QEvent::HoverMove || type == QEvent::HoverEnter
                                    ? indexAt(static_cast<QHoverEvent*>(event)->position().toPoint())
                                    : QModelIndex();
        // The viewport repaints only when the hovered row changes, not on every move within a
        // card.
        if (QPersistentModelIndex(now) != hovered_) {
            hovered_ = now;
            viewport()->update();
        }
    }
    return QListView::viewportEvent(event);
}

// ---- SyncColumn ----------------------------------------------------------------------

QString SyncColumn::stageSymbol(const QString& stage) {
    // Known stage names map to symbols. Any other stage name falls through to the last symbol.
    if (stage == QLatin1String("Pitched")) return QStringLiteral("paperplane.fill");
    if (stage == QLatin1String("Quoted")) return QStringLiteral("text.bubble.fill");
    if (stage == QLatin1String("Licensed")) return QStringLiteral("signature");
    if (stage == QLatin1String("Paid")) return QStringLiteral("checkmark.circle.fill");
    return QStringLiteral("xmark.circle");
}

SyncColumn::SyncColumn(const QString& stage, const RecordSheets::DealCardPainter& painter, Hooks hooks, QWidget* parent)
    : GlassPanel(parent, 16, false),
      stage_(stage),
      hooks_(std::move(hooks)),
      icon_(new SymbolView(stageSymbol(stage), 13)),
      name_(new QLabel(stage.toUpper())),
      count_(new QLabel),
      total_(new QLabel),
      bar_(new AccentBar),
      model_(new SyncCardModel(this)),
      list_(new SyncCardList(model_, painter)),
      themed_(
          this, [this] { applyMetrics(); }, [this] { applyMetrics(); }) {
    // Drops are accepted on the column as a whole, because its card list takes none.
    setAcceptDrops(true);
    auto* header = new QHBoxLayout;
    header->addWidget(icon_);
    header->addWidget(name_);
    header->addWidget(count_);
    header->addStretch(1);
    header->addWidget(total_);

    auto* column = new QVBoxLayout(this);
    column->addLayout(header);
    column->addWidget(bar_);
    column->addWidget(list_, 1);

    // Clicking the "Add" row asks for a new deal in this stage, and clicking a card passes its
    // deal on. Releases that end a drag never get here, because the list drops them.
    connect(list_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        if (model_->isAddRow(index.row())) {
            if (hooks_.add) hooks_.add(stage_);
        } else if (hooks_.clicked) {
            hooks_.clicked(model_->card(index.row()).deal);
        }
    });
    // Menus open only for cards, at the click point mapped to global coordinates.
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = list_->indexAt(pos);
        if (index.isValid() && !model_->isAddRow(index.row()) && hooks_.menu)
            hooks_.menu(model_->card(index.row()).deal, list_->viewport()->mapToGlobal(pos));
    });
    // Fonts, spacing and the minimum width are set once here. Later theme or zoom changes reapply
    // them through the Themed callbacks.
    applyMetrics();
}

void SyncColumn::applyMetrics() {
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setContentsMargins(themed_.ui().pad(10));
    column->setSpacing(themed_.zi(8));
    // The header layout is item 0 because the constructor adds it first, and this cast relies on
    // that order.
    static_cast<QHBoxLayout*>(column->itemAt(0)->layout())->setSpacing(themed_.zi(6));
    QFont name = themed_.ui().font(11, kit::Weight::bold);
    name.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    name_->setFont(name);
    count_->setFont(themed_.ui().font(10, kit::Weight::semibold));
    QFont total = themed_.ui().font(11);
    // A monospace hint makes the digits of the total line up as it changes.
    total.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    total_->setFont(total);
    kit::setTextColor(name_, themed_.theme().text);
    kit::setTextColor(count_, themed_.theme().accent);
    kit::setTextColor(total_, themed_.theme().text2);
    // Room for the header's texts and a card's lines at every zoom; the board scrolls
    // sideways rather than squeeze a column below it.
    setMinimumWidth(std::max(themed_.zi(minimumCardWidth), column->minimumSize().width()));
    list_->relayout();
}

void SyncColumn::setCards(std::vector<SyncCard> cards, const QString& total) {
    model_->setCards(std::move(cards));
    // The list's minimum height depends on its first two rows, which may have changed.
    list_->updateGeometry();
    const QString count = QString::number(model_->cardCount());
    // A label's text is set only when it differs, so unchanged labels trigger no relayout.
    if (count_->text() != count) count_->setText(count);
    if (total_->text() != total) total_->setText(total);
}

void SyncColumn::setHighlighted(bool on) {
    // Repeated calls with the same state are no-ops and cause no repaint.
    if (on == glow()) return;
    setGlow(on);
    update();
}

void SyncColumn::paintEvent(QPaintEvent* event) {
    GlassPanel::paintEvent(event);
    if (!glow()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(themed_.theme().accent, 2));
    p.setBrush(Qt::NoBrush);
    const double radius = themed_.z(16);
    // The 1 px inset keeps the 2 px pen inside the widget. The radius follows the panel's 16 at
    // the current zoom.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
}

void SyncColumn::dragEnterEvent(QDragEnterEvent* event) {
    // Drags without text are left unaccepted, so they cannot drop here.
    if (!event->mimeData()->hasText()) return;
    event->acceptProposedAction();
    if (hooks_.entered) hooks_.entered(stage_);
}

void SyncColumn::dragLeaveEvent(QDragLeaveEvent*) {
    if (hooks_.left) hooks_.left(stage_);
}

void SyncColumn::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasText()) return;
    event->acceptProposedAction();
    // The dropped text (a card drag's deal id) and this column's stage go to the drop hook.
    if (hooks_.dropped) hooks_.dropped(stage_, event->mimeData()->text());
}
