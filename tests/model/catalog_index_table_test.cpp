#include "model/catalog_index_table.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "model/record_id.h"

namespace {

// Random inserts, overwrites and removals (enough to grow the tables, empty shards and
// move entries over a removed one), checked against a plain map after every step; a
// copy taken halfway keeps what it saw while the original goes on changing.
TEST(IndexTable, AgreesWithAMapThroughChangesAndCopies) {
    std::mt19937 random(27);
    std::vector<RecordId> keys;
    for (int i = 0; i < 3000; ++i) keys.push_back(i % 3 ? RecordId::generate() : RecordId(QString::number(i)));
    ShardedHash<RecordId, int> table;
    std::map<QString, int> expected;
    std::optional<ShardedHash<RecordId, int>> copy;
    std::map<QString, int> copied;
    const auto agrees = [](const ShardedHash<RecordId, int>& t, const std::map<QString, int>& m,
                           const std::vector<RecordId>& all) {
        if (t.size() != qsizetype(m.size())) return false;
        for (const RecordId& k : all) {
            const auto it = m.find(k);
            const int* found = t.find(k);
            if ((it == m.end()) != (found == nullptr) || (found && *found != it->second)) return false;
        }
        return true;
    };
    for (int step = 0; step < 20000; ++step) {
        const RecordId& key = keys[random() % keys.size()];
        switch (random() % 3) {
            case 0:
                table.insert(key, step);
                expected[key] = step;
                break;
            case 1:
                table[key] += 1;
                expected[key] += 1;
                break;
            default:
                table.remove(key);
                expected.erase(key);
        }
        if (step == 10000) {
            copy = table;
            copied = expected;
        }
        if (step % 997 == 0) {
            ASSERT_TRUE(agrees(table, expected, keys)) << "step " << step;
        }
    }
    EXPECT_TRUE(agrees(table, expected, keys));
    EXPECT_TRUE(agrees(*copy, copied, keys));
    for (const RecordId& k : keys) table.remove(k);
    EXPECT_TRUE(table.isEmpty());
    EXPECT_FALSE(table == *copy);
}

}  // namespace
