/*
 * Shows the release cards beside an editor for the chosen release, or an empty panel when the
 * catalogue has no releases. Store notices collect in the pending fields, and the Coalescer
 * handles them once per turn in followPending. That step re-places or rebuilds rows_ through the
 * cards model, then refreshes the page and the editor. The chosen release lives in the application
 * state. followSelection reads it and keeps at most one ReleaseEditor in the editor stack,
 * replacing it only when the id changes. After each resize, ResizedSplitter calls giveEditorRoom,
 * so the list narrows before the editor gets less than it wants.
 */
#include "ui/releases/releases_screen.h"

#include <QListView>
#include <QResizeEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <functional>

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/core/catalog_actions.h"
#include "store/catalog_store.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/kit/panels.h"
#include "ui/kit/screen_glass.h"
#include "ui/kit/screen_header.h"
#include "ui/kit/thumbnail_cache.h"
#include "ui/releases/releases_cards.h"
#include "ui/releases/releases_editor.h"

namespace {

// A splitter that says when it has shared out a new size between its panes.
class ResizedSplitter : public QSplitter {
public:
    ResizedSplitter(Qt::Orientation orientation, std::function<void()> resized)
        : QSplitter(orientation), resized_(std::move(resized)) {}

protected:
    // The base class shares out the new size first, so the callback sees the panes' new widths.
    void resizeEvent(QResizeEvent* event) override {
        QSplitter::resizeEvent(event);
        resized_();
    }

private:
    std::function<void()> resized_;
};

}  // namespace

ReleasesScreen::ReleasesScreen(AppContext& app, QWidget* parent)
    : QWidget(parent),
      app_(app),
      cards_(new ReleaseCardsModel(rows_, app.store(), this)),
      title_(new SectionTitle(QStringLiteral("Releases"))),
      new_(NeonButton::make(QStringLiteral("New Release"), true, QStringLiteral("plus"))),
      list_(new QListView),
      editorStack_(new QStackedWidget),
      select_(new EmptyState(QStringLiteral("hand.point.left.fill"), QStringLiteral("Select a release"),
                             QStringLiteral("Choose a release to edit its details and tracklist."))),
      split_(new ResizedSplitter(Qt::Horizontal, [this] { giveEditorRoom(); })),
      content_(new QStackedWidget),
      follow_([this] { followPending(); }),
      themed_(this, [this] { applyMetrics(); }) {
    delegate_ = new ReleaseCardDelegate(*cards_, app.ui(), app.thumbnails(), list_);
    auto* header = new ScreenHeader(title_);
    header->addControl(new_);
    connect(new_, &QAbstractButton::clicked, this, [this] { app_.actions().newRelease(); });

    list_->setModel(cards_);
    list_->setItemDelegate(delegate_);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMouseTracking(true);
    list_->setUniformItemSizes(true);
    // The view keeps no selection of its own: the delegate paints the chosen card from the
    // application state, and a click only sets that state, which then reaches followSelection.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->viewport()->setAutoFillBackground(false);
    list_->setAttribute(Qt::WA_TranslucentBackground);
    QPalette clear = list_->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    list_->setPalette(clear);
    connect(list_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        app_.state().setSelectedReleaseID(index.data(Qt::UserRole).toString());
    });
    // A thumbnail that finishes loading repaints the visible cards so they pick it up.
    connect(&app.thumbnails(), &ThumbnailCache::ready, list_->viewport(), qOverload<>(&QWidget::update));
    listPanel_ = ScreenGlass::around(list_, 16);
    listPanel_->setMinimumWidth(listLeast);
    listPanel_->setMaximumWidth(listMost);

    editorStack_->addWidget(select_);
    auto* editorPanel = ScreenGlass::around(editorStack_, 16);
    editorPanel->setMinimumWidth(480);
    split_->addWidget(listPanel_);
    split_->addWidget(editorPanel);
    split_->setChildrenCollapsible(false);
    // Stretch factor 1 on the editor pane (index 1) sends any extra width to the editor, while the
    // list stays within listLeast and listMost.
    split_->setStretchFactor(1, 1);

    emptyPanel_ = ScreenGlass::around(
        new EmptyState(QStringLiteral("opticaldisc"), QStringLiteral("No releases yet"),
                       QStringLiteral("Group your songs into singles, EPs and albums with UPCs, catalog numbers, dates "
                                      "and tracklists."),
                       nullptr, {{QStringLiteral("New Release"), [this] { app_.actions().newRelease(); }}}),
        20);
    content_->addWidget(split_);
    content_->addWidget(emptyPanel_);

    auto* column = new QVBoxLayout(this);
    column->addWidget(header);
    column->addWidget(content_, 1);

    connect(&app.store(), &CatalogStore::changed, this, &ReleasesScreen::followStore);
    connect(&app.state(), &AppState::searchChanged, this, &ReleasesScreen::followSearch);
    connect(&app.state(), &AppState::selectedReleaseChanged, this, &ReleasesScreen::followSelection);
    // The first fill runs inside a reset, and the search is set before the rebuild, so the first
    // rows already match the window's search.
    cards_->reset([this] {
        rows_.setSearch(app_.state().search());
        rows_.rebuild(app_.store());
    });
    // Picks the page and the editor for the current store and state; showEvent runs
    // followSelection again because the first release may only be chosen then.
    showPage();
    followSelection();
    applyMetrics();
}

void ReleasesScreen::applyMetrics() {
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setContentsMargins(themed_.ui().pad(18, 14, 18, 10));
    column->setSpacing(themed_.zi(12));
    list_->setSpacing(0);
    listPanel_->layout()->setContentsMargins(themed_.zi(10), themed_.zi(10), themed_.zi(10), themed_.zi(2));
    split_->setHandleWidth(themed_.zi(12));
    // The list's ideal width, within its fixed limits.
    split_->setSizes({std::clamp(themed_.zi(340), listLeast, listMost), std::max(480, width() - themed_.zi(340))});
    // Example at scale 1: zi(340) is 340, inside 280 to 520, so a 1200-wide screen asks for 340
    // and 860; at a scale where zi(340) is 680, the list is clamped to 520. giveEditorRoom then
    // narrows it if the editor still has less than it wants.
    giveEditorRoom();
    // Lays the cards out again so the view measures them at the new metrics.
    list_->doItemsLayout();
}

void ReleasesScreen::giveEditorRoom() {
    const QList<int> sizes = split_->sizes();
    // Nothing to narrow when there are not two panes or the list is already at its least width.
    if (sizes.size() != 2 || sizes[0] <= listLeast) return;
    const int total = sizes[0] + sizes[1];
    // Example with zi(560) = 560: sizes 400 and 400 give a total of 800, so 800 − 560 = 240,
    // raised to 280, and the list becomes 280 with 520 for the editor. Sizes 400 and 600 give 440,
    // and min keeps 400. The list is only narrowed here, never widened.
    const int list = std::min(sizes[0], std::max(listLeast, total - themed_.zi(editorWanted)));
    if (list != sizes[0]) split_->setSizes({list, total - list});
}

void ReleasesScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Choose the first listed release when none is chosen.
    AppState& state = app_.state();
    if (!state.selectedReleaseID() && cards_->rowCount() > 0) state.setSelectedReleaseID(cards_->idAt(0));
    // Runs even when no release was chosen above, so the editor always matches the state on
    // showing.
    followSelection();
}

void ReleasesScreen::followStore(const StoreChange& change) {
    // A whole-catalogue change cannot be followed by id, so it only marks a rebuild.
    if (change.all) {
        pendingAll_ = true;
    } else {
        pendingReleases_.unite(change.releaseIds());
        if (change.touches(RecordKind::tracks) || change.touches(RecordKind::songs)) pendingCards_ = true;
    }
    // The Coalescer is asked only when something is pending; several notices in one turn share one
    // followPending.
    if (pendingAll_ || pendingCards_ || !pendingReleases_.isEmpty()) follow_.request();
}

void ReleasesScreen::followPending() {
    const CatalogStore& store = app_.store();
    // When rows_.wantsRebuild judges the number of named releases too large, the whole list is
    // rebuilt inside one reset instead of re-placing each release.
    if (pendingAll_ || rows_.wantsRebuild(pendingReleases_.size())) {
        cards_->reset([&] {
            // The kept cards are dropped before the rows are rebuilt, inside the same reset.
            cards_->forgetAll();
            rows_.rebuild(store);
        });
    } else if (!pendingReleases_.isEmpty()) {
        // The named releases' kept cards are forgotten first, then rows_.follow re-places each
        // one, with the model passed in.
        cards_->forget(pendingReleases_);
        rows_.follow(store, pendingReleases_, *cards_);
    }
    // Track and song changes alter card texts without moving rows, so only the kept cards are
    // refreshed.
    if (pendingCards_) cards_->refreshKept();
    pendingReleases_.clear();
    pendingAll_ = pendingCards_ = false;
    // Each batch may have emptied the catalogue or deleted the chosen release, so the page and the
    // editor are checked again.
    showPage();
    followSelection();
}

void ReleasesScreen::followSearch() {
    // A new search changes which releases are listed, so the whole list resets.
    cards_->reset([this] { rows_.setSearch(app_.state().search()); });
}

void ReleasesScreen::showPage() {
    const CatalogStore& store = app_.store();
    title_->setSubtitle(ReleasesList::subtitle(qsizetype(store.releases().size())));
    QWidget* page = store.releases().empty() ? emptyPanel_ : static_cast<QWidget*>(split_);
    if (content_->currentWidget() != page) content_->setCurrentWidget(page);
}

void ReleasesScreen::followSelection() {
    const std::optional<QString>& id = app_.state().selectedReleaseID();
    const bool exists = id && app_.store().release(*id).has_value();
    // The cards repaint only when another one is chosen.
    if (const QString chosen = exists ? *id : QString(); chosen != delegate_->selectedId()) {
        delegate_->setSelectedId(chosen);
        list_->viewport()->update();
    }
    if (!exists) {
        // The chosen id is unset or names no release in the store, so the placeholder shows and
        // any editor goes.
        if (editor_) {
            editorStack_->removeWidget(editor_);
            // deleteLater defers the deletion to the event loop, so nothing still running inside
            // the editor is destroyed under it.
            editor_->deleteLater();
            editor_ = nullptr;
        }
        editorStack_->setCurrentWidget(select_);
        return;
    }
    // Same release: the existing editor is kept rather than rebuilt.
    if (editor_ && editor_->releaseId() == *id) return;
    // Another release: a fresh editor.
    if (editor_) {
        editorStack_->removeWidget(editor_);
        editor_->deleteLater();
    }
    editor_ = new ReleaseEditor(app_, *id);
    editorStack_->addWidget(editor_);
    editorStack_->setCurrentWidget(editor_);
    // rowOf gives a negative row when the release is not listed, for example when the search
    // filters it out, and then nothing scrolls.
    if (const int row = cards_->rowOf(*id); row >= 0) list_->scrollTo(cards_->index(row, 0));
}

QString ReleasesScreen::showing() const {
    if (content_->currentWidget() == emptyPanel_) return QStringLiteral("empty");
    return editor_ ? QStringLiteral("editor") : QStringLiteral("select");
}

namespace ReleasesUI {

void install(AppContext& app) {
    // The registry gets a factory rather than a screen, and calls it with its own context and
    // parent.
    app.screens().set(AppSection::releases,
                      [](AppContext& context, QWidget* parent) { return new ReleasesScreen(context, parent); });
}

}  // namespace ReleasesUI
