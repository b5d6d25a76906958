#pragma once

#include <QString>

#include "model/compact_text.h"
#include "model/text.h"

// Amounts add up only within one currency, never converted: a line or a fee counts toward a
// total in `currency` when its own code is that code, compared as every text of the
// catalogue is (up to canonical equivalence).
namespace Money {

inline bool inCurrency(const CompactText& code, const QString& currency) { return Text::equal(code, currency); }

// Whether the text is written as a currency code is (ISO 4217): three capital letters A to Z.
// "USD" is one; "usd", "US", "USDX", "$" and "90" are not.
inline bool isCode(QStringView text) {
    if (text.size() != 3) return false;
    for (const QChar c : text)
        if (c < u'A' || c > u'Z') return false;
    return true;
}

}  // namespace Money
