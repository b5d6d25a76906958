#include "store/earnings.h"

#include "model/money.h"
#include "model/money_sum.h"

namespace {

bool counts(const RoyaltyEntry& line, const QString& currency) {
    return !line.songId.isEmpty() && Money::inCurrency(line.currency, currency);
}

}  // namespace

namespace Earnings {

QHash<QString, double> of(const RecordList<RoyaltyEntry>& lines, const QString& currency) {
    // Summed by the id as held (equal ids are equal texts, so the groups are those of
    // the texts), each song's text made once, not once a line.
    QHash<RecordId, MoneySum> byId;
    for (const RoyaltyEntry& line : lines)
        if (counts(line, currency)) byId[line.songId] += line.amount;
    QHash<QString, double> sums;
    sums.reserve(byId.size());
    for (auto it = byId.cbegin(); it != byId.cend(); ++it) sums.insert(it.key().toQString(), it.value().value());
    return sums;
}

void refresh(QHash<QString, double>& totals, const QSet<QString>& songIds, const RecordList<RoyaltyEntry>& lines,
             const CatalogIndex& index, const QString& currency) {
    for (const QString& songId : songIds) {
        totals.remove(songId);
        bool any = false;
        MoneySum sum;
        for (RecordSlot p : index.positionsOf<RoyaltyEntry>(songId)) {
            const RoyaltyEntry& line = lines[p];
            if (line.songId != songId || !counts(line, currency)) continue;
            sum += line.amount;
            any = true;
        }
        if (any) totals.insert(songId, sum.value());
    }
}

}  // namespace Earnings
