#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/catalog_index.h"
#include "store/catalog_reader.h"
#include "store/catalog_snapshot.h"
#include "store/deleted_bundle.h"
#include "store/health_issue.h"
#include "store/toast.h"

class SQLiteDB;

// The single in-memory catalogue over the database. It loads every record into one
// list per record type, keeps them in step with the database (every change writes the
// row first and changes memory only when the write succeeded), and caches what is
// derived from the lists (lookup index, health per song, catalogue score) until the
// lists change. Confined to the main thread; observers hear of changes through the
// signals below.
//
// Health: the rules live in checks/health, a layer above the store, and reach the
// store through `HealthRules`, handed in by whoever creates it (the application uses
// HealthCheck::rules()). A store without rules reports no issues.
class CatalogStore : public QObject, public CatalogReader {
    Q_OBJECT

public:
    struct HealthRules {
        // The issues of one song, most severe first; reads the store, changes nothing.
        std::function<HealthIssues(const Song&, const CatalogStore&)> issues;
        // Optional: the same for every song at once (the rules may batch their file
        // checks and spread the work over threads while the caller waits); a later
        // song with the same id replaces an earlier one. Without it, `issues` runs
        // song by song.
        std::function<HealthBySong(const CatalogStore&)> issuesOfAll;
    };
    using Clock = std::function<Date()>;

    static const QString appFolderName;  // "Vorlix Cadenzo"
    static constexpr int undoLimit = 20;

    // Creates the folder with its parents, opens `fileName` in it, creates missing
    // tables, columns and indexes and the meta table, and loads every record.
    // Throws StoreError when the folder cannot be made and DBError when the database
    // cannot be opened or prepared; a failed load ends as an error toast instead.
    explicit CatalogStore(const QString& folder = defaultFolder(),
                          const QString& fileName = QStringLiteral("Cadenzo.sqlite"), HealthRules rules = {},
                          QObject* parent = nullptr);
    ~CatalogStore() override;

    static QString defaultFolder();

    // Opens the catalogue in `folder`; when that fails, a temporary catalogue in
    // DataFolder::fallbackFolder() with the toast "Couldn't open your catalog (…).
    // Using a temporary catalog." Throws only when the fallback cannot be opened either.
    static std::unique_ptr<CatalogStore> openOrFallback(const QString& folder, HealthRules rules = {});

    const QString& folder() const { return folder_; }
    QString dbPath() const;
    QString backupsFolder() const;
    SQLiteDB& db() { return *db_; }

    void setHealthRules(HealthRules rules);
    // The time source of stamps and backups; tests pin it.
    void setClock(Clock clock);
    Date now() const;

    // ---- The record lists (copies are the caller's own) ----
    const std::vector<Song>& songs() const override { return songs_; }
    const std::vector<Credit>& credits() const override { return credits_; }
    const std::vector<Release>& releases() const override { return releases_; }
    const std::vector<ReleaseTrack>& tracks() const override { return tracks_; }
    const std::vector<SampleClearance>& samples() const override { return samples_; }
    const std::vector<SyncDeal>& syncDeals() const override { return syncDeals_; }
    const std::vector<RoyaltyEntry>& royalties() const override { return royalties_; }
    const std::vector<FileLink>& files() const override { return files_; }
    qint64 revision() const override { return revision_; }
    // An immutable copy of the catalogue as it is now, for readers off the main thread.
    CatalogSnapshotPtr snapshot() const { return CatalogSnapshot::of(*this); }

    // ---- Loading and derived state ----
    // Loads all eight lists; only when every load succeeded are they replaced (and
    // the earnings recomputed). A failure leaves memory as it was and shows an error toast.
    // The largest tables are read on connections of their own, so call it outside a
    // transaction of db() (it reads what is committed).
    void reloadAll();
    // The same, throwing the failure instead of showing it.
    void loadAll();

    // Valid until the next change of a list.
    const CatalogIndex& index() const override;
    const HealthBySong& healthBySong() const;
    HealthIssues healthIssues(const QString& songId) const;
    int healthScore(const QString& songId) const;
    int catalogHealthScore() const;
    // Forgets every cached file-existence answer and the health caches (not the
    // index, not the revision) and tells observers.
    void refreshFileStatus();

    // Royalty totals per song, counting only lines in the reporting currency
    // (Prefs::currency()). Recomputed after a full load, a royalty save or delete and
    // a song deletion; call recomputeEarnings() after the reporting currency changes.
    const QHash<QString, double>& earnings() const override { return earnings_; }
    void recomputeEarnings();

    // ---- Toasts ----
    const std::optional<Toast>& toast() const { return toast_; }
    void setToast(std::optional<Toast> toast);
    void report(const std::exception& error);
    void notify(const QString& message, bool undo = false);

    // ---- Record changes: write the row, then memory; a failure shows an error toast ----
    void save(const Song& song);
    void toggleFavorite(const QString& songId);
    // The new song, first in `songs`; none when its write failed.
    std::optional<Song> newSong(const QString& title = QStringLiteral("New Song"));
    void save(const Credit& credit);
    void remove(const Credit& credit);
    void save(const SampleClearance& sample);
    void remove(const SampleClearance& sample);
    void save(const SyncDeal& deal);
    void remove(const SyncDeal& deal);
    // Moves the deal to a stage with its dates; "Moved …" is confirmed only once stored.
    void moveDeal(const QString& dealId, const QString& stage);
    void save(const RoyaltyEntry& line);
    void remove(const RoyaltyEntry& line);
    void save(const FileLink& link);
    void remove(const FileLink& link);
    void save(const Release& release);
    // The new release; none when its write failed.
    std::optional<Release> newRelease();
    void addTrack(const QString& songId, const QString& releaseId);
    void removeTrack(const ReleaseTrack& track);
    void moveTrack(const ReleaseTrack& track, int offset);

    // ---- Deletion with undo ----
    void deleteSongs(const QSet<QString>& songIds);
    void deleteRelease(const Release& release);
    const std::vector<DeletedBundle>& undoStack() const { return undoStack_; }
    bool canUndoDelete() const { return !undoStack_.empty(); }
    // Writes the newest bundle back; it leaves the stack only once those writes committed.
    void undoLastDelete();
    // Writes every record by insert-or-replace in one transaction, then reloads. Throws.
    void insert(const DeletedBundle& bundle);

    // ---- Backups, restore, erase ----
    // The new backup's path, or none (the failure is shown as an error toast).
    std::optional<QString> backupNow(const QString& reason = QStringLiteral("manual"));
    // Paths of the backup files, newest first.
    QStringList backupList() const;
    std::optional<Date> lastBackupDate() const;
    void autoBackupIfDue();
    // Replaces the catalogue with a backup's records. The backup is checked before
    // anything changes; a damaged one throws and leaves the catalogue as it was.
    void restore(const QString& backupPath);
    // Deletes every record. Throws; on failure nothing changes.
    void eraseEverything();
    DeletedBundle everything() const;

signals:
    void songsChanged();
    void creditsChanged();
    void releasesChanged();
    void tracksChanged();
    void samplesChanged();
    void syncDealsChanged();
    void royaltiesChanged();
    void filesChanged();
    void earningsChanged();
    void toastChanged();
    void undoStackChanged();
    // After any of the above, and after refreshFileStatus().
    void changed();

private:
    enum class List { songs, credits, releases, tracks, samples, syncDeals, royalties, files };
    struct Untrusted {};
    struct Loaded;

    // Opens a copy of a backup for reading it: SQLite's defensive mode, no trusted
    // schema, and an integrity check before anything is written to it.
    CatalogStore(const QString& folder, const QString& fileName, Untrusted);
    void open(const QString& folder, const QString& fileName, bool untrusted);

    // Drops the caches, bumps the revision and signals that a list changed.
    void listChanged(List list);
    void invalidate();
    void pruneBackups();
    void loadOthers(Loaded& loaded);
    void assign(Loaded&& loaded);
    // Inside a transaction: every record of the bundle by insert-or-replace.
    // `tablesEmpty` says the tables hold no other rows (after an erase).
    void writeBundle(const DeletedBundle& bundle, bool tablesEmpty = false);
    // Runs a transaction that writes many rows (a bundle) with a page cache large
    // enough for all it touches, and returns the cache to its usual size afterwards.
    // It leaves the journal uncheckpointed: follow it with besideCheckpoint().
    void bulkTransaction(const std::function<void()>& block);
    // Runs the work (the reload after a bulk write) while the journal is copied into
    // the database file.
    void besideCheckpoint(const std::function<void()>& work);
    // The page cache size: `bulk` for a transaction writing a whole catalogue.
    void setPageCache(bool bulk);
    template <class R>
    void writeRows(const std::vector<R>& rows, size_t existingRows);
    void deleteAllRows();

    template <class R>
    std::vector<R>& listOf();
    template <class R>
    static List listKind();
    // Writes the row, then replaces or appends the record. False (with an error toast) on failure.
    template <class R>
    bool persist(const R& record);
    template <class R>
    bool removeRow(const QString& id);

    std::vector<Song> songs_;
    std::vector<Credit> credits_;
    std::vector<Release> releases_;
    std::vector<ReleaseTrack> tracks_;
    std::vector<SampleClearance> samples_;
    std::vector<SyncDeal> syncDeals_;
    std::vector<RoyaltyEntry> royalties_;
    std::vector<FileLink> files_;
    qint64 revision_ = 0;

    mutable std::optional<CatalogIndex> index_;
    mutable std::optional<HealthBySong> health_;
    mutable std::optional<int> catalogScore_;

    QHash<QString, double> earnings_;
    std::optional<Toast> toast_;
    std::vector<DeletedBundle> undoStack_;

    std::unique_ptr<SQLiteDB> db_;
    QString folder_;
    bool untrusted_ = false;
    HealthRules rules_;
    Clock clock_;
};
