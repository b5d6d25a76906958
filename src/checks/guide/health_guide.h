#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "checks/guide/health_auto_fix.h"
#include "model/app_section.h"
#include "store/health_issue.h"

// The fixed explanation of one problem kind: what it means, why it matters, how to fix it
// by hand, and the automatic fix or the section of the program that helps.
struct HealthGuideEntry {
    QString title;   // the kind's general headline
    QString symbol;  // name of the icon shown with the title (see the icon name map)
    QString meaning;
    QString why;
    QStringList fix;  // manual steps in order, at least one
    std::optional<HealthAutoFix> autoFix;
    std::optional<AppSection> jump;  // the sidebar section the guide can open

    friend bool operator==(const HealthGuideEntry&, const HealthGuideEntry&) = default;
};

namespace HealthGuide {

// The entry of a kind. Fixed text, total over every kind, cheap enough to call while drawing.
HealthGuideEntry entry(HealthKind kind);

}  // namespace HealthGuide
