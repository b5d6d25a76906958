#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <vector>

#include "model/royalty_entry.h"
#include "platform/date.h"

// Month arithmetic of royalty lines and the figures of one song's income, shared by the
// inspector's "Royalties" tab and the catalogue's royalties screen. Amounts are summed
// exactly (MoneySum), as everywhere money is added up. Pure; any thread.
namespace RoyaltyMath {

// 00:00 of the first day of the date's month in the local time zone; the date itself
// when the calendar cannot build that day.
Date month(const Date& date);

// `a + b`, held at the limits of the type instead of overflowing.
std::int64_t addSaturating(std::int64_t a, std::int64_t b);

// One bar of the monthly chart: the month (as month() gives it) and the sum of the
// amounts of the lines whose period ends in it.
struct MonthAmount {
    Date month;
    double amount = 0;
};

// The lines in `currency` (exact text) grouped by the month of their period end, earliest
// month first. Lines in other currencies are left out; nothing is converted.
std::vector<MonthAmount> monthly(const QList<RoyaltyEntry>& lines, const QString& currency);

// What the tab shows of one song's lines (given newest period end first).
struct SongIncome {
    // Rows listed at most; the rest lives in the royalties screen's ledger.
    static constexpr qsizetype listLimit = 60;

    double earned = 0;         // amounts of the lines in the reporting currency
    qsizetype lineCount = 0;   // every line, in any currency
    std::int64_t streams = 0;  // units of the "Streaming" lines, any currency, saturating
    std::vector<MonthAmount> months;

    static SongIncome of(const QList<RoyaltyEntry>& lines, const QString& reportingCurrency);

    // "Showing the 60 most recent of N lines — see Royalties for the full ledger." when
    // more lines exist than are listed; empty otherwise.
    QString capLine() const;
};

}  // namespace RoyaltyMath
