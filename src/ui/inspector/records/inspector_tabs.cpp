#include "ui/inspector/records/inspector_tabs.h"

#include "app/core/app_context.h"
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
    sheets.royaltyLine = [](AppContext& context, const RoyaltyEntry& line, QWidget* parent) -> QDialog* {
        return new RoyaltyEditor(context.store(), context.services(), line, parent);
    };
    sheets.syncDeal = [](AppContext& context, const SyncDeal& deal, QWidget* parent) -> QDialog* {
        return new DealEditor(context.store(), context.services(), deal, parent);
    };
    sheets.dealCard = [](AppContext& context, const SyncDeal& deal, bool showSong, std::function<void()> clicked,
                         QWidget* parent) -> QWidget* {
        auto* card = new DealCard(deal, showSong, context.store(), parent);
        QObject::connect(card, &DealCard::clicked, card, [clicked = std::move(clicked)] { clicked(); });
        return card;
    };
}

}  // namespace RecordTabsUI
