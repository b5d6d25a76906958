#pragma once

#include <QString>

#include "model/record_list.h"
#include "model/record_set.h"

class SQLiteDB;

// Reading every list of the catalogue from its database, each in its order: songs
// newest first (by addedAt), credits by sortIndex, the others as stored. A row that
// makes no record is skipped; the lists then keep a free slot in its place.
namespace CatalogLoad {

// Through one connection, table after table (a backup read through its guarded
// connection).
RecordTuple<RecordList> readAll(SQLiteDB& db);

// Through connections of its own on the thread pool, the large tables in parts side by
// side. Nothing may write to the database meanwhile. The connections, and the pages
// they cached, are gone before it returns.
RecordTuple<RecordList> readAll(const QString& path);

}  // namespace CatalogLoad
