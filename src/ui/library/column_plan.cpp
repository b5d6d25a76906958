/*
 * Plans the song table's columns for a measured width and zoom. make() tries each tier widest
 * first, adding the zoomed widths of its columns and the overhead for them plus Title, and stops
 * at the first tier that leaves Title titleWanted × zoom. It then stores that tier's widths,
 * widens the text columns with any spare room, and gives Title what remains, never less than
 * titleFloor. sizeOf supplies each column's base and heading width, columnsAfterTitle the fixed
 * lists per tier, and w(), columns() and identity() read the finished plan.
 */
#include "ui/library/column_plan.h"

#include <algorithm>
#include <cmath>

namespace {

// base is scaled by the zoom; headerMin is used as it stands, unzoomed.
struct ColumnSize {
    double base;
    double headerMin;
};

// Base width at zoom 1 and the least width its heading needs; Title is planned apart.
ColumnSize sizeOf(LibraryColumn column) {
    switch (column) {
        case LibraryColumn::artist:
            return {104, 48};
        case LibraryColumn::version:
            return {86, 56};
        case LibraryColumn::bpm:
            return {44, 34};
        case LibraryColumn::key:
            return {46, 30};
        case LibraryColumn::time:
            return {50, 38};
        case LibraryColumn::genre:
            return {82, 46};
        case LibraryColumn::energy:
            return {60, 52};
        case LibraryColumn::earned:
            return {66, 52};
        case LibraryColumn::health:
            return {44, 48};
        case LibraryColumn::title:
            break;
    }
    // Title lands here, but make() never sizes Title through colWidth: its width comes from the
    // room left over.
    return {40, 30};
}

}  // namespace

std::optional<ColumnPlan::Tier> ColumnPlan::tierFrom(int value) {
    // Only the enum's own numbers 0 to 3 are accepted, so a stored number can be turned back into
    // a tier.
    if (value < 0 || value > 3) return std::nullopt;
    return static_cast<Tier>(value);
}

const QList<LibraryColumn>& ColumnPlan::columnsAfterTitle(Tier tier) {
    using C = LibraryColumn;
    // Function-local statics are built once and returned by reference, so callers may keep the
    // lists.
    static const QList<C> full = {C::artist, C::version, C::bpm,    C::key,   C::time,
                                  C::genre,  C::energy,  C::earned, C::health};
    static const QList<C> medium = {C::artist, C::bpm, C::key, C::time, C::earned, C::health};
    static const QList<C> compact = {C::key, C::earned, C::health};
    static const QList<C> minimal = {C::key};
    switch (tier) {
        case Tier::full:
            return full;
        case Tier::medium:
            return medium;
        case Tier::compact:
            return compact;
        case Tier::minimal:
            break;
    }
    return minimal;
}

double ColumnPlan::colWidth(LibraryColumn column, double zoom) {
    const ColumnSize size = sizeOf(column);
    // At zoom 0.7 BPM gives round(30.8) = 31, raised to its heading's 34; at zoom 1 Health's
    // heading (48) already beats its base (44).
    return std::max(size.headerMin, std::round(size.base * zoom));
}

bool ColumnPlan::isText(LibraryColumn column) {
    return column == LibraryColumn::artist || column == LibraryColumn::version || column == LibraryColumn::genre;
}

// The full tier shows ten columns with Title: 10 × 17 + 22 = 192.
double ColumnPlan::overhead(int shownColumns) { return shownColumns * cellPadding + tableInsets; }

ColumnPlan ColumnPlan::make(double width, double zoom) {
    double room = 0;
    Tier chosen = Tier::minimal;
    for (Tier tier : tiers) {
        const QList<LibraryColumn>& columns = columnsAfterTitle(tier);
        double sum = 0;
        for (LibraryColumn c : columns) sum += colWidth(c, zoom);
        // The + 1 counts Title. Full at zoom 1 sums 586 and needs 192 of overhead, so it is chosen
        // from a width of 948 (586 + 192 + 170).
        room = (width - sum) - overhead(int(columns.size()) + 1);
        // The tier is recorded before the test, so when no tier fits, the loop ends holding
        // minimal and its room.
        chosen = tier;
        // An unusable width (not a number, or endless) ends in `minimal`.
        if (std::isfinite(room) && room >= titleWanted * zoom) break;
    }
    ColumnPlan plan;
    plan.tier = chosen;
    const QList<LibraryColumn>& columns = columnsAfterTitle(chosen);
    for (LibraryColumn c : columns) plan.widths[size_t(SongColumns::index(c))] = colWidth(c, zoom);
    // The room beyond the Title's wanted width goes to the text columns by their widths.
    const double wanted = titleWanted * zoom;
    if (std::isfinite(room) && room > wanted) {
        double shares = wanted;
        for (LibraryColumn c : columns)
            if (isText(c)) shares += colWidth(c, zoom);
        const double spare = room - wanted;
        for (LibraryColumn c : columns) {
            if (!isText(c)) continue;
            const double base = colWidth(c, zoom);
            // Width 1048 at zoom 1: room 270, spare 100, shares 170 + 104 + 86 + 82 = 442; Artist
            // grows to floor(104 + 23.5) = 127, Version to 105, Genre to 100.
            const double grown = std::floor(std::min(base * textGrowthLimit, base + spare * base / shares));
            plan.widths[size_t(SongColumns::index(c))] = grown;
            // Whatever the text columns take leaves Title, flooring included; in the example Title
            // gets 270 − 23 − 19 − 18 = 210.
            room -= grown - base;
        }
    }
    // With no finite room, Title falls back to its least width.
    const double title = !std::isfinite(room) ? titleFloor : std::max(titleFloor, std::floor(room));
    plan.widths[size_t(SongColumns::index(LibraryColumn::title))] = title;
    plan.titleMin = std::min(title, titleFloor);
    return plan;
}

double ColumnPlan::w(LibraryColumn column) const {
    // Columns outside the tier hold no value, so they read as missingWidth.
    return widths[size_t(SongColumns::index(column))].value_or(missingWidth);
}

QList<LibraryColumn> ColumnPlan::columns() const {
    // Title always comes first, ahead of the tier's own list.
    QList<LibraryColumn> out{LibraryColumn::title};
    out += columnsAfterTitle(tier);
    return out;
}

QString ColumnPlan::identity(const QString& zoomLabel) const {
    // The tier appears as its enum number 0 to 3, so each tier and zoom label gives its own text.
    return QStringLiteral("library-") + QString::number(static_cast<int>(tier)) + u'-' + zoomLabel;
}
