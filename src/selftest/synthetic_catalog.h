#pragma once

#include <QString>
#include <QtGlobal>

#include "store/deleted_bundle.h"

class CatalogStore;

// The synthetic catalogue the performance harness measures: songs with a writer credit and
// six royalty lines each, a 3000 px JPEG cover file of its own for every song and a
// 90-second WAV master linked to the first twenty, in the folder "media" of the data folder.
//
// Only a few of those files are drawn and written; the others are hard links to them. A
// song's cover is decoded and its master read per path (the caches are keyed by it), so a
// selection does the work a catalogue of distinct files asks for, while 100,000 songs take
// a few minutes and a few hundred megabytes rather than days and gigabytes.
namespace PerfHarness {

// The most songs one setup makes.
inline constexpr qint64 maxSongs = 100000;
// The files written: a cover for each of the design's twelve hues, a master for each of its
// five tones. Song i's cover is a link to cover i mod 12, master i to master i mod 5.
inline constexpr qint64 distinctCovers = 12;
inline constexpr qint64 distinctMasters = 5;

struct SetupOptions {
    qint64 masterSeconds = 90;
    int coverEdge = 3000;
};

// The records of `count` synthetic songs (labelled "perf"), their covers and masters named
// in `mediaFolder` (nothing is written).
DeletedBundle syntheticBundle(qint64 count, const QString& mediaFolder);

// Writes the covers and masters of `count` songs into "media" of `dataFolder` (the distinct
// ones on the pool, then the links; where the file system makes no link, the song names the
// distinct file itself), inserts the records into `store` (a failure leaves the catalogue as
// it was), and returns the line to print: "PERF SETUP: " + the songs the store now holds +
// " songs in " + the folder. A negative count makes nothing; a count above maxSongs makes
// maxSongs. Main thread.
QString setup(CatalogStore& store, const QString& dataFolder, qint64 count, const SetupOptions& options = {});

}  // namespace PerfHarness
