#pragma once

#include <QString>
#include <array>
#include <optional>

// The automatic repairs a health guide entry can offer. Each fills a few fields of many
// songs at once from what the catalogue or the master files already hold (the runner that
// applies them records an undoable batch); `recheckFiles` only looks at the disk again.
enum class HealthAutoFix { fillDuration, fillCopyright, fillPhonogram, readTags, assignISRC, recheckFiles };

inline constexpr std::array<HealthAutoFix, 6> kAllHealthAutoFixes = {
    HealthAutoFix::fillDuration, HealthAutoFix::fillCopyright, HealthAutoFix::fillPhonogram,
    HealthAutoFix::readTags,     HealthAutoFix::assignISRC,    HealthAutoFix::recheckFiles};

// The case name ("fillDuration"), which is also the fix's identity.
QString healthAutoFixName(HealthAutoFix fix);
// Exactly the six case names, case-sensitive; none for anything else.
std::optional<HealthAutoFix> healthAutoFixFromName(const QString& name);
// The title of the button that runs the fix ("Read Durations from Audio", ...).
QString healthAutoFixButton(HealthAutoFix fix);
