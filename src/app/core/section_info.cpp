/*
 * Maps each sidebar section and inspector tab to the symbol name the interface draws, gives each
 * section the line shown under its title, and finds a section's sidebar position counted from 1.
 * The functions share no state. After each switch an empty string is returned, which is reached
 * only by a value that none of the cases names.
 */
#include "app/core/section_info.h"

namespace SectionInfo {

QString icon(AppSection section) {
    switch (section) {
        case AppSection::library:
            return QStringLiteral("music.note.list");
        case AppSection::releases:
            return QStringLiteral("opticaldisc");
        case AppSection::rights:
            return QStringLiteral("person.2.badge.gearshape");
        case AppSection::sync:
            return QStringLiteral("film.stack");
        case AppSection::royalties:
            return QStringLiteral("chart.bar.xaxis");
        case AppSection::health:
            return QStringLiteral("stethoscope");
        case AppSection::registration:
            return QStringLiteral("building.columns");
        case AppSection::tools:
            return QStringLiteral("wrench.and.screwdriver");
    }
    // Reached only by a value that no case names, and the caller then gets an empty name.
    return {};
}

// Has the same shape as icon(): one fixed line per section, shown in the sidebar under the
// section's title.
QString subtitle(AppSection section) {
    switch (section) {
        case AppSection::library:
            return QStringLiteral("Every track, every version");
        case AppSection::releases:
            return QStringLiteral("Albums, EPs and singles");
        case AppSection::rights:
            return QStringLiteral("Writers, PROs and copyright");
        case AppSection::sync:
            return QStringLiteral("Film, TV, ads and games");
        case AppSection::royalties:
            return QStringLiteral("Statements and earnings");
        case AppSection::health:
            return QStringLiteral("Problems and how to fix them");
        case AppSection::registration:
            return QStringLiteral("Batches for eCO filing");
        case AppSection::tools:
            return QStringLiteral("Duplicates, loudness, ISRC, exports");
    }
    return {};
}

// The position is the section's index in kAllAppSections plus one, so the order of that list is
// the sidebar order: the list's first section gives 1 and its third gives 3. A section missing
// from the list gives 0, which is never a valid position.
int number(AppSection section) {
    for (size_t i = 0; i < kAllAppSections.size(); ++i)
        if (kAllAppSections[i] == section) return int(i) + 1;
    return 0;
}

// The overload for inspector tabs follows the same pattern as the section icon: one symbol name
// per tab, and empty for a value no case names.
QString icon(DetailTab tab) {
    switch (tab) {
        case DetailTab::overview:
            return QStringLiteral("waveform");
        case DetailTab::tags:
            return QStringLiteral("tag");
        case DetailTab::credits:
            return QStringLiteral("person.3");
        case DetailTab::publishing:
            return QStringLiteral("c.circle");
        case DetailTab::samples:
            return QStringLiteral("scissors");
        case DetailTab::sync:
            return QStringLiteral("film");
        case DetailTab::royalties:
            return QStringLiteral("dollarsign.circle");
        case DetailTab::files:
            return QStringLiteral("folder");
        case DetailTab::lyrics:
            return QStringLiteral("text.quote");
    }
    return {};
}

}  // namespace SectionInfo
