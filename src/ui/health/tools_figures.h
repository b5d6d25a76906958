#pragma once

#include <QSet>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/song.h"
#include "store/catalog_reader.h"

// What the tools screen shows besides its kept figures (ToolsTally): the duplicated codes,
// the loudness report's numbers and the texts of its cards. No widgets; table-tested.
namespace ToolsFigures {

// The ISRCs (not songs) that two or more songs carry.
qsizetype duplicatedISRCs(const CatalogReader& catalog);

// Whether the song's loudness counts as measured: checked, a non-zero integrated loudness,
// and finite values (a value that is not a number never sorts or prints).
bool measured(const Song& song);

// "%.1f": one decimal, a point, a leading minus for negatives ("-0.0" included).
QString oneDecimal(double value);
bool peakTooHigh(double truePeak);
// "Peak above -1 dBTP", "Very loud master" or "OK".
QString checkText(double truePeak, double lufs);

// "Assign to All Songs Without One…" or "… Selected …".
QString assignTitle(bool selection);
// The audio check card's description, opening with the songs the check reads: "Reads every
// linked master (never changes it): …" without a selection in the library, else "Reads the
// master of the 1 selected song (never changes it): …" or "… the masters of the 3 selected
// songs (never changes them): …".
QString audioCheckDescription(std::optional<qsizetype> selectedSongs);
// How many songs of the catalogue the library selection holds; none when nothing is
// selected. Ids of no song are not counted.
std::optional<qsizetype> selectedSongCount(const CatalogReader& catalog, const QSet<QString>& selection);
// "3 backups · 1.2 MB".
QString backupLine(qsizetype backups, std::uint64_t bytes);
// The songs the tools act on: the selected ones in stored order, or all when none are.
std::vector<Song> targetSongs(const RecordList<Song>& songs, const QSet<QString>& selection);

}  // namespace ToolsFigures
