#pragma once

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

class CatalogReader;

namespace Importer {

// The songs the lines of a statement name: for each line, the first song in the catalogue's
// order whose clean ISRC is the line's, else the first whose title equals the line's title
// ignoring case (both in canonical form); none when neither names one.
//
// Its cost follows the lines, not the catalogue: ISRCs are looked up in the catalogue's
// index as lines arrive, and the titles still wanted are matched together at the end in one
// pass over the songs that reads each title where it is stored, making a folded copy only
// for a title that may be one of them.
class RoyaltySongMatcher {
public:
    explicit RoyaltySongMatcher(const CatalogReader& catalog) : catalog_(catalog) {}

    // Takes the next line's ISRC and title cells.
    void add(const QString& isrcCell, const QString& titleCell);
    // The song id of every line added, in their order (empty for a line that names none).
    std::vector<QString> songIds();

private:
    QString songByISRC(const QString& cleanIsrc);
    void matchTitles();

    const CatalogReader& catalog_;
    std::vector<QString> ids_;
    // The titles still wanted (folded), with the lines wanting each and the song found.
    struct WantedTitle {
        std::vector<size_t> lines;
        QString songId;
    };
    QHash<QString, WantedTitle> wanted_;
    // Every clean ISRC and its first song: built only for an ISRC that several songs share.
    std::optional<QHash<QString, QString>> allISRCs_;
};

}  // namespace Importer
