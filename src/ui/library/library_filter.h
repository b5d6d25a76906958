#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

#include "model/compact_text.h"
#include "model/record_id.h"

struct Song;
class AppState;
class CatalogReader;

// The library's search and its four filters, ready to test songs with. A song passes
// when it is a favourite (if asked), has exactly the chosen genre, version and status
// (case-sensitive; "All …" chooses nothing), and every search token occurs in its
// search text. The query is the search with spaces and tabs trimmed at both ends, in the
// search form (lower-cased, composed: Text::searchForm), and cut into tokens at every space.
struct LibraryFilter {
    QString genre;    // empty: every genre
    QString version;  // empty: every version
    QString status;   // empty: every status
    bool favoritesOnly = false;
    QString query;
    QStringList tokens;

    static LibraryFilter make(const QString& search, const QString& genreFilter, const QString& versionFilter,
                              const QString& statusFilter, bool favoritesOnly);
    static LibraryFilter of(const AppState& state);

    bool hasQuery() const { return !tokens.isEmpty(); }
    bool hasFieldFilters() const {
        return favoritesOnly || !genre.isEmpty() || !version.isEmpty() || !status.isEmpty();
    }
    // The checks that need no search text.
    bool passesFields(const CompactText& songGenre, const CompactText& songVersion, const CompactText& songStatus,
                      bool favorite) const;
    // Whether every song this filter passes also passes `wider` (same field filters, and
    // the query continues wider's query), so that only wider's results need testing.
    bool narrows(const LibraryFilter& wider) const;

    friend bool operator==(const LibraryFilter&, const LibraryFilter&) = default;
};

// Finds every token of a query in a search text. Each token is found by scanning for its
// first character (a vectorised scan) and comparing the rest where it occurs, which
// for short tokens in short texts beats the skip tables of a Boyer–Moore search.
// Search texts come as UTF-16 or, when every character fits, one byte per character.
class TokenMatcher {
public:
    explicit TokenMatcher(const QStringList& tokens);
    bool matches(QStringView searchText) const;
    bool matches(QLatin1StringView searchText) const;
    static bool contains(QStringView text, QStringView token);
    static bool contains(QLatin1StringView text, QLatin1StringView token);

private:
    QStringList tokens_;
    QList<QByteArray> latin1Tokens_;
    // Whether every token is written in one byte per character; if not, a text so
    // written cannot hold them all.
    bool latin1_ = true;
};

namespace LibrarySearch {

// The text a query is searched in, in the search form (Text::searchForm): title, alternate titles, artist,
// featuring, version, ISRC as stored and cleaned, ISWC, genre, subgenre, moods, label,
// catalogue number, key as stored and its Camelot code, notes, and the names of the
// song's credits (`creditNames`, each preceded by a space), joined with spaces.
// `camelot` is the song's Camelot code (callers that know it save working it out).
QString searchText(const Song& song, const QString& creditNames, const QString& camelot);
QString searchText(const Song& song, const QString& creditNames);

// The names of the song's credits, each preceded by a space (the last part of its search text).
QString creditNames(const CatalogReader& catalog, const RecordId& songId);

// How many of the songs `ids` names `filter` hides (ids of no song are not counted).
qsizetype hiddenCount(const CatalogReader& catalog, const LibraryFilter& filter, const QSet<QString>& ids);

// The heading's second line: "12 songs in your catalog", "1 song in your catalog" when
// every song shows, else "Showing 3 of 40 songs".
QString subtitle(qsizetype shown, qsizetype total);

// Whether any filter or the search (untrimmed) is set, so "Clear" is offered.
bool anyFilterSet(const AppState& state);

}  // namespace LibrarySearch
