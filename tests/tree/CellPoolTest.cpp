#include <gtest/gtest.h>

#include <string>
#include <unordered_map>

#include "tree/CellPool.h"

namespace {

using Map = std::unordered_map<int, std::string, std::hash<int>, std::equal_to<int>,
                               tree::CellAllocator<std::pair<const int, std::string>>>;

TEST(CellAllocator, MapNodesAreReusedCellsAndATakenNodeOutlivesItsMap) {
    Map::node_type kept;
    {
        Map map;
        for (int i = 0; i < 3000; ++i) map.emplace(i, std::to_string(i));  // several slabs
        map.rehash(8192);                                                  // the buckets: an array
        for (int i = 0; i < 3000; ++i) ASSERT_EQ(map.at(i), std::to_string(i));
        // A freed node's cell is the next one handed out.
        const void* freed = &map.at(8);
        map.erase(8);
        map.emplace(9000, "new");
        EXPECT_EQ(static_cast<const void*>(&map.at(9000)), freed);
        kept = map.extract(7);
        Map other(map.begin(), map.end());  // a map of its own pool
        EXPECT_EQ(other.size(), map.size());
        EXPECT_EQ(other.at(9000), "new");
    }
    // The map is gone; the pool stays while the node it holds lives.
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.key(), 7);
    EXPECT_EQ(kept.mapped(), "7");
}

}  // namespace
