/*
 * Shows the fee step. FeeRow draws one application's number, kind and fees in a single paint pass,
 * using fonts and text widths measured ahead. FeeStep stacks three stat tiles, a saving note, a
 * RowList of FeeRows and a footnote. The RowList gets callbacks for the row count, for making a
 * row and for filling a row by its index; the fill callback reads the session's current plan each
 * time. A plan or day change reloads the rows and then the figures, while awaitingChanged redraws
 * only the figures.
 */
#include "ui/registration/fee_step.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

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

namespace {

// Rounded up so a fractional width is never cut short: 41.2 becomes 42.
int advance(const QFont& font, const QString& text) {
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

}  // namespace

FeeRow::FeeRow(QWidget* parent) : QWidget(parent), themed_(this, [this] { applyMetrics(); }) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    applyMetrics();
}

void FeeRow::showFees(const QString& number, const QString& title, const QString& fees) {
    // The same three texts cause no measuring, relayout or repaint.
    if (number == number_ && title == title_ && fees == fees_) return;
    number_ = number;
    title_ = title;
    fees_ = fees;
    measure();
    // The size hints depend on the measured widths, so the layout must ask again.
    updateGeometry();
    update();
}

// Digits of the bundled face are all one width, so the amounts line up.
void FeeRow::applyMetrics() {
    numberFont_ = themed_.ui().font(11, kit::Weight::bold);
    titleFont_ = themed_.ui().font(11, kit::Weight::regular);
    feesFont_ = themed_.ui().font(11, kit::Weight::semibold);
    // Reset before taking the maximum, so the row is as tall as the tallest of the three fonts,
    // rounded up.
    lineHeight_ = 0;
    for (const QFont& font : {numberFont_, titleFont_, feesFont_})
        lineHeight_ = std::max(lineHeight_, int(std::ceil(QFontMetricsF(font).height())));
    // The fonts just changed, so the stored widths must be measured again.
    measure();
}

void FeeRow::measure() {
    numberWidth_ = advance(numberFont_, number_);
    titleWidth_ = advance(titleFont_, title_);
    feesWidth_ = advance(feesFont_, fees_);
}

FeeRow::Places FeeRow::places() const {
    const int spacing = themed_.zi(8);
    const int h = height();
    Places at;
    at.number = QRect(0, 0, numberWidth_, h);
    // The fees are right-aligned but never start left of the number plus spacing. For example, at
    // width 300 with number 20, spacing 8 and fees 90, the fees start at 210, and the title starts
    // at 28 with width 210-8-28=174. At width 100 the fees start at 28 and the title width is 0.
    at.fees = QRect(std::max(numberWidth_ + spacing, width() - feesWidth_), 0, feesWidth_, h);
    const int titleLeft = numberWidth_ + spacing;
    at.title = QRect(titleLeft, 0, std::max(0, at.fees.left() - spacing - titleLeft), h);
    return at;
}

QString FeeRow::shownTitle() const {
    return QFontMetricsF(titleFont_).elidedText(title_, Qt::ElideRight, places().title.width());
}

QSize FeeRow::sizeHint() const {
    // The natural width lets the whole title show without eliding, with spacing on both sides of
    // it.
    return QSize(numberWidth_ + titleWidth_ + 1 + feesWidth_ + 2 * themed_.zi(8), lineHeight_);
}

QSize FeeRow::minimumSizeHint() const {
    // Keeps themed_.zi(40) of room for the title, so the number and fees are never squeezed and
    // the title is elided instead.
    return QSize(numberWidth_ + themed_.zi(40) + feesWidth_ + 2 * themed_.zi(8), lineHeight_);
}

void FeeRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Theme& theme = themed_.theme();
    const Places at = places();
    constexpr int kLine = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    p.setFont(numberFont_);
    p.setPen(prep::color(Tone::accent2, theme));
    p.drawText(at.number, kLine, number_);
    p.setFont(titleFont_);
    p.setPen(prep::color(Tone::text, theme));
    p.drawText(at.title, kLine, shownTitle());
    // The fees keep the text-tone pen set for the title; only the number uses the accent.
    p.setFont(feesFont_);
    p.drawText(at.fees, kLine, fees_);
}

// ---- FeeStep ---------------------------------------------------------------------------

FeeStep::FeeStep(PrepSession& session, QWidget* parent)
    : QWidget(parent),
      session_(session),
      tileRow_(new QWidget),
      saving_(new TextLabel({}, {.size = 11.5, .tone = Tone::ok})),
      rows_(new RowList({[this] { return qsizetype(session_.plan().batches.size()); }, [] { return new FeeRow; },
                         [this](QWidget* widget, qsizetype row) {
                             // The row index comes from the RowList within the count callback's
                             // range, which is the current plan's batch count.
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
    rows_->setObjectName(QStringLiteral("feeRows"));  // named for a fault that reads past its end
    // The three tiles wrap when the page is too narrow for them side by side.
    auto* tiles = new FlowLayout(tileRow_);
    tiles->setContentsMargins(0, 0, 0, 0);
    // The order matters: showFigures() fills tiles_[0], [1] and [2] by index as today, new fees
    // and applications.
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
    // Waiting for a plan changes only the figures; the rows keep showing the current batches.
    connect(&session_, &PrepSession::awaitingChanged, this, &FeeStep::showFigures);
    applyMetrics();
    refresh();
}

void FeeStep::refresh() {
    // The rows take the new plan first: showing or hiding anything lays the page out at once.
    rows_->showRows();
    showFigures();
    // With no applications the list is hidden, and the tiles and footnote remain.
    rows_->setVisible(!session_.plan().batches.empty());
}

void FeeStep::showFigures() {
    const std::vector<RegBatch>& batches = session_.plan().batches;
    const Date now = session_.now();
    const PrepTexts::FeeEstimate fees = PrepTexts::feeEstimate(batches, now);
    // No plan to count yet: "$0" and "0" would read as what the picked songs cost. The
    // figures of the last plan of applications stay until the next replaces them.
    const bool awaiting = session_.awaitingPlan() && batches.empty();
    // Shown in place of a number while waiting for a plan.
    const QString pending = QStringLiteral("…");
    tiles_[0]->setValue(awaiting ? pending : RegKinds::dollars(fees.today()));
    tiles_[0]->setDetail(Fmt::day(now));
    tiles_[1]->setValue(awaiting ? pending : RegKinds::dollars(fees.totalNew));
    tiles_[1]->setDetail(fees.newFeesInEffect ? QStringLiteral("now in effect") : QStringLiteral("expected new fees"));
    tiles_[2]->setValue(awaiting ? pending : QString::number(fees.applications));
    tiles_[2]->setDetail(awaiting ? PrepTexts::planningNote(session_)
                                  : Fmt::count(fees.works, QStringLiteral("work"), QStringLiteral("works")));
    footnote_->showText(PrepTexts::feeFootnote(now));
    const std::optional<QString> note = fees.savingNote();
    // The note appears only when feeEstimate gives one; otherwise the label is hidden and keeps
    // its old text.
    saving_->setVisible(note.has_value());
    if (note) saving_->showText(*note);
}

std::vector<FeeRow*> FeeStep::rows() const { return rows_->shownAs<FeeRow>(); }

void FeeStep::applyMetrics() {
    column_->setSpacing(themed_.zi(8));
    static_cast<FlowLayout*>(tileRow_->layout())->setFlowSpacing(themed_.zi(10));
    // A fixed width for each tile lets the FlowLayout wrap whole tiles onto the next line.
    for (StatTile* tile : tiles_) tile->setFixedWidth(themed_.zi(200));
    rows_->setSpacing(themed_.zi(8));
}
