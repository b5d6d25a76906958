/*
 * Registers screen factories for the health and tools sections; each factory builds its screen
 * from the context and parent it is passed.
 */
#include "app/core/app_context.h"
#include "ui/health/health_screen.h"
#include "ui/health/tools_screen.h"

namespace HealthUI {

void install(AppContext& app) {
    app.screens().set(AppSection::health,
                      [](AppContext& context, QWidget* parent) { return new HealthScreen(context, parent); });
    app.screens().set(AppSection::tools,
                      [](AppContext& context, QWidget* parent) { return new ToolsScreen(context, parent); });
}

}  // namespace HealthUI
