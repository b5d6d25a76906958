/*
 * Builds one stage column of the sync board as a glass panel: a header of stage name, card count
 * and total above a thin gradient bar, then a scrolling list of cards with the Add button below
 * them. The column only accepts plain-text drags and passes enter, leave and drop to the owner's
 * hooks with its stage name. Fonts, spacing and colours are set in applyMetrics, which the theme
 * helper calls again on each of its two callbacks.
 */
#include "ui/screens/sync_column.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/kit/buttons.h"

namespace {

// The thin accent bar under a column's header.
class AccentBar : public QWidget {
public:
    // Two pixels high whatever its width.
    explicit AccentBar(QWidget* parent = nullptr) : QWidget(parent), themed_(this) { setFixedHeight(2); }

protected:
    // Paints the theme's accent gradient across the whole bar at 70% opacity.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setOpacity(0.7);
        p.fillRect(rect(), themed_.theme().accentGradient(QRectF(rect())));
    }

private:
    kit::Themed themed_;
};

}  // namespace

SyncColumn::SyncColumn(const QString& stage, Hooks hooks, QWidget* parent)
    : GlassPanel(parent, 16, false),
      stage_(stage),
      hooks_(std::move(hooks)),
      name_(new QLabel(stage.toUpper())),
      count_(new QLabel),
      total_(new QLabel),
      bar_(new AccentBar),
      list_(new QWidget),
      listBox_(new QVBoxLayout(list_)),
      add_(NeonButton::make(QStringLiteral("Add"), false, QStringLiteral("plus"))),
      themed_(
          this, [this] { applyMetrics(); }, [this] { applyMetrics(); }) {
    // Without this the panel receives no drag events at all.
    setAcceptDrops(true);
    auto* header = new QHBoxLayout;
    header->addWidget(name_);
    header->addWidget(count_);
    header->addStretch(1);
    header->addWidget(total_);

    listBox_->setContentsMargins(0, 0, 0, 0);
    // The Add button and a stretch fill the list first; setCards inserts cards above the button.
    listBox_->addWidget(add_);
    listBox_->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(list_);
    list_->setAutoFillBackground(false);

    auto* column = new QVBoxLayout(this);
    column->addLayout(header);
    column->addWidget(bar_);
    column->addWidget(scroll, 1);
    applyMetrics();
}

// layout() is the QVBoxLayout the constructor sets on this widget, which the static_cast relies
// on.
void SyncColumn::applyMetrics() {
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setContentsMargins(themed_.ui().pad(10));
    column->setSpacing(themed_.zi(8));
    listBox_->setSpacing(themed_.zi(8));
    QFont name = themed_.ui().font(11, kit::Weight::bold);
    name.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    name_->setFont(name);
    count_->setFont(themed_.ui().font(10, kit::Weight::semibold));
    total_->setFont(themed_.ui().font(11));
    kit::setTextColor(name_, themed_.theme().text);
    kit::setTextColor(count_, themed_.theme().accent);
    kit::setTextColor(total_, themed_.theme().text2);
}

void SyncColumn::setCards(const std::vector<QWidget*>& cards, const QString& total) {
    // deleteLater frees the old cards once control returns to the event loop, not immediately. The
    // new ones are inserted at indexes 0 to n−1, above the Add button.
    for (QWidget* card : cards_) card->deleteLater();
    cards_ = cards;
    for (size_t i = 0; i < cards_.size(); ++i) listBox_->insertWidget(int(i), cards_[i]);
    count_->setText(QString::number(cards_.size()));
    total_->setText(total);
}

void SyncColumn::setHighlighted(bool on) { setGlow(on); }

void SyncColumn::dragEnterEvent(QDragEnterEvent* event) {
    // A drag without text is left unaccepted, so no drop follows for it.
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
    // The dropped text is passed on unchanged; the owner decides what it names and what the drop
    // does.
    if (hooks_.dropped) hooks_.dropped(stage_, event->mimeData()->text());
}
