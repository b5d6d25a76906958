/*
 * Builds the card for one planned registration application: a clickable header row, a box of
 * problem lines, and a details box that, when open, holds the kind's plain description, the note
 * lines and one WorkBox per work. showBatch() resets the header texts on every call but deletes
 * and rebuilds the problem and detail widgets only when needed, so repeated calls with an
 * unchanged plan keep the same child widgets. Clicking the header asks the session to toggle the
 * expanded state of the batch id held at that moment. Each WorkBox's "Open" link asks the
 * session's state to reveal its song on the publishing tab. Both widgets paint a translucent white
 * rounded plate behind their content. Both call applyMetrics() once when built and again from the
 * callback given to themed_.
 */
#include "ui/registration/application_card.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/core/app_state.h"
#include "registration/reg_kind.h"
#include "ui/kit/badges.h"
#include "ui/registration/prep_session.h"
#include "ui/registration/prep_texts.h"
#include "ui/registration/prep_widgets.h"

using prep::TextLabel;
using prep::Tone;

namespace {

// Icon names for the SymbolLine rows: problem lines use the first, note lines the second.
const QString kProblemSymbol = QStringLiteral("exclamationmark.triangle.fill");
const QString kNoteSymbol = QStringLiteral("info.circle");

// Fills the whole widget rect with white at `opacity` alpha, with no outline and corners of
// `radius`. For example, 0.05 only slightly lightens whatever lies behind, so the card reads as a
// plate over the page.
void paintPlate(QWidget& widget, double radius, double opacity) {
    QPainter p(&widget);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor fill(Qt::white);
    fill.setAlphaF(float(opacity));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(widget.rect()), radius, radius);
}

// Removes and deletes every widget of a box.
void clear(QWidget* box) {
    // Taking item 0 until takeAt returns null empties the layout front to back. For an item with
    // no widget, widget() gives null and deleting it does nothing.
    while (QLayoutItem* item = box->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// Only direct SymbolLine children are counted. In the details box this leaves out the kind's
// TextLabel and the WorkBoxes, whose own labels are not direct children.
QStringList textsOf(const QWidget* box) {
    QStringList texts;
    for (const prep::SymbolLine* line : box->findChildren<prep::SymbolLine*>(QString(), Qt::FindDirectChildrenOnly))
        texts.append(line->label()->text());
    return texts;
}

}  // namespace

// ---- WorkBox ---------------------------------------------------------------------------

WorkBox::WorkBox(PrepSession& session, const RegWork& work, QWidget* parent)
    : QWidget(parent),
      songId_(work.song.id),
      heading_(new prep::ElidedLine(PrepTexts::workHeading(work), {.size = 12, .weight = kit::Weight::semibold},
                                    nullptr, Qt::ElideRight)),
      deposit_(new prep::ElidedLine(PrepTexts::depositLine(work),
                                    {.size = 10, .tone = work.depositName.isEmpty() ? Tone::danger : Tone::text2})),
      authors_(new TextLabel(PrepTexts::authorsLine(work), {.size = 10.5, .tone = Tone::text2})),
      open_(prep::link(QStringLiteral("Open"), 11, Tone::accent)),
      column_(new QVBoxLayout(this)),
      themed_(this, [this] { applyMetrics(); }) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(heading_, 1);
    top->addWidget(open_);
    column_->setSpacing(2);  // unscaled
    column_->addLayout(top);
    column_->addWidget(deposit_);
    column_->addWidget(authors_);
    // Each work note becomes a warn-toned bullet line under the authors.
    for (const QString& note : work.notes)
        column_->addWidget(new TextLabel(QStringLiteral("• ") + note, {.size = 10.5, .tone = Tone::warn}));
    // The session is captured by reference, so it must outlive this box; the song id is copied
    // when the box is built.
    connect(open_, &QAbstractButton::clicked, this,
            [&session, id = songId_] { session.state().reveal(id, DetailTab::publishing); });
    applyMetrics();
}

void WorkBox::applyMetrics() {
    column_->setContentsMargins(themed_.ui().pad(8));
    // Item 0 of column_ is the `top` row added first in the constructor, so this cast holds only
    // while that row stays first.
    static_cast<QHBoxLayout*>(column_->itemAt(0)->layout())->setSpacing(themed_.zi(8));
}

// A smaller radius and lower opacity than the card's own plate (12, 0.05), so the work stands out
// a little from the card around it.
void WorkBox::paintEvent(QPaintEvent*) { paintPlate(*this, themed_.z(8), 0.04); }

// ---- ApplicationCard -------------------------------------------------------------------

ApplicationCard::ApplicationCard(PrepSession& session, QWidget* parent)
    : QWidget(parent),
      session_(session),
      header_(new prep::ContentButton),
      number_(new prep::GradientText({}, 15, kit::Weight::heavy, nullptr, kit::Design::rounded)),
      title_(new TextLabel({}, {.size = 13, .weight = kit::Weight::bold})),
      summary_(new TextLabel({}, {.size = 11, .tone = Tone::text2})),
      pill_(new Pill({}, nullptr, Theme::ok())),
      toggle_(new TextLabel(QStringLiteral("Show tracks"),
                            {.size = 10.5, .weight = kit::Weight::semibold, .tone = Tone::accent, .wrap = false})),
      chevron_(new prep::Symbol(QStringLiteral("chevron.down"), 11, Tone::text2)),
      problems_(new QWidget),
      details_(new QWidget),
      column_(new QVBoxLayout(this)),
      themed_(this, [this] { applyMetrics(); }) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(1);  // unscaled
    titles->addWidget(title_);
    titles->addWidget(summary_);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(number_);
    row->addLayout(titles, 1);
    row->addWidget(pill_);
    row->addWidget(toggle_);
    row->addWidget(chevron_);
    header_->passClicksThrough();
    for (QWidget* box : {problems_, details_}) {
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(0, 0, 0, 0);
    }
    // Starts closed; rebuildLines() sets the real visibility from open_.
    details_->hide();
    column_->addWidget(header_);
    column_->addWidget(problems_);
    column_->addWidget(details_);
    // batch_.id() is read when clicked, not when connected, so after showBatch() with another
    // batch the click toggles that batch.
    connect(header_, &QAbstractButton::clicked, this, [this] { session_.toggleExpanded(batch_.id()); });
    applyMetrics();
}

void ApplicationCard::showBatch(qsizetype position, const RegBatch& batch, bool open, const Date& now) {
    // Must be computed before batch_ and open_ are overwritten. It is true on the first call, when
    // open flips, or when the batch differs by ==. Otherwise the existing line widgets are kept.
    const bool linesChanged = !built_ || open != open_ || !(batch == batch_);
    batch_ = batch;
    open_ = open;
    built_ = true;
    number_->setText(PrepTexts::twoDigits(position));
    title_->showText(RegKinds::title(batch.kind));
    summary_->showText(PrepTexts::summaryLine(batch, now));
    const PrepTexts::Readiness readiness = PrepTexts::readiness(batch);
    pill_->setText(readiness.pill);
    pill_->setColor(readiness.ready ? Theme::ok() : Theme::danger());
    toggle_->showText(open ? QStringLiteral("Hide tracks") : QStringLiteral("Show tracks"));
    chevron_->set(open ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), Tone::text2);
    if (linesChanged) rebuildLines();
}

void ApplicationCard::rebuildLines() {
    clear(problems_);
    // A copy, so the readiness reason can be added without changing the stored batch, and so an
    // equal batch compares equal next time.
    QStringList problems = batch_.problems;
    if (const PrepTexts::Readiness readiness = PrepTexts::readiness(batch_); !readiness.reason.isEmpty())
        problems.append(readiness.reason);
    for (const QString& problem : problems)
        problems_->layout()->addWidget(new prep::SymbolLine(kProblemSymbol, problem, 11, Tone::danger));
    // Hidden when there are no problems, so the column does not show a gap for an empty box.
    problems_->setVisible(!problems.isEmpty());

    clear(details_);
    // A closed card holds no detail widgets at all; opening it builds them from batch_.
    if (open_) {
        details_->layout()->addWidget(new TextLabel(RegKinds::plain(batch_.kind), {.size = 11, .tone = Tone::text2}));
        for (const QString& note : batch_.notes)
            details_->layout()->addWidget(new prep::SymbolLine(kNoteSymbol, note, 11, Tone::text2));
        for (const RegWork& work : batch_.works) details_->layout()->addWidget(new WorkBox(session_, work));
    }
    details_->setVisible(open_);
    applyMetrics();
}

void ApplicationCard::applyMetrics() {
    column_->setContentsMargins(themed_.ui().pad(10));
    column_->setSpacing(themed_.zi(6));
    header_->layout()->setSpacing(themed_.zi(10));
    for (QWidget* box : {problems_, details_}) box->layout()->setSpacing(themed_.zi(6));
}

void ApplicationCard::paintEvent(QPaintEvent*) { paintPlate(*this, themed_.z(12), 0.05); }

QString ApplicationCard::number() const { return number_->text(); }
QString ApplicationCard::summary() const { return summary_->text(); }
QString ApplicationCard::pillText() const { return pill_->text(); }
// Problem texts, followed by the readiness reason when there is one, in shown order.
QStringList ApplicationCard::problemLines() const { return textsOf(problems_); }

// Only the batch notes, because the kind description and the work boxes are not SymbolLines.
QStringList ApplicationCard::noteLines() const { return textsOf(details_); }

// Direct children only: the WorkBoxes that rebuildLines() added while the card was open. A closed
// card returns none.
std::vector<WorkBox*> ApplicationCard::workBoxes() const {
    const QList<WorkBox*> boxes = details_->findChildren<WorkBox*>(QString(), Qt::FindDirectChildrenOnly);
    return {boxes.begin(), boxes.end()};
}
