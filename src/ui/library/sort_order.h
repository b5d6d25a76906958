#pragma once

#include <QList>
#include <QString>

#include "ui/library/song_columns.h"

// The song table's sort: a list of columns with directions, the first deciding and each
// later one breaking the ties of those before; rows tied on all of them keep the
// catalogue's order. Empty: the catalogue's order.
struct SortKey {
    LibraryColumn column;
    bool ascending = true;
    friend bool operator==(const SortKey&, const SortKey&) = default;
};

using SortOrder = QList<SortKey>;

namespace SortOrders {

// After a click on a column's heading: that column comes first, ascending, or flips its
// direction when it already is first. A column that cannot sort leaves the order as is.
SortOrder clicked(const SortOrder& order, LibraryColumn column);

// "Title ↑, BPM ↓" (for tests and messages).
QString describe(const SortOrder& order);

}  // namespace SortOrders
