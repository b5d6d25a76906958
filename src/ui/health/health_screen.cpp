/*
 * Builds the catalogue health screen and keeps it in step with the store, the health cache, and
 * the app state's focus and search. The page scrolls as a whole: a top block with header, scores,
 * controls and a hint sits above a QStackedWidget. That stack shows the empty catalogue, the
 * all-clear panel, the problem cards, the per-song list or a waiting label. Source signals only
 * set flags (reloadDue_, filterDue_, changedSongs_) and request a refresh. refresh then reloads,
 * updates or refilters the HealthTally, updates the models and figures, and picks the page, while
 * event filters re-stack the score tiles and resize the content to the viewport.
 */
#include "ui/health/health_screen.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/core/catalog_actions.h"
#include "checks/health/health_check.h"
#include "checks/sheets/tool_sheets.h"
#include "store/catalog_store.h"
#include "ui/health/card_list.h"
#include "ui/health/health_figures.h"
#include "ui/health/health_widgets.h"
#include "ui/health/problem_card_delegate.h"
#include "ui/health/problem_card_model.h"
#include "ui/health/song_health_list.h"
#include "ui/kit/badges.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/screen_glass.h"
#include "ui/kit/segmented_picker.h"
#include "ui/kit/switch_toggle.h"

namespace {

using HealthWidgets::label;
using Severity = HealthIssue::Severity;

// One entry per severity tile: title shown large, label in the tile's detail line, symbol handed
// to MarkTile as an icon name.
struct TileSpec {
    Severity severity;
    const char* title;
    const char* label;
    const char* symbol;
};
// This order is the tiles' left-to-right order. tiles_ is indexed by the severity value instead,
// so the two orders need not match.
constexpr std::array<TileSpec, 3> kTiles = {{
    {Severity::critical, "Critical", "Fix before release", "exclamationmark.octagon"},
    {Severity::warning, "Warnings", "Should be completed", "exclamationmark.triangle"},
    {Severity::info, "Suggestions", "Nice to have", "lightbulb"},
}};

// The list keeps room for two closed cards at least.
constexpr double kListMinimum = 150;

// A list of cards that shows the window's background through it.
void makeClear(CardList* list) {
    list->setFrameShape(QFrame::NoFrame);
    // Per-pixel scrolling suits cards of very different heights; Adjust lays items out again on
    // resize, so card widths follow the viewport.
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setResizeMode(QListView::Adjust);
    // With the base colour transparent and no viewport fill, the screen's background shows between
    // the cards.
    list->viewport()->setAutoFillBackground(false);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    list->setPalette(palette);
}

}  // namespace

// themed_ reapplies zoom-dependent spacing when the theme changes, and refresh_ is the runner that
// requests and refreshNow go through.
HealthScreen::HealthScreen(AppContext& app, QWidget* parent)
    : QWidget(parent), app_(app), tally_(app.store()), refresh_([this] { refresh(); }), themed_(this, [this] {
          applyMetrics();
      }) {
    // The page goes into its scroll area while still empty: the area sizes what it is given
    // at once, and the full page's wrapped texts are then laid out only at their shown width.
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    pageColumn_ = new QVBoxLayout(page);
    pageArea_ = new QScrollArea;
    pageArea_->setWidgetResizable(true);
    pageArea_->setFrameShape(QFrame::NoFrame);
    pageArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pageArea_->viewport()->setAutoFillBackground(false);
    pageArea_->setWidget(page);

    top_ = new QWidget;
    topColumn_ = new QVBoxLayout(top_);
    topColumn_->setContentsMargins(0, 0, 0, 0);
    topColumn_->addWidget(buildHeader());
    topColumn_->addWidget(buildScores());
    topColumn_->addWidget(buildControls());
    QLabel* hint =
        label(QStringLiteral("Click a tile to show only that level. Click a problem to see what it means, why "
                             "it matters, which songs have it and how to fix it."),
              11);
    hint->setWordWrap(true);
    topColumn_->addWidget(hint);

    pageColumn_->addWidget(top_);
    pageColumn_->addWidget(buildContent(), 1);
    // Viewport resizes re-stack the scores and refit the content; layout requests from the top
    // block refit the content too.
    pageArea_->viewport()->installEventFilter(this);
    top_->installEventFilter(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pageArea_);

    // Runs after every layout exists, since it touches all of them.
    applyMetrics();
    // Connected before warm, so a health cache change that warm brings on is not missed; refresh
    // then shows the waiting page if the cache is not ready.
    connectSources();
    app.store().health().warm();
    refresh();
}

HealthScreen::~HealthScreen() = default;

QWidget* HealthScreen::buildHeader() {
    auto* box = new QWidget;
    auto* header = new QHBoxLayout(box);
    header->setContentsMargins(0, 0, 0, 0);
    auto* title = new SectionTitle(QStringLiteral("Catalog Health"), nullptr,
                                   QStringLiteral("What's missing or wrong in your catalog, why it matters, and how "
                                                  "to fix it"));
    // At a large zoom the sentence goes on more lines rather than lose its end.
    title->setSubtitleWraps(true);
    header->addWidget(title, 1, Qt::AlignBottom);
    guideButton_ = NeonButton::make(QStringLiteral("Health Guide"), false, QStringLiteral("questionmark.circle"));
    connect(guideButton_, &QAbstractButton::clicked, this, [this] { app_.openHelp(QStringLiteral("health")); });
    header->addWidget(guideButton_, 0, Qt::AlignBottom);
    reportsButton_ = NeonButton::make(QStringLiteral("Reports"), false, QStringLiteral("doc.richtext"));
    // The menu is popped just below the button's bottom-left corner on each click, not attached to
    // the button.
    reportsMenu_ = new QMenu(this);
    reportsMenu_->addAction(QStringLiteral("Catalog Report PDF…"), this,
                            [this] { app_.actions().exportCatalogReport(); });
    reportsMenu_->addAction(QStringLiteral("Missing-Metadata Report CSV…"), this, [this] { exportMissingMetadata(); });
    connect(reportsButton_, &QAbstractButton::clicked, this,
            [this] { reportsMenu_->popup(reportsButton_->mapToGlobal(QPoint(0, reportsButton_->height()))); });
    header->addWidget(reportsButton_, 0, Qt::AlignBottom);
    return box;
}

QWidget* HealthScreen::buildScores() {
    auto* box = new QWidget;
    scores_ = new QGridLayout(box);
    scores_->setContentsMargins(0, 0, 0, 0);
    scoreCard_ = new ClickPanel(nullptr, 16, true);
    auto* card = new QHBoxLayout(scoreCard_);
    ring_ = new HealthRing(100, nullptr, 92, 8, true);
    card->addWidget(ring_);
    auto* words = new QVBoxLayout;
    words->addStretch(1);
    // The words wrap rather than widen the card past a narrow window.
    QLabel* caption = label(QStringLiteral("Overall score"), 11, kit::Weight::semibold);
    verdict_ = label({}, 17, kit::Weight::bold, [](const Theme& t) { return t.text; });
    verdict_->setFont(app_.ui().font(17, kit::Weight::bold, kit::Design::rounded));
    average_ = label({}, 11);
    for (QLabel* line : {caption, verdict_, average_}) {
        line->setWordWrap(true);
        words->addWidget(line);
    }
    words->addStretch(1);
    card->addLayout(words, 1);
    // A click on the score card clears the severity focus, showing every level again.
    connect(scoreCard_, &ClickPanel::clicked, this, [this] { app_.state().setHealthFocus(std::nullopt); });

    for (const TileSpec& spec : kTiles) {
        auto* tile =
            new MarkTile(QString::fromUtf8(spec.title), QStringLiteral("—"), {}, QString::fromUtf8(spec.symbol));
        tile->setToolTip(QStringLiteral("Show only ") + HealthIssue::plural(spec.severity));
        const Severity severity = spec.severity;
        connect(tile, &MarkTile::clicked, this, [this, severity] {
            AppState& state = app_.state();
            // Clicking the tile of the focused severity clears the focus; any other tile focuses
            // its own severity.
            state.setHealthFocus(state.healthFocus() == severity ? std::nullopt : std::optional(severity));
        });
        // Indexed by the severity's numeric value, which placeScores and refreshFigures rely on.
        tiles_[size_t(severity)] = tile;
    }
    // Starts side by side; the first viewport resize may stack them.
    placeScores(false);
    return box;
}

QWidget* HealthScreen::buildControls() {
    // A row that wraps when the width runs out (large zooms).
    controlsBox_ = new QWidget;
    auto* controls = new FlowLayout(controlsBox_);
    // The focus pill and "Show all" are lower than the picker: they stand on its middle.
    controls->setCentredLines(true);
    viewPicker_ = new SegmentedPicker({QStringLiteral("By problem"), QStringLiteral("By song")});
    connect(viewPicker_, &SegmentedPicker::chosen, this, [this](int index) { setByProblem(index == 0); });
    controls->addWidget(viewPicker_);
    focusPill_ = new Pill({});
    controls->addWidget(focusPill_);
    showAll_ = HealthWidgets::link(QStringLiteral("Show all"), [](const Theme& t) { return t.accent2; });
    connect(showAll_, &QAbstractButton::clicked, this, [this] { app_.state().setHealthFocus(std::nullopt); });
    controls->addWidget(showAll_);
    hidePerfectToggle_ = new SwitchToggle(QStringLiteral("Hide songs with no issues"));
    hidePerfectToggle_->setChecked(true);
    // setHidePerfect ignores an unchanged value, so its own setChecked does not loop through this
    // signal.
    connect(hidePerfectToggle_, &SwitchToggle::toggled, this, &HealthScreen::setHidePerfect);
    controls->addWidget(hidePerfectToggle_);
    controls->addStretch();
    drivesButton_ = NeonButton::make(QStringLiteral("Check Drives Again"), false, QStringLiteral("arrow.clockwise"));
    drivesButton_->setToolTip(
        QStringLiteral("Re-check whether linked files and artwork are on disk (after plugging a drive in)"));
    // Clears what is known of the disk, then asks the health cache to work again.
    connect(drivesButton_, &QAbstractButton::clicked, this, [this] {
        // Forgets what is known of the disk; the store checks the files again on the pool.
        app_.store().refreshFileStatus();
        app_.store().health().warm();
    });
    controls->addWidget(drivesButton_);
    return controlsBox_;
}

QWidget* HealthScreen::buildContent() {
    // page() casts the stack index straight to Page, so the order of the addWidget calls below is
    // the Page order.
    content_ = new QStackedWidget;
    emptyCatalog_ = new EmptyState(
        QStringLiteral("stethoscope"), QStringLiteral("Nothing to check yet"),
        QStringLiteral("Once you add songs, the health checker flags missing ISRCs, unbalanced splits, uncleared "
                       "samples and missing files — and tells you how to fix each one."),
        nullptr,
        {{QStringLiteral("New Song"), [this] { app_.actions().newSong(); }},
         {QStringLiteral("Load Sample Data"), [this] { app_.actions().loadSampleData(); }}});
    content_->addWidget(ScreenGlass::around(emptyCatalog_, 20));
    allClearPanel_ = new GlassPanel(nullptr, 20, false);
    // Starts with an empty layout; showAllClear adds the message widget once the message is known.
    new QVBoxLayout(allClearPanel_);
    allClearPanel_->layout()->setContentsMargins(0, 0, 0, 0);
    content_->addWidget(allClearPanel_);

    problemList_ = new CardList;
    // The model reads openCards_ by reference, so toggleCard edits the list and then tells the
    // model which key changed.
    problemModel_ = new ProblemCardModel(app_, tally_, openCards_, problemList_);
    problemList_->setModel(problemModel_);
    problemDelegate_ = new ProblemCardDelegate(app_, *problemModel_, problemList_);
    problemList_->setCardDelegate(problemDelegate_);
    makeClear(problemList_);
    // A card whose content changed may have changed its height.
    connect(problemModel_, &QAbstractItemModel::dataChanged, problemList_,
            [this](const QModelIndex& index) { emit problemDelegate_->sizeHintChanged(index); });
    connect(problemDelegate_, &ProblemCardDelegate::toggled, this, &HealthScreen::toggleCard);
    content_->addWidget(problemList_);

    // The song list reads expandedSongs_ by reference, the same way.
    songList_ = new SongHealthList(app_, tally_, expandedSongs_);
    content_->addWidget(songList_);
    // Shown while the health cache's first pass has not finished.
    waiting_ = label(QStringLiteral("Checking your catalog…"), 12);
    static_cast<QLabel*>(waiting_)->setAlignment(Qt::AlignCenter);
    content_->addWidget(waiting_);
    return content_;
}

void HealthScreen::connectSources() {
    // Store changes are collected per song, a health cache change forces a full reload, and focus
    // or search changes force a refilter; all of them wait for the next refresh.
    CatalogStore& store = app_.store();
    connect(&store, &CatalogStore::changed, this, &HealthScreen::noteChange);
    connect(&store.health(), &HealthCache::changed, this, [this] {
        reloadDue_ = true;
        refresh_.request();
    });
    const auto filterChanged = [this] {
        filterDue_ = true;
        refresh_.request();
    };
    connect(&app_.state(), &AppState::healthFocusChanged, this, filterChanged);
    connect(&app_.state(), &AppState::searchChanged, this, filterChanged);
}

// Margins and spacings scale with the zoom through zi, and fitContent runs last because they
// change the room left for the list.
void HealthScreen::applyMetrics() {
    UIState& ui = app_.ui();
    pageColumn_->setContentsMargins(ui.zi(18), ui.zi(14), ui.zi(18), ui.zi(10));
    pageColumn_->setSpacing(ui.zi(12));
    topColumn_->setSpacing(ui.zi(12));
    scores_->setSpacing(ui.zi(12));
    static_cast<FlowLayout*>(controlsBox_->layout())->setFlowSpacing(ui.zi(10));
    viewPicker_->setFixedWidth(ui.zi(240));
    const int pad = ui.zi(16);
    scoreCard_->layout()->setContentsMargins(pad, pad, pad, pad);
    static_cast<QHBoxLayout*>(scoreCard_->layout())->setSpacing(ui.zi(16));
    // Item 0 of the card's row is the ring and item 1 is the words column.
    if (auto* words = scoreCard_->layout()->itemAt(1)->layout()) words->setSpacing(ui.zi(4));
    fitContent();
}

HealthScreen::Page HealthScreen::page() const { return Page(content_->currentIndex()); }

void HealthScreen::setByProblem(bool on) {
    // The picker's signal may repeat the current view; unchanged input requests no refresh.
    if (byProblem_ == on) return;
    byProblem_ = on;
    refresh_.request();
}

void HealthScreen::setHidePerfect(bool on) {
    if (hidePerfect_ == on) return;
    hidePerfect_ = on;
    hidePerfectToggle_->setChecked(on);
    // Forces the song list to be relisted with the new setting at the next refresh.
    songsListed_ = false;
    refresh_.request();
}

bool HealthScreen::isOpen(GroupKey key) const {
    return std::find(openCards_.begin(), openCards_.end(), key) != openCards_.end();
}

// A key present is removed and a key absent is appended; the model is then told to update that one
// card.
void HealthScreen::toggleCard(GroupKey key) {
    const auto found = std::find(openCards_.begin(), openCards_.end(), key);
    if (found == openCards_.end())
        openCards_.push_back(key);
    else
        openCards_.erase(found);
    problemModel_->openChanged(key);
}

// Runs a pending refresh immediately rather than waiting.
void HealthScreen::refreshNow() { refresh_.flush(); }

// Side by side, the card takes column 0 with stretch 2 and the tiles take columns 1 to 3 with
// stretch 1. Stacked, the card spans columns 0 to 2 of row 0, the tiles fill row 1, and column 3
// gets no stretch. Widgets are removed first so each is placed only once.
void HealthScreen::placeScores(bool stacked) {
    scoresStacked_ = stacked;
    scores_->removeWidget(scoreCard_);
    for (MarkTile* tile : tiles_) scores_->removeWidget(tile);
    // Beside: the card takes two shares of the row, each tile one.
    scores_->addWidget(scoreCard_, 0, 0, 1, stacked ? 3 : 1);
    for (size_t i = 0; i < kTiles.size(); ++i)
        scores_->addWidget(tiles_[size_t(kTiles[i].severity)], stacked ? 1 : 0, int(i) + (stacked ? 0 : 1));
    for (int c = 0; c < 4; ++c) scores_->setColumnStretch(c, stacked ? (c < 3 ? 1 : 0) : (c == 0 ? 2 : 1));
}

bool HealthScreen::eventFilter(QObject* watched, QEvent* event) {
    // Re-places the scores only when the width crosses the threshold, not on every resize; the
    // event is still passed on afterwards.
    if (watched == pageArea_->viewport() && event->type() == QEvent::Resize) {
        // One row gives the card two shares and each tile one; below about 190 points a share,
        // the tiles' titles and the verdict are cut short.
        const bool stacked = pageArea_->viewport()->width() < app_.ui().zi(1000);
        if (stacked != scoresStacked_) placeScores(stacked);
        fitContent();
    } else if (watched == top_ && event->type() == QEvent::LayoutRequest) {
        fitContent();
    }
    return QWidget::eventFilter(watched, event);
}

void HealthScreen::fitContent() {
    // Returns until the scroll area exists.
    if (!pageArea_) return;
    const QMargins margins = pageColumn_->contentsMargins();
    const int width = pageArea_->viewport()->width() - margins.left() - margins.right();
    const int view = pageArea_->viewport()->height();
    const int above = margins.top() +
                      (top_->hasHeightForWidth() ? top_->heightForWidth(width) : top_->sizeHint().height()) +
                      pageColumn_->spacing();
    // Example with margins 14 and 10, spacing 12, least 150 and a view of 600: a top block of 300
    // leaves 600 − 326 − 10 = 264, so the minimum is 150. A top block of 500 leaves 64, so the
    // minimum becomes max(150, 576) = 576, a list as high as the view.
    const int least = app_.ui().zi(kListMinimum);
    // Either everything fits with room for two cards, or the rows above scroll away over a
    // list as high as the view.
    const int room = view - above - margins.bottom();
    content_->setMinimumHeight(room >= least ? least : std::max(least, view - margins.top() - margins.bottom()));
}

// ---- Following the store, the focus and the search ----

void HealthScreen::noteChange(const StoreChange& change) {
    // A change to everything forces a full reload; otherwise song ids pile up until the next
    // refresh uses them.
    if (change.all)
        reloadDue_ = true;
    else
        changedSongs_.unite(change.songIds);
    refresh_.request();
}

void HealthScreen::songChanging(HealthTally::Slot slot) {
    // Touches every card the slot's song is in at this moment; done both before and after, so
    // cards the song leaves and joins are both updated. An unlisted song model is skipped because
    // it is relisted anyway.
    for (const GroupKey key : tally_.groupsOf(slot)) problemModel_->touch(key);
    if (songsListed_) songList_->songModel()->songChanging(slot);
}

void HealthScreen::songChanged(HealthTally::Slot slot, bool present) {
    for (const GroupKey key : tally_.groupsOf(slot)) problemModel_->touch(key);
    if (songsListed_) songList_->songModel()->songChanged(slot, present);
}

void HealthScreen::refresh() {
    refreshControls();
    const CatalogStore& store = app_.store();
    // Only when songs exist: an empty catalogue falls through to its own page without waiting.
    if (!store.health().ready() && !store.songs().empty()) {
        // The first pass over the catalogue runs on the pool; health().changed brings it here.
        store.health().warm();
        ring_->clearScore();
        verdict_->setText(QStringLiteral("Checking…"));
        for (MarkTile* tile : tiles_) tile->setValue(QStringLiteral("—"));
        // Makes the first refresh after the cache is ready do a full reload.
        reloadDue_ = true;
        content_->setCurrentWidget(waiting_);
        return;
    }
    const AppState& state = app_.state();
    // A stale tally also forces the reload, and any reload counts as a new filter for the problem
    // model.
    const bool reload = reloadDue_ || tally_.stale();
    const bool newFilter = reload || filterDue_;
    if (reload) {
        tally_.reload(state.healthFocus(), state.search());
        songsListed_ = false;
    } else {
        // The incremental path passes the changed ids and this screen, whose songChanging and
        // songChanged touch the affected cards.
        if (!changedSongs_.isEmpty()) tally_.update(changedSongs_, *this);
        if (filterDue_) {
            tally_.setFilter(state.healthFocus(), state.search());
            songsListed_ = false;
        }
    }
    // Flags are cleared only after the tally has used them, so changes arriving later start a new
    // round.
    reloadDue_ = filterDue_ = false;
    changedSongs_.clear();
    problemModel_->follow(newFilter);
    refreshFigures();
    showContent();
}

void HealthScreen::refreshControls() {
    // Runs even while the cache is still checking, so the controls always match the focus and the
    // view.
    const std::optional<Severity> focus = app_.state().healthFocus();
    const Theme& theme = themed_.theme();
    viewPicker_->setCurrent(byProblem_ ? 0 : 1);
    // Hiding perfect songs only means something in the per-song view.
    hidePerfectToggle_->setVisible(!byProblem_);
    focusPill_->setVisible(focus.has_value());
    showAll_->setVisible(focus.has_value());
    if (focus) {
        focusPill_->setText(HealthFigures::focusPill(*focus));
        focusPill_->setColor(HealthWidgets::severityColor(*focus, theme));
    }
    scoreCard_->setGlow(!focus);
    for (const TileSpec& spec : kTiles) {
        MarkTile* tile = tiles_[size_t(spec.severity)];
        // With no focus the optional compares unequal to every severity, so no tile is marked.
        const bool marked = focus == spec.severity;
        tile->setDetail(marked ? QStringLiteral("Showing these · click to clear")
                               : QString::fromUtf8(spec.label) + QStringLiteral(" · click to see"));
        tile->setMark(marked ? std::optional(HealthWidgets::severityColor(spec.severity, theme)) : std::nullopt);
    }
    average_->setText(HealthFigures::averageLine(qsizetype(app_.store().songs().size())));
}

void HealthScreen::refreshFigures() {
    // The ring and verdict use the catalogue-wide score, while the tile counts come from the
    // filtered tally.
    const int score = app_.store().health().catalogScore();
    ring_->setScore(score);
    verdict_->setText(HealthFigures::verdict(score));
    for (const TileSpec& spec : kTiles)
        tiles_[size_t(spec.severity)]->setValue(QString::number(tally_.issues(spec.severity)));
}

void HealthScreen::showContent() {
    // Checked in order: no songs, then nothing passing the focus and search, then the chosen view.
    if (app_.store().songs().empty()) {
        content_->setCurrentIndex(int(Page::emptyCatalog));
    } else if (!tally_.anyPassing()) {
        showAllClear(HealthFigures::allClearMessage(app_.state().healthFocus()));
    } else if (byProblem_) {
        content_->setCurrentWidget(problemList_);
    } else {
        // Relisted only after a reload or refilter cleared songsListed_, or when the hide setting
        // differs from the model's.
        if (!songsListed_ || songList_->songModel()->hidePerfect() != hidePerfect_) {
            songList_->songModel()->relist(hidePerfect_);
            songsListed_ = true;
        }
        content_->setCurrentWidget(songList_);
    }
}

void HealthScreen::showAllClear(const QString& message) {
    // Rebuilt only when the message differs, deleting the old widget before adding the new one.
    if (!allClear_ || allClearMessage_ != message) {
        delete allClear_;
        allClear_ = new EmptyState(QStringLiteral("checkmark.seal.fill"), QStringLiteral("All clear"), message);
        allClearPanel_->layout()->addWidget(allClear_);
        allClearMessage_ = message;
    }
    content_->setCurrentWidget(allClearPanel_);
}

void HealthScreen::exportMissingMetadata() {
    // The report needs every song's issues with their details: worked out in the export's
    // job, over the catalogue as it is now.
    const CatalogSnapshotPtr snapshot = app_.store().snapshot();
    app_.actions().exportText(
        [snapshot] { return CatalogTools::missingMetadataCSV(*snapshot, HealthCheck::issuesOfAll(*snapshot)); },
        QStringLiteral("Cadenzo Missing Metadata ") + app_.actions().stamp() + QStringLiteral(".csv"));
}
