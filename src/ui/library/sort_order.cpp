/*
 * Computes the next multi-key sort after a heading click, and renders a sort order as text.
 */
#include "ui/library/sort_order.h"

#include <QStringList>

namespace SortOrders {

SortOrder clicked(const SortOrder& order, LibraryColumn column) {
    if (!SongColumns::sortable(column)) return order;
    SortOrder out = order;
    // For example, with BPM descending then Title ascending, clicking BPM gives BPM ascending then
    // Title ascending. Clicking Title gives Title ascending then BPM descending.
    if (!out.isEmpty() && out.front().column == column) {
        out.front().ascending = !out.front().ascending;
        return out;
    }
    // Any later key for the column is removed before prepending, so each column appears at most
    // once.
    out.removeIf([&](const SortKey& key) { return key.column == column; });
    out.prepend(SortKey{column, true});
    return out;
}

QString describe(const SortOrder& order) {
    QStringList parts;
    for (const SortKey& key : order)
        parts << SongColumns::heading(key.column) + (key.ascending ? QStringLiteral(" ↑") : QStringLiteral(" ↓"));
    return parts.join(QStringLiteral(", "));
}

}  // namespace SortOrders
