#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "checks/health/health_check.h"
#include "store/catalog_reader.h"
#include "store/health_issue.h"

// What the health screen shows, derived from the store's cached health results: the
// verdict, the filter by focus level and search text, the problem groups in their order and
// the per-song entries of the song list, with their texts. No widgets; table-tested.
namespace HealthFigures {

using Severity = HealthIssue::Severity;
using Focus = std::optional<Severity>;

// "Release-ready catalog" from 85, "Good, with gaps to fill" from 60, "Needs attention".
QString verdict(int score);
// "Average across 3 songs · click to show everything".
QString averageLine(qsizetype songs);
// "Showing warnings only".
QString focusPill(Severity severity);
// The empty state's message when nothing passes the filter.
QString allClearMessage(const Focus& focus);

// Issues per severity, indexed by the severity's raw value.
struct Counts {
    std::array<qsizetype, 3> bySeverity{};
    qsizetype of(Severity severity) const { return bySeverity[size_t(severity)]; }
    void add(const HealthIssues& issues, int sign = 1);
};
Counts countAll(const HealthBySong& health);

// Whether a text contains the lower-cased query, compared without regard to case (no copy
// of the text is made: this runs for every issue of the catalogue on a keystroke).
bool contains(const QString& text, const QString& query);
// Whether an issue passes the focus level and the lower-cased query: its title contains
// the query, or the song it belongs to (looked up in `catalog`) has a stored title that does.
bool passes(const HealthIssue& issue, const Focus& focus, const QString& query, const CatalogReader& catalog);
// Every issue that passes, each song's issues together in rule order. The pointers are into
// `health` and live as long as it does unchanged.
std::vector<const HealthIssue*> filtered(const HealthBySong& health, const Focus& focus, const QString& query,
                                         const CatalogReader& catalog);

// How many issues an open problem card lists.
inline constexpr int kCardRows = 200;

// The issues of one kind, in the order of the filtered list: how many, the first 200 (all a
// card lists), and the distinct songs they belong to.
struct ProblemGroup {
    HealthKind kind = HealthKind::missingISRC;
    Severity top = Severity::info;
    qsizetype issueCount = 0;
    std::vector<HealthIssue> issues;  // at most kCardRows
    QStringList songIds;              // each once, in the order of the issues
};
// One group per kind, the highest top severity first, then more issues first, then by the
// kind's case name. Each song's issues stand together in `issues` (as filtered() gives them).
std::vector<ProblemGroup> groups(const std::vector<const HealthIssue*>& issues);
// "3 songs" for the card's song pill; "… and 12 more" under a long card.
QString songsPill(qsizetype songs);
QString moreLine(qsizetype issues);
// The kinds whose card offers to batch-edit its songs.
bool offersBatchEdit(HealthKind kind);

// One card of the song list.
struct SongEntry {
    QString songId;
    HealthIssues shown;  // the issues that pass the focus level
    int score = 100;     // from every issue of the song
};
// The song list: songs in stored order, their shown issues, without songs that show none
// when `hidePerfect`, those matching the query (stored title, then issue titles), lowest
// score first with ties in stored order.
std::vector<SongEntry> songEntries(const RecordList<Song>& songs, const HealthBySong& health, const Focus& focus,
                                   const QString& query, bool hidePerfect);
// A card with fewer than four shown issues is always open.
bool alwaysOpen(const SongEntry& entry);
// "Radio Edit · 3 issues".
QString issueLine(const QString& version, qsizetype issues);
// "1 critical", "2 warnings", "3 suggestions"; empty for none.
QString severityPill(Severity severity, qsizetype n);
// The first fix step of the kind's guide, else the issue's own detail.
QString hint(const HealthIssue& issue);

}  // namespace HealthFigures
