#pragma once

#include <QSet>
#include <QWidget>

#include "app/core/coalescer.h"
#include "ui/kit/themed.h"
#include "ui/releases/releases_list.h"

class AppContext;
class EmptyState;
class QListView;
class QSplitter;
class QStackedWidget;
class ReleaseCardDelegate;
class ReleaseCardsModel;
class ReleaseEditor;
class SectionTitle;
class NeonButton;
struct StoreChange;

// The "Releases" section: release cards (following the window's search, newest date
// first) beside the editor of the chosen release, or a panel that offers the first
// release when there are none. The list gives way (down to its least width) before the
// editor is narrower than it wants to be. The chosen release is the application state's, so the
// "New Release" command and reveals open it here.
//
// The cards follow the store's notices by release id, once per turn of the event loop
// (the Coalescer): each release named is re-placed in the list, a change of tracks or
// songs repaints the cards in view (their texts are made as they are painted), and only
// a new search or a change of the whole catalogue resets the list.
class ReleasesScreen : public QWidget {
    Q_OBJECT

public:
    explicit ReleasesScreen(AppContext& app, QWidget* parent = nullptr);

    ReleaseCardsModel* cards() const { return cards_; }
    const ReleaseRows& rows() const { return rows_; }
    // Follows the notices waiting for the end of this turn now (tests, benchmarks).
    void flush() { follow_.flush(); }
    QListView* list() const { return list_; }
    SectionTitle* title() const { return title_; }
    NeonButton* newButton() const { return new_; }
    // The editor of the chosen release, or null while "Select a release" shows.
    ReleaseEditor* editor() const { return editor_; }
    // "empty" (no releases), "select" or "editor".
    QString showing() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The editor's wanted width, in design points, and the list's least and greatest
    // widths, in pixels.
    static constexpr double editorWanted = 560;
    static constexpr int listLeast = 280, listMost = 520;

    // Narrows the list, down to its least width, while the editor has less than it wants.
    void giveEditorRoom();
    void followStore(const StoreChange& change);
    void followPending();
    void followSearch();
    void showPage();
    void followSelection();
    void applyMetrics();

    AppContext& app_;
    ReleaseRows rows_;
    ReleaseCardsModel* cards_;
    ReleaseCardDelegate* delegate_;
    SectionTitle* title_;
    NeonButton* new_;
    QListView* list_;
    QWidget* listPanel_;
    QStackedWidget* editorStack_;
    EmptyState* select_;
    ReleaseEditor* editor_ = nullptr;
    QSplitter* split_;
    QWidget* emptyPanel_;
    QStackedWidget* content_;
    // Notices waiting for the end of the turn: the releases they name, and whether the
    // whole catalogue or the tracks and songs the cards show changed.
    QSet<QString> pendingReleases_;
    bool pendingAll_ = false;
    bool pendingCards_ = false;
    Coalescer follow_;
    kit::Themed themed_;
};

// Hands the releases screen to the application's registry.
namespace ReleasesUI {
void install(AppContext& app);
}
