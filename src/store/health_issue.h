#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "model/detail_tab.h"
#include "model/record_id.h"

// The value types of the catalogue health check. They live with the store because the
// store caches them per song; the rules that produce them (checks/health) build on the
// store and hand themselves to it (see HealthCache::Rules).

// The 30 problem kinds, in the order every list of kinds uses.
enum class HealthKind {
    missingISRC,
    invalidISRC,
    duplicateISRC,
    noISWC,
    invalidISWC,
    invalidUPC,
    noWriters,
    splitsNot100,
    writerNoPRO,
    writerNoIPI,
    writerBadIPI,
    noProducer,
    missingBPM,
    missingKey,
    missingGenre,
    missingDuration,
    noMoods,
    missingCopyright,
    missingPhonogram,
    recordingNotRegistered,
    checkSR,
    checkPA,
    noPublisher,
    unclearedSamples,
    noMaster,
    filesMissing,
    noArtwork,
    artworkMissing,
    missingReleaseDate,
    notOnRelease,
};

inline constexpr int kHealthKindCount = 30;
const std::array<HealthKind, kHealthKindCount>& allHealthKinds();
// The case name ("missingISRC"), which is also the kind's identity.
QString healthKindName(HealthKind kind);
// Exactly the 30 case names, case-sensitive; none for anything else.
std::optional<HealthKind> healthKindFromName(const QString& name);

struct HealthIssue {
    enum class Severity { info = 0, warning = 1, critical = 2 };

    QString songId;
    Severity severity = Severity::info;
    HealthKind kind = HealthKind::missingISRC;
    QString title;
    QString detail;
    DetailTab tab = DetailTab::overview;

    // songId + "|" + kind name: a song has at most one issue of each kind.
    QString id() const;

    static QString label(Severity severity);   // "Suggestion", "Warning", "Critical"
    static QString plural(Severity severity);  // "suggestions", "warnings", "critical issues"
    static int weight(Severity severity);      // 3, 8, 18
    static std::optional<Severity> severityFromRaw(int raw);

    friend bool operator==(const HealthIssue& a, const HealthIssue& b);
};

size_t qHash(const HealthIssue& issue, size_t seed = 0);

using HealthIssues = QList<HealthIssue>;
using HealthBySong = QHash<QString, HealthIssues>;

// 100 minus the weight of every issue, never below 0; an empty list scores 100.
int healthScoreOf(const HealthIssues& issues);

// One song's health in 16 bytes: for each kind of problem, whether the song has it and
// how severe it is, and how many issues of each severity it has. What is kept for every song of the catalogue; the
// issues with their titles and details are made again when they are shown.
class HealthSummary {
public:
    using Severity = HealthIssue::Severity;

    static HealthSummary of(const HealthIssues& issues);

    bool isEmpty() const { return bits_ == 0; }
    std::optional<Severity> severityOf(HealthKind kind) const;
    // Issues of this severity.
    int count(Severity severity) const;
    // As healthScoreOf() of the issues.
    int score() const;
    friend bool operator==(HealthSummary, HealthSummary) = default;

private:
    std::uint64_t bits_ = 0;  // two bits per kind: 0 for none, else 1 + its severity
    // Issues of each severity: a song may have several of one kind.
    std::array<std::uint16_t, 3> counts_{};
};

using HealthSummaries = QHash<RecordId, HealthSummary>;
