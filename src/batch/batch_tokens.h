#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "model/song.h"
#include "store/catalog_reader.h"

namespace BatchEngine {

// The ten tokens a batch value may hold, in the order the batch screen lists them:
// {title} {artist} {year} {release} {track} {isrc} {version} {genre} {label} {filename}.
const QStringList& tokens();

// The value with its tokens filled in for the song: matched in any letter case, each
// replaced over the text the earlier ones left, then horizontal white space trimmed from
// both ends (line breaks stay). A value without "{" comes back unaltered, untrimmed.
// {year} is the song's release year, else this year; {release} and {track} come from the
// first release holding the song; {filename} is the name of `file` (the song's existing
// master) without its last extension. Reads the catalogue, changes nothing.
QString resolve(const QString& value, const Song& song, const CatalogReader& catalog,
                const std::optional<QString>& file);

// The text without spaces, tabs and other space separators at either end.
QString trimHorizontal(const QString& text);

}  // namespace BatchEngine
