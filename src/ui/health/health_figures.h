#pragma once

#include <QString>
#include <optional>

#include "store/health_issue.h"

// The texts of the health screen: the verdict, the count line, the pills and the empty
// state's message. No widgets; table-tested. (The figures themselves are HealthTally's.)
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

// How many issues an open problem card lists.
inline constexpr int kCardRows = 200;
// "3 songs" for the card's song pill; "… and 12 more" under a long card.
QString songsPill(qsizetype songs);
QString moreLine(qsizetype issues);
// The kinds whose card offers to batch-edit its songs.
bool offersBatchEdit(HealthKind kind);

// "Radio Edit · 3 issues".
QString issueLine(const QString& version, qsizetype issues);
// "1 critical", "2 warnings", "3 suggestions"; empty for none.
QString severityPill(Severity severity, qsizetype n);
// The first fix step of the kind's guide, else the issue's own detail.
QString hint(HealthKind kind, const QString& detail);

}  // namespace HealthFigures
