#include "app/core/registries.h"

QWidget* SectionScreens::make(AppContext& app, AppSection section, QWidget* parent) const {
    if (const SectionScreenFactory* factory = find(section)) return (*factory)(app, parent);
    return standIn_ ? standIn_(section, parent) : nullptr;
}

QWidget* InspectorTabs::make(AppContext& app, DetailTab tab, const QString& songId, QWidget* parent) const {
    if (const InspectorTabFactory* factory = find(tab)) return (*factory)(app, songId, parent);
    return standIn_ ? standIn_(tab, parent) : nullptr;
}
