/*
 * Builds the numbered filing-step list with its two buttons, and the block of source links.
 * FilingStep turns the plan's batches into step texts and keeps one FilingLine per text,
 * refreshing on every planChanged signal. The buttons and each source link open pages through
 * openAgencyPage, which opens only addresses PrepLinks allows. Each widget sets its spacing and
 * widths in applyMetrics, which runs once when the widget is built and again whenever its themed_
 * helper calls back.
 */
#include "ui/registration/filing_step.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/kit/buttons.h"
#include "ui/kit/flow_layout.h"
#include "ui/registration/prep_links.h"
#include "ui/registration/prep_session.h"
#include "ui/registration/prep_texts.h"
#include "ui/registration/prep_widgets.h"

using prep::TextLabel;
using prep::Tone;

// An address that PrepLinks::allowed rejects gives an empty optional, so the click opens nothing.
void openAgencyPage(const PrepHost& host, const QString& address) {
    if (const std::optional<QUrl> url = PrepLinks::allowed(address)) host.openUrl(*url);
}

// ---- FilingLine ------------------------------------------------------------------------

FilingLine::FilingLine(QWidget* parent)
    : QWidget(parent),
      number_(new TextLabel({}, {.size = 11.5, .weight = kit::Weight::bold, .tone = Tone::accent2, .wrap = false})),
      text_(new TextLabel({}, {.size = 11.5})),
      themed_(this, [this] { applyMetrics(); }) {
    number_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(number_, 0, Qt::AlignTop);
    row->addWidget(text_, 1, Qt::AlignTop);
    applyMetrics();
}

void FilingLine::showLine(int number, const QString& text) {
    number_->showText(QString::number(number) + u'.');
    text_->showText(text);
}

QString FilingLine::text() const { return text_->text(); }

void FilingLine::applyMetrics() {
    layout()->setSpacing(themed_.zi(8));
    // The number column has a fixed zoomed width, so numbers of different lengths, such as 9. and
    // 10., leave every line's text starting at the same edge.
    number_->setFixedWidth(themed_.zi(22));
}

// ---- FilingStep ------------------------------------------------------------------------

FilingStep::FilingStep(PrepSession& session, PrepHost host, QWidget* parent)
    : QWidget(parent),
      session_(session),
      host_(std::move(host)),
      lineBox_(new QWidget),
      buttons_(new QWidget),
      eco_(NeonButton::make(QStringLiteral("Open eCO"), false, QStringLiteral("safari"))),
      guide_(NeonButton::make(QStringLiteral("Full eCO Guide"), false, QStringLiteral("book"))),
      column_(new QVBoxLayout(this)),
      themed_(this, [this] { applyMetrics(); }) {
    column_->setContentsMargins(0, 0, 0, 0);
    auto* lines = new QVBoxLayout(lineBox_);
    lines->setContentsMargins(0, 0, 0, 0);
    auto* flow = new FlowLayout(buttons_);
    flow->addWidget(eco_);
    flow->addWidget(guide_);
    column_->addWidget(lineBox_);
    column_->addWidget(buttons_);
    connect(eco_, &QAbstractButton::clicked, this, [this] { openAgencyPage(host_, PrepLinks::eco()); });
    connect(guide_, &QAbstractButton::clicked, this, [this] { host_.openHelp(QStringLiteral("copyright-eco")); });
    // Any change to the plan rebuilds the step texts; refresh runs once below for the plan as it
    // stands now.
    connect(&session_, &PrepSession::planChanged, this, &FilingStep::refresh);
    applyMetrics();
    refresh();
}

// Reuses the line widgets already made: surplus lines are deleted from the end, missing ones are
// appended, then every line is renumbered and given its text. For example, with five lines shown
// and a plan giving three steps, the last two are deleted and lines one to three are rewritten in
// place.
void FilingStep::refresh() {
    const QStringList steps = PrepTexts::filingSteps(session_.plan().batches);
    while (lines_.size() > size_t(steps.size())) {
        // Deleting the widget also takes it out of lineBox_'s layout, and the pointer must leave
        // lines_ too so no dangling entry is rewritten later.
        delete lines_.back();
        lines_.pop_back();
    }
    while (lines_.size() < size_t(steps.size())) {
        auto* line = new FilingLine(lineBox_);
        lineBox_->layout()->addWidget(line);
        lines_.push_back(line);
    }
    for (qsizetype i = 0; i < steps.size(); ++i) lines_[size_t(i)]->showLine(int(i + 1), steps[i]);
}

// Reads back the texts the lines show now, in order, without their numbers.
QStringList FilingStep::lines() const {
    QStringList texts;
    for (const FilingLine* line : lines_) texts.append(line->text());
    return texts;
}

void FilingStep::applyMetrics() {
    column_->setSpacing(themed_.zi(5));
    lineBox_->layout()->setSpacing(themed_.zi(5));
    // The buttons stand a little below the last step.
    buttons_->layout()->setContentsMargins(0, themed_.zi(4), 0, 0);
    // The cast holds because buttons_ gets its FlowLayout in the constructor, before applyMetrics
    // first runs.
    static_cast<FlowLayout*>(buttons_->layout())->setFlowSpacing(themed_.zi(8));
}

// ---- SourcesBlock ----------------------------------------------------------------------

SourcesBlock::SourcesBlock(PrepHost host, QWidget* parent)
    : QWidget(parent),
      host_(std::move(host)),
      linkRow_(new QWidget),
      column_(new QVBoxLayout(this)),
      themed_(this, [this] { applyMetrics(); }) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->addWidget(
        new TextLabel(PrepTexts::sourcesCaption(), {.size = 11, .weight = kit::Weight::semibold, .tone = Tone::text2}));
    auto* flow = new FlowLayout(linkRow_);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const PrepLinks::Source& source : PrepLinks::sources()) {
        auto* link = prep::link(source.title, 11, Tone::accent2);
        link->setToolTip(source.address);
        // Each link captures its own address by value, so the lambda needs nothing from the loop
        // once it has ended.
        connect(link, &QAbstractButton::clicked, this,
                [this, address = source.address] { openAgencyPage(host_, address); });
        flow->addWidget(link);
        links_.push_back(link);
    }
    column_->addWidget(linkRow_);
    applyMetrics();
}

void SourcesBlock::applyMetrics() {
    column_->setSpacing(themed_.zi(4));
    // As in FilingStep, the cast relies on linkRow_ having received its FlowLayout in the
    // constructor.
    static_cast<FlowLayout*>(linkRow_->layout())->setFlowSpacing(themed_.zi(8));
}
