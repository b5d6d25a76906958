/*
 * Builds the two PDF reports, the split sheet of one song and the catalogue report, by feeding
 * headings, field grids and tables to a PDFBuilder in the order they should appear on the page.
 * The catalogue report first computes its totals into one Figures value in the reporting currency.
 * It then prints them and draws the songs table, which is the only step that checks for a stop
 * request and reports progress. The split sheet ends by keeping the agreement text with the
 * signature lines. ReportContext::of takes the settings and health scores up front, so both
 * reports read only the catalogue and that context.
 */
#include "exchange/pdf/reports.h"

#include <QCollator>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "exchange/pdf/pdf_builder.h"
#include "model/fmt.h"
#include "model/money.h"
#include "model/money_sum.h"
#include "model/split_rules.h"
#include "platform/work_stopped.h"
#include "store/catalog_store.h"
#include "store/prefs.h"

namespace {

using Weight = PDFBuilder::Weight;

// Separators with spaces on both sides: the dot joins an artist line to a version, and the dash
// joins a source title to its artist or a licensee to its project.
const QString kDot = QStringLiteral(" \u00B7 ");
const QString kDash = QStringLiteral(" \u2014 ");

QString count(qsizetype n) { return QString::number(n); }

// ---- Split sheet ----

void ownershipTable(PDFBuilder& pdf, const QList<Credit>& writers) {
    // One row per writer in the order given, then a Total row padded with empty cells to fill all
    // eight columns.
    QList<QStringList> rows;
    double total = 0;
    for (const Credit& w : writers) {
        rows.append({w.name, w.role, Fmt::percent(w.split), w.pro, w.ipi, w.publisher, w.publisherPRO, w.publisherIPI});
        total += w.split;
    }
    rows.append({QStringLiteral("Total"), QString(), Fmt::percent(total), QString(), QString(), QString(), QString(),
                 QString()});
    pdf.table({"Writer", "Role", "Share", "PRO", "IPI/CAE", "Publisher", "Pub. PRO", "Pub. IPI"},
              {2.2, 1.4, 0.8, 0.8, 1.3, 1.8, 0.9, 1.3}, rows, true);
    // The warning is printed only when SplitRules::balanced rejects the summed shares. For
    // example, writers at 50 and 40 give a total of 90 and a warning. U+FE0E after the warning
    // sign asks for its text rather than emoji form.
    if (!SplitRules::balanced(total))
        pdf.text(QStringLiteral("\u26A0\uFE0E Shares currently total ") + Fmt::percent(total) +
                     QStringLiteral(". Shares must total 100% before signing."),
                 {.size = 9, .weight = Weight::semibold, .color = PDFBuilder::magenta(), .spacing = 4});
}

// Only credits that are not writers are listed. When there are none, the heading is left out too.
void otherCredits(PDFBuilder& pdf, const QList<Credit>& credits) {
    QList<QStringList> rows;
    for (const Credit& c : credits)
        if (!c.isWriter()) rows.append({c.name, c.role, c.notes});
    if (rows.isEmpty()) return;
    pdf.heading(QStringLiteral("Production & performance credits"));
    pdf.table({"Name", "Role", "Notes"}, {2, 1.6, 3}, rows);
}

void samples(PDFBuilder& pdf, const QList<SampleClearance>& list) {
    if (list.isEmpty()) return;
    QList<QStringList> rows;
    for (const SampleClearance& s : list) {
        QStringList owners;
        if (!s.masterOwner.isEmpty()) owners.append(s.masterOwner);
        if (!s.publishingOwner.isEmpty()) owners.append(s.publishingOwner);
        // Missing owners are dropped before joining, so a sample with one owner shows no stray
        // slash. A share of zero or less prints as a dash.
        rows.append({s.sourceTitle + kDash + s.sourceArtist, owners.join(QStringLiteral(" / ")), s.type, s.status,
                     s.royaltyShare > 0 ? Fmt::percent(s.royaltyShare) : QStringLiteral("\u2014")});
    }
    pdf.heading(QStringLiteral("Samples & interpolations"));
    pdf.table({"Source", "Owner(s)", "Type", "Status", "Share"}, {2.2, 2.2, 1.6, 1.1, 0.8}, rows);
}

// ---- Catalogue report ----

struct Figures {
    // Summed exactly, as the screens sum them, so the report shows the same totals.
    MoneySum lifetime;
    QList<std::pair<QString, MoneySum>> bySource;  // in the order first seen
    qsizetype licensed = 0;
    MoneySum syncFees;
    qsizetype writers = 0;
    qsizetype uncleared = 0;
};

// Only royalty lines in the reporting currency are summed. bySource keeps the first-seen order
// through sourceAt, which maps each source to its index. For example, Streaming 5, Sync 3,
// Streaming 2 gives [(Streaming, 7), (Sync, 3)].
Figures figures(const CatalogReader& catalog, const QString& currency) {
    Figures f;
    QHash<QString, qsizetype> sourceAt;
    for (const RoyaltyEntry& line : catalog.royalties()) {
        if (!Money::inCurrency(line.currency, currency)) continue;
        f.lifetime += line.amount;
        auto it = sourceAt.constFind(line.source);
        if (it == sourceAt.constEnd()) {
            it = sourceAt.insert(line.source, f.bySource.size());
            f.bySource.append({line.source, MoneySum()});
        }
        f.bySource[*it].second += line.amount;
    }
    for (const SyncDeal& deal : catalog.syncDeals()) {
        // A deal counts as licensed at stage Licensed or Paid whatever its currency, but its fee
        // is added only in the reporting currency.
        if (deal.stage != QLatin1String("Licensed") && deal.stage != QLatin1String("Paid")) continue;
        ++f.licensed;
        if (Money::inCurrency(deal.currency, currency)) f.syncFees += deal.fee;
    }
    QSet<QString> names;
    for (const Credit& credit : catalog.credits())
        if (credit.isWriter()) names.insert(Text::canonical(credit.name));
    f.writers = names.size();
    f.uncleared = std::count_if(catalog.samples().begin(), catalog.samples().end(),
                                [](const SampleClearance& s) { return !s.isResolved(); });
    return f;
}

// Sorts f.bySource in place by descending amount; the stable sort keeps first-seen order among
// equal sums. This is why catalogReport passes a non-const Figures.
void earningsBySource(PDFBuilder& pdf, Figures& f, const QString& currency) {
    pdf.heading(QStringLiteral("Earnings by source"));
    std::stable_sort(f.bySource.begin(), f.bySource.end(),
                     [](const auto& a, const auto& b) { return a.second.value() > b.second.value(); });
    QList<QStringList> rows;
    const double lifetime = f.lifetime.value();
    for (const auto& [source, sum] : f.bySource) {
        const double amount = sum.value();
        // A lifetime sum that overflowed gives no share (and no "nan%").
        const double percent = amount / lifetime * 100;
        const bool shown = lifetime > 0 && std::isfinite(lifetime) && std::isfinite(percent);
        const QString share = shown ? QString::number(percent, 'f', 1) + u'%' : QStringLiteral("\u2014");
        rows.append({source, Fmt::money(amount, currency), share});
    }
    // A placeholder row keeps the table from printing with no rows when no royalty matched the
    // currency.
    if (rows.isEmpty()) rows.append({QStringLiteral("No royalties recorded"), QString(), QString()});
    pdf.table({"Source", "Amount", "Share"}, {3, 1.5, 1}, rows);
}

void songsTable(PDFBuilder& pdf, const CatalogReader& catalog, const ReportContext& context, const Work& work) {
    pdf.heading(QStringLiteral("Songs"));
    // By title, case-insensitively in the user's language (folded first: not every
    // collator ignores case); equal titles keep their order.
    QCollator collator(QLocale::system());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Each title gets its sort key computed once; the song's index travels with the key, so
    // sorting never moves the songs themselves.
    const std::vector<const Song*> songs = catalog.songs().pointers();
    std::vector<std::pair<QCollatorSortKey, size_t>> order;
    order.reserve(songs.size());
    for (size_t i = 0; i < songs.size(); ++i)
        order.emplace_back(collator.sortKey(Text::canonical(songs[i]->title).toCaseFolded()), i);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });

    QList<QStringList> rows;
    rows.reserve(qsizetype(songs.size()));
    for (size_t n = 0; n < order.size(); ++n) {
        // Every 1024 rows, a stop request is checked and progress is reported on the first half of
        // the scale. For example, row 1024 of 4096 reports 0.125. The rest of the scale is reached
        // only when catalogReport reports 1.0.
        if (n % 1024 == 0) {
            WorkStopped::check(work);
            work.report(double(n) / double(order.size()) * 0.5);
        }
        const Song& s = *songs[order[n].second];
        const bool hasWriters = !catalog.writersFor(s.id).isEmpty();
        const QString camelot = s.camelot();
        // Splits show the writers' total only when the song has writers. A song missing from
        // songHealth shows 100%.
        rows.append({s.displayTitle(), s.version, Fmt::bpm(s.bpm), camelot.isEmpty() ? Fmt::missing() : camelot,
                     s.isrc.isEmpty() ? Fmt::missing() : s.isrc,
                     hasWriters ? Fmt::percent(catalog.writerSplitTotal(s.id)) : Fmt::missing(),
                     Fmt::money(catalog.earningsFor(s.id), context.currency),
                     QString::number(context.songHealth.value(s.id, 100)) + u'%'});
    }
    // The brace-initialised empty cells make up the table's eight columns.
    if (rows.isEmpty()) rows.append({QStringLiteral("No songs yet"), {}, {}, {}, {}, {}, {}, {}});
    pdf.table({"Title", "Version", "BPM", "Key", "ISRC", "Splits", "Earned", "Health"},
              {2.6, 1.4, 0.6, 0.6, 1.7, 0.8, 1.1, 0.8}, rows);
}

void releasesTable(PDFBuilder& pdf, const CatalogReader& catalog) {
    if (catalog.releases().empty()) return;
    pdf.heading(QStringLiteral("Releases"));
    std::vector<const Release*> releases;
    for (const Release& r : catalog.releases()) releases.push_back(&r);
    // Newest first; a release without a date counts as later than any dated one.
    std::stable_sort(releases.begin(), releases.end(), [](const Release* a, const Release* b) {
        // Only when exactly one release is undated does this return true with that one on the
        // left, so undated releases sort first. Two undated releases compare equal and keep their
        // order.
        if (!a->releaseDate || !b->releaseDate) return !a->releaseDate && b->releaseDate;
        return *a->releaseDate > *b->releaseDate;
    });
    QList<QStringList> rows;
    for (const Release* r : releases)
        rows.append({r->title, r->type, Fmt::date(r->releaseDate), r->upc, r->catalogNumber,
                     count(catalog.tracksFor(r->id).size())});
    pdf.table({"Title", "Type", "Date", "UPC", "Catalog #", "Tracks"}, {2.6, 1.0, 1.2, 1.6, 1.2, 0.7}, rows);
}

void syncTable(PDFBuilder& pdf, const CatalogReader& catalog) {
    if (catalog.syncDeals().empty()) return;
    pdf.heading(QStringLiteral("Sync licensing"));
    QList<QStringList> rows;
    for (const SyncDeal& d : catalog.syncDeals()) {
        // A deal whose song cannot be found shows the missing marker. The fee is formatted in the
        // deal's own currency, not the reporting one.
        const std::optional<Song> song = catalog.song(d.songId);
        rows.append({song ? song->displayTitle() : Fmt::missing(), d.licensee + kDash + d.project, d.mediaType,
                     d.territory, Fmt::money(d.fee, d.currency), d.stage});
    }
    pdf.table({"Song", "Licensee / Project", "Media", "Territory", "Fee", "Stage"}, {1.8, 2.4, 1.0, 1.1, 1.0, 0.9},
              rows);
}

}  // namespace

// The song health map starts empty and is then filled with one score per song in the store.
ReportContext ReportContext::of(const CatalogStore& store) {
    ReportContext context{Prefs::currency(), Prefs::defaultArtist(), Date::now(), store.health().catalogScore(), {}};
    context.songHealth.reserve(qsizetype(store.songs().size()));
    for (const Song& song : store.songs()) context.songHealth.insert(song.id, store.health().score(song.id));
    return context;
}

namespace Reports {

QString footer() { return QStringLiteral("Vorlix Cadenzo \u00B7 Quorvane"); }

// The steps run top to bottom on the page, so their order here is the order of the printed
// sections.
QByteArray splitSheet(const Song& song, const CatalogReader& catalog, const ReportContext& context) {
    PDFBuilder pdf(footer() + QStringLiteral(" \u00B7 Split sheet generated ") + Fmt::date(context.today));
    pdf.banner(QStringLiteral("SPLIT SHEET"), QStringLiteral("Songwriter & publisher ownership agreement"));
    pdf.space(10);
    pdf.text(song.displayTitle(), {.size = 20, .weight = Weight::bold, .spacing = 4});
    pdf.text(song.artistLine() + kDot + song.version, {.size = 11, .color = PDFBuilder::grey(), .spacing = 10});

    QStringList releases;
    for (const Release& r : catalog.releasesContaining(song.id)) releases.append(r.title);
    pdf.fieldGrid({{QStringLiteral("ISRC"), song.isrc},
                   {QStringLiteral("ISWC"), song.iswc},
                   {QStringLiteral("Date created"), Fmt::date(song.dateCreated)},
                   {QStringLiteral("Publisher"), song.publisher},
                   {QStringLiteral("Publishing admin"), song.publishingAdmin},
                   {QStringLiteral("Label"), song.label},
                   {QStringLiteral("Release"), releases.join(QStringLiteral(", "))},
                   {QStringLiteral("Alternate titles"), song.altTitles.join(QStringLiteral(", "))},
                   {QStringLiteral("Duration"), Fmt::duration(song.duration)}});

    const QList<Credit> writers = catalog.writersFor(song.id);
    pdf.heading(QStringLiteral("Composition ownership"));
    ownershipTable(pdf, writers);
    otherCredits(pdf, catalog.creditsFor(song.id));
    samples(pdf, catalog.samplesFor(song.id));

    // The agreement comes with the first signature line; signatureLines() keeps the last
    // two together: the last line never stands alone on a page.
    const QString agreement = QStringLiteral(
        "The undersigned agree that the ownership of the musical composition named above is divided exactly as "
        "listed in the Composition Ownership table, and that each party will register their share with their "
        "performing rights organization and publisher accordingly. This sheet records shares of the composition "
        "(song) only; ownership of the sound recording (master) is addressed separately.");
    const PDFBuilder::TextStyle agreementStyle{.size = 9, .color = PDFBuilder::grey(), .spacing = 8};
    const QString agreementTitle = QStringLiteral("Agreement");
    // Asks for room for the heading, the agreement text, its spacing and the signature space at
    // once. This way the heading and text do not end a page while the signatures start the next.
    pdf.ensure(pdf.headingHeight(agreementTitle) + pdf.textHeight(agreement, agreementStyle) + agreementStyle.spacing +
               PDFBuilder::signatureSpace);
    pdf.heading(agreementTitle);
    pdf.text(agreement, agreementStyle);
    QList<std::pair<QString, QString>> signers;
    // With no writers, three blank signers with a share to fill in by hand are printed.
    if (writers.isEmpty()) {
        for (int i = 0; i < 3; ++i) signers.append({QStringLiteral("Writer"), QStringLiteral("Share ____%")});
    } else {
        // A writer with no name signs as "Writer", and the role and share go under the line.
        for (const Credit& w : writers)
            signers.append({w.name.isEmpty() ? QStringLiteral("Writer") : w.name,
                            w.role + QStringLiteral(", ") + Fmt::percent(w.split)});
    }
    pdf.signatureLines(signers);
    return pdf.finish();
}

QByteArray catalogReport(const CatalogReader& catalog, const ReportContext& context, const Work& work) {
    const QString& currency = context.currency;
    const QString today = Fmt::date(context.today);
    PDFBuilder pdf(footer() + QStringLiteral(" \u00B7 Catalog report generated ") + today);
    pdf.banner(QStringLiteral("CATALOG REPORT"),
               context.defaultArtist.isEmpty() ? today : context.defaultArtist + kDot + today);
    pdf.space(10);

    // Not const, because earningsBySource reorders f.bySource.
    Figures f = figures(catalog, currency);
    pdf.fieldGrid({{QStringLiteral("Songs"), count(qsizetype(catalog.songs().size()))},
                   {QStringLiteral("Releases"), count(qsizetype(catalog.releases().size()))},
                   {QStringLiteral("Catalog health"), QString::number(context.catalogHealth) + u'%'},
                   {QStringLiteral("Lifetime earnings (") + currency + u')', Fmt::money(f.lifetime.value(), currency)},
                   {QStringLiteral("Sync deals licensed"), count(f.licensed)},
                   {QStringLiteral("Sync fees licensed"), Fmt::money(f.syncFees.value(), currency)},
                   {QStringLiteral("Royalty lines"), count(qsizetype(catalog.royalties().size()))},
                   {QStringLiteral("Writers"), count(f.writers)},
                   {QStringLiteral("Uncleared samples"), count(f.uncleared)}});
    earningsBySource(pdf, f, currency);
    songsTable(pdf, catalog, context, work);
    releasesTable(pdf, catalog);
    syncTable(pdf, catalog);
    QByteArray bytes = pdf.finish();
    // Progress reaches 1.0 only after the document has been finished.
    work.report(1.0);
    return bytes;
}

}  // namespace Reports
