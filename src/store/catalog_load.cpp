#include "store/catalog_load.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

#include "platform/parallel.h"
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

// One table being read: the rowids of its rows in stored order, the slot each row
// goes to, and the list being filled.
template <class R>
struct TableLoad {
    const R defaults;  // one per table: defaults that depend on the moment are shared by its rows
    std::vector<std::int64_t> rowids;
    std::vector<std::uint32_t> slotOf;  // empty: row i to slot i
    RecordList<R> list;
    std::atomic<bool> moved = false;  // a part met other rows than were counted

    // Reads the rowids (and the keys of the order) and makes room for every row.
    void plan(SQLiteDB& db) {
        using O = LoadOrder<R>;
        if constexpr (O::sorted) {
            std::vector<typename O::Key> keys;
            rowids = db.rowids<R, typename O::Key>(QLatin1String(O::column), O::keyOf(defaults), &keys);
            slotOf = slotsByKey(keys, O::descending);
        } else {
            rowids = db.rowids<R>();
        }
        list.reserveSlots(rowids.size());
    }
    RecordSlot slotOfRow(std::size_t row) const { return RecordSlot{std::int32_t(slotOf.empty() ? row : slotOf[row])}; }
};

// One table read as a whole through one connection, inside one read transaction.
template <class R>
RecordList<R> readTable(SQLiteDB& db) {
    TableLoad<R> t;
    db.exec("BEGIN;");
    try {
        t.plan(db);
        db.eachRow<R>(t.defaults, [&](std::size_t row, R&& record) {
            if (row < t.rowids.size()) t.list.putAt(t.slotOfRow(row), std::move(record));
        });
        db.exec("COMMIT;");
    } catch (...) {
        try {
            db.exec("ROLLBACK;");
        } catch (...) {
        }
        throw;
    }
    t.list.recount();
    return std::move(t.list);
}

// Rows [begin, end) of a table, read on a connection of its own.
struct Part {
    std::size_t table;
    std::size_t begin;
    std::size_t end;
    std::size_t weight;  // rows times columns: what reading it costs, roughly
};

// Parts of at least this many column values; more parts than threads even out the
// tables' different speeds.
constexpr std::size_t kSmallestPart = 100'000;
constexpr std::size_t kPartsPerThread = 2;

}  // namespace

namespace CatalogLoad {

RecordTuple<RecordList> readAll(SQLiteDB& db) {
    RecordTuple<RecordList> loaded;
    forEachRecordType([&]<class R>() { loaded.get<R>() = readTable<R>(db); });
    return loaded;
}

RecordTuple<RecordList> readAll(const QString& path) {
    const auto connect = [&path] { return SQLiteDB(path, SQLiteDB::Use::oneThread); };
    RecordTuple<TableLoad> tables;

    // Every table's rowids and keys, side by side.
    std::vector<std::function<void()>> plans;
    tables.forEach([&](auto& t) {
        plans.push_back([&] {
            SQLiteDB db = connect();
            t.plan(db);
        });
    });
    Parallel::forEach(plans.size(), [&](std::size_t i) { plans[i](); });

    // The rows, in parts side by side; the largest parts first.
    std::vector<Part> parts;
    std::vector<std::size_t> columns;
    std::size_t total = 0;
    {
        std::size_t table = 0;
        tables.forEach([&]<class R>(TableLoad<R>& t) {
            t.list.makeChunks();
            columns.push_back(RecordFields::columnFields<R>().size() + 1);
            total += t.rowids.size() * columns[table];
            ++table;
        });
    }
    const std::size_t partWeight =
        std::max(kSmallestPart, total / (kPartsPerThread * std::size_t(Parallel::poolSize())) + 1);
    {
        std::size_t table = 0;
        tables.forEach([&](auto& t) {
            const std::size_t rows = t.rowids.size();
            const std::size_t count = std::max<std::size_t>(1, rows * columns[table] / partWeight);
            for (std::size_t k = 0; k < count && rows > 0; ++k) {
                const std::size_t begin = rows * k / count;
                const std::size_t end = rows * (k + 1) / count;
                parts.push_back(Part{table, begin, end, (end - begin) * columns[table]});
            }
            ++table;
        });
    }
    std::stable_sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.weight > b.weight; });
    Parallel::forEach(parts.size(), [&](std::size_t i) {
        const Part part = parts[i];
        std::size_t table = 0;
        tables.forEach([&]<class R>(TableLoad<R>& t) {
            if (table++ != part.table) return;
            SQLiteDB db = connect();
            const std::size_t read = db.eachRowBetween<R>(
                t.defaults, t.rowids[part.begin], t.rowids[part.end - 1], [&](std::size_t row, R&& record) {
                    if (part.begin + row < part.end)
                        t.list.putConcurrently(t.slotOfRow(part.begin + row), std::move(record));
                });
            if (read != part.end - part.begin) t.moved = true;
        });
    });

    RecordTuple<RecordList> loaded;
    tables.forEach([&]<class R>(TableLoad<R>& t) {
        if (t.moved) {
            // Rows came or went between the reads (nothing should write meanwhile):
            // the table is read again as a whole, in one transaction.
            SQLiteDB db = connect();
            loaded.get<R>() = readTable<R>(db);
        } else {
            t.list.recount();
            loaded.get<R>() = std::move(t.list);
        }
    });
    return loaded;
}

}  // namespace CatalogLoad
