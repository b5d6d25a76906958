#pragma once

class AppContext;

// Hands the inspector's record tabs ("Samples", "Sync", "Royalties", "Files") to the
// application's registry of inspector tabs, and their royalty line and sync deal editors
// to the registry of record sheets.
namespace RecordTabsUI {
void install(AppContext& app);
}
