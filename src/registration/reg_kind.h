#pragma once

#include <QDate>
#include <QString>
#include <array>
#include <optional>

#include "platform/date.h"

// The six kinds of US copyright application the planner can propose. Limits, fees and
// texts of every kind stand in one table (reg_kind.cpp), together with the day the new
// fees start; everything below reads that table.
enum class RegKind { gramSR, gramPA, gruwSR, gruwPA, singleApp, standardApp };

namespace RegKinds {

// The kinds in table order: the two album groups, the two unpublished groups, then the
// one-work applications.
const std::array<RegKind, 6>& allCases();

// The kind whose id is exactly `id` ("gramSR", …); none for any other text.
std::optional<RegKind> fromId(const QString& id);

QString id(RegKind kind);       // the raw value: "gramSR", "singleApp", …
QString title(RegKind kind);    // "GRAM — Sound recordings from an album", …
QString ecoName(RegKind kind);  // where the application starts in eCO
QString plain(RegKind kind);    // one plain-language sentence on what the kind covers
int limit(RegKind kind);        // most works one application may hold
int minimum(RegKind kind);      // fewest works one application must hold
bool isGroup(RegKind kind);     // the four group kinds

// Fees in whole US dollars: before the new-fee date and from it on.
int feeNow(RegKind kind);
int feeNew(RegKind kind);
inline int feeProposed(RegKind kind) { return feeNew(kind); }

// The local day the new fees start in the agency's time zone (11 November 2026).
QDate newFeeDay();
// Its first instant: 00:00 of that day in America/New_York (2026-11-11 05:00 UTC).
Date newFeeDate();
// Whether the new fees apply at `date` (at or after newFeeDate()).
bool newFeesApply(const Date& date);
// feeNow before newFeeDate(), feeNew from it on.
int fee(RegKind kind, const Date& date);

// "$65": a fee as every text writes it, whole dollars without grouping.
QString dollars(int amount);
// The fee of one application at `today`: "$65 → $130" while the new fees are ahead, the fee
// in force ("$130") once they apply.
QString feeStep(RegKind kind, const Date& today);

// The new-fee day as the documents write it: "Nov 11, 2026", "November 11, 2026",
// "2026-11-11".
QString newFeeDayShort();
QString newFeeDayLong();
QString newFeeDayISO();

}  // namespace RegKinds
