#include "store/earnings.h"

#include <algorithm>

namespace {

bool counts(const RoyaltyEntry& line, const QString& currency) {
    return !line.songId.isEmpty() && Text::equal(line.currency, currency);
}

}  // namespace

namespace Earnings {

QHash<QString, double> of(const RecordList<RoyaltyEntry>& lines, const QString& currency) {
    QHash<QString, double> sums;
    for (const RoyaltyEntry& line : lines)
        if (counts(line, currency)) sums[line.songId] += line.amount;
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
