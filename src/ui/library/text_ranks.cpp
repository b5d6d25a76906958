#include "ui/library/text_ranks.h"

#include <QLocale>
#include <algorithm>
#include <numeric>

TextRanks::TextRanks() : collator_(makeCollator()) {}

QCollator TextRanks::makeCollator() {
    QCollator collator{QLocale()};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

void TextRanks::start() {
    ready_ = false;
    seen_.clear();
    pending_.clear();
    keys_.clear();
    sorted_.clear();
    ranks_.clear();
    rankOf_.clear();
}

void TextRanks::add(const QString& text) {
    if (seen_.contains(text)) return;
    seen_.insert(text, qsizetype(pending_.size()));
    pending_.push_back(text);
    keys_.push_back(collator_.sortKey(text));
}

void TextRanks::finish() {
    std::vector<qsizetype> order(pending_.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](qsizetype a, qsizetype b) { return keys_[size_t(a)].compare(keys_[size_t(b)]) < 0; });
    sorted_.reserve(order.size());
    ranks_.reserve(order.size());
    rankOf_.reserve(qsizetype(order.size()));
    double rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const qsizetype at = order[i];
        if (i > 0 && keys_[size_t(order[i - 1])].compare(keys_[size_t(at)]) != 0) rank += 1;
        sorted_.push_back(pending_[size_t(at)]);
        ranks_.push_back(rank);
        rankOf_.insert(pending_[size_t(at)], rank);
    }
    seen_.clear();
    pending_.clear();
    pending_.shrink_to_fit();
    keys_.clear();
    keys_.shrink_to_fit();
    ready_ = true;
}

TextRanks::Placed TextRanks::place(const QString& text) {
    if (const auto it = rankOf_.constFind(text); it != rankOf_.cend()) return {*it, false};
    const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), text,
                                     [&](const QString& a, const QString& b) { return collator_.compare(a, b) < 0; });
    const size_t pos = size_t(at - sorted_.begin());
    double rank;
    bool renumbered = false;
    if (pos < sorted_.size() && collator_.compare(sorted_[pos], text) == 0) {
        rank = ranks_[pos];  // held equal to a known text
    } else {
        const double below = pos > 0 ? ranks_[pos - 1] : (ranks_.empty() ? -1 : ranks_.front() - 2);
        const double above = pos < ranks_.size() ? ranks_[pos] : (ranks_.empty() ? 1 : ranks_.back() + 2);
        rank = below + (above - below) / 2;
        if (!(below < rank && rank < above)) {
            // No number is left between the neighbours: spread every rank out again.
            renumber();
            renumbered = true;
            const double b = pos > 0 ? ranks_[pos - 1] : ranks_.front() - 2;
            const double a = pos < ranks_.size() ? ranks_[pos] : ranks_.back() + 2;
            rank = b + (a - b) / 2;
        }
    }
    sorted_.insert(sorted_.begin() + qsizetype(pos), text);
    ranks_.insert(ranks_.begin() + qsizetype(pos), rank);
    rankOf_.insert(text, rank);
    return {rank, renumbered};
}

void TextRanks::renumber() {
    double rank = 0;
    for (size_t i = 0; i < sorted_.size(); ++i) {
        if (i > 0 && collator_.compare(sorted_[i - 1], sorted_[i]) != 0) rank += 2;
        ranks_[i] = rank;
        rankOf_.insert(sorted_[i], rank);
    }
}
