#pragma once

#include <QString>

#include "model/compact_text.h"
#include "model/text.h"

// Amounts add up only within one currency, never converted: a line or a fee counts toward a
// total in `currency` when its own code is that code, compared as every text of the
// catalogue is (up to canonical equivalence).
namespace Money {

inline bool inCurrency(const CompactText& code, const QString& currency) { return Text::equal(code, currency); }

}  // namespace Money
