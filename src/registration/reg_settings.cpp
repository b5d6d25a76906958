/*
 * Gives each plan scope its label and finds a scope again from that label.
 */
#include "registration/reg_settings.h"

namespace RegScopes {

const std::array<RegScope, 3>& allCases() {
    static const std::array<RegScope, 3> cases = {RegScope::both, RegScope::recordings, RegScope::compositions};
    return cases;
}

QString id(RegScope scope) {
    switch (scope) {
        case RegScope::both:
            return QStringLiteral("Recordings and compositions");
        case RegScope::recordings:
            return QStringLiteral("Sound recordings only");
        case RegScope::compositions:
            return QStringLiteral("Compositions only");
    }
    return {};
}

// Matches the label exactly, so text saved under a label that later changes no longer maps to any
// scope.
std::optional<RegScope> fromId(const QString& text) {
    for (RegScope scope : allCases())
        if (id(scope) == text) return scope;
    return std::nullopt;
}

}  // namespace RegScopes
