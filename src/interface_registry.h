#pragma once

// The screens, inspector tabs and sheets of this build, handed to the shell: the one list
// the program and the benchmarks that build its window install.
#include "app/core/app_context.h"
#include "ui/batch/batch_edit_sheet.h"
#include "ui/filetags/file_tags_tab.h"
#include "ui/health/health_screen.h"
#include "ui/inspector/inspector_ui.h"
#include "ui/inspector/records/inspector_tabs.h"
#include "ui/library/library_screen.h"
#include "ui/registration/registration_screen.h"
#include "ui/releases/releases_screen.h"
#include "ui/rights/rights_screen.h"
#include "ui/royalties/royalties_screen.h"
#include "ui/sync/sync_board_screen.h"

// Each interface folder hands its section screens, inspector tabs and sheets to the
// shell here; a section without one shows that it is not built yet.
inline void registerInterface(AppContext& app) {
    LibraryUI::install(app);
    InspectorUI::install(app);
    RecordTabsUI::install(app);
    FileTagsUI::install(app);
    RegistrationUI::install(app);
    BatchEditUI::install(app);
    HealthUI::install(app);
    RoyaltiesUI::install(app);
    SyncBoardUI::install(app);
    ReleasesUI::install(app);
    RightsUI::install(app);
}
