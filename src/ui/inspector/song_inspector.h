#pragma once

#include <QPointer>
#include <QStackedWidget>
#include <QWidget>

#include "model/detail_tab.h"
#include "ui/kit/themed.h"

class AppContext;
class EmptyState;
class GlassPanel;
class InspectorHeader;
class QLabel;
class QScrollArea;
class TabStrip;

namespace LibraryTabs {
// A tab widget carrying this property (true) shows whatever song the inspector draft
// shows, so the inspector keeps it when another song is shown instead of building it
// anew.
inline constexpr char followsDraftProperty[] = "cadenzoFollowsDraft";
}  // namespace LibraryTabs

// The inspector of one song: the header (with a note under it while the song's edits
// could not be saved), the strip of the nine tabs and the chosen tab, which scrolls; a tab narrower than the form's
// width scrolls sideways. Tabs come from the application's registry of inspector tabs (the kit's empty state for a tab
// not built yet), built for the shown song; the chosen tab stays when the song changes.
class SongInspector : public QWidget {
    Q_OBJECT

public:
    // The width the tab content is laid out for, at zoom 1.
    static constexpr double formWidth = 420;
    // formWidth × zoom, but at least 360.
    static double neededWidth(double zoom);

    explicit SongInspector(AppContext& app, QWidget* parent = nullptr);

    // Shows this song (the draft loads it; a waiting edit of the previous one is saved).
    void show(const QString& songId);
    const QString& songId() const { return songId_; }

    InspectorHeader* header() const { return header_; }
    // The note under the header while the shown song's edits could not be saved.
    QWidget* unsavedNote() const { return unsavedNote_; }
    QString unsavedText() const;
    TabStrip* tabStrip() const { return strip_; }
    QScrollArea* tabArea() const { return area_; }
    QWidget* currentTab() const { return tab_; }

private:
    void buildTab();
    void applyMetrics();
    void followUnsaved();

    AppContext& app_;
    QString songId_;
    // Everything scrolls together only when the pane is too short for header and tabs.
    QScrollArea* outer_;
    QWidget* column_;
    InspectorHeader* header_;
    QWidget* unsavedNote_;
    QLabel* unsavedLabel_;
    TabStrip* strip_;
    QWidget* divider_;
    QScrollArea* area_;
    QWidget* host_;
    QPointer<QWidget> tab_;
    DetailTab builtTab_ = DetailTab::overview;
    QString builtFor_;
    kit::Themed themed_;
};

// The pane beside the song table: the song inspector for one selected song the
// catalogue has, the multi-selection panel for two or more selected songs, otherwise a
// request to choose a song. Leaving the inspector writes the draft's waiting edit.
class InspectorPane : public QStackedWidget {
    Q_OBJECT

public:
    explicit InspectorPane(AppContext& app, QWidget* parent = nullptr);
    ~InspectorPane() override;

    SongInspector* inspector() const { return inspector_; }
    // The panel registered for several selected songs (Panes::multiSelection), while shown.
    QWidget* multiPanel() const;
    EmptyState* emptyState() const { return empty_; }
    bool showsInspector() const;
    bool showsMultiPanel() const;

private:
    void follow();

    AppContext& app_;
    GlassPanel* inspectorPage_;
    GlassPanel* multiPage_;
    QScrollArea* multiScroll_;  // the panel scrolls in a pane too short for it
    GlassPanel* emptyPage_;
    SongInspector* inspector_;
    QPointer<QWidget> multi_;
    EmptyState* empty_;
};
