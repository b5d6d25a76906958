#include "exchange/royalty_import.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>

#include "exchange/csv.h"
#include "exchange/import_writer.h"
#include "exchange/line_numbers.h"
#include "exchange/royalty_matcher.h"
#include "model/fmt.h"
#include "model/money.h"
#include "model/number_bounds.h"
#include "model/number_text.h"
#include "model/text.h"
#include "model/vocab.h"
#include "platform/work_stopped.h"
#include "store/catalog_store.h"
#include "store/prefs.h"

namespace Importer {

namespace {

struct RoyaltyAliases {
    CSVAliases amount{"amount", "earnings", "net", "revenue", "royalty", "total", "payable"};
    CSVAliases isrc{"isrc"};
    CSVAliases title{"song", "title", "track", "track title", "song title", "work title"};
    CSVAliases source{"source", "type", "income type", "category"};
    CSVAliases payer{"payer", "platform", "store", "service", "dsp", "society"};
    CSVAliases periodEnd{"period end", "end", "period", "date", "month", "sale month"};
    CSVAliases periodStart{"period start", "start"};
    CSVAliases currency{"currency"};
    CSVAliases units{"units", "streams", "quantity", "plays"};
    CSVAliases territory{"territory", "country", "region"};
    CSVAliases statementRef{"statement", "statement ref", "reference", "invoice"};
    CSVAliases dateReceived{"date received", "paid", "payment date"};
    CSVAliases notes{"notes"};
};

const RoyaltyAliases& royaltyAliases() {
    static const RoyaltyAliases a;
    return a;
}

// The royalty source a statement's own word names: the first source starting with the cell's
// first five characters (lower-cased), else the first with a word starting so (statements
// call the PRO's income "Performance", and sales "Downloads"), "Streaming" for an empty cell;
// none when no source or word starts so (the line is then stored as "Other").
std::optional<QString> sourceOf(const QString& cell) {
    if (cell.isEmpty()) return QStringLiteral("Streaming");
    const QString prefix = Text::graphemes(cell.toLower()).mid(0, 5).join(QString());
    const QStringList& sources = Vocab::royaltySources();
    for (const QString& source : sources)
        if (source.toLower().startsWith(prefix)) return source;
    static const QRegularExpression betweenWords(QStringLiteral("[^\\p{L}\\p{N}]+"));
    for (const QString& source : sources)
        for (const QString& word : source.toLower().split(betweenWords, Qt::SkipEmptyParts))
            if (word.startsWith(prefix)) return source;
    return std::nullopt;
}

// The units of a cell that is no whole count: its digits read as one number, 0 when it has
// none, they do not fit, or the cell is a formula or another notation ("1.5" gives 15, "n/a"
// and "=2*3" 0).
std::int64_t unitsByDigits(const QString& cell) {
    if (NumberText::otherNotation(cell)) return 0;
    QString digits;
    for (const QChar c : cell)
        if (c >= u'0' && c <= u'9') digits.append(c);
    return NumberText::integer(digits).value_or(0);
}

// The groups of a result's cells, each text once, in the order they first appear.
class CellGroups {
public:
    explicit CellGroups(QList<CellLines>& groups) : groups_(groups) {}

    void add(const QString& text, int line) {
        auto it = at_.constFind(text);
        if (it == at_.cend()) {
            it = at_.insert(text, groups_.size());
            groups_.append(CellLines{text, {}});
        }
        groups_[*it].lines.append(line);
    }

private:
    QList<CellLines>& groups_;
    QHash<QString, qsizetype> at_;
};

// A cell's text in quotation marks, cut to 30 characters: a cell can hold a paragraph.
QString quotedCell(const QString& text) {
    constexpr qsizetype kMostCharacters = 30;
    const QStringList characters = Text::graphemes(text);
    const QString shown = characters.size() > kMostCharacters
                              ? characters.mid(0, kMostCharacters - 1).join(QString()) + QStringLiteral("…")
                              : text;
    return QStringLiteral("“%1”").arg(shown);
}

Date monthBefore(const Date& end) {
    const QDateTime local = end.toQDateTime();
    if (!local.isValid()) return end;
    const QDateTime earlier = local.addMonths(-1);
    return earlier.isValid() ? Date::fromQDateTime(earlier) : end;
}

}  // namespace

QString RoyaltyResult::lineList(const QList<int>& lines) { return LineNumbers::list(lines); }

QString RoyaltyResult::text() const {
    const auto lines = [](const QList<int>& numbers) { return LineNumbers::counted(numbers); };
    // "source “Sync licence” not recognised on 1 line (4), “Airplay” on 2 lines (6, 9)":
    // the first few cells by name, the rest counted together.
    const auto cells = [&](const QString& what, const QList<CellLines>& groups) {
        constexpr qsizetype kNamed = 3;
        QStringList parts;
        for (qsizetype i = 0; i < groups.size() && i < kNamed; ++i)
            parts.append(quotedCell(groups[i].text) +
                         (i == 0 ? QStringLiteral(" not recognised on ") : QStringLiteral(" on ")) +
                         lines(groups[i].lines));
        if (groups.size() > kNamed) {
            QList<int> rest;
            for (qsizetype i = kNamed; i < groups.size(); ++i) rest += groups[i].lines;
            std::sort(rest.begin(), rest.end());
            parts.append(QStringLiteral("and %1 on %2")
                             .arg(Fmt::count(groups.size() - kNamed, QStringLiteral("other"), QStringLiteral("others")),
                                  lines(rest)));
        }
        return what + u' ' + parts.join(QStringLiteral(", "));
    };
    QString out = QStringLiteral("Imported ") +
                  Fmt::count(imported, QStringLiteral("statement line"), QStringLiteral("statement lines")) +
                  QStringLiteral(" — ") + QString::number(matched) + QStringLiteral(" matched to songs");
    // Lines whose amount could not be read, or was no amount a statement holds, and lines of a
    // currency that is no code were left out; lines whose units were no count took their
    // digits, and lines of a source no one knows were filed under "Other": say so.
    if (skipped > 0)
        out += QStringLiteral("; %1 skipped (%2)")
                   .arg(Fmt::count(skipped, QStringLiteral("unreadable line"), QStringLiteral("unreadable lines")),
                        lineList(skippedLines));
    if (!tooLargeLines.isEmpty()) out += QStringLiteral("; amount too large on %1, skipped").arg(lines(tooLargeLines));
    if (!unknownCurrencies.isEmpty())
        out += QStringLiteral("; %1, skipped").arg(cells(QStringLiteral("currency"), unknownCurrencies));
    if (unclearUnits > 0)
        out += QStringLiteral("; units unclear on %1, read from their digits").arg(lines(unclearUnitLines));
    if (!unknownSources.isEmpty())
        out += QStringLiteral("; %1, filed under Other").arg(cells(QStringLiteral("source"), unknownSources));
    return out;
}

RoyaltyOptions RoyaltyOptions::current() { return RoyaltyOptions{Prefs::currency(), Date::now()}; }

RoyaltyPlan planRoyalties(CSVSheet sheet, const CatalogReader& catalog, const RoyaltyOptions& options,
                          const Work& work) {
    const RoyaltyAliases& a = royaltyAliases();
    RoyaltySongMatcher matcher(catalog);
    RoyaltyPlan plan;
    plan.bundle.label = QStringLiteral("royalties");
    RoyaltyResult& result = plan.result;
    CellGroups unknownCurrencies(result.unknownCurrencies);
    CellGroups unknownSources(result.unknownSources);

    for (size_t r = 0;; ++r) {
        if (r % 1024 == 0) {
            WorkStopped::check(work);
            work.report(sheet.progress());
        }
        const std::optional<CSVRow> next = sheet.next();
        if (!next) break;
        const CSVRow& row = *next;
        const std::optional<double> amount = NumberText::amount(row.get(a.amount));
        if (!amount) {
            ++result.skipped;
            result.skippedLines.append(row.line());
            continue;
        }
        if (!NumberBounds::money.contains(*amount)) {
            result.tooLargeLines.append(row.line());
            continue;
        }
        // The reporting currency stands for an empty cell; a cell the sheet filled must be a
        // code, or the money would be filed under a currency no total ever counts.
        const QString currencyCell = row.get(a.currency);
        const QString currency = currencyCell.isEmpty() ? options.currency : currencyCell.toUpper();
        if (!currencyCell.isEmpty() && !Money::isCode(currency)) {
            unknownCurrencies.add(currencyCell, row.line());
            continue;
        }
        const QString unitsCell = row.get(a.units);
        std::optional<std::int64_t> units =
            unitsCell.isEmpty() ? std::optional<std::int64_t>(0) : NumberText::count(unitsCell);
        if (!units) {
            units = unitsByDigits(unitsCell);
            ++result.unclearUnits;
            result.unclearUnitLines.append(row.line());
        }

        RoyaltyEntry entry;
        entry.amount = *amount;
        entry.units = *units;
        matcher.add(row.get(a.isrc), row.get(a.title));
        const QString sourceCell = row.get(a.source);
        const std::optional<QString> source = sourceOf(sourceCell);
        entry.source = source.value_or(QStringLiteral("Other"));
        if (!source) unknownSources.add(sourceCell, row.line());
        entry.payer = row.get(a.payer);
        entry.periodEnd = Fmt::parseDate(row.get(a.periodEnd)).value_or(options.now);
        entry.periodStart = Fmt::parseDate(row.get(a.periodStart)).value_or(monthBefore(entry.periodEnd));
        entry.currency = currency;
        entry.territory = row.get(a.territory);
        entry.statementRef = row.get(a.statementRef);
        entry.notes = row.get(a.notes);
        entry.dateReceived = Fmt::parseDate(row.get(a.dateReceived));
        plan.bundle.royalties.push_back(std::move(entry));
    }
    sheet.checkQuotesClosed();
    const std::vector<QString> songIds = matcher.songIds();
    for (size_t i = 0; i < songIds.size(); ++i) {
        plan.bundle.royalties[i].songId = songIds[i];
        if (!songIds[i].isEmpty()) ++result.matched;
    }
    result.imported = int(plan.bundle.royalties.size());
    work.report(1.0);
    return plan;
}

RoyaltyPlan planRoyalties(const QString& text, const CatalogReader& catalog, const RoyaltyOptions& options,
                          const Work& work) {
    return planRoyalties(CSVSheet(text), catalog, options, work);
}

RoyaltyResult royaltiesCSV(const QString& text, CatalogStore& store) {
    RoyaltyPlan plan = planRoyalties(text, store, RoyaltyOptions::current());
    ImportWriter::write(store, plan.bundle);
    return plan.result;
}

}  // namespace Importer
