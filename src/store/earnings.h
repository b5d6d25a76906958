#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <vector>

#include "model/catalog_index.h"

// Royalty totals per song: the amounts of the lines in one currency, summed exactly
// (MoneySum, as the royalties screen sums them, so a song's total is the same there) per
// songId (as the line carries it); lines without a songId count for no song, and a song
// has an entry only when one of its lines is in that currency.
namespace Earnings {

QHash<QString, double> of(const RecordList<RoyaltyEntry>& lines, const QString& currency);

// Brings the entries of `songIds` up to date after their lines changed, from the lines
// the index groups under them; the result equals of() for the whole list.
void refresh(QHash<QString, double>& totals, const QSet<QString>& songIds, const RecordList<RoyaltyEntry>& lines,
             const CatalogIndex& index, const QString& currency);

}  // namespace Earnings
