#pragma once

#include <QString>

#include "model/app_section.h"
#include "model/detail_tab.h"

// What the interface shows of the sidebar sections and the inspector tabs besides
// their titles (model/app_section.h, model/detail_tab.h): symbols and subtitles.
namespace SectionInfo {

// The section's symbol name ("music.note.list").
QString icon(AppSection section);
// The line under the section's title in the sidebar ("Every track, every version").
QString subtitle(AppSection section);
// The section's position in the sidebar, from 1 (its Ctrl+digit shortcut).
int number(AppSection section);

// The inspector tab's symbol name ("waveform").
QString icon(DetailTab tab);

}  // namespace SectionInfo
