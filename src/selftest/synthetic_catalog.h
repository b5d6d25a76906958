#pragma once

#include <QString>
#include <QtGlobal>

#include "store/deleted_bundle.h"

class CatalogStore;

// The synthetic catalogue the performance harness measures: songs with a writer credit and
// six royalty lines each, a 3000 px JPEG cover for every song and a 90-second WAV master
// linked to the first twenty, in the folder "media" of the data folder.
namespace PerfHarness {

// The most songs one setup makes.
inline constexpr qint64 maxSongs = 100000;

struct SetupOptions {
    qint64 masterSeconds = 90;
    int coverEdge = 3000;
};

// The records of `count` synthetic songs (labelled "perf"), their covers and masters named
// in `mediaFolder` (nothing is written).
DeletedBundle syntheticBundle(qint64 count, const QString& mediaFolder);

// Writes the covers and masters of `count` songs into "media" of `dataFolder`, inserts the
// records into `store` (a failure leaves the catalogue as it was), and returns the line to
// print: "PERF SETUP: " + the songs the store now holds + " songs in " + the folder. A
// negative count makes nothing; a count above maxSongs makes maxSongs. Main thread.
QString setup(CatalogStore& store, const QString& dataFolder, qint64 count, const SetupOptions& options = {});

}  // namespace PerfHarness
