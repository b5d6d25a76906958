#pragma once

#include <QString>
#include <QStringList>

#include "audio/reader/core/file_metadata.h"
#include "batch/batch_preset.h"
#include "batch/batch_record.h"
#include "batch/batch_row.h"
#include "model/song.h"
#include "store/catalog_reader.h"
#include "ui/filetags/pending_edits.h"

// The copies between a song's catalogue record and the tags of one of its audio files, as
// the File & Tags tab offers them, over the song-and-tag table (tagsync/song_tags.h). Pure:
// nothing here reads a file or changes the store.
namespace CatalogCopy {

// "Fill from Catalog": every catalogue value (SongTags::fill) that differs from the file's
// becomes a pending field (replacing one typed before); the society work id and the catalogue
// number become the custom fields "PRO WORK ID" and "CATALOGNUMBER" whatever the file has.
void fillFromCatalog(PendingEdits& edits, const Song& song, const CatalogReader& catalog, const FileMetadata& meta);

// A template's plan for the shown file: its field and custom values join the pending ones.
void takePlan(PendingEdits& edits, const BatchRow& row);

// "Copy Tags to Other Songs…": a preset named after the file, writing to files only, with
// the value of every tag a batch value sets (artist, composer, publisher, copyright, year,
// genre, album, comment and language) and all of the file's custom fields.
BatchPreset seedPreset(const FileMetadata& meta);

// The undoable record of an import: the song as it was and the lines, under a new id.
BatchRecord importRecord(const Song& before, const QStringList& lines, const Date& now);

// "Copy 2 values from the file into the catalog?" and its kin: `count` and "value" or "values".
QString valueCount(int count);

}  // namespace CatalogCopy
