/*
 * Gives texts integer ranks whose order matches locale collation, with numbers compared by value
 * and case ignored. A batch runs through start(), add() for each text and then finish(). finish()
 * sorts the collation keys, merges texts the collator holds equal and spreads their ranks evenly
 * over the whole Rank range. place() later fits one new text between its neighbours' ranks. When
 * no integer is left between them, it renumbers every rank and keeps the old and new rank lists,
 * so remapped() can translate ranks given out before.
 */
#include "ui/library/text_ranks.h"

#include <QLocale>
#include <algorithm>
#include <limits>
#include <numeric>

namespace {

constexpr std::int64_t kRankFloor = std::numeric_limits<TextRanks::Rank>::min();
// One past the highest rank: a text after every other gets room up to the top.
constexpr std::int64_t kRankCeiling = std::int64_t(std::numeric_limits<TextRanks::Rank>::max()) + 1;

}  // namespace

TextRanks::TextRanks() : collator_(makeCollator()) {}

QCollator TextRanks::makeCollator() {
    QCollator collator{QLocale()};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

TextRanks::Rank TextRanks::spread(size_t i, size_t count) {
    // The range is cut into count + 1 equal steps, and the ranks sit at steps 1 to count. With
    // count 3, the ranks are a quarter, a half and three quarters of the way up, which leaves room
    // at both ends for later texts.
    const std::int64_t step = (kRankCeiling - kRankFloor) / std::int64_t(count + 1);
    return Rank(kRankFloor + step * std::int64_t(i + 1));
}

void TextRanks::start() {
    ready_ = false;
    seen_.clear();
    pending_.clear();
    keys_.clear();
    addedRank_.clear();
    sorted_.clear();
    ranks_.clear();
    before_.clear();
    after_.clear();
}

qint32 TextRanks::add(const CompactText& text) {
    const auto found = seen_.constFind(text);
    // A text added twice returns the index it got the first time.
    if (found != seen_.cend()) return *found;
    const auto added = qint32(pending_.size());
    seen_.insert(text, added);
    pending_.push_back(text);
    // The collation key is made once per text, so the sort compares keys instead of collating
    // strings again.
    keys_.push_back(collator_.sortKey(text.toQString()));
    return added;
}

void TextRanks::finish() {
    std::vector<qint32> order(pending_.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](qint32 a, qint32 b) { return keys_[size_t(a)].compare(keys_[size_t(b)]) < 0; });
    // Texts the collation holds equal form one class, kept once with its rank.
    std::vector<size_t> classOf(order.size());
    size_t classes = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        // A new class starts wherever neighbouring keys differ. With case ignored, "a", "A" and
        // "b" get classes 0, 0 and 1.
        if (i > 0 && keys_[size_t(order[i - 1])].compare(keys_[size_t(order[i])]) != 0) ++classes;
        classOf[i] = classes;
    }
    // classes holds the last class index, so adding one turns it into the count. With no texts it
    // stays 0.
    if (!order.empty()) ++classes;
    sorted_.reserve(classes);
    ranks_.reserve(classes);
    addedRank_.resize(pending_.size());
    for (size_t i = 0; i < order.size(); ++i) {
        const Rank rank = spread(classOf[i], classes);
        // Only the first text of each class is stored in sorted_. Every added text still gets its
        // class's rank through addedRank_.
        if (sorted_.size() == classOf[i]) {
            sorted_.push_back(pending_[size_t(order[i])]);
            ranks_.push_back(rank);
        }
        addedRank_[size_t(order[i])] = rank;
    }
    // The batch buffers are replaced with empty ones, which gives back their memory rather than
    // only clearing them.
    seen_ = {};
    pending_ = {};
    keys_ = {};
    ready_ = true;
}

void TextRanks::dropAdded() { addedRank_ = {}; }

TextRanks::Placed TextRanks::place(const CompactText& text) {
    const QString wanted = text.toQString();
    // This binary search compares with the collator, so sorted_ must be in collation order, which
    // finish() and the inserts below keep.
    const auto at = std::lower_bound(
        sorted_.begin(), sorted_.end(), wanted,
        [&](const CompactText& a, const QString& b) { return collator_.compare(a.toQString(), b) < 0; });
    const size_t pos = size_t(at - sorted_.begin());
    if (pos < sorted_.size() && collator_.compare(sorted_[pos].toQString(), wanted) == 0)
        return {ranks_[pos], false};  // held equal to a known text
    const std::int64_t below = pos > 0 ? ranks_[pos - 1] : kRankFloor;
    const std::int64_t above = pos < ranks_.size() ? ranks_[pos] : kRankCeiling;
    sorted_.insert(sorted_.begin() + qsizetype(pos), text);
    // For example, neighbours 10 and 14 give 12. Neighbours 10 and 11 leave no integer between
    // them and fall through to renumbering.
    if (above - below >= 2) {
        const auto rank = Rank(below + (above - below) / 2);
        ranks_.insert(ranks_.begin() + qsizetype(pos), rank);
        return {rank, false};
    }
    // No number is left between the neighbours: spread every rank out again.
    before_ = ranks_;
    // The 0 only holds the new text's slot until renumber() overwrites every rank.
    ranks_.insert(ranks_.begin() + qsizetype(pos), 0);
    renumber();
    after_ = ranks_;
    // The new text's entry is removed so that after_ lines up entry for entry with before_.
    after_.erase(after_.begin() + qsizetype(pos));
    return {ranks_[pos], true};
}

void TextRanks::renumber() {
    for (size_t i = 0; i < ranks_.size(); ++i) ranks_[i] = spread(i, ranks_.size());
}

TextRanks::Rank TextRanks::remapped(Rank before) const {
    // The old rank's position in before_ picks the rank at the same position in after_.
    const auto at = std::lower_bound(before_.begin(), before_.end(), before);
    return after_[size_t(at - before_.begin())];
}
