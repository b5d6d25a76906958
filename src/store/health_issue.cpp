/*
 * Names health kinds, describes severities, compares and hashes issues, and packs a song's issues
 * into a summary. Kind names come from a table indexed by the enum's value, so lookups in both
 * directions rely on the table and HealthKind keeping one order. A summary keeps each kind's
 * severity in two bits of a 64-bit word, plus a count per severity. Its score() gives the same
 * result as healthScoreOf() over the issues.
 */
#include "store/health_issue.h"

#include "model/text.h"

namespace {
// Index i names the kind whose value is i, so an entry added or moved here must match HealthKind.
const char* const kKindNames[kHealthKindCount] = {
    "missingISRC",
    "invalidISRC",
    "duplicateISRC",
    "noISWC",
    "invalidISWC",
    "invalidUPC",
    "noWriters",
    "splitsNot100",
    "writerNoPRO",
    "writerNoIPI",
    "writerBadIPI",
    "noProducer",
    "missingBPM",
    "missingKey",
    "missingGenre",
    "missingDuration",
    "noMoods",
    "missingCopyright",
    "missingPhonogram",
    "recordingNotRegistered",
    "checkSR",
    "checkPA",
    "noPublisher",
    "unclearedSamples",
    "noMaster",
    "filesMissing",
    "noArtwork",
    "artworkMissing",
    "missingReleaseDate",
    "notOnRelease",
};

}  // namespace

const std::array<HealthKind, kHealthKindCount>& allHealthKinds() {
    // Built once, on the first call, by casting each index 0..29 to its kind.
    static const std::array<HealthKind, kHealthKindCount> kinds = [] {
        std::array<HealthKind, kHealthKindCount> all{};
        for (int i = 0; i < kHealthKindCount; ++i) all[size_t(i)] = static_cast<HealthKind>(i);
        return all;
    }();
    return kinds;
}

QString healthKindName(HealthKind kind) {
    const int i = static_cast<int>(kind);
    // A value outside 0..29 has no name and gives an empty string.
    return (i >= 0 && i < kHealthKindCount) ? QString::fromLatin1(kKindNames[i]) : QString();
}

std::optional<HealthKind> healthKindFromName(const QString& name) {
    // A linear scan of the 30 names with an exact, case-sensitive match.
    for (int i = 0; i < kHealthKindCount; ++i)
        if (name == QLatin1String(kKindNames[i])) return static_cast<HealthKind>(i);
    return std::nullopt;
}

// For example, song "s1" with missingISRC gives "s1|missingISRC".
QString HealthIssue::id() const { return songId + QLatin1Char('|') + healthKindName(kind); }

QString HealthIssue::label(Severity severity) {
    switch (severity) {
        case Severity::info:
            return QStringLiteral("Suggestion");
        case Severity::warning:
            return QStringLiteral("Warning");
        case Severity::critical:
            return QStringLiteral("Critical");
    }
    return {};
}

QString HealthIssue::plural(Severity severity) {
    switch (severity) {
        case Severity::info:
            return QStringLiteral("suggestions");
        case Severity::warning:
            return QStringLiteral("warnings");
        case Severity::critical:
            return QStringLiteral("critical issues");
    }
    return {};
}

int HealthIssue::weight(Severity severity) {
    switch (severity) {
        case Severity::info:
            return 3;
        case Severity::warning:
            return 8;
        case Severity::critical:
            return 18;
    }
    return 0;
}

std::optional<HealthIssue::Severity> HealthIssue::severityFromRaw(int raw) {
    // Only the raw values 0, 1 and 2 map to a severity; anything else gives none.
    if (raw < 0 || raw > 2) return std::nullopt;
    return static_cast<Severity>(raw);
}

bool operator==(const HealthIssue& a, const HealthIssue& b) {
    return Text::equal(a.songId, b.songId) && a.severity == b.severity && a.kind == b.kind &&
           Text::equal(a.title, b.title) && Text::equal(a.detail, b.detail) && a.tab == b.tab;
}

size_t qHash(const HealthIssue& issue, size_t seed) {
    QtPrivate::QHashCombine combine;
    // Hashes the same six fields that operator== compares.
    seed = combine(seed, Text::hash(issue.songId));
    seed = combine(seed, static_cast<int>(issue.severity));
    seed = combine(seed, static_cast<int>(issue.kind));
    seed = combine(seed, Text::hash(issue.title));
    seed = combine(seed, Text::hash(issue.detail));
    return combine(seed, static_cast<int>(issue.tab));
}

HealthSummary HealthSummary::of(const HealthIssues& issues) {
    HealthSummary out;
    for (const HealthIssue& issue : issues) {
        // For example, splitsNot100 (value 7) uses bits 14 and 15, and a warning stores 2 there. A
        // second issue of the same kind clears and overwrites those bits, so the bits keep the
        // last severity while the counts include every issue.
        const int at = 2 * static_cast<int>(issue.kind);
        out.bits_ &= ~(std::uint64_t(3) << at);
        out.bits_ |= std::uint64_t(1 + static_cast<int>(issue.severity)) << at;
        std::uint16_t& n = out.counts_[size_t(issue.severity)];
        // The count stops at 65535 instead of wrapping.
        if (n < UINT16_MAX) ++n;
    }
    return out;
}

std::optional<HealthSummary::Severity> HealthSummary::severityOf(HealthKind kind) const {
    // A stored 0 means the song has no issue of this kind; otherwise the severity is the stored
    // value minus one.
    const int value = int((bits_ >> (2 * static_cast<int>(kind))) & 3u);
    if (value == 0) return std::nullopt;
    return static_cast<Severity>(value - 1);
}

int HealthSummary::count(Severity severity) const { return counts_[size_t(severity)]; }

int HealthSummary::score() const {
    int total = 0;
    for (int s = 0; s < 3; ++s) total += counts_[size_t(s)] * HealthIssue::weight(static_cast<Severity>(s));
    // For example, two warnings and one critical give 8+8+18=34, so the score is 66. A total of
    // 100 or more gives 0.
    return total >= 100 ? 0 : 100 - total;
}

int healthScoreOf(const HealthIssues& issues) {
    int total = 0;
    for (const HealthIssue& issue : issues) total += HealthIssue::weight(issue.severity);
    return total >= 100 ? 0 : 100 - total;
}
