#include "ui/health/health_screen.h"

#include <QCheckBox>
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
#include "checks/sheets/tool_sheets.h"
#include "store/catalog_store.h"
#include "ui/health/health_figures.h"
#include "ui/health/health_widgets.h"
#include "ui/health/problem_card.h"
#include "ui/health/song_health_list.h"
#include "ui/kit/badges.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/kit/flow_layout.h"

namespace {

using HealthWidgets::label;
using Severity = HealthIssue::Severity;

struct TileSpec {
    Severity severity;
    const char* title;
    const char* label;
    const char* symbol;
};
constexpr std::array<TileSpec, 3> kTiles = {{
    {Severity::critical, "Critical", "Fix before release", "exclamationmark.octagon"},
    {Severity::warning, "Warnings", "Should be completed", "exclamationmark.triangle"},
    {Severity::info, "Suggestions", "Nice to have", "lightbulb"},
}};

QWidget* onGlass(QWidget* content, double radius) {
    auto* panel = new GlassPanel(nullptr, radius, false);
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(content);
    return panel;
}

// A scroll area that shows the window's background through it.
QScrollArea* clearScroll(QWidget* content) {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}

}  // namespace

HealthScreen::HealthScreen(AppContext& app, QWidget* parent)
    : QWidget(parent), app_(app), refresh_([this] { refresh(); }), themed_(this) {
    UIState& ui = app.ui();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(ui.zi(18), ui.zi(14), ui.zi(18), ui.zi(10));
    column->setSpacing(ui.zi(12));

    // Header.
    auto* header = new QHBoxLayout;
    header->addWidget(
        new SectionTitle(QStringLiteral("Catalog Health"), nullptr,
                         QStringLiteral("What's missing or wrong in your catalog, why it matters, and how "
                                        "to fix it")),
        0, Qt::AlignBottom);
    header->addStretch(1);
    guideButton_ = NeonButton::make(QStringLiteral("Health Guide"), false, QStringLiteral("questionmark.circle"));
    connect(guideButton_, &QAbstractButton::clicked, this, [this] { app_.openHelp(QStringLiteral("health")); });
    header->addWidget(guideButton_, 0, Qt::AlignBottom);
    reportsButton_ = NeonButton::make(QStringLiteral("Reports"), false, QStringLiteral("doc.richtext"));
    reportsMenu_ = new QMenu(this);
    reportsMenu_->addAction(QStringLiteral("Catalog Report PDF…"), this,
                            [this] { app_.actions().exportCatalogReport(); });
    reportsMenu_->addAction(QStringLiteral("Missing-Metadata Report CSV…"), this, [this] { exportMissingMetadata(); });
    connect(reportsButton_, &QAbstractButton::clicked, this,
            [this] { reportsMenu_->popup(reportsButton_->mapToGlobal(QPoint(0, reportsButton_->height()))); });
    header->addWidget(reportsButton_, 0, Qt::AlignBottom);
    column->addLayout(header);

    // Score card and tiles.
    // The tiles go under the score card when one row would cut their words (large zooms).
    scores_ = new QGridLayout;
    scores_->setSpacing(ui.zi(12));
    scoreCard_ = new ClickPanel(nullptr, 16, true);
    auto* card = new QHBoxLayout(scoreCard_);
    card->setContentsMargins(ui.zi(16), ui.zi(16), ui.zi(16), ui.zi(16));
    card->setSpacing(ui.zi(16));
    ring_ = new HealthRing(100, nullptr, 92, 8, true);
    card->addWidget(ring_);
    auto* words = new QVBoxLayout;
    words->setSpacing(ui.zi(4));
    words->addStretch(1);
    words->addWidget(label(QStringLiteral("Overall score"), 11, kit::Weight::semibold));
    verdict_ = label({}, 17, kit::Weight::bold, [](const Theme& t) { return t.text; });
    verdict_->setFont(ui.font(17, kit::Weight::bold, kit::Design::rounded));
    words->addWidget(verdict_);
    average_ = label({}, 11);
    words->addWidget(average_);
    words->addStretch(1);
    card->addLayout(words, 1);
    connect(scoreCard_, &ClickPanel::clicked, this, [this] { app_.state().setHealthFocus(std::nullopt); });

    for (const TileSpec& spec : kTiles) {
        auto* tile =
            new MarkTile(QString::fromUtf8(spec.title), QStringLiteral("—"), {}, QString::fromUtf8(spec.symbol));
        tile->setToolTip(QStringLiteral("Show only ") + HealthIssue::plural(spec.severity));
        const Severity severity = spec.severity;
        connect(tile, &MarkTile::clicked, this, [this, severity] {
            AppState& state = app_.state();
            state.setHealthFocus(state.healthFocus() == severity ? std::nullopt : std::optional(severity));
        });
        tiles_[size_t(severity)] = tile;
    }
    placeScores(false);
    column->addLayout(scores_);

    // Controls: a row that wraps when the width runs out (large zooms).
    auto* controlsBox = new QWidget;
    auto* controls = new FlowLayout(controlsBox, ui.zi(10));
    byProblemButton_ = NeonButton::make(QStringLiteral("By problem"), true);
    bySongButton_ = NeonButton::make(QStringLiteral("By song"), false);
    connect(byProblemButton_, &QAbstractButton::clicked, this, [this] { setByProblem(true); });
    connect(bySongButton_, &QAbstractButton::clicked, this, [this] { setByProblem(false); });
    auto* segmentBox = new QWidget;
    auto* segments = new QHBoxLayout(segmentBox);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    segments->addWidget(byProblemButton_);
    segments->addWidget(bySongButton_);
    controls->addWidget(segmentBox);
    focusPill_ = new Pill({});
    controls->addWidget(focusPill_);
    showAll_ = new LinkButton(QStringLiteral("Show all"), nullptr, 12, [](const Theme& t) { return t.accent2; });
    connect(showAll_, &QAbstractButton::clicked, this, [this] { app_.state().setHealthFocus(std::nullopt); });
    controls->addWidget(showAll_);
    hidePerfectToggle_ = new QCheckBox(QStringLiteral("Hide songs with no issues"));
    hidePerfectToggle_->setChecked(true);
    connect(hidePerfectToggle_, &QCheckBox::toggled, this, &HealthScreen::setHidePerfect);
    controls->addWidget(hidePerfectToggle_);
    drivesButton_ = NeonButton::make(QStringLiteral("Check Drives Again"), false, QStringLiteral("arrow.clockwise"));
    drivesButton_->setToolTip(
        QStringLiteral("Re-check whether linked files and artwork are on disk (after plugging a drive in)"));
    connect(drivesButton_, &QAbstractButton::clicked, this, [this] {
        // Forgets what is known of the disk; the store checks the files again on the pool.
        app_.store().refreshFileStatus();
        app_.store().health().warm();
    });
    controls->addWidget(drivesButton_);
    column->addWidget(controlsBox);

    QLabel* hint =
        label(QStringLiteral("Click a tile to show only that level. Click a problem to see what it means, why "
                             "it matters, which songs have it and how to fix it."),
              11);
    hint->setWordWrap(true);
    column->addWidget(hint);

    // Content.
    content_ = new QStackedWidget;
    // The content takes the height left by the fixed rows above, whatever its pages would like.
    content_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    emptyCatalog_ = new EmptyState(
        QStringLiteral("stethoscope"), QStringLiteral("Nothing to check yet"),
        QStringLiteral("Once you add songs, the health checker flags missing ISRCs, unbalanced splits, uncleared "
                       "samples and missing files — and tells you how to fix each one."),
        nullptr,
        {{QStringLiteral("New Song"), [this] { app_.actions().newSong(); }},
         {QStringLiteral("Load Sample Data"), [this] { app_.actions().loadSampleData(); }}});
    content_->addWidget(onGlass(emptyCatalog_, 20));
    allClearPanel_ = new GlassPanel(nullptr, 20, false);
    new QVBoxLayout(allClearPanel_);
    allClearPanel_->layout()->setContentsMargins(0, 0, 0, 0);
    content_->addWidget(allClearPanel_);
    problemBox_ = new QWidget;
    problemLayout_ = new QVBoxLayout(problemBox_);
    problemLayout_->setContentsMargins(ui.zi(2), ui.zi(2), ui.zi(2), ui.zi(2));
    problemLayout_->setSpacing(ui.zi(8));
    problemLayout_->addStretch(1);
    problemScroll_ = clearScroll(problemBox_);
    content_->addWidget(problemScroll_);
    songList_ = new SongHealthList(app, expandedSongs_);
    content_->addWidget(songList_);
    waiting_ = label(QStringLiteral("Checking your catalog…"), 12);
    static_cast<QLabel*>(waiting_)->setAlignment(Qt::AlignCenter);
    content_->addWidget(waiting_);
    column->addWidget(content_, 1);

    CatalogStore& store = app.store();
    // The tiles count the whole catalogue: a focus or a search leaves them as they are.
    connect(&store, &CatalogStore::changed, this, [this] {
        countsDirty_ = true;
        refresh_.request();
    });
    connect(&store.health(), &HealthCache::changed, this, [this] {
        countsDirty_ = true;
        refresh_.request();
    });
    connect(&app.state(), &AppState::healthFocusChanged, this, [this] { refresh_.request(); });
    connect(&app.state(), &AppState::searchChanged, this, [this] { refresh_.request(); });
    store.health().warm();
    refresh();
}

HealthScreen::Page HealthScreen::page() const { return Page(content_->currentIndex()); }

void HealthScreen::setByProblem(bool on) {
    if (byProblem_ == on) return;
    byProblem_ = on;
    refresh_.request();
}

void HealthScreen::setHidePerfect(bool on) {
    if (hidePerfect_ == on) return;
    hidePerfect_ = on;
    hidePerfectToggle_->setChecked(on);
    refresh_.request();
}

void HealthScreen::toggleKind(HealthKind kind) {
    if (!expandedKinds_.erase(kind)) expandedKinds_.insert(kind);
    refresh_.request();
}

void HealthScreen::refreshNow() { refresh_.flush(); }

QList<ProblemCard*> HealthScreen::cards() const {
    QList<ProblemCard*> out;
    for (int i = 0; i < problemLayout_->count(); ++i)
        if (auto* card = qobject_cast<ProblemCard*>(problemLayout_->itemAt(i)->widget())) out.append(card);
    return out;
}

void HealthScreen::refresh() {
    CatalogStore& store = app_.store();
    const AppState& state = app_.state();
    const std::optional<Severity> focus = state.healthFocus();
    const Theme& theme = themed_.theme();

    byProblemButton_->setProminent(byProblem_);
    bySongButton_->setProminent(!byProblem_);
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
        const bool marked = focus == spec.severity;
        tile->setDetail(marked ? QStringLiteral("Showing these · click to clear")
                               : QString::fromUtf8(spec.label) + QStringLiteral(" · click to see"));
        tile->setMark(marked ? std::optional(HealthWidgets::severityColor(spec.severity, theme)) : std::nullopt);
    }
    average_->setText(HealthFigures::averageLine(qsizetype(store.songs().size())));

    if (!store.health().ready() && !store.songs().empty()) {
        // The first pass over the catalogue runs on the pool; health().changed brings it here.
        store.health().warm();
        ring_->clearScore();
        verdict_->setText(QStringLiteral("Checking…"));
        for (MarkTile* tile : tiles_) tile->setValue(QStringLiteral("—"));
        countsDirty_ = true;
        content_->setCurrentWidget(waiting_);
        return;
    }
    const int score = store.health().catalogScore();
    ring_->setScore(score);
    verdict_->setText(HealthFigures::verdict(score));
    const HealthBySong& health = store.health().bySong();
    if (countsDirty_) {
        const HealthFigures::Counts counts = HealthFigures::countAll(health);
        for (const TileSpec& spec : kTiles)
            tiles_[size_t(spec.severity)]->setValue(QString::number(counts.of(spec.severity)));
        countsDirty_ = false;
    }

    if (store.songs().empty()) {
        content_->setCurrentIndex(int(Page::emptyCatalog));
        return;
    }
    const QString query = state.search().toLower();
    const std::vector<const HealthIssue*> issues = HealthFigures::filtered(health, focus, query, store);
    if (issues.empty()) {
        showAllClear(HealthFigures::allClearMessage(focus));
        return;
    }
    if (byProblem_) {
        rebuildCards(issues);
        content_->setCurrentWidget(problemScroll_);
    } else {
        songList_->songModel()->setEntries(
            HealthFigures::songEntries(store.songs(), health, focus, query, hidePerfect_));
        content_->setCurrentWidget(songList_);
    }
}

void HealthScreen::rebuildCards(const std::vector<const HealthIssue*>& issues) {
    for (ProblemCard* card : cards()) {
        problemLayout_->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    int at = 0;
    for (HealthFigures::ProblemGroup& group : HealthFigures::groups(issues)) {
        const HealthKind kind = group.kind;
        auto* card = new ProblemCard(app_, std::move(group), expandedKinds_.count(kind) != 0);
        connect(card, &ProblemCard::toggled, this, &HealthScreen::toggleKind);
        problemLayout_->insertWidget(at++, card);
    }
}

void HealthScreen::showAllClear(const QString& message) {
    if (!allClear_ || allClearMessage_ != message) {
        delete allClear_;
        allClear_ = new EmptyState(QStringLiteral("checkmark.seal.fill"), QStringLiteral("All clear"), message);
        allClearPanel_->layout()->addWidget(allClear_);
        allClearMessage_ = message;
    }
    content_->setCurrentWidget(allClearPanel_);
}

void HealthScreen::exportMissingMetadata() {
    CatalogStore& store = app_.store();
    if (!store.health().ready()) store.health().bySong();  // a report needs every song's issues
    const CatalogSnapshotPtr snapshot = store.snapshot();
    const HealthBySong health = store.health().bySong();
    app_.actions().exportText(
        [snapshot, health] { return CatalogTools::missingMetadataCSV(*snapshot, health); },
        QStringLiteral("Cadenzo Missing Metadata ") + app_.actions().stamp() + QStringLiteral(".csv"));
}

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

void HealthScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // One row gives the card two shares and each tile one; below about 190 points a share, the
    // tiles' titles and the verdict are cut short.
    const bool stacked = width() < app_.ui().zi(1000);
    if (stacked != scoresStacked_) placeScores(stacked);
}
