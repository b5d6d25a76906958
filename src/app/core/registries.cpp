/*
 * Builds a section screen or inspector tab through the factory registered under its key, and gives
 * null when that key has none.
 */
#include "app/core/registries.h"

QWidget* SectionScreens::make(AppContext& app, AppSection section, QWidget* parent) const {
    const SectionScreenFactory* factory = find(section);
    return factory ? (*factory)(app, parent) : nullptr;
}

QWidget* InspectorTabs::make(AppContext& app, DetailTab tab, const QString& songId, QWidget* parent) const {
    const InspectorTabFactory* factory = find(tab);
    return factory ? (*factory)(app, songId, parent) : nullptr;
}
