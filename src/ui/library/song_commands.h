#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class AppContext;
struct Song;

// What the library's menus and panels do to songs. Each first writes the inspector's
// waiting edit, so neither it nor the command's own change is lost, and ends in at most
// one notice. Changes of several songs are one transaction with one change notice: all
// of them are stored, or none (with an error notice saying so).
namespace SongCommands {

// Flips the song's favourite mark.
void toggleFavorite(AppContext& app, const QString& songId);

// Puts the song on the release as its next track ("Added to “title”", also when it was
// on it already).
void addToRelease(AppContext& app, const QString& songId, const QString& releaseId);

// A new version of the song with copies of its credits, written together: the copy gets
// a new id, "Extended Mix" for an "Original Mix" and "Original Mix" for any other
// version, no ISRC, and the present as its added time. The library then shows it in the
// inspector's "Overview". Returns the new song's id; none when the song is unknown or
// the writes failed (nothing is left behind).
std::optional<QString> duplicate(AppContext& app, const QString& songId);

// The stored songs among the ids, in the catalogue's order.
QList<Song> storedSongs(AppContext& app, const QSet<QString>& songIds);

// Sets the status (or genre) of the stored songs among the ids and reports "Updated
// status for N songs"; a failure stores nothing and reports the error instead.
bool setStatus(AppContext& app, const QSet<QString>& songIds, const QString& status);
bool setGenre(AppContext& app, const QSet<QString>& songIds, const QString& genre);
// Marks them all as favourites, without a notice unless it fails.
bool addToFavorites(AppContext& app, const QSet<QString>& songIds);
// Asks where to save the songs sheet of these songs ("Cadenzo Selection.csv"); reports
// "Exported N songs", or the failure. A cancelled panel does nothing.
void exportSelection(AppContext& app, const QSet<QString>& songIds);

}  // namespace SongCommands
