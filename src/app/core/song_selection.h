#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

#include "model/detail_tab.h"

// The songs selected in the library, shared by the song table, the inspector, the
// status bar and the menu commands. Main thread only.
//
// Every write of the ids (also of an equal set) runs one rule, in this order:
//   1. the ids are stored;
//   2. unless the song table is writing (tableIsSelecting), the nonce goes up by one,
//      which tells the table to apply a selection made elsewhere (scrolling to it);
//   3. the inspector draft is asked to show the primary song (or none): it saves a
//      pending edit of the song shown so far and loads the new one;
//   4. changed(fromTable) is emitted once, so observers find the draft already loaded.
//
// The song table writes its own selection like this:
//     selection.setTableIsSelecting(true); selection.setIds(ids); selection.setTableIsSelecting(false);
// (or with SongSelection::TableWrite, which does the same for a scope).
class SongSelection : public QObject {
    Q_OBJECT

public:
    // `showPrimary` is step 3 (the application hands in its draft's show()).
    explicit SongSelection(std::function<void(const std::optional<QString>&)> showPrimary = {},
                           QObject* parent = nullptr);
    ~SongSelection() override;

    // The instance of the running application (AppContext installs it).
    static SongSelection& shared();
    static void setShared(SongSelection* selection);

    const QSet<QString>& ids() const { return ids_; }
    void setIds(const QSet<QString>& ids);
    void clear() { setIds({}); }

    // The one selected id when exactly one song is selected; none otherwise.
    std::optional<QString> primary() const;
    bool isEmpty() const { return ids_.isEmpty(); }
    qsizetype count() const { return ids_.size(); }

    // The name of the command that deletes `count` selected songs, alike in the menu bar, the
    // context menu and the selection panel: "Delete Song…" for one (or none), else
    // "Delete 20 Songs…".
    static QString deleteTitle(qsizetype count);

    // Goes up by one with every write made outside the song table.
    quint64 nonce() const { return nonce_; }

    // Set by the song table while it writes its own selection; announces nothing.
    bool tableIsSelecting() const { return tableIsSelecting_; }
    void setTableIsSelecting(bool on) { tableIsSelecting_ = on; }

    // Marks the writes of a scope as the table's own.
    class TableWrite {
    public:
        explicit TableWrite(SongSelection& selection) : selection_(selection), was_(selection.tableIsSelecting()) {
            selection_.setTableIsSelecting(true);
        }
        ~TableWrite() { selection_.setTableIsSelecting(was_); }
        TableWrite(const TableWrite&) = delete;
        TableWrite& operator=(const TableWrite&) = delete;

    private:
        SongSelection& selection_;
        bool was_;
    };

signals:
    // After every write, once the draft shows the primary song. `fromTable` is true when
    // the song table wrote (the nonce did not move).
    void changed(bool fromTable);

private:
    std::function<void(const std::optional<QString>&)> showPrimary_;
    QSet<QString> ids_;
    quint64 nonce_ = 0;
    bool tableIsSelecting_ = false;
};

// The inspector's current tab, shared so that any screen can open the inspector on a
// tab (a health issue names the tab where it is fixed). Not stored between runs.
class InspectorTabState : public QObject {
    Q_OBJECT

public:
    explicit InspectorTabState(QObject* parent = nullptr);
    ~InspectorTabState() override;

    static InspectorTabState& shared();
    static void setShared(InspectorTabState* state);

    DetailTab tab() const { return tab_; }
    // Announces only a change.
    void setTab(DetailTab tab);

signals:
    void tabChanged();

private:
    DetailTab tab_ = DetailTab::overview;
};
