#pragma once

#include "model/song.h"
#include "store/catalog_store.h"
#include "store/health_issue.h"

// The catalogue health check: a fixed list of rules over one song and what the store
// links to it, and the scores derived from the issues found. Reads only; never fails.
namespace HealthCheck {

// The song's issues, critical first; issues of equal severity keep the rule order.
HealthIssues issues(const Song& song, const CatalogStore& store);

// 100 minus 3, 8 or 18 per issue by severity, never below 0.
int score(const HealthIssues& issues);

// The store's cached catalogue score.
int catalogScore(const CatalogStore& store);

// Asks the file-existence cache, once per distinct path, about every linked file and
// artwork path of the catalogue, so that the rule pass that follows answers from
// those answers instead of going back to the cache (and the disk) song by song.
void prefetchFileStatus(const CatalogStore& store);

// The issues of every song of the store, keyed by song id: the file checks batched
// first, then the songs spread over worker threads (the store is only read, and its
// index is built before they start); the caller waits for the result.
HealthBySong issuesOfAll(const CatalogStore& store);

// The rules in the form the store takes them.
CatalogStore::HealthRules rules();

}  // namespace HealthCheck

// A song with its issues and score, as the health screen lists them.
struct SongHealth {
    Song song;
    HealthIssues issues;
    int score = 100;
};
