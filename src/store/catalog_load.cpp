#include "store/catalog_load.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <numeric>
#include <vector>

#include "platform/parallel.h"
#include "platform/work_stopped.h"
#include "store/sqlite_db.h"

namespace {

// The order of a list that loads in the order of a number column; lists without one
// keep the table's order.
template <class R>
struct LoadOrder {
    static constexpr bool sorted = false;
};
template <>
struct LoadOrder<Song> {
    static constexpr bool sorted = true;
    using Key = double;
    static constexpr const char* column = "addedAt";
    static constexpr bool descending = true;  // newest first
    static Key keyOf(const Song& s) { return s.addedAt.secondsSince1970; }
};
template <>
struct LoadOrder<Credit> {
    static constexpr bool sorted = true;
    using Key = std::int64_t;
    static constexpr const char* column = "sortIndex";
    static constexpr bool descending = false;
    static Key keyOf(const Credit& c) { return c.sortIndex; }
};

// The slot of every row (in stored order) when the rows are stably sorted by their
// keys; empty when the stored order is already sorted (row i goes to slot i).
template <class K>
std::vector<std::uint32_t> slotsByKey(std::vector<K>& keys, bool descending) {
    if constexpr (std::is_floating_point_v<K>)
        for (K& k : keys)
            if (!std::isfinite(k)) k = -std::numeric_limits<K>::infinity();  // a row that loads no record
    const auto before = [&](std::uint32_t a, std::uint32_t b) {
        return descending ? keys[a] > keys[b] : keys[a] < keys[b];
    };
    std::vector<std::uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    if (std::is_sorted(order.begin(), order.end(), before)) return {};
    std::stable_sort(order.begin(), order.end(), before);
    std::vector<std::uint32_t> slot(keys.size());
    for (std::uint32_t at = 0; at < order.size(); ++at) slot[order[at]] = at;
    return slot;
}

// One table being read.
// - A sorted table first reads the rowids and keys of its rows (its plan); its parts
//   are runs of those rows, and each row goes straight to the slot of its place.
// - Any other table is cut into rowid ranges without reading it first; each part
//   appends its rows to a list of its own, and the lists are joined chunk by chunk.
template <class R>
struct TableLoad {
    const R defaults{};  // one per table: defaults that depend on the moment are shared by its rows
    std::size_t rows = 0;
    std::vector<std::int64_t> rowids;
    std::vector<std::uint32_t> slotOf;  // empty: row i to slot i
    RecordList<R> list;
    std::atomic<bool> moved = false;  // a part met other rows than the plan counted
    std::vector<RecordList<R>> pieces;
    std::atomic<std::size_t> partsLeft = 0;
    RecordPositions<R> positions;

    static constexpr std::size_t columns() { return RecordFields::columnFields<R>().size() + 1; }
    // Reads the keys of the order (and, with `withRowids`, the rowids) and makes room
    // for every row.
    void plan(SQLiteDB& db, bool withRowids) {
        using O = LoadOrder<R>;
        std::vector<typename O::Key> keys = db.columnValues<R, typename O::Key>(
            QLatin1String(O::column), O::keyOf(defaults), withRowids ? &rowids : nullptr);
        slotOf = slotsByKey(keys, O::descending);
        rows = keys.size();
        list.reserveSlots(rows);
    }
    RecordSlot slotOfRow(std::size_t row) const { return RecordSlot{std::int32_t(slotOf.empty() ? row : slotOf[row])}; }
    // Once every part is read: the list made whole, and where each song stands.
    void finish() {
        if constexpr (LoadOrder<R>::sorted) {
            list.recount();
        } else {
            for (RecordList<R>& piece : pieces) list.appendChunks(std::move(piece));
            pieces.clear();
        }
        // The songs' only: a session's first edit is a song's, and it should not wait for
        // them. The others' are built on their first change (at 100,000 songs they would
        // take 14 MiB more from the start, credits 8 of them).
        if constexpr (std::is_same_v<R, Song>)
            if (!moved) positions.build(list);
    }
    // Called by each part when it is done: the last one finishes the table.
    void partDone() {
        if (partsLeft.fetch_sub(1, std::memory_order_acq_rel) == 1) finish();
    }
};

// One table read as a whole through one connection, inside one read transaction.
template <class R>
RecordList<R> readTable(SQLiteDB& db) {
    TableLoad<R> t;
    db.exec("BEGIN;");
    try {
        if constexpr (LoadOrder<R>::sorted) {
            t.plan(db, false);
            db.eachRow<R>(t.defaults, [&](std::size_t row, R&& record) {
                if (row < t.rows) t.list.putAt(t.slotOfRow(row), std::move(record));
            });
            t.list.recount();
        } else {
            db.eachRow<R>(t.defaults, [&](std::size_t, R&& record) { t.list.append(std::move(record)); });
        }
        db.exec("COMMIT;");
    } catch (...) {
        try {
            db.exec("ROLLBACK;");
        } catch (...) {
        }
        throw;
    }
    return std::move(t.list);
}

// Work handed out to the threads of a load as it becomes ready; a piece may add more
// (a sorted table's plan adds the reads of its parts). Every thread calls run(). Once `stop`
// is asked to stop, the pieces left are dropped and the load fails with WorkStopped.
class LoadQueue {
public:
    explicit LoadQueue(std::stop_token stop) : stop_(std::move(stop)) {}
    void push(std::function<void()> work, bool first) {
        std::lock_guard lock(mutex_);
        if (first)
            ready_.push_front(std::move(work));
        else
            ready_.push_back(std::move(work));
        ++unfinished_;
        changed_.notify_one();
    }
    // Runs pieces until every piece has run.
    void run() {
        while (true) {
            std::function<void()> work;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return !ready_.empty() || unfinished_ == 0; });
                if (ready_.empty()) return;
                work = std::move(ready_.front());
                ready_.pop_front();
            }
            std::exception_ptr failure;
            try {
                if (stop_.stop_requested()) throw WorkStopped();
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            std::lock_guard lock(mutex_);
            if (failure && !failure_) failure_ = failure;
            if (--unfinished_ == 0) changed_.notify_all();
        }
    }
    void rethrowFailure() {
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> ready_;
    std::size_t unfinished_ = 0;
    std::exception_ptr failure_;
    const std::stop_token stop_;
};

// Parts of at least this many column values; more parts than threads even out the
// tables' different speeds.
constexpr std::size_t kSmallestPart = 100'000;
constexpr std::size_t kPartsPerThread = 2;

// [first, last] cut into `count` ranges of about equal width; range k.
std::pair<std::int64_t, std::int64_t> rowidRange(std::pair<std::int64_t, std::int64_t> span, std::size_t k,
                                                 std::size_t count) {
    const __int128 width = __int128(span.second) - span.first + 1;
    const auto at = [&](std::size_t i) { return std::int64_t(span.first + width * __int128(i) / __int128(count)); };
    return {at(k), k + 1 == count ? span.second : at(k + 1) - 1};
}

CatalogLoad::Loaded readInParts(const QString& path, const std::stop_token& stop);

}  // namespace

namespace CatalogLoad {

RecordTuple<RecordList> readAll(SQLiteDB& db) {
    RecordTuple<RecordList> loaded;
    forEachRecordType([&]<class R>() { loaded.get<R>() = readTable<R>(db); });
    return loaded;
}

Loaded readAll(const QString& path, const std::stop_token& stop) {
    try {
        return readInParts(path, stop);
    } catch (const DBError&) {
        if (stop.stop_requested()) throw WorkStopped();
        // Tables the parts cannot cut by rowid (none the program makes) still load, the
        // plain way; a database that cannot be read fails there as well.
        SQLiteDB db(path, SQLiteDB::Use::oneThread);
        db.stopWhen(stop);
        return Loaded{readAll(db), {}};
    }
}

std::size_t partsFor(std::size_t rows, std::size_t columns, std::size_t totalValues) {
    const std::size_t partWeight =
        std::max(kSmallestPart, totalValues / (kPartsPerThread * std::size_t(Parallel::poolSize())) + 1);
    return std::clamp<std::size_t>(rows * columns / partWeight, 1, 1024);
}

}  // namespace CatalogLoad

namespace {

CatalogLoad::Loaded readInParts(const QString& path, const std::stop_token& stop) {
    const auto connect = [&path] { return SQLiteDB(path, SQLiteDB::Use::oneThread); };
    RecordTuple<TableLoad> tables;

    // How large the tables are, from their rowids' spans (a rowid a row, give or take
    // the rows deleted): what the parts are cut by.
    std::vector<std::pair<std::int64_t, std::int64_t>> spans;
    std::size_t total = 0;
    {
        SQLiteDB db = connect();
        tables.forEach([&]<class R>(TableLoad<R>&) {
            spans.push_back(db.rowidSpan<R>());
            const std::size_t rows =
                std::size_t(std::max<std::int64_t>(0, spans.back().second - spans.back().first + 1));
            total += std::min<std::size_t>(rows, std::numeric_limits<std::uint32_t>::max()) * TableLoad<R>::columns();
        });
    }

    LoadQueue queue(stop);
    std::size_t table = 0;
    tables.forEach([&]<class R>(TableLoad<R>& t) {
        const auto span = spans[table++];
        if (span.first > span.second) return;  // no rows
        if constexpr (LoadOrder<R>::sorted) {
            queue.push(
                [&, connect, total] {
                    {
                        SQLiteDB db = connect();
                        t.plan(db, true);
                    }
                    t.list.makeChunks();
                    const std::size_t rows = t.rowids.size();
                    const std::size_t count = CatalogLoad::partsFor(rows, TableLoad<R>::columns(), total);
                    t.partsLeft = rows > 0 ? count : 0;
                    if (rows == 0) t.finish();
                    for (std::size_t k = 0; k < count && rows > 0; ++k) {
                        const std::size_t begin = rows * k / count;
                        const std::size_t end = rows * (k + 1) / count;
                        queue.push(
                            [&, connect, begin, end] {
                                SQLiteDB db = connect();
                                const std::size_t read = db.eachRowBetween<R>(
                                    t.defaults, t.rowids[begin], t.rowids[end - 1], [&](std::size_t row, R&& record) {
                                        if (begin + row < end)
                                            t.list.putConcurrently(t.slotOfRow(begin + row), std::move(record));
                                    });
                                if (read != end - begin) t.moved = true;
                                t.partDone();
                            },
                            true);
                    }
                },
                true);
        } else {
            const std::size_t count =
                CatalogLoad::partsFor(std::size_t(span.second - span.first + 1), TableLoad<R>::columns(), total);
            t.pieces.resize(count);
            t.partsLeft = count;
            for (std::size_t k = 0; k < count; ++k)
                queue.push(
                    [&, connect, range = rowidRange(span, k, count), k] {
                        SQLiteDB db = connect();
                        db.eachRowBetween<R>(t.defaults, range.first, range.second,
                                             [&](std::size_t, R&& record) { t.pieces[k].append(std::move(record)); });
                        t.partDone();
                    },
                    false);
        }
    });
    Parallel::forEach(std::size_t(Parallel::poolSize()), [&](std::size_t) { queue.run(); });
    queue.rethrowFailure();

    CatalogLoad::Loaded loaded;
    tables.forEach([&]<class R>(TableLoad<R>& t) {
        RecordList<R>& list = loaded.lists.get<R>();
        if (t.moved) {
            // Rows came or went between the plan and the parts (nothing should write
            // meanwhile): the table is read again as a whole, in one transaction.
            SQLiteDB db = connect();
            list = readTable<R>(db);
        } else {
            list = std::move(t.list);
            loaded.positions.get<R>() = std::move(t.positions);
        }
    });
    return loaded;
}

}  // namespace
