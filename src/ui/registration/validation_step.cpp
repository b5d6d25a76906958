#include "ui/registration/validation_step.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/core/app_state.h"
#include "ui/registration/application_card.h"
#include "ui/registration/prep_session.h"
#include "ui/registration/prep_texts.h"
#include "ui/registration/prep_widgets.h"
#include "ui/registration/row_list.h"

using prep::TextLabel;
using prep::Tone;

// ---- SkippedRow ------------------------------------------------------------------------

SkippedRow::SkippedRow(PrepSession& session, QWidget* parent)
    : QWidget(parent),
      title_(new prep::ElidedLine({}, {.size = 12, .weight = kit::Weight::semibold}, nullptr, Qt::ElideRight)),
      reason_(new TextLabel({}, {.size = 11, .tone = Tone::text2})),
      open_(prep::link(QStringLiteral("Open"), 11, Tone::accent)),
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
      cards_(new RowList({[this] { return qsizetype(session_.plan().batches.size()); },
                          [this] { return new ApplicationCard(session_); },
                          [this](QWidget* widget, qsizetype row) {
                              const RegBatch& batch = session_.plan().batches[size_t(row)];
                              static_cast<ApplicationCard*>(widget)->showBatch(
                                  row, batch, session_.isExpanded(batch.id()), session_.now());
                          },
                          [this](qsizetype row) {
                              // The lines a card shows: open with its works, or closed.
                              const RegBatch& batch = session_.plan().batches[size_t(row)];
                              const QString id = batch.id();
                              return id + (session_.isExpanded(id) ? QStringLiteral("|open|") : QStringLiteral("|")) +
                                     QString::number(batch.problems.size()) + u'|' +
                                     QString::number(batch.works.size()) + u'|' + QString::number(batch.notes.size());
                          },
                          // A card follows its application when a tick adds or removes another.
                          [this](qsizetype row) { return session_.plan().batches[size_t(row)].id(); }})),
      skippedHeading_(new prep::GradientText({}, 13, kit::Weight::bold)),
      skipped_(new RowList({[this] { return qsizetype(session_.plan().skipped.size()); },
                            [this] { return new SkippedRow(session_); },
                            [this](QWidget* widget, qsizetype row) {
                                static_cast<SkippedRow*>(widget)->showSkip(session_.plan().skipped[size_t(row)]);
                            },
                            [this](qsizetype row) {
                                const RegSkip& skip = session_.plan().skipped[size_t(row)];
                                return skip.song.id + u'|' + skip.song.displayTitle() + u'|' + skip.reason;
                            },
                            [this](qsizetype row) { return QString(session_.plan().skipped[size_t(row)].song.id); }})),
      column_(new QVBoxLayout(this)),
      themed_(this, [this] { applyMetrics(); }) {
    column_->setContentsMargins(0, 0, 0, 0);
    // Named for a fault that reads a row past a list's end.
    cards_->setObjectName(QStringLiteral("applicationCards"));
    skipped_->setObjectName(QStringLiteral("skippedSongs"));
    column_->addWidget(message_);
    column_->addWidget(cards_);
    column_->addWidget(skippedHeading_);
    column_->addWidget(skipped_);
    // A tick changes the message at most; the lists wait for the plan it leads to.
    connect(&session_, &PrepSession::pickedChanged, this, &ValidationStep::showMessage);
    connect(&session_, &PrepSession::choicesChanged, this, &ValidationStep::showMessage);
    connect(&session_, &PrepSession::awaitingChanged, this, &ValidationStep::showMessage);
    for (const auto signal : {&PrepSession::planChanged, &PrepSession::expandedChanged, &PrepSession::dayChanged})
        connect(&session_, signal, this, &ValidationStep::refresh);
    applyMetrics();
    refresh();
}

std::vector<ApplicationCard*> ValidationStep::cards() const { return cards_->shownAs<ApplicationCard>(); }

std::vector<SkippedRow*> ValidationStep::skippedRows() const { return skipped_->shownAs<SkippedRow>(); }

void ValidationStep::showMessage() {
    const bool noApplications = session_.plan().batches.empty();
    std::optional<QString> message;
    Tone tone = Tone::text2;
    if (session_.awaitingPlan()) {
        // The plan shown is not the one of the picked songs: no verdict on it. Above the
        // cards of the last plan the step's subtitle says so, and nothing moves them.
        if (noApplications) message = PrepTexts::planningNote(session_);
    } else {
        message = PrepTexts::checkMessage(session_.picked().isEmpty(), noApplications, session_.mode());
        if (!session_.picked().isEmpty()) tone = Tone::warn;
    }
    message_->setVisible(message.has_value());
    if (message) {
        message_->showText(*message);
        message_->setTone(tone);
    }
}

void ValidationStep::refresh() {
    const RegPlan& plan = session_.plan();
    // The lists take the new plan before anything is shown or hidden, which lays the page
    // out at once.
    cards_->showRows();
    skipped_->showRows();
    showMessage();
    cards_->setVisible(!plan.batches.empty());
    skippedHeading_->setText(QStringLiteral("Not included (") + QString::number(plan.skipped.size()) + u')');
    skippedHeading_->setVisible(!plan.skipped.empty());
    skipped_->setVisible(!plan.skipped.empty());
}

void ValidationStep::applyMetrics() {
    column_->setSpacing(themed_.zi(8));
    for (RowList* list : {cards_, skipped_}) list->setSpacing(themed_.zi(8));
    // The heading stands a little apart from what is above it.
    skippedHeading_->setContentsMargins(0, themed_.zi(4), 0, 0);
}
