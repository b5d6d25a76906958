/*
 * Builds the song table's context menu anew for a set of song ids. create() adds the single-song
 * items only when exactly one id is given and the store still knows that song. It then adds the
 * delete item whenever the set is not empty. Each action's lambda copies the ids it needs and
 * holds the context by reference, so it acts on the store as it is when the item is chosen. An
 * empty set yields an empty menu, which the caller is left to discard.
 */
#include "ui/library/song_context_menu.h"

#include <QMenu>

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/core/catalog_actions.h"
#include "app/core/services.h"
#include "app/core/song_selection.h"
#include "store/catalog_store.h"
#include "ui/kit/audio_preview.h"
#include "ui/kit/menu_text.h"
#include "ui/library/song_commands.h"

namespace SongContextMenu {

namespace {

// The labels are fixed when the menu is built, from the song's favourite mark and whether its
// preview is playing. The id is copied because the Song reference is gone before any action fires.
void addSongItems(QMenu* menu, AppContext& app, const Song& song) {
    const QString id = song.id;
    menu->addAction(song.favorite ? QStringLiteral("Remove from Favorites") : QStringLiteral("Add to Favorites"), menu,
                    [&app, id] { SongCommands::toggleFavorite(app, id); });

    // Preview and reveal appear only when the store has a master audio link and its file exists.
    // The path is copied into both lambdas.
    const std::optional<FileLink> master = app.store().masterAudio(id);
    if (master && master->exists()) {
        const QString path = master->path;
        menu->addAction(app.preview().isPlaying(path) ? QStringLiteral("Stop Preview") : QStringLiteral("Play Preview"),
                        menu, [&app, path] { app.preview().toggle(path); });
        menu->addAction(QStringLiteral("Reveal Audio in Files"), menu,
                        [&app, path] { app.services().revealInFiles(path); });
    }
    menu->addAction(QStringLiteral("Create Split Sheet PDF…"), menu,
                    [&app, id] { app.actions().exportSplitSheet(id); });
    menu->addSeparator();

    QMenu* releases = menu->addMenu(QStringLiteral("Add to Release"));
    // With no releases, a disabled placeholder keeps the submenu from opening empty.
    if (app.store().releases().empty()) {
        releases->addAction(QStringLiteral("No releases yet"))->setEnabled(false);
    } else {
        for (const Release& release : app.store().releases()) {
            const QString releaseId = release.id;
            // Releases are listed in the store's order. Each item captures its own release id.
            releases->addAction(kit::menuText(release.title), menu,
                                [&app, id, releaseId] { SongCommands::addToRelease(app, id, releaseId); });
        }
    }
    // The id that duplicate() returns is not used here.
    menu->addAction(QStringLiteral("Duplicate as New Version"), menu, [&app, id] { SongCommands::duplicate(app, id); });
    menu->addSeparator();
}

}  // namespace

QMenu* create(AppContext& app, const QSet<QString>& songIds, QWidget* parent) {
    auto* menu = new QMenu(parent);
    // The store lookup skips an id that is no longer stored. The menu then offers only the delete
    // item.
    if (songIds.size() == 1)
        if (const std::optional<Song> song = app.store().song(*songIds.cbegin())) addSongItems(menu, app, *song);
    if (!songIds.isEmpty()) {
        // The ids are captured by value, because the set passed to create() may be gone when the
        // item is chosen.
        menu->addAction(SongSelection::deleteTitle(songIds.size()), menu, [&app, songIds] {
            // The deletion asks about exactly these songs, and they stay selected if it is cancelled.
            app.state().setSelectedSongIDs(songIds);
            app.actions().deleteSelectedSongs();
        });
    }
    return menu;
}

}  // namespace SongContextMenu
