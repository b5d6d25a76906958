/*
 * Turns the menus and search box into a LibraryFilter, tests songs' fields, and matches search
 * tokens against a song's search text. make() maps each "All …" choice to an empty string, which
 * filters nothing, and brings the search into the search form before cutting it into tokens.
 * TokenMatcher keeps every token as UTF-16 and, where it fits, as one byte per character, so it
 * can scan either form of stored text. LibrarySearch joins a song's fields and credit names into
 * its search text, counts the songs a filter hides among given ids, and words the heading's
 * subtitle.
 */
#include "ui/library/library_filter.h"

#include <algorithm>
#include <cstring>

#include "app/core/app_state.h"
#include "model/code_check.h"
#include "model/fmt.h"
#include "model/search_form.h"
#include "model/song.h"
#include "model/text.h"
#include "store/catalog_reader.h"

LibraryFilter LibraryFilter::make(const QString& search, const QString& genreFilter, const QString& versionFilter,
                                  const QString& statusFilter, bool favoritesOnly) {
    LibraryFilter f;
    f.genre = genreFilter == AppState::allGenres ? QString() : genreFilter;
    f.version = versionFilter == AppState::allVersions ? QString() : versionFilter;
    f.status = statusFilter == AppState::allStatuses ? QString() : statusFilter;
    f.favoritesOnly = favoritesOnly;
    // Trimmed first, then split with empty parts skipped: "  Blue  Moon\t" gives the tokens "blue"
    // and "moon", the double space adding none.
    f.query = Text::searchForm(Text::trimSpacesTabs(search));
    f.tokens = f.query.split(u' ', Qt::SkipEmptyParts);
    return f;
}

LibraryFilter LibraryFilter::of(const AppState& state) {
    return make(state.search(), state.genreFilter(), state.versionFilter(), state.statusFilter(),
                state.favoritesOnly());
}

bool LibraryFilter::passesFields(const CompactText& songGenre, const CompactText& songVersion,
                                 const CompactText& songStatus, bool favorite) const {
    if (favoritesOnly && !favorite) return false;
    // Exact, case-sensitive comparisons, as the menus offer the texts.
    if (!genre.isEmpty() && songGenre != genre) return false;
    if (!version.isEmpty() && songVersion != version) return false;
    if (!status.isEmpty() && songStatus != status) return false;
    return true;
}

bool LibraryFilter::narrows(const LibraryFilter& wider) const {
    if (genre != wider.genre || version != wider.version || status != wider.status) return false;
    // A wider filter limited to favourites dropped songs that this filter would let through.
    if (wider.favoritesOnly && !favoritesOnly) return false;
    // Each of wider's tokens is then a prefix of, or equal to, one of ours.
    return query.startsWith(wider.query);
}

TokenMatcher::TokenMatcher(const QStringList& tokens) : tokens_(tokens) {
    for (const QString& token : tokens_) {
        // Characters below 0x100 are exactly those one byte per character can hold.
        const bool fits = std::all_of(token.cbegin(), token.cend(), [](QChar c) { return c.unicode() < 0x100; });
        latin1_ = latin1_ && fits;
        // A token that does not fit keeps its place with an empty array; it is never searched,
        // since latin1_ is then false.
        latin1Tokens_ << (fits ? token.toLatin1() : QByteArray());
    }
}

bool TokenMatcher::contains(QLatin1StringView text, QLatin1StringView token) {
    if (token.isEmpty()) return true;
    if (token.size() > text.size()) return false;
    const char* begin = text.data();
    // last is the final start the token still fits from: text 10, token 3 gives offset 7.
    const char* const last = begin + (text.size() - token.size());
    const auto rest = std::size_t(token.size() - 1);
    for (const char* at = begin; at <= last; ++at) {
        // memchr looks for the first character only among starts up to last, so every hit leaves
        // room for the whole token.
        at = static_cast<const char*>(std::memchr(at, token.front().toLatin1(), std::size_t(last - at + 1)));
        if (!at) return false;
        // The other token.size() − 1 bytes are compared; on a mismatch the loop's ++at resumes
        // just past this hit.
        if (std::memcmp(at + 1, token.data() + 1, rest) == 0) return true;
    }
    return false;
}

bool TokenMatcher::contains(QStringView text, QStringView token) {
    if (token.isEmpty()) return true;
    const QChar first = token.front();
    const QStringView rest = token.mid(1);
    const qsizetype last = text.size() - token.size();
    for (qsizetype at = 0; at <= last; ++at) {
        at = text.indexOf(first, at);
        // indexOf scans the whole rest of the text, so a hit past last has no room for the token.
        if (at < 0 || at > last) return false;
        if (text.mid(at + 1, rest.size()) == rest) return true;
    }
    return false;
}

bool TokenMatcher::matches(QStringView searchText) const {
    for (const QString& token : tokens_)
        if (!contains(searchText, token)) return false;
    return true;
}

bool TokenMatcher::matches(QLatin1StringView searchText) const {
    // Text stored one byte per character cannot hold a token that needs more.
    if (!latin1_) return false;
    for (const QByteArray& token : latin1Tokens_)
        if (!contains(searchText, QLatin1StringView(token))) return false;
    return true;
}

namespace LibrarySearch {

QString searchText(const Song& song, const QString& creditNames) {
    return searchText(song, creditNames, song.camelot());
}

QString searchText(const Song& song, const QString& creditNames, const QString& camelot) {
    const QString parts[] = {song.title,
                             song.altTitles.join(u' '),
                             song.artist,
                             song.featuring,
                             song.version,
                             song.isrc,
                             CodeCheck::clean(song.isrc),
                             song.iswc,
                             song.genre,
                             song.subgenre,
                             song.moodTags.join(u' '),
                             song.label,
                             song.catalogNumber,
                             song.musicalKey,
                             camelot,
                             song.notes,
                             creditNames};
    qsizetype length = 0;
    // The + 1 per part reserves the separating space, one more than the join uses.
    for (const QString& part : parts) length += part.size() + 1;
    QString text;
    text.reserve(length);
    for (const QString& part : parts) {
        // Comparing addresses skips the space before the first part only.
        if (&part != &parts[0]) text += u' ';
        text += part;
    }
    // The search form is applied once to the whole joined text rather than per part.
    return Text::searchForm(text);
}

QString creditNames(const CatalogReader& catalog, const RecordId& songId) {
    QString names;
    const RecordList<Credit>& credits = catalog.credits();
    for (const RecordSlot at : catalog.index().positionsOf<Credit>(songId)) {
        names += u' ';
        names += credits[at].name;
    }
    return names;
}

qsizetype hiddenCount(const CatalogReader& catalog, const LibraryFilter& filter, const QSet<QString>& ids) {
    // With neither a query nor a field filter nothing is hidden, and no song is looked up.
    if (!filter.hasQuery() && !filter.hasFieldFilters()) return 0;
    const TokenMatcher matcher(filter.tokens);
    const RecordList<Song>& songs = catalog.songs();
    qsizetype hidden = 0;
    for (const QString& id : ids) {
        const std::optional<RecordSlot> position = catalog.index().songPosition(id);
        // Ids whose song no longer exists are skipped, neither shown nor hidden.
        if (!position || !songs.contains(*position)) continue;
        const Song& song = songs[*position];
        const bool shown =
            filter.passesFields(song.genre, song.version, song.status, song.favorite) &&
            (!filter.hasQuery() || matcher.matches(searchText(song, creditNames(catalog, RecordId(id)))));
        if (!shown) ++hidden;
    }
    return hidden;
}

QString subtitle(qsizetype shown, qsizetype total) {
    const QString song = QStringLiteral("song");
    const QString songs = QStringLiteral("songs");
    // Equal counts take the short form; any difference gives "Showing …".
    if (shown == total) return Fmt::count(shown, song, songs) + QStringLiteral(" in your catalog");
    return QStringLiteral("Showing ") + QString::number(shown) + QStringLiteral(" of ") +
           Fmt::count(total, song, songs);
}

bool anyFilterSet(const AppState& state) {
    // The search is tested untrimmed, so a search of spaces alone offers Clear, though make()
    // derives no tokens from it.
    return state.genreFilter() != AppState::allGenres || state.versionFilter() != AppState::allVersions ||
           state.statusFilter() != AppState::allStatuses || state.favoritesOnly() || !state.search().isEmpty();
}

}  // namespace LibrarySearch
