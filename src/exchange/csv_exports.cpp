/*
 * Turns a catalogue into the text of three CSV sheets (songs, royalty lines, sync deals), each
 * built as a list of rows of cells and handed with its header to CSV::write. Every value becomes
 * text through one small formatter per kind (money, yes/no flag, joined list, tempo, length) or
 * through Fmt, so each kind of value reads the same in every sheet. The songs sheet takes one row
 * per song from songRow(), whose cells must stay in the order of songHeader(). Song titles in the
 * royalty and sync sheets are looked up by id in the same catalogue.
 */
#include "exchange/csv_exports.h"

#include <algorithm>
#include <cmath>

#include "exchange/csv.h"
#include "model/fmt.h"
#include "model/money_decimal.h"

namespace Exporter {

namespace {

// Rounded as every amount shown is; an amount that rounds to nothing reads "0.00", never
// "-0.00", which would read as a loss.
QString money(double amount) {
    // Infinities and NaN do not go through Money::rounded; Qt's own number formatting writes them
    // instead.
    if (!std::isfinite(amount)) return QString::number(amount, 'f', 2);
    return QString::fromStdString(Money::rounded(amount, 2));
}

QString flag(bool value) { return value ? QStringLiteral("Yes") : QStringLiteral("No"); }

QString list(const QStringList& items) { return items.join(QLatin1String("; ")); }

// A tempo of zero or below stands for none, so the cell is left empty rather than showing a
// number.
QString bpmCell(double bpm) { return bpm > 0 ? Fmt::bpm(bpm) : QString(); }

// A length of zero or below leaves the cell empty, as with the tempo.
QString durationCell(double seconds) { return seconds > 0 ? Fmt::duration(seconds) : QString(); }

QStringList songRow(const CatalogReader& catalog, const Song& s) {
    QStringList writers;
    QStringList others;
    for (const Credit& credit : catalog.creditsFor(s.id)) {
        // Writers go through writerEntry(); every other credit reads as its name and role, so a
        // credit "A" with role "Mixer" gives "A [Mixer]".
        if (credit.isWriter())
            writers.append(writerEntry(credit));
        else
            others.append(credit.name + QStringLiteral(" [") + credit.role + u']');
    }
    QStringList releases;
    for (const Release& release : catalog.releasesContaining(s.id)) releases.append(release.title);

    // One cell per column of songHeader(), in the same order: CSV::write neither pads nor cuts
    // rows, so a cell added or moved here without the same change there shifts every later column
    // under the wrong heading. Energy and rating are always written as numbers, 0 included.
    return {s.id,
            s.title,
            list(s.altTitles),
            s.artist,
            s.featuring,
            s.version,
            s.advisory,
            s.status,
            Fmt::day(s.dateCreated),
            Fmt::day(s.dateRecorded),
            Fmt::day(s.dateMixed),
            Fmt::day(s.dateMastered),
            Fmt::day(s.dateReleased),
            bpmCell(s.bpm),
            s.musicalKey,
            s.camelot(),
            durationCell(s.duration),
            s.genre,
            s.subgenre,
            list(s.moodTags),
            QString::number(s.energy),
            s.isrc,
            s.iswc,
            s.upc,
            s.label,
            s.distributor,
            s.catalogNumber,
            s.publisher,
            s.publishingAdmin,
            s.copyrightLine,
            s.phonogramLine,
            s.srNumber,
            Fmt::day(s.srDate),
            s.paNumber,
            Fmt::day(s.paDate),
            s.language,
            QString::number(s.rating),
            flag(s.favorite),
            list(writers),
            list(others),
            list(releases),
            money(catalog.earningsFor(s.id)),
            s.notes};
}

}  // namespace

const QStringList& songHeader() {
    static const QStringList header = {"ID",
                                       "Title",
                                       "Alt Titles",
                                       "Artist",
                                       "Featuring",
                                       "Version",
                                       "Advisory",
                                       "Status",
                                       "Date Created",
                                       "Date Recorded",
                                       "Date Mixed",
                                       "Date Mastered",
                                       "Date Released",
                                       "BPM",
                                       "Key",
                                       "Camelot",
                                       "Duration",
                                       "Genre",
                                       "Subgenre",
                                       "Moods",
                                       "Energy",
                                       "ISRC",
                                       "ISWC",
                                       "UPC",
                                       "Label",
                                       "Distributor",
                                       "Catalog Number",
                                       "Publisher",
                                       "Publishing Admin",
                                       "Copyright Line",
                                       "Phonogram Line",
                                       "SR Number",
                                       "SR Date",
                                       "PA Number",
                                       "PA Date",
                                       "Language",
                                       "Rating",
                                       "Favorite",
                                       "Writers",
                                       "Other Credits",
                                       "Releases",
                                       "Earnings",
                                       "Notes"};
    return header;
}

QString writerEntry(const Credit& writer) {
    QStringList details;
    // A society of "None" is treated as no society at all, so it never shows in the parentheses.
    if (!writer.pro.isEmpty() && writer.pro != QLatin1String("None")) details.append(writer.pro);
    if (!writer.ipi.isEmpty()) details.append(QStringLiteral("IPI ") + writer.ipi);
    QString entry = writer.name;
    // The parentheses appear only when there is a society or an IPI: with IPI "123" and no
    // society, writer "A" gives "A (IPI 123)", then a space and Fmt::percent of the split.
    if (!details.isEmpty()) entry += QStringLiteral(" (") + details.join(QLatin1String(", ")) + u')';
    return entry + u' ' + Fmt::percent(writer.split);
}

QString songsCSV(const CatalogReader& catalog, const std::optional<std::vector<Song>>& songs) {
    QList<QStringList> rows;
    // Generic, so the same body serves the given vector and whatever catalog.songs() returns.
    const auto add = [&](const auto& chosen) {
        rows.reserve(qsizetype(chosen.size()));
        for (const Song& song : chosen) rows.append(songRow(catalog, song));
    };
    // An empty vector that is given is still a choice: it gives a sheet of the header alone, not
    // every song.
    if (songs)
        add(*songs);
    else
        add(catalog.songs());
    return CSV::write(songHeader(), rows);
}

QString royaltiesCSV(const CatalogReader& catalog) {
    // The sort moves pointers, not entries, so the catalogue's lines stay as they are.
    std::vector<const RoyaltyEntry*> lines;
    lines.reserve(catalog.royalties().size());
    for (const RoyaltyEntry& line : catalog.royalties()) lines.push_back(&line);
    // Compared with ">" so the latest period end comes first; stable_sort keeps lines with equal
    // ends in catalogue order.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const RoyaltyEntry* a, const RoyaltyEntry* b) { return a->periodEnd > b->periodEnd; });

    QList<QStringList> rows;
    rows.reserve(qsizetype(lines.size()));
    for (const RoyaltyEntry* line : lines) {
        const std::optional<Song> song = catalog.song(line->songId);
        // A line whose song id finds no song is written as "Unassigned" with an empty ISRC.
        rows.append({song ? song->title : QStringLiteral("Unassigned"), song ? song->isrc : QString(), line->source,
                     line->payer, Fmt::day(line->periodStart), Fmt::day(line->periodEnd), money(line->amount),
                     line->currency, QString::number(line->units), line->territory, line->statementRef,
                     Fmt::day(line->dateReceived), line->notes});
    }
    return CSV::write({"Song", "ISRC", "Source", "Payer", "Period Start", "Period End", "Amount", "Currency", "Units",
                       "Territory", "Statement Ref", "Date Received", "Notes"},
                      rows);
}

QString syncCSV(const CatalogReader& catalog) {
    QList<QStringList> rows;
    rows.reserve(qsizetype(catalog.syncDeals().size()));
    for (const SyncDeal& deal : catalog.syncDeals()) {
        const std::optional<Song> song = catalog.song(deal.songId);
        // A deal whose song is not found gets an empty title cell, unlike the royalty sheet's
        // "Unassigned".
        rows.append({song ? song->title : QString(), deal.licensee, deal.project, deal.mediaType, deal.usage,
                     deal.territory, deal.term, money(deal.fee), deal.currency, flag(deal.mfn), flag(deal.exclusive),
                     deal.rights, deal.stage, deal.contact, Fmt::day(deal.datePitched), Fmt::day(deal.dateLicensed),
                     Fmt::day(deal.datePaid), deal.notes});
    }
    return CSV::write({"Song", "Licensee", "Project", "Media", "Usage", "Territory", "Term", "Fee", "Currency", "MFN",
                       "Exclusive", "Rights", "Stage", "Contact", "Pitched", "Licensed", "Paid", "Notes"},
                      rows);
}

}  // namespace Exporter
