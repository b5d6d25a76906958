/*
 * Carries out the library's song commands against the catalogue store and reports the outcomes on
 * the toast board. The commands flush the inspector draft before they read the store, so edits
 * still being typed are stored first. Bulk commands turn ids into stored songs with storedSongs,
 * then changeAll saves altered copies inside a single store.edit transaction. Any std::exception
 * thrown there becomes an error notice and a false result.
 */
#include "ui/library/song_commands.h"

#include <QStringList>
#include <algorithm>

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/core/services.h"
#include "app/core/toast_board.h"
#include "exchange/csv_exports.h"
#include "exchange/exchange_files.h"
#include "model/fmt.h"
#include "platform/error.h"
#include "store/catalog_store.h"
#include "store/store_edit.h"

namespace SongCommands {

namespace {

// Saves a changed copy of every song in one transaction. False, with an error notice
// beginning with `failure`, when it could not be stored.
bool changeAll(AppContext& app, const QList<Song>& songs, const std::function<void(Song&)>& change,
               const QString& failure) {
    CatalogStore& store = app.store();
    try {
        store.edit([&](StoreEdit& edit) {
            // Each song is taken by value, so the change is made to a copy and the caller's list
            // stays as it was.
            for (Song song : songs) {
                change(song);
                edit.save(song);
            }
        });
    } catch (const std::exception& error) {
        // The notice joins the caller's prefix with the error text, for example "Couldn't update
        // the status: " followed by the message.
        app.toasts().showError(failure + errorText(error));
        return false;
    }
    return true;
}

QString songsText(qsizetype count) { return Fmt::count(count, QStringLiteral("song"), QStringLiteral("songs")); }

}  // namespace

void toggleFavorite(AppContext& app, const QString& songId) {
    app.flushDraft();
    app.store().toggleFavorite(songId);
}

void addToRelease(AppContext& app, const QString& songId, const QString& releaseId) {
    app.flushDraft();
    CatalogStore& store = app.store();
    const std::optional<Release> release = store.release(releaseId);
    // An unknown release id does nothing and shows no notice.
    if (!release) return;
    store.addTrack(songId, releaseId);
    // A failed write has shown its own error notice and left the song off the release.
    const QList<Release> on = store.releasesContaining(songId);
    if (std::none_of(on.begin(), on.end(), [&](const Release& r) { return r.id == releaseId; })) return;
    app.toasts().notify(QStringLiteral("Added to “") + release->title + QStringLiteral("”"));
}

std::optional<QString> duplicate(AppContext& app, const QString& songId) {
    app.flushDraft();
    CatalogStore& store = app.store();
    const std::optional<Song> source = store.song(songId);
    if (!source) return std::nullopt;
    Song copy = *source;
    copy.id = Text::newId();
    // An "Original Mix" is copied as an "Extended Mix"; any other version, an empty one included,
    // is copied as an "Original Mix".
    copy.version = source->version == QLatin1String("Original Mix") ? QStringLiteral("Extended Mix")
                                                                    : QStringLiteral("Original Mix");
    // The copy does not keep the source's ISRC; the notice below asks for one to be assigned.
    copy.isrc.clear();
    copy.addedAt = store.now();
    // The credits are read before the transaction, and each one is saved again with a new id that
    // points at the copy, in the same transaction as the song.
    const QList<Credit> credits = store.creditsFor(songId);
    try {
        store.edit([&](StoreEdit& edit) {
            edit.save(copy);
            for (Credit credit : credits) {
                credit.id = Text::newId();
                credit.songId = copy.id;
                edit.save(credit);
            }
        });
    } catch (const std::exception& error) {
        app.toasts().showError(QStringLiteral("Couldn't create the new version: ") + errorText(error));
        return std::nullopt;
    }
    // The copy is revealed only after the transaction has succeeded; on failure the function has
    // already returned nullopt.
    app.state().reveal(copy.id, DetailTab::overview);
    app.toasts().notify(QStringLiteral("Created a new version — remember to assign it its own ISRC."));
    return copy.id;
}

// Ids missing from the index are dropped. Sorting by slot returns the songs in the store's list
// order, not in the set's unordered iteration order.
QList<Song> storedSongs(AppContext& app, const QSet<QString>& songIds) {
    CatalogStore& store = app.store();
    std::vector<std::pair<RecordSlot, QString>> found;
    for (const QString& id : songIds)
        if (const auto at = store.index().songPosition(id)) found.emplace_back(*at, id);
    std::sort(found.begin(), found.end());  // slots run in the list's order
    QList<Song> songs;
    songs.reserve(qsizetype(found.size()));
    for (const auto& [at, id] : found) songs << store.songs()[at];
    return songs;
}

bool setStatus(AppContext& app, const QSet<QString>& songIds, const QString& status) {
    app.flushDraft();
    const QList<Song> songs = storedSongs(app, songIds);
    if (!changeAll(
            app, songs, [&](Song& s) { s.status = status; }, QStringLiteral("Couldn't update the status: ")))
        return false;
    // The count is of the songs found in the store, which can be fewer than the ids passed in.
    app.toasts().notify(QStringLiteral("Updated status for ") + songsText(songs.size()));
    return true;
}

bool setGenre(AppContext& app, const QSet<QString>& songIds, const QString& genre) {
    // An empty genre, the picker's "Choose…" entry, is rejected before the draft is flushed or
    // anything is stored.
    if (genre.isEmpty()) return false;
    app.flushDraft();
    const QList<Song> songs = storedSongs(app, songIds);
    if (!changeAll(
            app, songs, [&](Song& s) { s.genre = genre; }, QStringLiteral("Couldn't update the genre: ")))
        return false;
    app.toasts().notify(QStringLiteral("Updated genre for ") + songsText(songs.size()));
    return true;
}

bool addToFavorites(AppContext& app, const QSet<QString>& songIds) {
    app.flushDraft();
    // Success shows no notice here; only a failure reports through changeAll's error notice.
    return changeAll(
        app, storedSongs(app, songIds), [](Song& s) { s.favorite = true; },
        QStringLiteral("Couldn't mark the songs as favorites: "));
}

void exportSelection(AppContext& app, const QSet<QString>& songIds) {
    app.flushDraft();
    // The songs are resolved before the save dialog opens; a cancelled dialog returns with nothing
    // written and no notice.
    const QList<Song> songs = storedSongs(app, songIds);
    const std::optional<QString> path = app.services().saveFile(
        SaveSpec{QStringLiteral("Cadenzo Selection.csv"), {FileType{QStringLiteral("CSV"), {QStringLiteral("csv")}}}});
    if (!path) return;
    CatalogStore& store = app.store();
    try {
        // The export takes a std::vector, so the list is copied into one; an error from building
        // or from writing the file goes to report and skips the success notice.
        const QString csv = Exporter::songsCSV(store, std::vector<Song>(songs.begin(), songs.end()));
        ExchangeFiles::write(*path, csv.toUtf8());
    } catch (const std::exception& error) {
        app.toasts().report(error);
        return;
    }
    app.toasts().notify(QStringLiteral("Exported ") + songsText(songs.size()));
}

}  // namespace SongCommands
