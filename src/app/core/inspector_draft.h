#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

#include "model/song.h"

class CatalogStore;
struct StoreChange;

// The editable copy of the song shown in the inspector, beside the song as the store
// last held it (`synced`). Every write of the copy that makes it differ from `synced`
// (the update time aside) starts a save after `delay` (350 ms); a further differing
// write restarts that wait, so a burst of typing ends in one save. A waiting save is
// written at once by flush() and by show() of another song; the application flushes
// before every catalogue command, when the main window closes and on quit.
//
// When the store changes the shown song for another reason (an import, a batch, an
// undo, a favourite toggled elsewhere) and the draft holds nothing unsaved, the draft
// takes the stored version. When it does hold unsaved values (a save waits, or the last
// save failed), it keeps them and takes the stored version of every other field, so
// neither change is lost; the next save writes both. Only a song whose id equals
// songID() is ever saved, and a song deleted while its save waited is not written again.
//
// A save that fails (a full disk, another program holding the catalogue) loses nothing:
// the edit stays unsaved, for that song, also while other songs are shown, and comes back
// when the song is shown again. Unsaved edits are tried again every `retryInterval` and
// soon after the store next writes something, until they are saved or their song is
// deleted. The first failure of a song is announced (saveFailed()); unsavedReason() says
// why the last try failed, for the inspector to show.
//
// Main thread only. The draft listens to the store's change notice directly
// (synchronously), so during its own save it sees the stored song before its save
// returns.
class InspectorDraft : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultDelay{350};
    static constexpr std::chrono::milliseconds retryInterval{2000};

    explicit InspectorDraft(CatalogStore& store, std::chrono::milliseconds delay = defaultDelay,
                            QObject* parent = nullptr);
    ~InspectorDraft() override;

    // The instance of the running application (AppContext installs it).
    static InspectorDraft& shared();
    static void setShared(InspectorDraft* draft);

    // Whether `a` differs from its stored copy `b`: always when `b` is none; otherwise
    // every field but the update time counts.
    static bool differs(const Song& a, const std::optional<Song>& b);

    const Song& song() const { return song_; }
    // The editors' write: stores the value, announces songChanged() and schedules a save.
    void setSong(const Song& song);
    // The same for an in-place change of some fields.
    void edit(const std::function<void(Song&)>& change);

    // The id of the song the inspector shows; written only by show().
    const std::optional<QString>& songID() const { return songID_; }
    // The shown song as the store last held it; none while no stored song is shown.
    const std::optional<Song>& synced() const { return synced_; }
    // Whether a delayed save is waiting.
    bool savePending() const { return pending_; }

    // Shows the song with this id (none: no song). The id already shown does nothing;
    // another first writes a waiting save of the current song. An id the store does not
    // have yet loads as soon as the store holds it. A song with unsaved edits shows them.
    void show(const std::optional<QString>& id);
    // Writes a waiting change now (nothing when the copy equals the stored song).
    void flush();

    // Whether any song has edits whose save failed.
    bool hasUnsaved() const { return !unsaved_.isEmpty(); }
    // Why the last save of the song's edits failed, in plain words; none when it has none unsaved.
    std::optional<QString> unsavedReason(const QString& songId) const;
    // The titles of the songs with unsaved edits, as edited.
    QStringList unsavedTitles() const;
    // Why the latest save that failed did (empty when all edits are saved).
    QString latestUnsavedReason() const { return unsaved_.isEmpty() ? QString() : latestReason_; }
    // Tries every unsaved edit again now; stops at the first that fails again.
    void retryUnsaved();
    // Forgets every unsaved edit (the catalogue they were made in has gone).
    void dropUnsaved();

    // `stored` with every field in which `edited` differs from `base` taken from `edited`
    // (the update time aside).
    static Song withLocalEdits(const Song& stored, const Song& edited, const Song& base);

signals:
    // After every write of song(), by an editor or by the draft itself.
    void songChanged();
    // A song's edits became unsaved, were saved at last, or failed again for another reason.
    void unsavedChanged();
    // The first failed save of a song's edits: the whole message for the user, and the song.
    void saveFailed(const QString& message, const QString& songId);

private:
    struct Unsaved {
        Song edited;  // the song as edited
        Song base;    // the stored song the edits were made over
        QString reason;
    };

    void scheduleSave();
    // Writes the song; false when the write failed (the edits are then kept as unsaved).
    bool commit(const Song& song);
    // The write itself; the failure's cause, or none.
    std::optional<QString> write(const Song& song);
    void keepUnsaved(const Song& edited, const Song& base, const QString& reason);
    void forgetUnsaved(const QString& songId);
    void external(const StoreChange& change);

    CatalogStore& store_;
    Song song_;
    std::optional<QString> songID_;
    std::optional<Song> synced_;
    // A save is waiting: true from scheduling until its commit has read the stored song back.
    bool pending_ = false;
    // The draft's own save is under way (its notice is not a change from elsewhere).
    bool committing_ = false;
    QTimer timer_;
    QHash<QString, Unsaved> unsaved_;
    QString latestReason_;
    QTimer retryTimer_;
};
