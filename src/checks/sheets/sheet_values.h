#pragma once

// Values written the same way by several tool sheets.

#include <QString>
#include <optional>

#include "model/release.h"
#include "model/song.h"
#include "store/catalog_reader.h"

namespace sheet_values {

// The first release carrying the song, in the catalogue's release order.
std::optional<Release> firstRelease(const CatalogReader& catalog, const QString& songId);

// The first release's date when it has one, else the song's own release date, as yyyy-MM-dd.
QString releaseDate(const Song& song, const std::optional<Release>& first);

// A valid ISRC in its hyphenated form; anything else as stored.
QString displayISRC(const QString& isrc);

// Empty for "Original Mix", else as stored.
QString version(const Song& song);

// m:ss or h:mm:ss; empty when the song has no duration.
QString duration(const Song& song);

// The path of the song's master audio file; empty without one.
QString masterPath(const CatalogReader& catalog, const QString& songId);

// The value with `decimals` digits after a dot, whatever the locale ("%.Nf").
QString fixed(double value, int decimals);

}  // namespace sheet_values
