#include "ui/inspector/records/inspector_tabs.h"

#include "app/core/app_context.h"
#include "ui/inspector/records/files_tab.h"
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
}

}  // namespace RecordTabsUI
