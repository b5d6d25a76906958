#pragma once

#include <QString>
#include <stop_token>

#include "model/record_list.h"
#include "model/record_set.h"
#include "store/record_positions.h"

class SQLiteDB;

// Reading every list of the catalogue from its database, each in its order: songs
// newest first (by addedAt), credits by sortIndex, the others as stored. A row that
// makes no record is skipped; the lists then keep a free slot in its place.
namespace CatalogLoad {

// Through one connection, table after table (a backup read through its guarded
// connection).
RecordTuple<RecordList> readAll(SQLiteDB& db);

// Every list, with where each song stands (built as soon as the songs are read, beside
// the reading of the others; the other tables are built by the store on their first
// change).
struct Loaded {
    RecordTuple<RecordList> lists;
    RecordTuple<RecordPositions> positions;
};

// Through connections of its own on the thread pool, the large tables in parts side by
// side. Nothing may write to the database meanwhile. The connections, and the pages
// they cached, are gone before it returns. Once `stop` is asked to stop, no further part is
// read and it throws WorkStopped.
Loaded readAll(const QString& path, const std::stop_token& stop = {});

// How many parts of about equal size a table of `rows` rows of `columns` values each is
// read in, when the tables to read hold `totalValues` values in all.
std::size_t partsFor(std::size_t rows, std::size_t columns, std::size_t totalValues);

}  // namespace CatalogLoad
