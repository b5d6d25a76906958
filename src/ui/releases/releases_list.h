#pragma once

#include <QString>
#include <vector>

#include "model/release.h"

class CatalogReader;

// What one release card shows, worked out when the catalogue changes so that painting
// only reads it.
struct ReleaseCardData {
    QString id;
    QString title;       // "Untitled release" when empty
    QString seed;        // the stored title, for the artwork placeholder
    QString typeArtist;  // "Album · Artist"
    QString status;
    QString countDate;    // "3 tracks · Mar 1, 2026"
    QString artworkPath;  // the release's own, else its first track's song's, else empty
    bool released = false;

    friend bool operator==(const ReleaseCardData&, const ReleaseCardData&) = default;
};

// The release list: the releases the window's search finds, newest release date first
// (undated ones first of all), stable in the store's order.
namespace ReleasesList {

// Lower-cases the search (not trimmed); an empty one passes every release.
std::vector<ReleaseCardData> cards(const CatalogReader& catalog, const QString& search);
ReleaseCardData card(const CatalogReader& catalog, const Release& release);
// The release's artwork, else the artwork of its first track's song.
QString artworkPath(const CatalogReader& catalog, const Release& release);
// "N release(s) · singles, EPs and albums with full tracklists".
QString subtitle(qsizetype releases);

}  // namespace ReleasesList
