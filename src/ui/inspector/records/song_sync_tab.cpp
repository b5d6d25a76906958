/*
 * Builds a song's Sync tab: a heading with "Open Pipeline" and "New Deal", a note shown when there
 * are no deals, and one DealCard for each deal the catalogue store holds for the song. refresh()
 * deletes every card and recreates them in the store's order. It runs once at construction and
 * again after any store change that touches sync deals and affects this song. Card clicks and "New
 * Deal" both go through edit(), which returns the visible editor rather than opening a second one.
 */
#include "ui/inspector/records/song_sync_tab.h"

#include <QVBoxLayout>

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/core/services.h"
#include "app/core/toast_board.h"
#include "store/catalog_store.h"
#include "store/prefs.h"
#include "store/store_change.h"
#include "ui/inspector/records/deal_card.h"
#include "ui/inspector/records/deal_editor.h"
#include "ui/inspector/records/record_parts.h"
#include "ui/kit/buttons.h"

SongSyncTab::SongSyncTab(AppContext& app, const QString& songId, QWidget* parent)
    : FormColumn(12, parent),
      app_(app),
      songId_(songId),
      pipeline_(new NeonButton(QStringLiteral("Open Pipeline"), nullptr, false)),
      newDeal_(new NeonButton(QStringLiteral("New Deal"), nullptr, true)),
      empty_(new NoteLabel(QStringLiteral("No sync activity for this song yet. Log pitches here and follow them "
                                          "through to payment."),
                           12)),
      list_(new QWidget),
      themed_(this, [this] { applyMetrics(); }) {
    newDeal_->setSymbol(QStringLiteral("plus"));
    empty_->setWordWrap(true);
    auto* list = new QVBoxLayout(list_);
    list->setContentsMargins(0, 0, 0, 0);
    add(new TabHeading(QStringLiteral("Sync licensing"),
                       QStringLiteral("Placements in film, TV, ads, games and online."), {pipeline_, newDeal_}));
    add(empty_);
    add(list_);
    // This button only switches the app's section; it passes nothing about the song.
    connect(pipeline_, &QAbstractButton::clicked, this, [this] { app_.state().setSection(AppSection::sync); });
    connect(newDeal_, &QAbstractButton::clicked, this, [this] { edit(newDeal()); });
    connect(&app_.store(), &CatalogStore::changed, this, [this](const StoreChange& change) {
        if (change.touches(RecordKind::syncDeals) && change.affects(songId_)) refresh();
    });
    applyMetrics();
    refresh();
}

void SongSyncTab::applyMetrics() {
    empty_->setContentsMargins(themed_.ui().pad(0, 8, 0, 8));
    // The cards keep room around them for their glow; the gap between two stays 12.
    list_->layout()->setSpacing(std::max(0, themed_.zi(12) - 2 * int(DealCardPaint::outset(themed_.zoom()))));
}

QList<DealCard*> SongSyncTab::cards() const { return list_->findChildren<DealCard*>(); }

void SongSyncTab::refresh() {
    QLayout* list = list_->layout();
    // Cards are deleted before the deals are read again, so a deal the store has dropped leaves no
    // card behind.
    while (QLayoutItem* item = list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<SyncDeal> deals = app_.store().syncDealsFor(songId_);
    for (const SyncDeal& deal : deals) {
        auto* card = new DealCard(deal, false, app_.store(), list_);
        connect(card, &DealCard::clicked, this, [this](const SyncDeal& d) { edit(d); });
        list->addWidget(card);
    }
    // The list and the empty note swap on the same test, so exactly one of them is shown.
    list_->setVisible(!deals.isEmpty());
    empty_->setVisible(deals.isEmpty());
}

SyncDeal SongSyncTab::newDeal() const {
    SyncDeal deal;
    const Date now = app_.services().now();
    deal.songId = songId_;
    deal.currency = Prefs::currency();
    // Pitch date and last update both start as the same moment from the services clock.
    deal.datePitched = now;
    deal.updatedAt = now;
    return deal;
}

DealEditor* SongSyncTab::edit(const SyncDeal& deal) {
    // While an editor is visible, a click on another card or on New Deal returns that editor
    // unchanged.
    if (editor_ && editor_->isVisible()) return editor_;  // one sheet at a time
    editor_ = new DealEditor(app_.store(), app_.services(), app_.toasts(), deal, this);
    editor_->open();
    return editor_;
}
