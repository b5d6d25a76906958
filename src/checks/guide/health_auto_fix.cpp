/*
 * Gives each fix its case name, used as its identity, and its button title from one table indexed
 * by the enum's value.
 */
#include "checks/guide/health_auto_fix.h"

namespace {

struct FixTexts {
    const char16_t* name;
    const char16_t* button;
};

// One row per fix, in declaration order.
constexpr FixTexts kTexts[] = {
    {u"fillDuration", u"Read Durations from Audio"},
    {u"fillCopyright", u"Fill © Lines"},
    {u"fillPhonogram", u"Fill ℗ Lines"},
    {u"readTags", u"Read from File Tags"},
    {u"assignISRC", u"Assign Next ISRCs…"},
    {u"recheckFiles", u"Check Drives Again"},
};
// A fix added to the enum list without a row here fails to compile.
static_assert(std::size(kTexts) == kAllHealthAutoFixes.size());

// Relies on the rows following the enum's declaration order.
const FixTexts& textsOf(HealthAutoFix fix) { return kTexts[static_cast<size_t>(fix)]; }

}  // namespace

QString healthAutoFixName(HealthAutoFix fix) { return QString::fromUtf16(textsOf(fix).name); }

std::optional<HealthAutoFix> healthAutoFixFromName(const QString& name) {
    for (HealthAutoFix fix : kAllHealthAutoFixes)
        if (name == QStringView(textsOf(fix).name)) return fix;
    return std::nullopt;
}

QString healthAutoFixButton(HealthAutoFix fix) { return QString::fromUtf16(textsOf(fix).button); }
