/*
 * of() counts every line and sums the amounts in the reporting currency through MoneySum. It also
 * adds up streaming units with saturation, then passes the same lines to monthly(). monthly() keys
 * its sums by the start of the month in which each period ends.
 */
#include "model/royalty_math.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <limits>
#include <map>

#include "model/money.h"
#include "model/money_sum.h"

namespace RoyaltyMath {

Date month(const Date& date) {
    const QDateTime local = date.toQDateTime();
    // When the local conversion fails, the input comes back unchanged, so a bad date forms its own
    // bucket instead of being dropped.
    if (!local.isValid()) return date;
    const QDate first(local.date().year(), local.date().month(), 1);
    const QDateTime start = first.startOfDay();
    if (!start.isValid()) return date;
    return Date::fromQDateTime(start);
}

std::int64_t addSaturating(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    // When the sum overflows, a and b share a sign, so the sign of b tells which limit applies:
    // max + 1 gives max, and min + -1 gives min.
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

std::vector<MonthAmount> monthly(const QList<RoyaltyEntry>& lines, const QString& currency) {
    // Keying by the seconds of the month start keeps the map in time order. Lines ending in the
    // same month meet on the same key because month() returns the same instant for all of them.
    std::map<double, MoneySum> sums;  // month start → amount, ordered by time
    for (const RoyaltyEntry& line : lines)
        if (Money::inCurrency(line.currency, currency)) sums[month(line.periodEnd).secondsSince1970] += line.amount;
    std::vector<MonthAmount> points;
    points.reserve(sums.size());
    for (const auto& [start, amount] : sums) points.push_back({Date{start}, amount.value()});
    return points;
}

SongIncome SongIncome::of(const QList<RoyaltyEntry>& lines, const QString& reportingCurrency) {
    SongIncome income;
    // Lines in every currency are counted here, so capLine() compares the whole ledger with
    // listLimit.
    income.lineCount = lines.size();
    MoneySum earned;
    for (const RoyaltyEntry& line : lines) {
        if (Money::inCurrency(line.currency, reportingCurrency)) earned += line.amount;
        if (line.source == QLatin1String("Streaming")) income.streams = addSaturating(income.streams, line.units);
    }
    income.earned = earned.value();
    income.months = monthly(lines, reportingCurrency);
    return income;
}

QString SongIncome::capLine() const {
    // At exactly 60 lines, all are listed and no note is shown. At 61 lines, the note reads
    // "Showing the 60 most recent of 61 lines".
    if (lineCount <= listLimit) return {};
    return QStringLiteral("Showing the %1 most recent of %2 lines \u2014 see Royalties for the full ledger.")
        .arg(listLimit)
        .arg(lineCount);
}

}  // namespace RoyaltyMath
