#pragma once

#include <QString>
#include <QStringList>

// Where the catalogue lives on disk.
namespace DataFolder {

// The folder `name` inside `parentDir`. When the name begins with "Vorlix " and nothing
// exists there yet, but an older item named with "Quorvane " in its place does, that
// item is first copied over: into a temporary sibling that is renamed into place only
// when the copy is complete, so a half-made copy never becomes the catalogue. A failed
// copy is ignored. Creates nothing else and does not fail.
QString vorlixAppFolder(const QString& parentDir, const QString& name);

// "Vorlix Cadenzo" in the user's data folder (~/.local/share), after the copy above.
QString defaultFolder();

// The folder of the temporary catalogue used when the real one cannot be opened:
// "CadenzoFallback" inside a private per-user folder ($XDG_RUNTIME_DIR when it is
// private to us, else a fresh mode-0700 folder in the temporary folder, held for the
// whole run: HeldFolder), never a fixed, guessable name in a shared /tmp.
QString fallbackFolder();

// The "CadenzoFallback" folders that earlier runs made in fresh folders of the temporary
// folder (see above) and that no running copy holds any more: their runs ended, or were
// killed. Only private folders of this user, named as fallbackFolder() names them; the
// temporary catalogues inside may still be held by a copy that did not hold its folder.
// A folder listing: slow enough to keep off the main thread.
QStringList earlierFallbackFolders();

}  // namespace DataFolder
