#pragma once

#include <stop_token>

#include "model/song.h"
#include "store/catalog_store.h"
#include "store/health_issue.h"

// The catalogue health check: a fixed list of rules over one song and what the
// catalogue links to it, and the scores derived from the issues found. The rules read
// any catalogue reader — the live store on the main thread, or a snapshot on any
// thread (one made from plain records serves a rule test without a database). Reads
// only; never fails. File existence comes from the shared FileStatus cache.
namespace HealthCheck {

// The song's issues, critical first; issues of equal severity keep the rule order.
HealthIssues issues(const Song& song, const CatalogReader& catalog);

// 100 minus 3, 8 or 18 per issue by severity, never below 0.
int score(const HealthIssues& issues);

// The store's cached catalogue score.
int catalogScore(const CatalogStore& store);

// Asks the file-existence cache, once per distinct path, about every linked file and
// artwork path of the catalogue, so that the rule pass that follows answers from
// those answers instead of going back to the cache (and the disk) song by song.
void prefetchFileStatus(const CatalogReader& catalog);

// The issues of every song, keyed by song id: the file checks batched first, then the
// songs spread over the thread pool; the caller waits for the result. The catalogue is
// read from several threads at once, so hand in a snapshot (the store does). A stop
// request ends it early with the songs not yet judged left out.
HealthBySong issuesOfAll(const CatalogReader& catalog, std::stop_token stop = {});

// The rules in the form the store takes them.
CatalogStore::HealthRules rules();

}  // namespace HealthCheck

// A song with its issues and score, as the health screen lists them.
struct SongHealth {
    Song song;
    HealthIssues issues;
    int score = 100;
};
