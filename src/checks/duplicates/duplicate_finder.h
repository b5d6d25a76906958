#pragma once

#include <QString>
#include <vector>

#include "model/song.h"
#include "store/catalog_reader.h"

// Songs that may be the same recording entered more than once, and why.
struct DuplicateGroup {
    QString key;              // "sha-", "path-" or "title-" followed by what the songs share
    QString reason;           // shown to the user
    std::vector<Song> songs;  // at least two

    const QString& id() const { return key; }
};

namespace CatalogTools {

// Groups of songs with the same audio fingerprint, the same master file, or the same title
// and version at a similar length, from what the catalogue holds (no file is read).
// Identical-audio groups come first, then same-title groups, then shared-file groups; within
// each kind, groups follow the catalogue order of their first song (or link).
std::vector<DuplicateGroup> duplicates(const CatalogReader& catalog);

// The comparison form of a title: lower case, without a bracketed ending such as
// " (Live)" or " [Remix] (Edit)", letters and numbers only.
QString normalizedTitle(const QString& title);

}  // namespace CatalogTools
