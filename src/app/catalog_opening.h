#pragma once

#include <QString>
#include <optional>

#include "store/catalog_store.h"

// The start's opening of the catalogue's files (CatalogStore::openFiles()), off the main
// thread: a catalogue another program holds locked is waited for a few seconds before the
// temporary one is used, and the window must not freeze meanwhile. While the opening waits
// for such a lock, a small window says so ("Waiting for another program to let go of the
// catalog…"); it goes when the opening ends. Main thread; runs the event loop until the
// opening has ended.
namespace CatalogOpening {

// What was opened; none when the user closed the waiting window (the program then ends).
// Throws what CatalogStore::openFiles() throws.
std::optional<CatalogStore::Opened> open(const QString& folder);

// The waiting window's object name and text, for whoever looks for it.
extern const char* const windowName;
QString waitingText();

}  // namespace CatalogOpening
