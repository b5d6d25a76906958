#pragma once

#include <QWidget>

#include "ui/kit/themed.h"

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
// release when there are none. The chosen release is the application state's, so the
// "New Release" command and reveals open it here. The cards follow the store's change
// notices; a notice that touches no release, track or song costs nothing.
class ReleasesScreen : public QWidget {
    Q_OBJECT

public:
    explicit ReleasesScreen(AppContext& app, QWidget* parent = nullptr);

    ReleaseCardsModel* cards() const { return cards_; }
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
    void followStore(const StoreChange& change);
    void refreshCards();
    void followSelection();
    void applyMetrics();

    AppContext& app_;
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
    kit::Themed themed_;
};

// Hands the releases screen to the application's registry.
namespace ReleasesUI {
void install(AppContext& app);
}
