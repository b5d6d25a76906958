/*
 * Turns a songs sheet into a plan of songs and writer credits without changing the catalogue.
 * planSongs reads the sheet a row at a time. Each titled row either updates the song it names
 * (found by id, then clean ISRC, then folded title and version) or creates a new one, and aliased
 * columns fill its fields. Writer credits are added only when the catalogue lists none for that
 * song id. Unreadable numbers are named by line in the Summary, and songsCSV plans against the
 * store and then hands the bundle to ImportWriter.
 */
#include "exchange/songs_import.h"

#include <QRegularExpression>

#include "exchange/csv.h"
#include "exchange/import_writer.h"
#include "exchange/line_numbers.h"
#include "model/code_check.h"
#include "model/fmt.h"
#include "model/music_key.h"
#include "model/number_bounds.h"
#include "model/number_text.h"
#include "model/text.h"
#include "model/vocab.h"
#include "platform/work_stopped.h"
#include "store/catalog_store.h"
#include "store/prefs.h"

namespace Importer {

namespace {

// Pairs a column's aliases with a pointer to the Song field it fills, so applyFields can write
// every text field through song.*field from one table.
struct TextColumn {
    CSVAliases aliases;
    CompactText Song::*field;
};

// The date counterpart of TextColumn: the aliases are tried one by one and the first cell that
// parses fills the OptionalDate.
struct DateColumn {
    CSVAliases aliases;
    OptionalDate Song::*field;
};

// The text fields in the order they are applied.
const std::vector<TextColumn>& textColumns() {
    // Built once as a function-local static, whose initialisation C++ makes happen once even
    // across threads. isrc and version appear here as well as in Aliases because the lookup reads
    // them before applyFields takes them out of the row.
    static const std::vector<TextColumn> columns = {
        {{"artist", "primary artist", "artist name"}, &Song::artist},
        {{"featuring", "feat", "featured artist"}, &Song::featuring},
        {{"version", "mix"}, &Song::version},
        {{"advisory", "parental advisory", "explicit"}, &Song::advisory},
        {{"status"}, &Song::status},
        {{"genre"}, &Song::genre},
        {{"subgenre", "sub genre", "style"}, &Song::subgenre},
        {{"isrc"}, &Song::isrc},
        {{"iswc"}, &Song::iswc},
        {{"upc", "ean", "barcode"}, &Song::upc},
        {{"label", "record label"}, &Song::label},
        {{"distributor"}, &Song::distributor},
        {{"catalog number", "catalogue number", "cat no", "catno"}, &Song::catalogNumber},
        {{"publisher"}, &Song::publisher},
        {{"publishing admin", "administrator"}, &Song::publishingAdmin},
        {{"copyright line", "c line", "copyright"}, &Song::copyrightLine},
        {{"phonogram line", "p line"}, &Song::phonogramLine},
        {{"sr number", "sr"}, &Song::srNumber},
        {{"pa number", "pa"}, &Song::paNumber},
        {{"language"}, &Song::language},
        {{"notes", "comments"}, &Song::notes},
    };
    return columns;
}

// A date cell that no alias parses leaves the field as it was and is not named in the summary,
// unlike the number fields.
const std::vector<DateColumn>& dateColumns() {
    static const std::vector<DateColumn> columns = {
        {{"date created", "created"}, &Song::dateCreated},
        {{"date recorded", "recorded"}, &Song::dateRecorded},
        {{"date mixed", "mixed"}, &Song::dateMixed},
        {{"date mastered", "mastered"}, &Song::dateMastered},
        {{"date released", "release date", "released"}, &Song::dateReleased},
        {{"sr date"}, &Song::srDate},
        {{"pa date"}, &Song::paDate},
    };
    return columns;
}

// Columns read on their own rather than through the field tables: the lookup keys, the numbers,
// the lists and the writers.
struct Aliases {
    CSVAliases title{"title", "song title", "track title", "name", "song", "track"};
    CSVAliases id{"id"};
    CSVAliases isrc{"isrc"};
    CSVAliases version{"version", "mix"};
    CSVAliases bpm{"bpm", "tempo"};
    CSVAliases key{"key", "musical key", "camelot"};
    CSVAliases duration{"duration", "length", "time"};
    CSVAliases energy{"energy"};
    CSVAliases rating{"rating"};
    CSVAliases favorite{"favorite"};
    CSVAliases altTitles{"alt titles", "alternate titles", "aka"};
    CSVAliases moods{"moods", "mood", "mood tags", "tags"};
    CSVAliases writers{"writers", "songwriters", "composers"};
};

const Aliases& aliases() {
    static const Aliases a;
    return a;
}

// Titles are compared after Text::canonical and case folding, so "Blue Moon" and "BLUE MOON" give
// the same key.
QString folded(const QString& text) { return Text::canonical(text).toCaseFolded(); }

// The catalogue's songs as the import looks them up, taken once before the first row.
class SongLookup {
public:
    // byISRC_ keeps only the first position for each clean ISRC in catalogue order. byTitle_ keeps
    // every position for a folded title, in order, so find can then choose among them by version.
    explicit SongLookup(const CatalogReader& catalog) : catalog_(catalog) {
        const std::vector<const Song*> songs = catalog.songs().pointers();
        for (qsizetype i = 0; i < qsizetype(songs.size()); ++i) {
            const QString isrc = CodeCheck::clean(songs[size_t(i)]->isrc);
            if (!isrc.isEmpty() && !byISRC_.contains(isrc)) byISRC_.insert(isrc, i);
            byTitle_[folded(songs[size_t(i)]->title)].append(i);
        }
    }

    // Tries the id first, then the clean ISRC, then the title. An id the catalogue does not hold
    // falls through to the ISRC and title rather than failing. The song comes back by value, so
    // the caller edits its own copy.
    std::optional<Song> find(const QString& id, const QString& isrcCell, const QString& title,
                             const QString& version) const {
        if (!id.isEmpty()) {
            if (auto song = catalog_.song(id)) return song;
        }
        const QString isrc = CodeCheck::clean(isrcCell);
        if (!isrc.isEmpty()) {
            const auto it = byISRC_.constFind(isrc);
            if (it != byISRC_.constEnd()) return catalog_.songs()[size_t(*it)];
        }
        const auto it = byTitle_.constFind(folded(title));
        if (it == byTitle_.constEnd()) return std::nullopt;
        // Versions are compared exactly. For cells "Rain" and "Live", with catalogue songs "Rain"
        // (no version) then "Rain" ("Live"), the second is returned. With an empty version cell
        // the first would be returned.
        for (const qsizetype pos : *it) {
            const Song& song = catalog_.songs()[size_t(pos)];
            if (version.isEmpty() || song.version == version) return song;
        }
        return std::nullopt;
    }

private:
    const CatalogReader& catalog_;
    QHash<QString, qsizetype> byISRC_;
    QHash<QString, QList<qsizetype>> byTitle_;
};

// The cell split at the separators, blank pieces dropped, each trimmed of spaces and tabs.
QStringList splitList(const QString& cell, const QRegularExpression& separators) {
    // Split with SkipEmptyParts and then trimmed, so "Calm; Dark,Warm" split at [;,] gives "Calm",
    // "Dark" and "Warm".
    QStringList items;
    for (const QString& piece : cell.split(separators, Qt::SkipEmptyParts)) items.append(Text::trimSpacesTabs(piece));
    return items;
}

// Text cells are taken out of the row: a large one (notes, lyrics) is never held twice.
// Number cells that hold no number their field can be are named in the summary by line.
void applyFields(Song& song, CSVRow& row, Summary& summary) {
    const Aliases& a = aliases();
    for (const TextColumn& column : textColumns()) {
        QString value = row.take(column.aliases);
        // An empty cell leaves the field untouched, so re-importing a sheet with blank columns
        // does not erase what a matched song already holds.
        if (!value.isEmpty()) song.*column.field = std::move(value);
    }
    for (const DateColumn& column : dateColumns()) {
        for (const QString& key : column.aliases.keys) {
            const std::optional<QString> cell = row.value(key);
            if (!cell) continue;
            if (const auto date = Fmt::parseDate(*cell)) {
                song.*column.field = date;
                break;
            }
        }
    }
    // A number no field can hold (a tempo of 1e300, a length below 0) is as unreadable as
    // "fast": the field stays as it was, except the length, which becomes 0; either way the
    // line is named. A tempo or an energy of 0 is the field's own "none", as an empty cell.
    const auto takeNumber = [&](const QString& cell, const auto& value, bool fits, bool zeroIsNone, auto& field,
                                QList<int>& unreadable) {
        // An empty cell neither changes the field nor names the line.
        if (cell.isEmpty()) return;
        // Taken only when the value parsed and fits the field. Otherwise the line is named, unless
        // the field treats 0 as none and the cell read as 0. For example, BPM "0" fails the
        // positive check but is not named, while energy "11" is named.
        if (value && fits)
            field = *value;
        else if (!(zeroIsNone && value && *value == 0))
            unreadable.append(row.line());
    };
    const QString bpmCell = row.get(a.bpm);
    const std::optional<double> bpm = NumberText::decimal(bpmCell);
    // A tempo must be above 0 and within NumberBounds::tempo.
    takeNumber(bpmCell, bpm, bpm && *bpm > 0 && NumberBounds::tempo.contains(*bpm), true, song.bpm,
               summary.unreadableBpm);
    if (const auto key = MusicKey::normalize(row.get(a.key))) song.musicalKey = *key;
    const QString durationCell = row.get(a.duration);
    const std::optional<double> seconds = Fmt::readDuration(durationCell);
    const bool lengthFits = seconds && NumberBounds::duration.contains(*seconds);
    // Zeroed before takeNumber, which then names the line, so "abc" leaves a length of 0 and
    // counts under "duration unreadable … left empty".
    if (!durationCell.isEmpty() && !lengthFits) song.duration = 0;
    takeNumber(durationCell, seconds, lengthFits, false, song.duration, summary.unreadableDuration);
    const QString energyCell = row.get(a.energy);
    const std::optional<std::int64_t> energy = NumberText::integer(energyCell);
    takeNumber(energyCell, energy, energy && *energy >= 1 && *energy <= 10, true, song.energy,
               summary.unreadableEnergy);
    const QString ratingCell = row.get(a.rating);
    const std::optional<std::int64_t> rating = NumberText::integer(ratingCell);
    takeNumber(ratingCell, rating, rating && *rating >= 0 && *rating <= 5, false, song.rating,
               summary.unreadableRating);
    if (const QString favorite = row.get(a.favorite); !favorite.isEmpty()) {
        // Any other non-empty text, such as "no", "2" or "maybe", sets favourite to false rather
        // than leaving it.
        static const QStringList yes = {"yes", "true", "1", "y"};
        song.favorite = yes.contains(favorite.toLower());
    }
    static const QRegularExpression semicolons(QStringLiteral(";"));
    static const QRegularExpression semicolonsAndCommas(QStringLiteral("[;,]"));
    // Alternate titles split only at semicolons, so a comma stays inside a title; moods split at
    // both.
    if (const QString alt = row.get(a.altTitles); !alt.isEmpty()) song.altTitles = splitList(alt, semicolons);
    if (const QString moods = row.get(a.moods); !moods.isEmpty()) song.moodTags = splitList(moods, semicolonsAndCommas);
}

}  // namespace

QString Summary::text() const {
    QString out =
        QString::number(created) + QStringLiteral(" added, ") + QString::number(updated) + QStringLiteral(" updated");
    // For example "3 added, 1 updated, 2 skipped", followed by one "; X unreadable on …" clause
    // for each number field that named lines.
    if (skipped >= 1) out += QStringLiteral(", ") + QString::number(skipped) + QStringLiteral(" skipped");
    const auto name = [&](const char* field, const QList<int>& lines, const char* outcome) {
        if (!lines.isEmpty())
            out += QStringLiteral("; %1 unreadable on %2, %3")
                       .arg(QLatin1StringView(field), LineNumbers::counted(lines), QLatin1StringView(outcome));
    };
    name("BPM", unreadableBpm, "not imported");
    name("duration", unreadableDuration, "left empty");
    name("energy", unreadableEnergy, "not imported");
    name("rating", unreadableRating, "not imported");
    return out;
}

SongsOptions SongsOptions::current() { return SongsOptions{Prefs::defaultArtist(), Date::now()}; }

// The sheet is taken by value and consumed row by row, so a plan cannot be made twice from one
// sheet.
SongsPlan planSongs(CSVSheet sheet, const CatalogReader& catalog, const SongsOptions& options, const Work& work) {
    const Aliases& a = aliases();
    const SongLookup lookup(catalog);
    SongsPlan plan;
    plan.bundle.label = QStringLiteral("import");

    for (size_t r = 0;; ++r) {
        // The check runs at row 0 as well, so a stop request is seen before any row is read; after
        // that it runs every 1024 rows.
        if (r % 1024 == 0) {
            WorkStopped::check(work);
            work.report(sheet.progress());
        }
        std::optional<CSVRow> next = sheet.next();
        if (!next) break;
        CSVRow& row = *next;
        const QString title = row.get(a.title);
        // A row without a title makes no song and is only counted as skipped.
        if (title.isEmpty()) {
            ++plan.summary.skipped;
            continue;
        }
        const QString id = row.get(a.id);
        // The id, ISRC and version cells are read with get before applyFields takes its text cells
        // out of the row. Moving the lookup after applyFields would find empty cells.
        std::optional<Song> found = lookup.find(id, row.get(a.isrc), title, row.get(a.version));
        Song song;
        if (found) {
            song = std::move(*found);
            ++plan.summary.updated;
        } else {
            // The default artist is set first, so an artist cell applied by applyFields still
            // overrides it.
            if (!id.isEmpty()) song.id = id;
            song.artist = options.defaultArtist;
            ++plan.summary.created;
        }
        // The title is replaced by the cell's own text even when the song was matched by folded
        // title, so the sheet's capitals win.
        song.title = title;
        const QString writers = row.get(a.writers);
        applyFields(song, row, plan.summary);
        song.updatedAt = options.now;

        // Credits are added only when the catalogue lists no writers for the song's id, so
        // re-importing a sheet does not duplicate them. sortIndex follows the order of the cell,
        // starting at 0.
        if (!writers.isEmpty() && catalog.writersFor(song.id).isEmpty()) {
            std::int64_t position = 0;
            for (Credit credit : parseWriters(writers)) {
                credit.songId = song.id;
                credit.sortIndex = position++;
                plan.bundle.credits.push_back(std::move(credit));
            }
        }
        plan.bundle.songs.push_back(std::move(song));
    }
    // Runs once the rows run out, so a quote left open at the end of the sheet is reported only
    // after every row has been planned.
    sheet.checkQuotesClosed();
    work.report(1.0);
    return plan;
}

SongsPlan planSongs(const QString& text, const CatalogReader& catalog, const SongsOptions& options, const Work& work) {
    return planSongs(CSVSheet(text), catalog, options, work);
}

Summary songsCSV(const QString& text, CatalogStore& store) {
    SongsPlan plan = planSongs(text, store, SongsOptions::current());
    ImportWriter::write(store, plan.bundle);
    return plan.summary;
}

// For example, "Ann Lee (123456789) 50%; Bo 25.5%" gives Ann Lee a split of 50 and IPI 123456789
// with society "None", and Bo a split of 25.5.
QList<Credit> parseWriters(const QString& text) {
    // Only the first share in a piece is read and removed; any later "%" text stays in the name.
    static const QRegularExpression share(QStringLiteral("([0-9]+(\\.[0-9]+)?)\\s*%"));
    QList<Credit> credits;
    for (const QString& rawPiece : text.split(u';', Qt::SkipEmptyParts)) {
        QString piece = Text::trimSpacesTabs(rawPiece);
        if (piece.isEmpty()) continue;
        Credit credit;
        credit.role = QStringLiteral("Writer");

        double split = 0;
        if (const QRegularExpressionMatch match = share.match(piece); match.hasMatch()) {
            // A share of 300 digits is as unreadable as none.
            const std::optional<double> written = NumberText::decimal(match.captured(1));
            // A share that fails to parse or lies outside NumberBounds::share leaves the split at
            // 0, and its text is removed from the name all the same.
            if (written && NumberBounds::share.contains(*written)) split = *written;
            piece.remove(match.capturedStart(), match.capturedLength());
        }

        QString society = QStringLiteral("None");
        QString ipi;
        // Only the first "(" and the first ")" are used, and text after the ")" stays part of the
        // name.
        const qsizetype open = piece.indexOf(u'(');
        const qsizetype close = piece.indexOf(u')');
        if (open >= 0 && close > open) {
            const QString inner = piece.mid(open + 1, close - open - 1);
            for (const QString& rawItem : inner.split(u',', Qt::SkipEmptyParts)) {
                const QString item = Text::trimSpacesTabs(rawItem);
                QString digits;
                for (const QChar c : item)
                    if (c.isDigit()) digits.append(c);
                // An item with at least nine digits, counted after dropping everything else, is an
                // IPI. "IPI 00012345678" gives "00012345678", and a later such item replaces an
                // earlier one.
                if (digits.size() >= 9) {
                    ipi = digits;
                    continue;
                }
                const QString upper = item.toUpper();
                // An item counts as a society when it, or its capitals, is in Vocab::pros(). The
                // stored name is the listed spelling whose capitals match, and the last recognised
                // item wins.
                if (Vocab::pros().contains(item) || Vocab::pros().contains(upper)) {
                    for (const QString& pro : Vocab::pros())
                        if (pro.toUpper() == upper) {
                            society = pro;
                            break;
                        }
                }
            }
            piece.remove(open, close - open + 1);
        }

        const QString name = Text::trimSpacesTabs(piece);
        // A piece that holds only a share or parentheses, such as "50%", yields no credit.
        if (name.isEmpty()) continue;
        credit.name = name;
        credit.split = split;
        credit.pro = society;
        credit.ipi = ipi;
        credits.append(credit);
    }
    return credits;
}

}  // namespace Importer
