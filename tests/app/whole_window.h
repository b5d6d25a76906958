#pragma once

#include <QString>
#include <QStringList>

class AppContext;
class CatalogStore;

// What the tests of the whole window share: a small catalogue with real masters.
namespace WholeWindow {

// Puts the sample catalogue into the store with its first three songs' masters as real,
// tiny files (a WAV, an MP3 and a FLAC) in `folder`, and every other file link pointing at a
// file in `folder` that does not exist: nothing the catalogue names lies outside `folder`.
// Returns the masters' paths.
QStringList addSampleCatalogueWithMasters(CatalogStore& store, const QString& folder);

}  // namespace WholeWindow
