#include "ui/registration/registration_screen.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/core/app_context.h"
#include "app/core/catalog_actions.h"
#include "app/core/services.h"
#include "app/core/toast_board.h"
#include "store/catalog_store.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/kit/panels.h"
#include "ui/kit/screen_header.h"
#include "ui/registration/export_step.h"
#include "ui/registration/fee_step.h"
#include "ui/registration/filing_step.h"
#include "ui/registration/pick_step.h"
#include "ui/registration/prep_picks.h"
#include "ui/registration/prep_session.h"
#include "ui/registration/prep_texts.h"
#include "ui/registration/prep_widgets.h"
#include "ui/registration/step_card.h"
#include "ui/registration/type_chooser.h"
#include "ui/registration/validation_step.h"

namespace {

const QString kDisclaimer = QStringLiteral(
    "Cadenzo prepares worksheets and deposit copies only. It never logs in to eCO, never pays and never submits. "
    "General information, not legal advice.");

// The disclaimer on its glass panel: the raised hand and the sentence.
GlassPanel* disclaimer() {
    auto* panel = new GlassPanel(nullptr, 12, false);
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* row = new QHBoxLayout(panel);
    row->addWidget(new prep::Symbol(QStringLiteral("hand.raised.fill"), 14, prep::Tone::warn), 0, Qt::AlignTop);
    row->addWidget(new prep::TextLabel(kDisclaimer, {.size = 11.5}), 1);
    return panel;
}

// The page's column. The page is as tall as its width needs, and the scroll area gives it
// that height only after the column has been laid out: a widget shown inside (a list a
// new plan fills) lays the column out at once, at the page's old height. Laid out there,
// the steps would be squeezed to fit it for a moment and then stretched back, moving
// every step in view and painting the whole view again for nothing. So the column is
// always laid out at least as tall as its content; the page grows to it right after.
class PageColumn : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;

    void setGeometry(const QRect& rect) override {
        QRect full = rect;
        full.setHeight(std::max(rect.height(), heightForWidth(rect.width())));
        QVBoxLayout::setGeometry(full);
    }
};

}  // namespace

RegistrationScreen::RegistrationScreen(AppContext& app, QWidget* parent)
    : QScrollArea(parent),
      session_(
          std::make_unique<PrepSession>(app.store(), app.state(), app.jobs(), [&app] { return app.services().now(); })),
      host_(RegistrationUI::hostOf(app)),
      page_(new PanelHost),
      column_(new PageColumn(page_)),
      help_(NeonButton::make(QStringLiteral("Copyright Help"), false, QStringLiteral("questionmark.circle"))),
      chooser_(new TypeChooser(*session_)),
      picker_(new PickStep(*session_)),
      validation_(new ValidationStep(*session_)),
      fees_(new FeeStep(*session_)),
      export_(new ExportStep(*session_, host_)),
      filing_(new FilingStep(*session_, host_)),
      sources_(new SourcesBlock(host_)),
      themed_(this, [this] { applyMetrics(); }) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);

    auto* heading = new ScreenHeader(
        new SectionTitle(QStringLiteral("Copyright Prep"), nullptr,
                         QStringLiteral("Register your songs and recordings with the US Copyright Office")));
    heading->addControl(help_);
    auto* header = new QWidget;
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->addWidget(heading);
    headerColumn->addWidget(disclaimer());
    column_->addWidget(header);

    steps_ = {
        new StepCard(1, QStringLiteral("Choose the registration type"),
                     QStringLiteral("Pick one, or let Cadenzo pick the cheapest valid mix."), chooser_),
        new StepCard(2, QStringLiteral("Pick the songs"), {}, picker_),
        new StepCard(3, QStringLiteral("Check for problems"), {}, validation_),
        new StepCard(4, QStringLiteral("Fee estimate"), PrepTexts::feeSubtitle(session_->now()), fees_),
        new StepCard(5, QStringLiteral("Export the deposit files and title list"),
                     QStringLiteral("Copies of your masters, named the way the Copyright Office wants. Your masters "
                                    "are never changed."),
                     export_),
        new StepCard(6, QStringLiteral("File in eCO, step by step"),
                     QStringLiteral("Cadenzo never logs in, pays or submits. You file each application yourself."),
                     filing_),
    };
    for (StepCard* step : steps_) column_->addWidget(step);
    column_->addWidget(sources_);
    column_->addStretch(1);
    // The page is as tall as its width needs (height for width), not as tall as every
    // wrapping text would be at its narrowest, which the layout would make its minimum.
    column_->setSizeConstraint(QLayout::SetNoConstraint);
    page_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    // A plan that grows or shrinks a list changes the page's height: only what comes into
    // view is painted then (the steps that move repaint themselves), not the whole view.
    page_->setAttribute(Qt::WA_StaticContents);
    setWidget(page_);
    page_->setAutoFillBackground(false);  // after setWidget(), which switches it on: the background shows through

    connect(help_, &QAbstractButton::clicked, this, [this] { host_.openHelp(QStringLiteral("copyright")); });
    connect(session_.get(), &PrepSession::pickedChanged, this, &RegistrationScreen::followPicked);
    connect(&session_->store(), &CatalogStore::changed, this, &RegistrationScreen::followPicked);
    connect(session_.get(), &PrepSession::planChanged, this, &RegistrationScreen::followPlan);
    connect(session_.get(), &PrepSession::awaitingChanged, this, &RegistrationScreen::followPlan);
    connect(session_.get(), &PrepSession::dayChanged, this,
            [this] { steps_[3]->setSubtitle(PrepTexts::feeSubtitle(session_->now())); });
    connect(session_.get(), &PrepSession::workFailed, &app.toasts(), &ToastBoard::showError);
    applyMetrics();
    followPicked();
    followPlan();
}

RegistrationScreen::~RegistrationScreen() {
    // The steps refer to the session: they go first.
    delete takeWidget();
}

QSize RegistrationScreen::minimumSizeHint() const { return QSize(0, 0); }

void RegistrationScreen::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    session_->preselect();
}

void RegistrationScreen::followPicked() {
    steps_[1]->setSubtitle(
        PrepPicks::pickedSubtitle(session_->pickedInCatalogue(), qsizetype(session_->store().songs().size())));
}

void RegistrationScreen::followPlan() {
    steps_[2]->setSubtitle(session_->awaitingPlan() ? PrepTexts::planningNote(*session_)
                                                    : PrepTexts::checkSubtitle(session_->plan().batches));
}

void RegistrationScreen::applyMetrics() {
    const UIState& ui = themed_.ui();
    column_->setContentsMargins(ui.pad(18, 14, 18, 18));
    column_->setSpacing(ui.zi(14));
    auto* header = column_->itemAt(0)->widget();
    header->layout()->setSpacing(ui.zi(10));
    QLayout* disclaimerRow = header->layout()->itemAt(1)->widget()->layout();
    disclaimerRow->setContentsMargins(ui.pad(10));
    disclaimerRow->setSpacing(ui.zi(10));
}

namespace RegistrationUI {

PrepHost hostOf(AppContext& app) {
    PrepHost host;
    host.now = [&app] { return app.services().now(); };
    host.chooseFolder = [&app](const QString& message, const QString& acceptText) {
        OpenSpec spec;
        spec.folders = true;
        spec.message = message;
        spec.acceptText = acceptText;
        return app.services().openFile(spec);
    };
    host.reveal = [&app](const QString& path) { app.services().reveal(path); };
    host.openUrl = [&app](const QUrl& url) { app.services().openUrl(url); };
    host.openHelp = [&app](const QString& topic) { app.openHelp(topic); };
    host.saveText = [&app](std::function<QString()> build, const QString& name) {
        app.actions().exportText(std::move(build), name);
    };
    host.toasts = &app.toasts();
    return host;
}

void install(AppContext& app) {
    app.screens().set(AppSection::registration,
                      [](AppContext& context, QWidget* parent) { return new RegistrationScreen(context, parent); });
}

}  // namespace RegistrationUI
