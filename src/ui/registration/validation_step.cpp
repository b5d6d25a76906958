#include "ui/registration/validation_step.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/core/app_state.h"
#include "ui/kit/buttons.h"
#include "ui/registration/application_card.h"
#include "ui/registration/prep_session.h"
#include "ui/registration/prep_texts.h"
#include "ui/registration/prep_widgets.h"

using prep::TextLabel;
using prep::Tone;

// ---- ShowMoreRow -----------------------------------------------------------------------

ShowMoreRow::ShowMoreRow(const QString& noun, std::function<void()> more, QWidget* parent)
    : QWidget(parent),
      noun_(noun),
      text_(new TextLabel({}, {.size = 11, .tone = Tone::text2, .wrap = false})),
      button_(NeonButton::make(QStringLiteral("Show More"), false)),
      themed_(this) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(text_);
    row->addWidget(button_);
    row->addStretch(1);
    connect(button_, &QAbstractButton::clicked, this, std::move(more));
    hide();
}

void ShowMoreRow::setCounts(qsizetype shown, qsizetype total) {
    setVisible(shown < total);
    if (shown >= total) return;
    text_->showText(QStringLiteral("Showing ") + QString::number(shown) + QStringLiteral(" of ") +
                    QString::number(total) + u' ' + noun_ + u'.');
}

// ---- SkippedRow ------------------------------------------------------------------------

SkippedRow::SkippedRow(PrepSession& session, QWidget* parent)
    : QWidget(parent),
      title_(new prep::ElidedLine({}, {.size = 12, .weight = kit::Weight::semibold}, nullptr, Qt::ElideRight)),
      reason_(new TextLabel({}, {.size = 11, .tone = Tone::text2})),
      open_(new prep::LinkButton(QStringLiteral("Open"), 11, Tone::accent)),
      themed_(this, [this] { applyMetrics(); }) {
    title_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(title_, 0, Qt::AlignTop);
    row->addWidget(reason_, 1, Qt::AlignTop);
    row->addWidget(open_, 0, Qt::AlignTop);
    connect(open_, &QAbstractButton::clicked, this,
            [this, &session] { session.state().reveal(songId_, DetailTab::publishing); });
    applyMetrics();
}

void SkippedRow::showSkip(const RegSkip& skip) {
    songId_ = skip.song.id;
    title_->setText(skip.song.displayTitle());
    reason_->showText(skip.reason);
}

void SkippedRow::applyMetrics() {
    layout()->setSpacing(themed_.zi(8));
    // A long title gives way to the reason rather than pushing it out.
    title_->setMaximumWidth(themed_.zi(320));
}

// ---- ValidationStep --------------------------------------------------------------------

ValidationStep::ValidationStep(PrepSession& session, QWidget* parent)
    : QWidget(parent),
      session_(session),
      message_(new TextLabel({}, {.size = 12, .tone = Tone::text2})),
      cardBox_(new QWidget),
      moreCards_(new ShowMoreRow(QStringLiteral("applications"),
                                 [this] {
                                     cardLimit_ += pageSize;
                                     showCards();
                                 })),
      skippedHeading_(new prep::GradientText({}, 13, kit::Weight::bold)),
      skippedBox_(new QWidget),
      moreSkipped_(new ShowMoreRow(QStringLiteral("songs"),
                                   [this] {
                                       skippedLimit_ += pageSize;
                                       showSkipped();
                                   })),
      column_(new QVBoxLayout(this)),
      themed_(this, [this] { applyMetrics(); }) {
    column_->setContentsMargins(0, 0, 0, 0);
    for (QWidget* box : {cardBox_, skippedBox_}) {
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(0, 0, 0, 0);
    }
    column_->addWidget(message_);
    column_->addWidget(cardBox_);
    column_->addWidget(moreCards_);
    column_->addWidget(skippedHeading_);
    column_->addWidget(skippedBox_);
    column_->addWidget(moreSkipped_);
    for (const auto signal : {&PrepSession::planChanged, &PrepSession::pickedChanged, &PrepSession::choicesChanged,
                              &PrepSession::expandedChanged, &PrepSession::dayChanged})
        connect(&session_, signal, this, &ValidationStep::refresh);
    applyMetrics();
    refresh();
}

void ValidationStep::refresh() {
    const RegPlan& plan = session_.plan();
    const std::optional<QString> message =
        PrepTexts::checkMessage(session_.picked().isEmpty(), plan.batches.empty(), session_.mode());
    message_->setVisible(message.has_value());
    if (message) {
        message_->showText(*message);
        message_->setTone(session_.picked().isEmpty() ? Tone::text2 : Tone::warn);
    }
    showCards();
    showSkipped();
}

void ValidationStep::showCards() {
    const std::vector<RegBatch>& batches = session_.plan().batches;
    const qsizetype shown = std::min<qsizetype>(cardLimit_, qsizetype(batches.size()));
    // Cards are kept by application id, so an application keeps its card (and the
    // widgets inside it) when the plan around it changes.
    QHash<QString, ApplicationCard*> byId;
    for (ApplicationCard* card : cards_) byId.insert(card->batchId(), card);
    std::vector<ApplicationCard*> cards;
    cards.reserve(size_t(shown));
    auto* box = static_cast<QVBoxLayout*>(cardBox_->layout());
    const Date now = session_.now();
    for (qsizetype i = 0; i < shown; ++i) {
        const RegBatch& batch = batches[size_t(i)];
        ApplicationCard* card = byId.take(batch.id());
        if (!card) card = new ApplicationCard(session_, cardBox_);
        card->showBatch(i, batch, session_.isExpanded(batch.id()), now);
        cards.push_back(card);
    }
    for (ApplicationCard* gone : byId) delete gone;
    // Only cards out of place move, so the layout keeps what it knows of the others.
    for (qsizetype i = 0; i < qsizetype(cards.size()); ++i) {
        ApplicationCard* card = cards[size_t(i)];
        QLayoutItem* item = box->itemAt(int(i));
        if (item && item->widget() == card) continue;
        box->removeWidget(card);
        box->insertWidget(int(i), card);
        card->show();
    }
    cards_ = std::move(cards);
    cardBox_->setVisible(!cards_.empty());
    moreCards_->setCounts(shown, qsizetype(batches.size()));
}

void ValidationStep::showSkipped() {
    const std::vector<RegSkip>& skipped = session_.plan().skipped;
    const qsizetype shown = std::min<qsizetype>(skippedLimit_, qsizetype(skipped.size()));
    while (qsizetype(skippedRows_.size()) > shown) {
        delete skippedRows_.back();
        skippedRows_.pop_back();
    }
    while (qsizetype(skippedRows_.size()) < shown) {
        auto* row = new SkippedRow(session_, skippedBox_);
        skippedBox_->layout()->addWidget(row);
        skippedRows_.push_back(row);
    }
    for (qsizetype i = 0; i < shown; ++i) skippedRows_[size_t(i)]->showSkip(skipped[size_t(i)]);
    skippedHeading_->setText(QStringLiteral("Not included (") + QString::number(skipped.size()) + u')');
    skippedHeading_->setVisible(!skipped.empty());
    skippedBox_->setVisible(!skipped.empty());
    moreSkipped_->setCounts(shown, qsizetype(skipped.size()));
}

void ValidationStep::applyMetrics() {
    column_->setSpacing(themed_.zi(8));
    for (QWidget* box : {cardBox_, skippedBox_}) box->layout()->setSpacing(themed_.zi(8));
    // The heading stands a little apart from what is above it.
    skippedHeading_->setContentsMargins(0, themed_.zi(4), 0, 0);
    moreCards_->layout()->setSpacing(themed_.zi(10));
    moreSkipped_->layout()->setSpacing(themed_.zi(10));
}
