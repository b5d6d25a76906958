/*
 * Registers the inspector with the application's registries. The pane entry pairs a factory for
 * the inspector pane with SongInspector::neededWidth as its width query. Each of the four detail
 * tabs gets a factory that builds it for the given context and parent.
 */
#include "ui/inspector/inspector_ui.h"

#include "app/core/app_context.h"
#include "ui/inspector/credits_tab.h"
#include "ui/inspector/lyrics_tab.h"
#include "ui/inspector/overview_tab.h"
#include "ui/inspector/publishing_tab.h"
#include "ui/inspector/song_inspector.h"

namespace InspectorUI {

void install(AppContext& app) {
    app.panes().set(Panes::inspector,
                    {[](AppContext& context, QWidget* parent) { return new InspectorPane(context, parent); },
                     &SongInspector::neededWidth});
    InspectorTabs& tabs = app.inspectorTabs();
    tabs.set(DetailTab::overview,
             [](AppContext& context, const QString&, QWidget* parent) { return new OverviewTab(context, parent); });
    // Only the Credits tab uses the song id passed in by the tab registry; the other three
    // factories ignore it.
    tabs.set(DetailTab::credits, [](AppContext& context, const QString& songId, QWidget* parent) {
        return new CreditsTab(context, songId, parent);
    });
    tabs.set(DetailTab::publishing,
             [](AppContext& context, const QString&, QWidget* parent) { return new PublishingTab(context, parent); });
    tabs.set(DetailTab::lyrics,
             [](AppContext& context, const QString&, QWidget* parent) { return new LyricsTab(context, parent); });
}

}  // namespace InspectorUI
