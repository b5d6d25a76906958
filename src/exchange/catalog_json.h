#pragma once

#include <QByteArray>
#include <QString>

#include "platform/date.h"
#include "platform/work.h"
#include "store/catalog_reader.h"
#include "store/deleted_bundle.h"

class CatalogStore;

// The catalogue JSON document: the program's exchange and archive format. One object with
// the members `format` ("Vorlix Cadenzo Catalog"), `formatVersion` (1), `exportedAt` and the
// eight record lists `songs`, `credits`, `releases`, `tracks`, `samples`, `syncDeals`,
// `royalties` and `files`; each record an object of its stored field names, absent optional
// dates left out. Written pretty-printed with the keys of every object in ascending order
// and dates as ISO 8601 date-times in UTC to the whole second.
namespace CatalogJSON {

inline constexpr const char* formatName = "Vorlix Cadenzo Catalog";
inline constexpr int formatVersion = 1;

}  // namespace CatalogJSON

namespace Exporter {

// The whole catalogue as the document, its lists in the catalogue's order. Throws AppError
// (data) naming the record when a number is not finite or a date lies outside the years
// -9999 to 9999, and WorkStopped when asked to stop.
QByteArray catalogJSON(const CatalogReader& catalog, Date exportedAt = Date::now(), const Work& work = {});

}  // namespace Exporter

namespace Importer {

// A document read against a catalogue: every record to write, and the number of songs.
//
// The document merges into the catalogue by id: records with a stored id replace the stored
// record, all others are added, nothing is deleted. A record whose id is stored takes every
// member the document lacks from the stored record (an older document never wipes fields
// it did not know); a new record takes them from a new record's defaults, and one without
// an id gets a new id of its own. A list that is missing or not a list of objects counts as
// empty; members no record type knows are ignored.
struct CatalogPlan {
    DeletedBundle bundle;
    int songCount = 0;
};

// Throws AppError (data) for text that is not JSON (with its line and column), a top level
// that is not an object, a header member or record field that is missing, null, of the wrong
// type or an unreadable date, and a number no field of its kind can mean (NumberBounds: a
// tempo of 1e300, an amount beyond a trillion), naming the member, as "songs[2].bpm";
// WorkStopped when asked to stop. Reads the catalogue, changes nothing; any thread.
// The document's bytes are let go once parsed (pass them moved), so that a large document is
// not held as its bytes, its parsed tree and its records at once.
CatalogPlan planCatalogJSON(QByteArray data, const CatalogReader& catalog, const Work& work = {});

// Plans against the store and writes the plan (ImportWriter); returns the number of songs
// the document holds, new and replaced alike. A failure changes nothing. Main thread.
int catalogJSON(const QByteArray& data, CatalogStore& store);

}  // namespace Importer
