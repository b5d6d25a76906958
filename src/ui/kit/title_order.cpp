#include "ui/kit/title_order.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <algorithm>
#include <numeric>
#include <optional>

#include "platform/parallel.h"

namespace ScreenSort {

QCollator collator() {
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

std::vector<int> byTitle(const std::vector<QString>& titles) {
    const size_t count = titles.size();
    // A sort key per title, made on the pool (a collator per range: one is not for two
    // threads); afterwards keys are compared, never the texts again.
    std::vector<std::optional<QCollatorSortKey>> keys(count);
    Parallel::forRanges(count,
                        [&](size_t begin, size_t end) {
                            const QCollator collator = ScreenSort::collator();
                            for (size_t i = begin; i < end; ++i) keys[i].emplace(collator.sortKey(titles[i]));
                        },
                        {.minChunk = 2048});
    // Equal keys in the titles' own order, so every sort below gives the one stable order.
    const auto before = [&](int a, int b) {
        const int order = keys[size_t(a)]->compare(*keys[size_t(b)]);
        return order != 0 ? order < 0 : a < b;
    };
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    // Runs sorted side by side, then merged pairwise, side by side, until one is left.
    const size_t runs = std::clamp<size_t>(count / 4096, 1, size_t(Parallel::poolSize()));
    std::vector<size_t> bounds(runs + 1);
    for (size_t r = 0; r <= runs; ++r) bounds[r] = count * r / runs;
    Parallel::forEach(runs, [&](size_t r) {
        std::sort(order.begin() + qsizetype(bounds[r]), order.begin() + qsizetype(bounds[r + 1]), before);
    });
    std::vector<int> merged(count);
    while (bounds.size() > 2) {
        const size_t pairs = (bounds.size() - 1) / 2;
        Parallel::forEach(pairs, [&](size_t p) {
            const auto at = [&](size_t b) { return order.begin() + qsizetype(bounds[b]); };
            std::merge(at(2 * p), at(2 * p + 1), at(2 * p + 1), at(2 * p + 2),
                       merged.begin() + qsizetype(bounds[2 * p]), before);
        });
        std::vector<size_t> next;
        for (size_t b = 0; b < bounds.size(); b += 2) next.push_back(bounds[b]);
        // An odd run out stays as it is.
        if ((bounds.size() - 1) % 2 != 0) {
            std::copy(order.begin() + qsizetype(bounds[bounds.size() - 2]), order.end(),
                      merged.begin() + qsizetype(bounds[bounds.size() - 2]));
            next.push_back(bounds.back());
        }
        order.swap(merged);
        bounds = std::move(next);
    }
    return order;
}

}  // namespace ScreenSort
