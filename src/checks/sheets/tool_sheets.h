#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "model/song.h"
#include "store/catalog_reader.h"
#include "store/health_issue.h"

// The five CSV sheets of the catalogue tools, as file texts (CSV::write: a field quoted only
// when it needs it, CR LF after every line). They read a catalogue and change nothing; any
// thread, given a reader that may be used there. Numbers never follow the user's locale:
// decimals always have a dot.
namespace CatalogTools {

// For distributors, one row per song: the 26 columns of distributorHeader().
const QStringList& distributorHeader();
// The given songs in their order, or every song of the catalogue when none are given.
QString distributorCSV(const CatalogReader& catalog, const std::optional<std::vector<Song>>& songs = std::nullopt);

// For performing-rights societies and the mechanical collective: one row per writer of each
// song (one row with empty writer columns for a song without writers).
QString proWorkSheetCSV(const CatalogReader& catalog, const std::optional<std::vector<Song>>& songs = std::nullopt);

// Registration state of every song's recording and composition.
QString copyrightRegisterCSV(const CatalogReader& catalog);

// The stored loudness of every song that has a measurement.
QString loudnessCSV(const CatalogReader& catalog);

// Every health issue of every song, most severe first within a song, with its first fix
// step. `health` holds each song's issues by song id (CatalogStore::health().bySong()).
QString missingMetadataCSV(const CatalogReader& catalog, const HealthBySong& health);

}  // namespace CatalogTools
