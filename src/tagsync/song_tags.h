#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "audio/reader/core/file_metadata.h"
#include "model/song.h"
#include "tagsync/batch_field.h"
#include "tagsync/master_tags.h"

class CatalogReader;

// Which song field meets which tag of a master file, and how, in every crossing between the
// catalogue and its masters: one row per tag (the names each container gives the tag are
// TagKeys'), and one for the audio's duration, which is read from the audio and never
// written. Each rule that differs between the crossings has its own column, so the
// differences stand side by side (song_tags.cpp):
//
//   fill      the tag's value from the catalogue ("Fill from Catalog"): the title with its
//             version, the artist line, the writers, the label when no publisher is set, …
//   code      the tag a batch writes with "sync codes": the plain title, the ISRC without
//             hyphens, …
//   copyIn    the song's value from the tag ("Copy into Catalog…"): the genre named, the key
//             normalised, a valid ISRC with hyphens, lyrics only into empty lyrics, …
//   onLink    what a newly linked master gives the inspected song: its duration, an unset
//             tempo, an empty ISRC
//   scan      what the folder scan reads for a new song from a master of a writable format
//   batch     the batch value that sets the tag, and the one that stands in when it is empty
//
// Pure: nothing here reads or writes a file or changes the store. Any thread.
namespace SongTags {

struct Row;

// The tag's value from the song and the catalogue around it; empty: nothing to fill.
using Fill = QString (*)(const Song& song, const CatalogReader& catalog);
// The tag's value from the song alone; none: nothing to write.
using Code = std::optional<QString> (*)(const Song& song);
// Takes the master's value into the song: the change line ("• Title: “Old” → “New”"), or none
// when the song keeps its value.
using CopyIn = std::optional<QString> (*)(Song& song, const FileMetadata& master, const Row& row);
// Takes what a linked master gave into the song.
using OnLink = void (*)(Song& song, const AudioTags& master);
// Reads the tag into what a new song takes from its master.
using Scan = void (*)(AudioTags& tags, const FileMetadata& master, const Row& row);
// Whether two songs hold the same value in the row's field (for checks of the rules).
using Same = bool (*)(const Song& a, const Song& b);

struct Row {
    std::optional<TagKey> tag;  // none: the audio's duration
    const char16_t* label;      // the field's name in change lines
    Same same = nullptr;        // null: no field of its own on the song (writers, releases)
    Fill fill = nullptr;
    Code code = nullptr;
    CopyIn copyIn = nullptr;
    OnLink onLink = nullptr;
    Scan scan = nullptr;
    std::optional<BatchField> batch = std::nullopt;
    std::optional<BatchField> batchFallback = std::nullopt;

    // Filled from the catalogue and copied back into it.
    bool twoWay() const { return fill && copyIn && same; }
};

// Every row, in the order of the change lines.
std::span<const Row> rows();

using TagValues = std::vector<std::pair<TagKey, QString>>;

// "Fill from Catalog": the catalogue's value of every tag it fills, in row order; only texts
// that are not empty.
TagValues fill(const Song& song, const CatalogReader& catalog);

// "Sync codes": the song's codes (title, ISRC, tempo, key, UPC) as a batch writes them into
// its master, set in `tags` when present.
void addSyncCodes(const Song& song, std::map<TagKey, QString>& tags);

// "Copy into Catalog…": the song with the master's values taken, and one line per change.
struct CatalogPatch {
    Song after;
    QStringList lines;
};
CatalogPatch copyIntoCatalog(const Song& before, const FileMetadata& master);

// What a new song takes from a master of a container the program writes (the folder scan).
// A WAV without a tempo tag gives its ACID tempo; a Broadcast WAV without a title gives its
// description when that is shorter than 80 characters.
AudioTags scan(const FileMetadata& master);

// A newly linked master's duration, and its tempo and ISRC where the song has none.
void takeOnLinking(Song& song, const AudioTags& master);

}  // namespace SongTags
