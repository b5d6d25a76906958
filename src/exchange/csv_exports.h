#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "model/song.h"
#include "store/catalog_reader.h"

// The catalogue's CSV sheets, as file texts (CSV::write). They read a catalogue and change
// nothing; choosing the file and saving it belong to the caller. Any thread, given a
// reader that may be used there (a snapshot off the main thread).
//
// Values: days as "yyyy-MM-dd" (local time zone), empty when absent; money with exactly
// two decimals, no symbol and no grouping; flags "Yes"/"No"; lists joined with "; ";
// texts unchanged.
namespace Exporter {

// The 43 columns of the songs sheet.
const QStringList& songHeader();

// The songs sheet of the given songs in the given order; every song of the catalogue in
// its order when none are given.
QString songsCSV(const CatalogReader& catalog, const std::optional<std::vector<Song>>& songs = std::nullopt);

// The royalty ledger: every line, latest period end first (equal ends keep their order).
QString royaltiesCSV(const CatalogReader& catalog);

// Every sync deal in the catalogue's order.
QString syncCSV(const CatalogReader& catalog);

// A writer as the "Writers" column shows it: "Name (BMI, IPI 123) 50%".
QString writerEntry(const Credit& writer);

}  // namespace Exporter
