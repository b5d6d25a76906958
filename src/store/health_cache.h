#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

#include "model/record_id.h"
#include "platform/parallel.h"
#include "store/health_issue.h"

class CatalogReader;
class CatalogStore;
struct Song;

// The health of the catalogue's songs, kept for the store that owns it (main thread
// only, like the store): the results for every song, recomputed song by song as the
// store reports changes, and the issues of the songs last shown.
//
// The rules live in checks/health, a layer above the store, and reach it through
// `Rules`, handed in by whoever creates the store (the application uses
// HealthCheck::rules()). Without rules no song has issues.
class HealthCache : public QObject {
    Q_OBJECT

public:
    struct Rules {
        // The issues of one song, most severe first; reads the catalogue, changes nothing.
        std::function<HealthIssues(const Song&, const CatalogReader&)> issues;
        // Optional: the same for every song at once, over an immutable snapshot (the
        // rules may batch their file checks and spread the work over the thread pool
        // while the caller waits); a later song with the same id replaces an earlier
        // one. Without it, `issues` runs song by song.
        // A stop request may end it early; its result is then of no use.
        std::function<HealthBySong(const CatalogReader&, std::stop_token)> issuesOfAll;
        // Optional: the summaries of every song at once, as issuesOfAll but without
        // keeping the issues. Without it, issuesOfAll (or `issues`) is summarised.
        std::function<HealthSummaries(const CatalogReader&, std::stop_token)> summariesOfAll;
    };

    HealthCache(CatalogStore& store, Rules rules);
    ~HealthCache() override;
    HealthCache(const HealthCache&) = delete;
    HealthCache& operator=(const HealthCache&) = delete;

    // Drops the results and sends the store's notice for the whole catalogue.
    void setRules(Rules rules);

    // The health of every song as kinds and severities (HealthSummary), by song id; the
    // first read runs the rules over every song, later reads recompute only the songs
    // changed since. At 100,000 songs that first pass takes a few hundred
    // milliseconds: screens call warm() and read these once ready() holds (changed()
    // tells them), so the window never waits.
    const HealthSummaries& summaries() const;
    HealthSummary summary(const QString& songId) const;
    // The issues of every song with their titles and details, made now by the rules
    // (a whole pass; for exports and checks, not for screens).
    HealthBySong bySong() const;
    // One song's issues with their titles and details, made when asked and kept until
    // the song changes. Before the whole catalogue's results exist they are worked out
    // for this song alone, never for all songs.
    HealthIssues issues(const QString& songId) const;
    int score(const QString& songId) const;
    // The mean song score with the fraction dropped; 100 without songs.
    int catalogScore() const;
    // Whether the results for the whole catalogue are at hand (reading them is cheap).
    bool ready() const { return summaries_.has_value(); }
    // Starts the pass over every song on the thread pool, over a snapshot, unless the
    // results are at hand or a pass is running. Changes made meanwhile are applied to its
    // results when they arrive; a change of the whole catalogue starts it afresh.
    void warm() const;
    // Stops the background pass and waits until it has ended; no pass starts after it.
    void stop();

signals:
    // The whole catalogue's health results became available (after warm()).
    void changed();

private:
    friend class CatalogStore;

    // The background pass under way, with the songs changed since it started.
    struct Pass {
        QSet<QString> changed;
        bool stale = false;  // the whole catalogue changed: its results are of no use
    };
    // What forget() lets go of, for the caller to free where it likes.
    struct Dropped {
        std::optional<HealthSummaries> summaries;
        QHash<RecordId, HealthIssues> shown;
    };

    // From the store: these songs changed (their results are recomputed on the next read).
    void songsChanged(const QSet<QString>& songIds);
    // Drops the results (and makes a running pass start afresh when it ends).
    Dropped forget();

    void build() const;
    void settle() const;
    void adopt(const std::shared_ptr<Pass>& pass, HealthSummaries map, qint64 total) const;
    // The issues the rules find for the song with this id now (none for an unknown id).
    HealthIssues issuesNow(const QString& songId) const;
    void keepShown(const RecordId& songId, const HealthIssues& issues) const;

    CatalogStore& store_;
    Rules rules_;
    mutable std::optional<HealthSummaries> summaries_;
    mutable QSet<QString> dirty_;
    // Issues made for showing, of songs not changed since (a bounded number).
    mutable QHash<RecordId, HealthIssues> shownIssues_;
    mutable std::shared_ptr<Pass> pass_;
    mutable Parallel::TaskGroup background_;
    mutable qint64 scoreTotal_ = 0;
};
