#include "ui/releases/releases_list.h"

#include <algorithm>
#include <limits>

#include "model/fmt.h"
#include "store/catalog_reader.h"

namespace ReleasesList {

QString artworkPath(const CatalogReader& catalog, const Release& release) {
    if (!release.artworkPath.isEmpty()) return release.artworkPath;
    const auto& first = catalog.index().positionsOf<ReleaseTrack>(release.id);
    if (first.isEmpty()) return {};
    const std::optional<Song> song = catalog.song(catalog.tracks()[first[0]].songId.toQString());
    return song ? song->artworkPath : QString();
}

ReleaseCardData card(const CatalogReader& catalog, const Release& release) {
    const qsizetype tracks = catalog.index().positionsOf<ReleaseTrack>(release.id).size();
    ReleaseCardData card;
    card.id = release.id;
    card.title = release.title.isEmpty() ? QStringLiteral("Untitled release") : release.title;
    card.seed = release.title;
    card.typeArtist = release.type + QStringLiteral(" · ") + release.artist;
    card.status = release.status;
    card.released = release.status == u"Released";
    card.countDate = Fmt::count(tracks, QStringLiteral("track"), QStringLiteral("tracks")) + QStringLiteral(" · ") +
                     Fmt::date(release.releaseDate);
    card.artworkPath = artworkPath(catalog, release);
    return card;
}

std::vector<ReleaseCardData> cards(const CatalogReader& catalog, const QString& search) {
    const QString query = search.toLower();
    std::vector<const Release*> shown;
    for (const Release& release : catalog.releases()) {
        if (!query.isEmpty()) {
            const QString haystack = (release.title + u' ' + release.artist + u' ' + release.upc + u' ' +
                                      release.catalogNumber + u' ' + release.type)
                                         .toLower();
            if (!haystack.contains(query)) continue;
        }
        shown.push_back(&release);
    }
    // Newest first; no date counts as the farthest future, so undated releases lead.
    const auto key = [](const Release* r) {
        return r->releaseDate ? r->releaseDate->secondsSince1970 : std::numeric_limits<double>::infinity();
    };
    std::stable_sort(shown.begin(), shown.end(), [&](const Release* a, const Release* b) { return key(a) > key(b); });
    std::vector<ReleaseCardData> out;
    out.reserve(shown.size());
    for (const Release* release : shown) out.push_back(card(catalog, *release));
    return out;
}

QString subtitle(qsizetype releases) {
    return QString::number(releases) + (releases == 1 ? QStringLiteral(" release") : QStringLiteral(" releases")) +
           QStringLiteral(" · singles, EPs and albums with full tracklists");
}

}  // namespace ReleasesList
