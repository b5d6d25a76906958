// The cadenzo program: the shell's launcher with the screens of this build.
#include "app/app_shell.h"
#include "app/launcher.h"
#include "platform/parallel.h"
#include "selftest/perf_harness.h"
#include "selftest/self_test.h"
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

namespace {

// Each interface folder hands its section screens, inspector tabs and sheets to the
// shell here; a section without one shows that it is not built yet.
void registerInterface(AppContext& app) {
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

}  // namespace

int main(int argc, char** argv) {
    Launcher::Hooks hooks;
    hooks.selfTest = [](int argc, char** argv) { return SelfTest::main(argc, argv, registerInterface); };
    hooks.registerInterface = registerInterface;
    hooks.launched = PerfHarness::startIfRequested;
    const int status = Launcher::run(argc, argv, hooks);
    // No pool thread may still run while the program's static objects go.
    Parallel::drain();
    return status;
}
