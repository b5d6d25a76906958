#include "store/earnings.h"

#include <algorithm>

#include "model/money.h"

namespace {

bool counts(const RoyaltyEntry& line, const QString& currency) {
    return !line.songId.isEmpty() && Money::inCurrency(line.currency, currency);
}

}  // namespace

namespace Earnings {

QHash<QString, double> of(const RecordList<RoyaltyEntry>& lines, const QString& currency) {
    // Summed by the id as held (equal ids are equal texts, so the groups are those of
    // the texts), each song's text made once, not once a line.
    QHash<RecordId, double> byId;
    for (const RoyaltyEntry& line : lines)
        if (counts(line, currency)) byId[line.songId] += line.amount;
    QHash<QString, double> sums;
    sums.reserve(byId.size());
    for (auto it = byId.cbegin(); it != byId.cend(); ++it) sums.insert(it.key().toQString(), it.value());
    return sums;
}

void refresh(QHash<QString, double>& totals, const QSet<QString>& songIds, const RecordList<RoyaltyEntry>& lines,
             const CatalogIndex& index, const QString& currency) {
    for (const QString& songId : songIds) {
        totals.remove(songId);
        // The group is in display order; the sum runs in list order, as of() adds.
        CatalogIndex::Positions at = index.positionsOf<RoyaltyEntry>(songId);
        std::sort(at.begin(), at.end());
        bool any = false;
        double sum = 0;
        for (RecordSlot p : at) {
            const RoyaltyEntry& line = lines[p];
            if (line.songId != songId || !counts(line, currency)) continue;
            sum += line.amount;
            any = true;
        }
        if (any) totals.insert(songId, sum);
    }
}

}  // namespace Earnings
