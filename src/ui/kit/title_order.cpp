#include "ui/kit/title_order.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <numeric>

namespace ScreenSort {

std::vector<int> byTitle(const std::vector<QString>& titles) {
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // One sort key per distinct title; the keys are compared, never the texts again.
    QHash<QString, int> slotOf;
    std::vector<QCollatorSortKey> keys;
    std::vector<int> slot(titles.size());
    for (size_t i = 0; i < titles.size(); ++i) {
        auto found = slotOf.find(titles[i]);
        if (found == slotOf.end()) {
            found = slotOf.insert(titles[i], int(keys.size()));
            keys.push_back(collator.sortKey(titles[i]));
        }
        slot[i] = *found;
    }
    // Rank the distinct keys once, so the stable sort compares integers.
    std::vector<int> distinct(keys.size());
    std::iota(distinct.begin(), distinct.end(), 0);
    std::sort(distinct.begin(), distinct.end(),
              [&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    std::vector<int> rank(keys.size());
    for (size_t r = 0; r < distinct.size(); ++r) {
        // Keys that compare equal share a rank.
        const bool same = r > 0 && keys[size_t(distinct[r])].compare(keys[size_t(distinct[r - 1])]) == 0;
        rank[size_t(distinct[r])] = same ? rank[size_t(distinct[r - 1])] : int(r);
    }
    std::vector<int> order(titles.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return rank[size_t(slot[size_t(a)])] < rank[size_t(slot[size_t(b)])]; });
    return order;
}

}  // namespace ScreenSort
