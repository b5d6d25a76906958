#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include "app/core/coalescer.h"
#include "model/record_id.h"

class CatalogStore;
struct StoreChange;

// The figures the sidebar and the status bar show: counts of songs, releases and sync
// deals, open deals, critical health issues, the catalogue's health score and the
// lifetime earnings in the reporting currency.
//
// Kept in step with the store's change notices and recomputed at most once per turn of
// the event loop (changed() follows). A notice about some songs re-counts only their
// critical issues (the store recomputes only their health); lists are summed again only
// when a notice touches them. Health is first computed when startHealth() is called,
// and then by the store on the thread pool, so opening a large catalogue never waits
// for it. Main thread only.
class CatalogFigures : public QObject {
    Q_OBJECT

public:
    explicit CatalogFigures(CatalogStore& store, QObject* parent = nullptr);

    // What stands in the counts' places while the catalogue's records are still being read.
    static inline const QString opening = QStringLiteral("Opening your catalog…");

    int songs() const { return songs_; }
    int releases() const { return releases_; }
    int deals() const { return deals_; }
    // Deals still in play: stage neither "Passed" nor "Paid" (exact, case-sensitive).
    int openDeals() const { return openDeals_; }
    // Critical issues over every song (a song with three counts three); 0 until health
    // has been started.
    int criticalIssues() const { return critical_; }
    // The catalogue's score; holds only once healthKnown().
    int healthScore() const { return healthScore_; }
    // Whether the health figures have been counted (the first count runs on the pool).
    bool healthKnown() const { return healthCounted_; }
    // The sum of every royalty line in the reporting currency; others are left out.
    double lifetime() const { return lifetime_; }
    const QString& currency() const { return currency_; }

    // Counts health from now on (the first time for the whole catalogue).
    void startHealth();
    // Runs a waiting recount now.
    void flush() { refresh_.flush(); }

signals:
    void changed();

private:
    void noted(const StoreChange& change);
    void recount();
    int criticalOf(const QString& songId) const;

    CatalogStore& store_;
    Coalescer refresh_;
    bool countLists_ = true, countDeals_ = true, countRoyalties_ = true, countAllHealth_ = true;
    QSet<QString> dirtySongs_;
    bool healthStarted_ = false;
    bool healthCounted_ = false;

    int songs_ = 0, releases_ = 0, deals_ = 0, openDeals_ = 0;
    int critical_ = 0;
    int healthScore_ = 100;
    double lifetime_ = 0;
    QString currency_;
    QHash<RecordId, int> criticalBySong_;  // only songs with at least one
};
