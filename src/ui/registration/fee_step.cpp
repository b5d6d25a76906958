#include "ui/registration/fee_step.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "model/fmt.h"
#include "registration/reg_kind.h"
#include "ui/kit/display_views.h"
#include "ui/kit/flow_layout.h"
#include "ui/registration/prep_session.h"
#include "ui/registration/prep_texts.h"
#include "ui/registration/prep_widgets.h"
#include "ui/registration/row_list.h"

using prep::TextLabel;
using prep::Tone;

// ---- FeeRow ----------------------------------------------------------------------------

FeeRow::FeeRow(QWidget* parent)
    : QWidget(parent),
      number_(new TextLabel({}, {.size = 11, .weight = kit::Weight::bold, .tone = Tone::accent2, .wrap = false})),
      title_(new prep::ElidedLine({}, {.size = 11}, nullptr, Qt::ElideRight)),
      fees_(new TextLabel({}, {.size = 11, .weight = kit::Weight::semibold, .wrap = false})),
      themed_(this, [this] { applyMetrics(); }) {
    // Digits of the bundled face are all one width, so the amounts line up.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(number_);
    row->addWidget(title_, 1);
    row->addWidget(fees_);
    applyMetrics();
}

void FeeRow::showFees(const QString& number, const QString& title, const QString& fees) {
    number_->showText(number);
    title_->setText(title);
    fees_->showText(fees);
}

QString FeeRow::number() const { return number_->text(); }
QString FeeRow::title() const { return title_->text(); }
QString FeeRow::fees() const { return fees_->text(); }

void FeeRow::applyMetrics() { layout()->setSpacing(themed_.zi(8)); }

// ---- FeeStep ---------------------------------------------------------------------------

FeeStep::FeeStep(PrepSession& session, QWidget* parent)
    : QWidget(parent),
      session_(session),
      tileRow_(new QWidget),
      saving_(new TextLabel({}, {.size = 11.5, .tone = Tone::ok})),
      rows_(new RowList({[this] { return qsizetype(session_.plan().batches.size()); }, [] { return new FeeRow; },
                         [this](QWidget* widget, qsizetype row) {
                             const RegBatch& batch = session_.plan().batches[size_t(row)];
                             static_cast<FeeRow*>(widget)->showFees(PrepTexts::twoDigits(row),
                                                                    RegKinds::title(batch.kind),
                                                                    RegKinds::feeStep(batch.kind, session_.now()));
                         },
                         [](qsizetype) { return QString(); }})),  // one line each: all as tall
      footnote_(new TextLabel({}, {.size = 10, .tone = Tone::text2})),
      column_(new QVBoxLayout(this)),
      themed_(this, [this] { applyMetrics(); }) {
    column_->setContentsMargins(0, 0, 0, 0);
    // The three tiles wrap when the page is too narrow for them side by side.
    auto* tiles = new FlowLayout(tileRow_);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles_ = {
        new StatTile(QStringLiteral("If paid today"), {}, nullptr, {}, QStringLiteral("dollarsign.circle")),
        new StatTile(QStringLiteral("On or after ") + RegKinds::newFeeDayShort(), {}, nullptr, {},
                     QStringLiteral("calendar.badge.exclamationmark")),
        new StatTile(QStringLiteral("Applications"), {}, nullptr, {}, QStringLiteral("doc.on.doc")),
    };
    for (StatTile* tile : tiles_) tiles->addWidget(tile);
    column_->addWidget(tileRow_);
    column_->addWidget(saving_);
    column_->addWidget(rows_);
    column_->addWidget(footnote_);
    connect(&session_, &PrepSession::planChanged, this, &FeeStep::refresh);
    connect(&session_, &PrepSession::dayChanged, this, &FeeStep::refresh);
    applyMetrics();
    refresh();
}

void FeeStep::refresh() {
    const std::vector<RegBatch>& batches = session_.plan().batches;
    const Date now = session_.now();
    const PrepTexts::FeeEstimate fees = PrepTexts::feeEstimate(batches, now);
    tiles_[0]->setValue(RegKinds::dollars(fees.today()));
    tiles_[0]->setDetail(Fmt::day(now));
    tiles_[1]->setValue(RegKinds::dollars(fees.totalNew));
    tiles_[1]->setDetail(fees.newFeesInEffect ? QStringLiteral("now in effect") : QStringLiteral("expected new fees"));
    tiles_[2]->setValue(QString::number(fees.applications));
    tiles_[2]->setDetail(QString::number(fees.works) + QStringLiteral(" works"));
    footnote_->showText(PrepTexts::feeFootnote(now));
    const std::optional<QString> note = fees.savingNote();
    saving_->setVisible(note.has_value());
    if (note) saving_->showText(*note);

    rows_->showRows();
    rows_->setVisible(!batches.empty());
}

std::vector<FeeRow*> FeeStep::rows() const { return rows_->shownAs<FeeRow>(); }

void FeeStep::applyMetrics() {
    column_->setSpacing(themed_.zi(8));
    static_cast<FlowLayout*>(tileRow_->layout())->setFlowSpacing(themed_.zi(10));
    for (StatTile* tile : tiles_) tile->setFixedWidth(themed_.zi(200));
    rows_->setSpacing(themed_.zi(8));
}
