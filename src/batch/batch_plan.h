#pragma once

#include <vector>

#include "audio/reader/core/file_metadata.h"
#include "batch/batch_preset.h"
#include "batch/batch_row.h"
#include "model/song.h"
#include "platform/work.h"
#include "store/catalog_reader.h"

namespace BatchEngine {

// How many master files planning reads at once.
int planReadsInFlight();

// One preview row per song, in the songs' order: the catalogue fields the preset changes
// (when `toCatalog`), a writer credit for a song without writers (with `addWriterIfMissing`),
// and, when `toFiles`, the tag edit for the song's existing master file with the writer's
// preview of it, or a note why the file is left alone. Values are resolved per song
// (resolve()); tags that already hold their value are left out of the edit, and so are
// custom tags named like a standard tag (StandardTags::named), which are never written.
//
// Threading: the catalogue is read only on the calling thread, so hand in a snapshot when
// planning off the main thread (a job), or the live store on the main thread. The master
// files are read on the shared pool, a few at once (planReadsInFlight), each once and only
// with `toFiles`; the rows come out as a plain loop would make them. Progress is the share
// of songs planned. Changes nothing. Throws WorkStopped when asked to stop before the end.
std::vector<BatchRow> plan(const std::vector<Song>& songs, const BatchPreset& preset, const CatalogReader& catalog,
                           const Work& work = {});

// One song's row planned against a file that is already read (`meta`, read from `file`),
// in place of the song's master: the same rules as plan(), reading nothing from disk.
BatchRow planAgainst(const Song& song, const BatchPreset& preset, const CatalogReader& catalog, const QString& file,
                     const FileMetadata& meta);

}  // namespace BatchEngine
