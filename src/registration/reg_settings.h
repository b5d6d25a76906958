#pragma once

#include <QString>
#include <array>
#include <optional>

// What a plan covers: the recordings, the compositions, or both.
enum class RegScope { both, recordings, compositions };

namespace RegScopes {

const std::array<RegScope, 3>& allCases();
// The scope whose id (its label) is exactly `id`; none for any other text.
std::optional<RegScope> fromId(const QString& id);
QString id(RegScope scope);  // "Recordings and compositions", "Sound recordings only", "Compositions only"

inline bool coversRecordings(RegScope scope) { return scope != RegScope::compositions; }
inline bool coversCompositions(RegScope scope) { return scope != RegScope::recordings; }

}  // namespace RegScopes

// What the planner is told besides the songs: who claims, who made the recordings,
// where they were first published, the scope, and whether registered songs are planned again.
struct RegSettings {
    QString claimant = QStringLiteral("Ardenholt");
    QString authorForRecordings = QStringLiteral("Ardenholt");
    QString nation = QStringLiteral("United States");
    RegScope scope = RegScope::both;
    bool includeRegistered = false;

    friend bool operator==(const RegSettings&, const RegSettings&) = default;
};
