#pragma once

#include <QList>
#include <QString>
#include <array>
#include <optional>

#include "ui/library/song_columns.h"

// Which columns the song table shows and how wide they are, from the width measured for
// the table and the interface zoom: the first of four column sets ("tiers") that leaves
// the Title at least 170 × zoom wide, down to Title and Key only. Widths are logical
// pixels. Width beyond what the tier needs is shared among its text columns (Title,
// Artist, Version, Genre) in proportion to their widths, Title counting 170 × zoom,
// each but Title growing to at most textGrowthLimit times its own width; Title takes
// what is left. So no text column is cut while another has room to spare.
struct ColumnPlan {
    enum class Tier { full = 0, medium = 1, compact = 2, minimal = 3 };

    static constexpr double titleFloor = 60;    // the least Title width, unzoomed
    static constexpr double titleWanted = 170;  // a tier fits when Title gets this × zoom
    static constexpr double missingWidth = 40;  // w() of a column the plan has none for
    static constexpr double cellPadding = 17;   // the room between two columns
    static constexpr double tableInsets = 22;   // the table's own margins and scroll bar
    static constexpr double textGrowthLimit = 3;

    Tier tier = Tier::minimal;
    // One entry per column of the tier and one for Title; absent columns hold none.
    std::array<std::optional<double>, kLibraryColumnCount> widths{};
    double titleMin = titleFloor;

    // The tier with this number (0 to 3); none for any other.
    static std::optional<Tier> tierFrom(int value);
    // The columns of a tier after Title, in display order.
    static const QList<LibraryColumn>& columnsAfterTitle(Tier tier);
    // The widest tier first.
    static constexpr std::array<Tier, 4> tiers = {Tier::full, Tier::medium, Tier::compact, Tier::minimal};

    // A column's width at a zoom: its base width × zoom (halves away from zero), but at
    // least what its heading needs (unzoomed). Text columns may be planned wider.
    static double colWidth(LibraryColumn column, double zoom);
    // Artist, Version and Genre: the columns besides Title whose texts run long.
    static bool isText(LibraryColumn column);
    // The room a table of n shown columns needs besides the columns themselves.
    static double overhead(int shownColumns);
    // The plan for a measured width; an unusable width (not a finite number) gives `minimal`.
    static ColumnPlan make(double width, double zoom);

    // The planned width of a column; missingWidth when the plan has none.
    double w(LibraryColumn column) const;
    bool shows(LibraryColumn column) const { return widths[size_t(SongColumns::index(column))].has_value(); }
    // Title followed by the tier's columns.
    QList<LibraryColumn> columns() const;
    // In the narrower tiers the Title cell also shows the version (no column of its own).
    bool titleShowsVersion() const { return tier != Tier::full; }
    // "library-<tier>-<zoom label>": changes with the tier and with the zoom.
    QString identity(const QString& zoomLabel) const;
};
