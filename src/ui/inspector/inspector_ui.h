#pragma once

class AppContext;

// Hands the inspector to the application's registries: its pane beside the song table and its
// own tabs (Overview, Credits & Splits, Publishing & ©, Lyrics & Notes). The record tabs come
// from records/ (RecordTabsUI).
namespace InspectorUI {
void install(AppContext& app);
}
