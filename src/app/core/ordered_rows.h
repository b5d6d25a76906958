#pragma once

#include <QtGlobal>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// What a change of single rows does to a list, told step by step in the order Qt's item
// models want it: each begin is followed by its end before the next step, and the list
// reads as it was until the begin and as it is after the end. Rows are positions in the
// list. A move's `to` is the row before which the moved row lands, counted before the
// move (beginMoveRows' rule), and it is always followed by rowChanged() at its new place.
class RowListener {
public:
    virtual ~RowListener() = default;
    virtual void beginRemoveRow(qsizetype row) = 0;
    virtual void endRemoveRow() = 0;
    virtual void beginInsertRow(qsizetype row) = 0;
    virtual void endInsertRow() = 0;
    virtual void beginMoveRow(qsizetype from, qsizetype to) = 0;
    virtual void endMoveRow() = 0;
    virtual void rowChanged(qsizetype row) = 0;

    // A listener that hears nothing, for a list no view shows.
    static RowListener& none();
};

// The rows of a list kept in the list's own order, so that a view follows the store
// record by record: a change of one record re-places its row by binary search and is
// reported as one insertion, removal, move or change in place, never as a rebuild.
//
// - Keys: what the list names its rows by, cheap to copy and compare with == (a slot
//   into the list's own row table, an id). Never a pointer into storage a store notice
//   can replace: a view reads a row through its key when it paints, so nothing it holds
//   can dangle.
// - Order: `before(a, b)`, supplied by the list, reads the rows' current values. It must
//   be strict and never tie two different keys (break ties by something unique, such as
//   the catalogue position), so a key has exactly one place.
// - Filter: the list decides which keys belong (place()'s `keep`); a new filter, a new
//   order or a reload replaces the rows with assign(), around which the view resets.
//
// Following one record that changed (the rows read its old values until step 2):
//
//     const auto from = wasShown ? rows.find(key) : std::nullopt;  // 1. before the change
//     applyTheChange();                                            // 2. the row's new values
//     rows.place(key, from, shownNow, listener);                   // 3. reported to the view
//
// Main thread, like the rows' values it orders; not for concurrent use.
template <class Key>
class OrderedRows {
public:
    using Before = std::function<bool(const Key& a, const Key& b)>;

    explicit OrderedRows(Before before) : before_(std::move(before)) {}
    OrderedRows(const OrderedRows&) = delete;
    OrderedRows& operator=(const OrderedRows&) = delete;

    qsizetype size() const { return qsizetype(keys_.size()); }
    bool isEmpty() const { return keys_.empty(); }
    const Key& operator[](qsizetype row) const { return keys_[size_t(row)]; }
    const std::vector<Key>& keys() const { return keys_; }

    // Where the key stands: a binary search under the order the rows were placed by (ask
    // before the values it reads change). Exact all the same should the order have moved
    // under the rows (then by a scan), so ask only for keys that are among them: a key
    // that is not costs a scan.
    std::optional<qsizetype> find(const Key& key) const {
        const qsizetype at = insertionPoint(key, 0, size());
        if (at < size() && keys_[size_t(at)] == key) return at;
        const auto found = std::find(keys_.begin(), keys_.end(), key);
        if (found == keys_.end()) return std::nullopt;
        return qsizetype(found - keys_.begin());
    }

    // Where a key not among the rows would go.
    qsizetype insertionPoint(const Key& key) const { return insertionPoint(key, 0, size()); }

    // Replaces every row (a reload, a new filter, a new order) with keys already in order.
    // Reports nothing: the list's view resets around it.
    void assign(std::vector<Key> keys) { keys_ = std::move(keys); }
    // The same with keys in any order, sorted here.
    void assignSorted(std::vector<Key> keys) {
        std::sort(keys.begin(), keys.end(), before_);
        keys_ = std::move(keys);
    }
    void clear() { keys_.clear(); }

    // Follows one row whose values changed (or that came or went): `from` is where it stood
    // (find(), asked before the change; nullopt when it was not among the rows), `keep`
    // whether it belongs among them now. Reports an insertion, a removal, a move followed
    // by a change, a change in place, or nothing (neither before nor now). Returns where
    // the row stands now.
    std::optional<qsizetype> place(const Key& key, std::optional<qsizetype> from, bool keep, RowListener& listener) {
        if (from && keep) return move(key, *from, listener);
        if (from) {
            listener.beginRemoveRow(*from);
            keys_.erase(keys_.begin() + *from);
            listener.endRemoveRow();
            return std::nullopt;
        }
        if (!keep) return std::nullopt;
        const qsizetype to = insertionPoint(key);
        listener.beginInsertRow(to);
        keys_.insert(keys_.begin() + to, key);
        listener.endInsertRow();
        return to;
    }

    // Whether a change of this many records is better taken as a reload of a list of
    // `total` rows (and its view reset) than as single changes: above 1 %, at least 64.
    static bool prefersReload(qsizetype changed, qsizetype total) {
        return changed > std::max<qsizetype>(64, total / 100);
    }

private:
    qsizetype insertionPoint(const Key& key, qsizetype begin, qsizetype end) const {
        return qsizetype(std::lower_bound(keys_.begin() + begin, keys_.begin() + end, key, before_) - keys_.begin());
    }

    // The row at `from` has new values: it stays, or moves up or down past the rows that
    // now order on its other side.
    qsizetype move(const Key& key, qsizetype from, RowListener& listener) {
        Q_ASSERT(keys_[size_t(from)] == key);
        qsizetype to = from;  // Qt's destination: the row before which it lands
        if (from > 0 && before_(key, keys_[size_t(from - 1)]))
            to = insertionPoint(key, 0, from);
        else if (from + 1 < size() && before_(keys_[size_t(from + 1)], key))
            to = insertionPoint(key, from + 1, size());
        if (to == from) {
            listener.rowChanged(from);
            return from;
        }
        listener.beginMoveRow(from, to);
        const auto at = keys_.begin() + from;
        if (to < from)
            std::rotate(keys_.begin() + to, at, at + 1);
        else
            std::rotate(at, at + 1, keys_.begin() + to);
        listener.endMoveRow();
        const qsizetype now = to < from ? to : to - 1;
        listener.rowChanged(now);
        return now;
    }

    Before before_;
    std::vector<Key> keys_;
};
