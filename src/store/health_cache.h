#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>

#include "model/record_id.h"
#include "model/record_list.h"
#include "platform/parallel.h"
#include "platform/queued_calls.h"
#include "store/health_issue.h"

class CatalogReader;
class CatalogStore;
struct Song;

// The health of the catalogue's songs, kept for the store that owns it (main thread
// only, like the store): the results for every song, recomputed song by song as the
// store reports changes, and the issues of the songs last shown.
//
// What is kept for every song is small: its summary (kinds and severities) and its issues
// as shapes — kind, severity, title and tab, each distinct shape kept once and shared by
// every song that has it. A song's own detail texts are made again when it is shown
// (issues()), so a catalogue of 100,000 songs keeps a few megabytes, not every text.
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
    };

    // An issue as kept for every song that has it: all but the song and its detail.
    struct Shape {
        HealthKind kind = HealthKind::missingISRC;
        HealthIssue::Severity severity = HealthIssue::Severity::info;
        DetailTab tab = DetailTab::overview;
        QString title;
        friend bool operator==(const Shape&, const Shape&) = default;
    };
    // A shape by its place in the table of shapes. The table only grows while the results
    // last; results made anew (generation()) start a new table.
    using ShapeRef = quint32;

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

    // The kept issues of a song in the rules' order (most severe first): none for a song
    // without issues or an unknown id. Reads the results as summaries() does; the span
    // lasts until the next change of the catalogue.
    std::span<const ShapeRef> shapesOf(const RecordId& songId) const;
    // The same for the song at this slot of the catalogue (none if another song is there):
    // cheap for a pass over the songs in stored order.
    std::span<const ShapeRef> shapesAt(RecordSlot slot, const RecordId& songId) const;
    // A shape of the current results, and how many there are (refs run from 0).
    const Shape& shape(ShapeRef ref) const;
    qsizetype shapeCount() const;
    // Counts the times the results were made anew: shape refs of another generation name
    // other shapes.
    quint64 generation() const { return generation_; }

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
    bool ready() const { return results_ != nullptr; }
    // Works out now, song by song, the health of the songs changed since the last read, when
    // the whole catalogue's results are at hand (else the pass over every song brings them).
    // For work that changes many songs in steps on the main thread: each step then takes the
    // time of its songs' health itself, rather than leaving it to the next read, a turn later.
    void settleNow() const;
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

    // Every song's summary and shapes, the table of shapes and the sum of the scores.
    struct Results;
    // The background pass under way, with the songs changed since it started.
    struct Pass {
        QSet<QString> changed;
        bool stale = false;  // the whole catalogue changed: its results are of no use
    };
    // What forget() lets go of, for the caller to free where it likes.
    struct Dropped {
        std::shared_ptr<Results> results;
        QHash<RecordId, HealthIssues> shown;
    };

    // From the store: these songs changed (their results are recomputed on the next read).
    void songsChanged(const QSet<QString>& songIds);
    // Drops the results (and makes a running pass start afresh when it ends).
    Dropped forget();

    static std::shared_ptr<Results> resultsOfAll(const Rules& rules, const CatalogReader& reader,
                                                 const std::function<std::shared_ptr<const CatalogReader>()>& snapshot,
                                                 std::stop_token stop = {});
    void build() const;
    const Results& settled() const;
    void settle() const;
    void adopt(const std::shared_ptr<Pass>& pass, std::shared_ptr<Results> results) const;
    void replaceResults(std::shared_ptr<Results> results) const;
    // The issues the rules find for the song with this id now (none for an unknown id).
    HealthIssues issuesNow(const QString& songId) const;
    void keepShown(const RecordId& songId, const HealthIssues& issues) const;

    CatalogStore& store_;
    Rules rules_;
    mutable std::shared_ptr<Results> results_;
    mutable quint64 generation_ = 0;
    mutable QSet<QString> dirty_;
    // Issues made for showing, of songs not changed since (a bounded number).
    mutable QHash<RecordId, HealthIssues> shownIssues_;
    mutable std::shared_ptr<Pass> pass_;
    // A pass's results, handed back from the pool; goes after the pass.
    mutable QueuedCalls calls_;
    mutable Parallel::TaskGroup background_;
};
