/*
 * Builds the song inspector and the pane that holds it. SongInspector stacks a header, a note
 * shown while the draft reports an unsaved reason, the tab strip, a divider and a scroll area
 * whose only child is the current tab from the application's tab registry, and the whole column
 * sits in an outer scroll area. InspectorPane is a stacked widget of three glass pages (inspector,
 * multi-selection panel, empty state) and picks one in follow() whenever the selection or the
 * catalog store changes. Leaving the inspector page, or destroying the pane, calls flushDraft on
 * the application context.
 */
#include "ui/inspector/song_inspector.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/core/app_context.h"
#include "app/core/inspector_draft.h"
#include "app/core/song_selection.h"
#include "store/catalog_store.h"
#include "store/store_change.h"
#include "ui/inspector/inspector_header.h"
#include "ui/inspector/tab_strip.h"
#include "ui/kit/display_views.h"
#include "ui/kit/panels.h"
#include "ui/kit/screen_glass.h"
#include "ui/kit/symbol_view.h"

namespace {

// A one-pixel line in the accent colour at a quarter strength.
class AccentDivider : public QWidget {
public:
    explicit AccentDivider(QWidget* parent) : QWidget(parent), themed_(this) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The alpha is set on a local copy, so the theme's accent itself is left unchanged.
        QColor color = themed_.theme().accent;
        color.setAlphaF(0.25f);
        p.fillRect(rect(), color);
    }

private:
    kit::Themed themed_;
};

}  // namespace

// ---- SongInspector -------------------------------------------------------------------

double SongInspector::neededWidth(double zoom) { return std::max(360.0, formWidth * zoom); }

// column_ and host_ start without a parent; setWidget later hands them to outer_ and area_, which
// own them from then on. themed_ gets two callbacks: one re-runs applyMetrics, the other recolours
// the note's label.
SongInspector::SongInspector(AppContext& app, QWidget* parent)
    : QWidget(parent),
      app_(app),
      outer_(new QScrollArea(this)),
      column_(new QWidget),
      header_(new InspectorHeader(app, column_)),
      unsavedNote_(new QWidget(column_)),
      unsavedLabel_(new QLabel(unsavedNote_)),
      strip_(new TabStrip(app.inspectorTab(), column_)),
      divider_(new AccentDivider(column_)),
      area_(new QScrollArea(column_)),
      host_(new QWidget),
      themed_(
          this, [this] { applyMetrics(); }, [this] { kit::setTextColor(unsavedLabel_, themed_.theme().text); }) {
    // The outer area never scrolls sideways and resizes the column to its width, so it scrolls
    // only vertically, when the pane is shorter than the column's minimum height.
    outer_->setFrameShape(QFrame::NoFrame);
    outer_->setWidgetResizable(true);
    outer_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer_->viewport()->setAutoFillBackground(false);
    area_->setFrameShape(QFrame::NoFrame);
    // The form takes the pane's width: beside the table that is the width the form wants;
    // stacked under it at a large zoom it may be less, and the form's rows wrap to it.
    area_->setWidgetResizable(true);
    area_->viewport()->setAutoFillBackground(false);
    // host_'s layout holds one tab at a time; buildTab adds each new tab to it with stretch 1 and
    // reads it back as a QVBoxLayout.
    auto* hostBox = new QVBoxLayout(host_);
    hostBox->setSpacing(0);
    area_->setWidget(host_);
    host_->setAutoFillBackground(false);  // after setWidget(), which switches it on: the glass shows through

    auto* column = new QVBoxLayout(column_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header_);
    column->addWidget(unsavedNote_);
    column->addWidget(strip_);
    column->addWidget(divider_);
    // Only the tab area stretches; header, note, strip and divider keep their hinted heights.
    column->addWidget(area_, 1);
    outer_->setWidget(column_);
    column_->setAutoFillBackground(false);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(outer_);
    setMinimumSize(0, 0);
    auto* note = new QHBoxLayout(unsavedNote_);
    // The warning symbol is top-aligned so it stays beside the first line when the reason wraps.
    note->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 13, Theme::warn(), unsavedNote_), 0,
                    Qt::AlignTop);
    note->addWidget(unsavedLabel_, 1);
    unsavedLabel_->setTextFormat(Qt::PlainText);
    unsavedLabel_->setWordWrap(true);
    // An Ignored horizontal policy keeps a long reason from widening the column; with word wrap
    // the label takes the width it is given and grows in height instead.
    unsavedLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    unsavedNote_->hide();
    kit::setTextColor(unsavedLabel_, themed_.theme().text);
    // Both signals recompute the note: the unsaved state of the shown song can change, and the
    // draft can switch to another song.
    connect(&app_.draft(), &InspectorDraft::unsavedChanged, this, &SongInspector::followUnsaved);
    connect(&app_.draft(), &InspectorDraft::songChanged, this, &SongInspector::followUnsaved);
    // Rebuilds the tab body, then scrolls the outer area so the strip's top is in view, clamped to
    // the scroll bar's maximum.
    connect(&app_.inspectorTab(), &InspectorTabState::tabChanged, this, [this] {
        buildTab();
        // In a pane too short for header and tab, a chosen tab scrolls into view.
        outer_->verticalScrollBar()->setValue(std::min(strip_->y(), outer_->verticalScrollBar()->maximum()));
    });
    applyMetrics();
}

// With a reason, the text is set before the note is shown; without one the note is hidden but
// keeps its old text, which unsavedText then filters out.
void SongInspector::followUnsaved() {
    const std::optional<QString> reason = app_.draft().unsavedReason(songId_);
    if (reason)
        unsavedLabel_->setText(QStringLiteral("Not saved. ") + *reason +
                               QStringLiteral(" Your change is kept and saved as soon as the catalog can be written."));
    unsavedNote_->setVisible(reason.has_value());
}

QString SongInspector::unsavedText() const {
    // isVisibleTo(this) checks the note's own hidden state relative to the inspector, so the
    // answer does not depend on whether the inspector itself is on screen.
    return unsavedNote_->isVisibleTo(this) ? unsavedLabel_->text() : QString();
}

// Besides margins and fonts, this sets the column's minimum height: header hint + strip hint + 1
// for the divider + ui.zi(200) for the tab area. For instance, hints of 80 and 40 with zi(200) at
// 200 give 321.
void SongInspector::applyMetrics() {
    const UIState& ui = themed_.ui();
    header_->setContentsMargins(ui.pad(16));
    unsavedNote_->layout()->setContentsMargins(ui.pad(16, 0, 16, 8));
    unsavedNote_->layout()->setSpacing(ui.zi(6));
    unsavedLabel_->setFont(ui.font(11.5, kit::Weight::medium));
    strip_->setContentsMargins(ui.pad(12, 0, 12, 8));
    host_->layout()->setContentsMargins(ui.pad(16));
    // Header and tabs never squeeze: below this height the whole inspector scrolls.
    column_->setMinimumHeight(header_->sizeHint().height() + strip_->sizeHint().height() + 1 + ui.zi(200));
}

// The draft and the note are updated only when the id differs from the shown one; buildTab runs
// every time and returns early on its own when the current tab still fits.
void SongInspector::show(const QString& songId) {
    if (songId != songId_) {
        songId_ = songId;
        app_.draft().show(songId_);
        followUnsaved();
    }
    buildTab();
}

// The existing tab is kept when it is the chosen tab and was either built for the shown song or
// carries followsDraftProperty. Going from song A to song B on such a tab rebuilds nothing.
// Otherwise the old tab is hidden and deleted, a new one is made for the chosen tab and song,
// added to host_, and the tab area scrolls back to the top.
void SongInspector::buildTab() {
    const DetailTab tab = app_.inspectorTab().tab();
    if (tab_ && builtTab_ == tab &&
        (builtFor_ == songId_ || tab_->property(LibraryTabs::followsDraftProperty).toBool()))
        return;
    if (tab_) {
        tab_->hide();
        delete tab_;
    }
    tab_ = app_.inspectorTabs().make(app_, tab, songId_, host_);
    // Only a test that installs some features meets a tab without a builder.
    if (!tab_) tab_ = new QWidget(host_);
    // builtTab_ and builtFor_ record what tab_ was made for; the early return above compares
    // against them.
    builtTab_ = tab;
    builtFor_ = songId_;
    auto* box = static_cast<QVBoxLayout*>(host_->layout());
    box->addWidget(tab_, 1);
    tab_->show();
    area_->verticalScrollBar()->setValue(0);
}

// ---- InspectorPane -------------------------------------------------------------------

InspectorPane::InspectorPane(AppContext& app, QWidget* parent)
    : QStackedWidget(parent),
      app_(app),
      inspector_(new SongInspector(app)),
      empty_(new EmptyState(
          QStringLiteral("hand.point.left.fill"), QStringLiteral("Select a song"),
          QStringLiteral(
              "Choose a song in the list to see and edit its details, credits, rights, deals and earnings."))) {
    // Each content widget is wrapped in a glass panel, and the three panels become the stack's
    // pages in the order inspector, multi, empty.
    inspectorPage_ = ScreenGlass::around(inspector_, 16);
    // The multi scroll area starts empty; follow() gives it a panel only when two or more songs
    // are selected.
    multiScroll_ = new QScrollArea;
    multiScroll_->setFrameShape(QFrame::NoFrame);
    multiScroll_->setWidgetResizable(true);
    multiScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    multiScroll_->viewport()->setAutoFillBackground(false);
    multiPage_ = ScreenGlass::around(multiScroll_, 16);
    emptyPage_ = ScreenGlass::around(empty_, 16);
    addWidget(inspectorPage_);
    addWidget(multiPage_);
    addWidget(emptyPage_);
    connect(&app_.selection(), &SongSelection::changed, this, &InspectorPane::follow);
    // follow runs for a full change, for a change touching the primary song, or whenever the multi
    // panel is shown, whatever the change affects.
    connect(&app_.store(), &CatalogStore::changed, this, [this](const StoreChange& change) {
        const std::optional<QString> primary = app_.selection().primary();
        if (change.all || (primary && change.affects(*primary)) || showsMultiPanel()) follow();
    });
    // Runs once so the pane starts on the page matching the current selection.
    follow();
}

// Writes a waiting edit even when the pane goes away while the inspector is still shown.
InspectorPane::~InspectorPane() { app_.flushDraft(); }

QWidget* InspectorPane::multiPanel() const { return multi_; }

bool InspectorPane::showsInspector() const { return currentWidget() == inspectorPage_; }
bool InspectorPane::showsMultiPanel() const { return currentWidget() == multiPage_; }

void InspectorPane::follow() {
    const SongSelection& selection = app_.selection();
    const std::optional<QString> primary = selection.primary();
    QWidget* next = emptyPage_;
    // A primary song present in the catalog index wins. With no such song, two or more selected
    // songs give the multi page (even if the primary was removed from the catalog), and anything
    // else gives the empty page.
    if (primary && app_.store().index().songPosition(*primary))
        next = inspectorPage_;
    else if (selection.count() >= 2)
        next = multiPage_;

    // The draft is flushed only when the inspector page is being left; moving between songs inside
    // the inspector goes through inspector_->show instead.
    if (currentWidget() == inspectorPage_ && next != inspectorPage_) app_.flushDraft();
    // The multi panel is deleted whenever another page is chosen; multi_ is a QPointer, so it
    // reads null afterwards and the next multi selection builds a fresh panel.
    if (next != multiPage_ && multi_) delete multi_;
    // primary holds a value here, because inspectorPage_ is chosen only when it does.
    if (next == inspectorPage_) inspector_->show(*primary);
    if (next == multiPage_ && !multi_) {
        // With no factory registered for multiSelection, the multi page shows an empty scroll
        // area.
        if (const PaneFactory* panel = app_.panes().find(Panes::multiSelection)) {
            multi_ = panel->make(app_, multiScroll_);
            multiScroll_->setWidget(multi_);
            multi_->setAutoFillBackground(false);  // after setWidget(), which switches it on
        }
    }
    if (currentWidget() != next) setCurrentWidget(next);
}
