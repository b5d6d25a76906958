/*
 * Shows the sync pipeline board: header controls, four stat tiles, and a stack holding either an
 * empty state or a sideways-scrolling row of stage columns. rebuild does all the work: it
 * recomputes board_ from the media choice and window search, fills the tiles, picks the empty
 * state or the board, adds or removes columns to match the visible stages, and refills every
 * column's cards. Control changes call rebuild directly, while currency preference changes and
 * store changes to deals or songs go through refresh_. During a drag, columns report hover and
 * drop to this screen, which tracks the targeted stage in targeted_ and moves the dropped deal in
 * the store.
 */
#include "ui/sync/sync_board_screen.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/core/catalog_actions.h"
#include "app/core/services.h"
#include "model/fmt.h"
#include "model/vocab.h"
#include "store/catalog_store.h"
#include "store/prefs.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/kit/menu_text.h"
#include "ui/kit/screen_header.h"
#include "ui/kit/screen_page.h"
#include "ui/sync/sync_board_model.h"
#include "ui/sync/sync_column.h"

SyncBoardScreen::SyncBoardScreen(AppContext& app, QWidget* parent)
    : QWidget(parent),
      app_(app),
      media_(new QComboBox),
      showPassed_(NeonButton::make(QStringLiteral("Show Passed"), false)),
      newDeal_(NeonButton::make(QStringLiteral("New Deal"), true, QStringLiteral("plus"))),
      empty_(new EmptyState(QStringLiteral("film.stack"), QStringLiteral("Add songs first"),
                            QStringLiteral("Sync deals are attached to songs. Add a song or load the sample catalog to "
                                           "start pitching."),
                            nullptr,
                            {{QStringLiteral("New Song"), [&app] { app.actions().newSong(); }},
                             {QStringLiteral("Load Sample Data"), [&app] { app.actions().loadSampleData(); }}})),
      emptyPanel_(new GlassPanel(nullptr, 20, false)),
      board_widget_(new QWidget),
      boardScroller_(new QScrollArea),
      columnRow_(new QHBoxLayout(board_widget_)),
      content_(new QStackedWidget),
      refresh_([this] { rebuild(); }),
      themed_(this, [this] { applyMetrics(); }) {
    // The first choice is allMedia, matching the filter's default of no media restriction.
    media_->addItems(QStringList{SyncBoard::allMedia} + Vocab::mediaTypes());
    // As wide as its longest choice at every zoom.
    media_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    media_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Checkable so its checked state tells rebuild whether the Passed column is shown.
    showPassed_->setCheckable(true);
    connect(media_, &QComboBox::currentTextChanged, this, [this] { rebuild(); });
    connect(showPassed_, &QAbstractButton::toggled, this, [this](bool on) {
        // The button looks prominent exactly while Passed deals are shown.
        showPassed_->setProminent(on);
        rebuild();
    });
    // A deal started from the header always begins in "Pitched".
    connect(newDeal_, &QAbstractButton::clicked, this, [this] { newDeal(QStringLiteral("Pitched")); });

    auto* header = new ScreenHeader(
        new SectionTitle(QStringLiteral("Sync Pipeline"), nullptr,
                         QStringLiteral("Drag deals between stages: pitched → quoted → licensed → paid")));
    header->addControl(media_);
    header->addControl(showPassed_);
    header->addControl(newDeal_);

    // Each entry is a title, a detail and an icon. rebuild fills tiles by index, so the order must
    // stay: negotiation, licensed, paid, win rate.
    const std::array<std::array<const char*, 3>, 4> specs{{{"In negotiation", "Pitched and quoted fees", "paperplane"},
                                                           {"Licensed", "Signed, awaiting payment", "signature"},
                                                           {"Paid", "Collected sync fees", "banknote"},
                                                           {"Win rate", "", "trophy"}}};
    for (size_t i = 0; i < specs.size(); ++i) {
        tiles_[i] = new StatTile(QString::fromUtf8(specs[i][0]), {}, nullptr, QString::fromUtf8(specs[i][1]),
                                 QString::fromUtf8(specs[i][2]));
    }
    (new QVBoxLayout(emptyPanel_))->addWidget(empty_);
    columnRow_->setContentsMargins(0, 0, 0, 0);
    // Columns never shrink below their minimum size (stage names and card texts whole, two
    // cards in view at any zoom): a window too small for them scrolls the board. The cards
    // scroll up and down inside their columns.
    boardScroller_->setWidget(board_widget_);
    boardScroller_->setWidgetResizable(true);
    boardScroller_->setFrameShape(QFrame::NoFrame);
    boardScroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A row of stages meant to scroll: what a layout check takes for a form too wide.
    boardScroller_->setProperty("scrollsSideways", true);
    boardScroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    boardScroller_->viewport()->setAutoFillBackground(false);
    board_widget_->setAutoFillBackground(false);
    // The empty panel goes in first and the board second; rebuild switches between them by widget.
    content_->addWidget(emptyPanel_);
    content_->addWidget(boardScroller_);

    // At a large zoom in a small window the page scrolls rather than squeeze the board.
    auto* page = new ScreenPage;
    page->addPart(header);
    page->addPart(new TileRow(QList<StatTile*>(tiles_.begin(), tiles_.end())));
    page->setContent(content_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);

    connect(&app_.state(), &AppState::searchChanged, this, [this] { rebuild(); });
    connect(&Prefs::shared(), &Prefs::changed, this, [this](const QString& key) {
        // Only the currency preference affects this screen; other keys are ignored.
        if (key == QLatin1String(Prefs::currencyKey)) refresh_.request();
    });
    connect(&app_.store(), &CatalogStore::changed, this, [this](const StoreChange& change) {
        // Store changes to other record kinds leave the board as it is.
        if (change.touches(RecordKind::syncDeals) || change.touches(RecordKind::songs)) refresh_.request();
    });
    applyMetrics();
    rebuild();
}

void SyncBoardScreen::applyMetrics() {
    columnRow_->setSpacing(themed_.zi(10));
    fitBoardHeight();
}

// Adds the horizontal scrollbar's height so that, when it appears, it does not cover the bottom of
// the cards.
void SyncBoardScreen::fitBoardHeight() {
    // The board shows its columns' least (two cards each) without scrolling up and down
    // itself: a window too short for that scrolls the page.
    boardScroller_->setMinimumHeight(board_widget_->minimumSizeHint().height() +
                                     boardScroller_->horizontalScrollBar()->sizeHint().height());
}

// Null when the stage has no column, for example "Passed" while it is hidden.
SyncColumn* SyncBoardScreen::column(const QString& stage) const {
    for (SyncColumn* column : columns_)
        if (column->stage() == stage) return column;
    return nullptr;
}

void SyncBoardScreen::rebuild() {
    CatalogStore& store = app_.store();
    const QString currency = Prefs::currency();
    // board_ holds store positions; the tiles and every column below read from it.
    board_ = SyncBoard::deals(store, {media_->currentText(), app_.state().search()});

    const auto money = [&](const QStringList& stages) {
        return Fmt::compactMoney(SyncBoard::feeSum(store, board_, stages, currency), currency);
    };
    // The negotiation tile sums both the Pitched and Quoted stages.
    tiles_[0]->setValue(money({QStringLiteral("Pitched"), QStringLiteral("Quoted")}));
    tiles_[1]->setValue(money({QStringLiteral("Licensed")}));
    tiles_[2]->setValue(money({QStringLiteral("Paid")}));
    const SyncBoard::WinRate rate = SyncBoard::winRate(store, board_);
    tiles_[3]->setValue(rate.value());
    tiles_[3]->setDetail(rate.detail());

    // The empty state depends only on whether any song exists, not on deals or the current filter.
    QWidget* shown = store.songs().empty() ? emptyPanel_ : static_cast<QWidget*>(boardScroller_);
    if (content_->currentWidget() != shown) content_->setCurrentWidget(shown);

    // The columns of the visible stages, in order.
    const QStringList stages = SyncBoard::visibleStages(showPassed_->isChecked());
    // Columns of stages no longer shown are deleted; erase returns the next valid iterator.
    for (auto it = columns_.begin(); it != columns_.end();)
        if (!stages.contains((*it)->stage())) {
            delete *it;
            it = columns_.erase(it);
        } else {
            ++it;
        }
    // Kept columns stay in place. A missing stage's column is inserted at its index in stages, so
    // columns_ and the layout keep stage order.
    for (qsizetype i = 0; i < stages.size(); ++i) {
        if (column(stages[i])) continue;
        SyncColumn::Hooks hooks;
        hooks.entered = [this](const QString& s) { hoverEntered(s); };
        hooks.left = [this](const QString& s) { hoverLeft(s); };
        hooks.dropped = [this](const QString& s, const QString& text) { dropped(s, text); };
        hooks.clicked = [this](const SyncDeal& deal) { edit(deal); };
        hooks.add = [this](const QString& s) { newDeal(s); };
        // The menu deletes itself once closed, so each right-click creates a fresh one.
        hooks.menu = [this](const SyncDeal& deal, const QPoint& at) {
            QMenu* menu = cardMenu(deal, this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(at);
        };
        auto* added = new SyncColumn(stages[i], app_.recordSheets().dealCard, std::move(hooks));
        columns_.insert(columns_.begin() + i, added);
        columnRow_->insertWidget(int(i), added, 1);
    }

    // Song lines are looked up once per song, not per card.
    const auto& songLineOf = app_.recordSheets().dealCard.songLine;
    // Keyed by song id, so deals on the same song share one looked-up line; with no songLine
    // function set, the line is empty.
    QHash<RecordId, QString> songLines;
    const std::vector<const SyncDeal*> all = store.syncDeals().pointers();
    for (SyncColumn* column : columns_) {
        const std::vector<qsizetype> deals = SyncBoard::column(store, board_, column->stage());
        std::vector<SyncCard> cards;
        cards.reserve(deals.size());
        for (const qsizetype at : deals) {
            const SyncDeal& deal = *all[size_t(at)];
            auto line = songLines.find(deal.songId);
            if (line == songLines.end())
                line = songLines.insert(deal.songId, songLineOf ? songLineOf(store, deal) : QString());
            cards.push_back({deal, *line});
        }
        // A column's total covers only its own stage, in the current currency.
        const double sum = SyncBoard::feeSum(store, deals, {column->stage()}, currency);
        column->setCards(std::move(cards), Fmt::compactMoney(sum, currency));
        // A rebuild during a drag keeps the hovered column highlighted.
        column->setHighlighted(targeted_ == column->stage());
    }
    // Card counts change the board's minimum height, so it is refitted after every refill.
    fitBoardHeight();
}

// Exactly one column, the hovered one, is highlighted.
void SyncBoardScreen::hoverEntered(const QString& stage) {
    targeted_ = stage;
    for (SyncColumn* column : columns_) column->setHighlighted(column->stage() == stage);
}

void SyncBoardScreen::hoverLeft(const QString& stage) {
    // A late leave from the column just left never clears the one now hovered.
    if (targeted_ != stage) return;
    targeted_.reset();
    if (SyncColumn* left = column(stage)) left->setHighlighted(false);
}

void SyncBoardScreen::dropped(const QString& stage, const QString& text) {
    // No leave follows a drop: the highlight goes here.
    hoverLeft(stage);
    move(text, stage);
}

// The store's revision number shows whether the move changed anything; when it did not, no arrival
// animation plays.
void SyncBoardScreen::move(const QString& dealId, const QString& stage) {
    const qint64 before = app_.store().revision();
    app_.store().moveDeal(dealId, stage);  // an unknown id or the same stage changes nothing
    if (app_.store().revision() == before) return;
    // The card springs into its new place once the column shows it.
    if (SyncColumn* target = column(stage)) target->list()->delegate()->arrive(dealId);
}

// The new deal takes the primary song from the app state, else the first song, else an empty song
// id.
void SyncBoardScreen::newDeal(const QString& stage) {
    SyncDeal deal;
    deal.stage = stage;
    deal.currency = Prefs::currency();
    const auto& songs = app_.store().songs();
    deal.songId = app_.state().primarySongID().value_or(songs.empty() ? QString() : songs.front().id);
    edit(deal);
}

void SyncBoardScreen::edit(const SyncDeal& deal) {
    const auto& make = app_.recordSheets().syncDeal;
    if (!make) return;
    // Any open editor is closed first, so at most one is open. The factory may be unset or return
    // null, and then nothing opens.
    if (editor_) editor_->close();
    editor_ = make(app_, deal, this);
    if (editor_) editor_->open();
}

// One "Move to" entry per stage other than the deal's current one, including "Passed" whether or
// not its column is shown. Edit and Delete act on the copy of the deal captured when the menu was
// built.
QMenu* SyncBoardScreen::cardMenu(const SyncDeal& deal, QWidget* parent) {
    auto* menu = new QMenu(parent);
    for (const QString& stage : Vocab::syncStages())
        if (stage != deal.stage)
            menu->addAction(kit::menuText(QStringLiteral("Move to ") + stage), this,
                            [this, id = deal.id, stage] { move(id, stage); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Edit Deal…"), this, [this, deal] { edit(deal); });
    menu->addAction(QStringLiteral("Open Song"), this,
                    [this, songId = deal.songId] { app_.state().reveal(songId, DetailTab::sync); });
    menu->addAction(QStringLiteral("Delete Deal"), this, [this, deal] {
        Alert alert;
        alert.message = QStringLiteral("Delete this deal?");
        alert.acceptText = QStringLiteral("Delete");
        alert.destructive = true;
        // The deal is removed only if the user confirms.
        if (app_.services().confirm(alert)) app_.store().remove(deal);
    });
    return menu;
}

bool SyncBoardScreen::showsEmptyState() const { return content_->currentWidget() == emptyPanel_; }

namespace SyncBoardUI {

// Registers a factory, so the screen is built only when the sync section asks for it.
void install(AppContext& app) {
    app.screens().set(AppSection::sync,
                      [](AppContext& context, QWidget* parent) { return new SyncBoardScreen(context, parent); });
}

}  // namespace SyncBoardUI
