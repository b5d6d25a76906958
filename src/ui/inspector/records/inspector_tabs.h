#pragma once

class AppContext;

// Hands the inspector's record tabs ("Samples", "Sync", "Royalties", "Files") to the
// application's registry of inspector tabs.
namespace RecordTabsUI {
void install(AppContext& app);
}
