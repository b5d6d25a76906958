/*
 * Fills the application's two registries so the inspector can build record views later without
 * knowing their classes. install stores capture-free lambdas: each receives its AppContext, song
 * id or record when the registry calls it, so nothing is built during install. Four lambdas make a
 * song's tabs and two open editor dialogs. The deal card hooks forward to DealCardPaint, with the
 * song line computed once and handed back to height and paint, so a card is measured and drawn
 * with the same text.
 */
#include "ui/inspector/records/inspector_tabs.h"

#include "app/core/app_context.h"
#include "app/core/toast_board.h"
#include "ui/inspector/records/deal_card.h"
#include "ui/inspector/records/deal_editor.h"
#include "ui/inspector/records/files_tab.h"
#include "ui/inspector/records/royalty_editor.h"
#include "ui/inspector/records/samples_tab.h"
#include "ui/inspector/records/song_royalties_tab.h"
#include "ui/inspector/records/song_sync_tab.h"

namespace RecordTabsUI {

void install(AppContext& app) {
    InspectorTabs& tabs = app.inspectorTabs();
    // Each factory returns a new, parented widget for one song, so every song opened in the
    // inspector gets its own tab instance.
    tabs.set(DetailTab::samples, [](AppContext& context, const QString& songId, QWidget* parent) {
        return new SamplesTab(context, songId, parent);
    });
    tabs.set(DetailTab::sync, [](AppContext& context, const QString& songId, QWidget* parent) {
        return new SongSyncTab(context, songId, parent);
    });
    tabs.set(DetailTab::royalties, [](AppContext& context, const QString& songId, QWidget* parent) {
        return new SongRoyaltiesTab(context, songId, parent);
    });
    tabs.set(DetailTab::files, [](AppContext& context, const QString& songId, QWidget* parent) {
        return new FilesTab(context, songId, parent);
    });
    RecordSheets& sheets = app.recordSheets();
    // The editors get the store, services and toasts taken from the context at call time, not from
    // the app captured here.
    sheets.royaltyLine = [](AppContext& context, const RoyaltyEntry& line, QWidget* parent) -> QDialog* {
        return new RoyaltyEditor(context.store(), context.services(), context.toasts(), line, parent);
    };
    sheets.syncDeal = [](AppContext& context, const SyncDeal& deal, QWidget* parent) -> QDialog* {
        return new DealEditor(context.store(), context.services(), context.toasts(), deal, parent);
    };
    // The true argument is passed on to DealCardPaint::content, and only the songLine field of the
    // result is kept.
    sheets.dealCard.songLine = [](const CatalogReader& catalog, const SyncDeal& deal) {
        return DealCardPaint::content(deal, true, catalog).songLine;
    };
    sheets.dealCard.outset = [](double zoom) { return DealCardPaint::outset(zoom); };
    // Width and zoom come from the caller; the deal and its precomputed song line are paired into
    // one value before measuring.
    sheets.dealCard.height = [](const SyncDeal& deal, const QString& songLine, double width, double zoom) {
        return DealCardPaint::height({deal, songLine}, width, zoom);
    };
    sheets.dealCard.paint = [](QPainter& p, const QRectF& card, const SyncDeal& deal, const QString& songLine,
                               double hover, const Theme& theme, double zoom) {
        DealCardPaint::paint(p, card, {deal, songLine}, hover, theme, zoom);
    };
}

}  // namespace RecordTabsUI
