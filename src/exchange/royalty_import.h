#pragma once

#include <QList>
#include <QString>

#include "exchange/csv.h"
#include "platform/date.h"
#include "platform/work.h"
#include "store/catalog_reader.h"
#include "store/deleted_bundle.h"

class CatalogStore;

// The royalty statement import: every readable line of a statement from a distributor,
// society or store becomes a new royalty line, tied to a song when its ISRC (clean form) or
// its title (ignoring case) names one, unassigned otherwise. Columns are found by name
// through aliases, so the many statement layouts (and the program's own ledger) read alike.
// Amounts and unit counts are read as statements write them (NumberText). A line whose amount
// cannot be read is skipped and counted, never taken as 0; so is a line whose amount no
// statement holds (beyond a trillion either way, NumberBounds::money) and one whose currency
// cell is no three-letter code ("2", "US", "$"; letters in any case are taken in capitals).
// A line whose units are no whole count ("n/a", "—", "1.5") keeps its amount, takes the digits
// of its units cell as the count (0 when it has none, they do not fit or the cell is a
// formula) and is counted apart; so is a line whose source names none of the sources, stored
// as "Other".
// Importing the same statement twice adds its lines twice.
namespace Importer {

// A cell's text as the sheet wrote it, and the lines (from 1) holding it.
struct CellLines {
    QString text;
    QList<int> lines;
};

struct RoyaltyResult {
    int imported = 0;
    int matched = 0;                     // of the imported lines, those tied to a song
    int skipped = 0;                     // lines without a readable amount
    QList<int> skippedLines;             // their line numbers in the file (from 1)
    QList<int> tooLargeLines;            // lines skipped for an amount no statement holds
    QList<CellLines> unknownCurrencies;  // lines skipped for a currency that is no code, by cell
    int unclearUnits = 0;                // imported lines whose units cell is no whole count
    QList<int> unclearUnitLines;
    QList<CellLines> unknownSources;  // imported lines whose source names none of the sources, by cell

    // The notice after an import: "Imported 12 statement lines — 10 matched to songs", then
    // "; 2 unreadable lines skipped (4, 9)", "; amount too large on 1 line (14), skipped",
    // "; currency “90” not recognised on 2 lines (3, 5), skipped", "; units unclear on 3 lines
    // (2, 5, 7), read from their digits" and "; source “Airplay” not recognised on 1 line
    // (8), filed under Other" for whichever happened. Several cells of one kind are named
    // together: "source “Sync licence” not recognised on 1 line (4), “Airplay” on 2 lines
    // (6, 9), filed under Other", the first three by name and the rest counted.
    QString text() const;

    // "4, 9": the first five line numbers, then "…" when there are more.
    static QString lineList(const QList<int>& lines);
};

struct RoyaltyOptions {
    QString currency;  // for lines without a currency
    Date now;          // the period end of lines without one

    // The reporting currency setting and the current time.
    static RoyaltyOptions current();
};

struct RoyaltyPlan {
    DeletedBundle bundle;  // the new royalty lines
    RoyaltyResult result;
};

// Reads the statement a row at a time (a file a block at a time). Throws AppError (data)
// naming the line when a quoted cell is never closed, AppError (file) when the file cannot be
// read or is not UTF-8 text, and WorkStopped when asked to stop. Reads the catalogue,
// changes nothing; any thread.
RoyaltyPlan planRoyalties(CSVSheet sheet, const CatalogReader& catalog, const RoyaltyOptions& options,
                          const Work& work = {});
RoyaltyPlan planRoyalties(const QString& text, const CatalogReader& catalog, const RoyaltyOptions& options,
                          const Work& work = {});

// Plans against the store and writes the plan (ImportWriter). Main thread.
RoyaltyResult royaltiesCSV(const QString& text, CatalogStore& store);

}  // namespace Importer
