#include "app/registries.h"

#include "app/section_info.h"
#include "ui/kit/display_views.h"

QWidget* SectionScreens::make(AppContext& app, AppSection section, QWidget* parent) const {
    if (const SectionScreenFactory* factory = find(section)) return (*factory)(app, parent);
    return new EmptyState(SectionInfo::icon(section), appSectionTitle(section),
                          QStringLiteral("This part of Cadenzo is not built yet."), parent);
}

QWidget* InspectorTabs::make(AppContext& app, DetailTab tab, const QString& songId, QWidget* parent) const {
    if (const InspectorTabFactory* factory = find(tab)) return (*factory)(app, songId, parent);
    return new EmptyState(SectionInfo::icon(tab), detailTabTitle(tab), QStringLiteral("This tab is not built yet."),
                          parent);
}
