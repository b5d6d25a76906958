#pragma once

#include <QSet>
#include <QString>
#include <cstdint>
#include <vector>

#include "model/song.h"
#include "store/catalog_reader.h"

// What the tools screen shows, derived from the catalogue: the counts of its tiles, the rows
// of the loudness report and the texts of its cards. No widgets; table-tested.
namespace ToolsFigures {

struct Counts {
    qsizetype songs = 0;
    // The audio check reads masters: its two figures count among the songs with a master
    // linked (a file of the kind "Master Audio", as the health rules say), never among
    // every song.
    qsizetype withMaster = 0;
    qsizetype fingerprinted = 0;  // songs with a master and an audio fingerprint
    qsizetype measured = 0;       // songs with a master and a loudness measurement
    qsizetype withoutISRC = 0;
    qsizetype duplicatedISRCs = 0;  // codes (not songs) that two or more songs carry
};
Counts count(const CatalogReader& catalog);

// Whether the song's loudness counts as measured: checked, a non-zero integrated loudness,
// and finite values (a value that is not a number never sorts or prints).
bool measured(const Song& song);

struct LoudnessRow {
    QString songId;
    QString title;
    double lufs = 0;
    double range = 0;
    double truePeak = 0;
};
// The measured songs, loudest first, ties in stored order.
std::vector<LoudnessRow> loudnessRows(const RecordList<Song>& songs);
// "%.1f": one decimal, a point, a leading minus for negatives ("-0.0" included).
QString oneDecimal(double value);
bool peakTooHigh(double truePeak);
// "Peak above -1 dBTP", "Very loud master" or "OK".
QString checkText(double truePeak, double lufs);

// "Assign to All Songs Without One…" or "… Selected …".
QString assignTitle(bool selection);
// "3 backups · 1.2 MB".
QString backupLine(qsizetype backups, std::uint64_t bytes);
// The songs the tools act on: the selected ones in stored order, or all when none are.
std::vector<Song> targetSongs(const RecordList<Song>& songs, const QSet<QString>& selection);

}  // namespace ToolsFigures
