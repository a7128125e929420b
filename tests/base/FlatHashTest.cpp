#include "base/FlatHash.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <unordered_set>

namespace {

// Random inserts, replacements and erasures checked against the library's map after every step.
// Few distinct keys in a small table make long runs that wrap around its end, where erasing
// has to move entries back without losing any.
TEST(FlatHash, MapAgreesWithTheLibrarysMapThroughRandomEdits) {
    struct Case {
        unsigned keys;   // keys drawn from 1..keys
        unsigned steps;
        unsigned seed;
    };
    for (const Case& c : {Case{8, 2000, 1}, Case{40, 5000, 2}, Case{3000, 20000, 3}}) {
        SCOPED_TRACE(c.keys);
        std::mt19937 random(c.seed);
        base::FlatHashMap<unsigned, int> map;
        std::unordered_map<unsigned, int> model;
        for (unsigned step = 0; step < c.steps; ++step) {
            const unsigned key = 1 + random() % c.keys;
            if (random() % 3 == 0) {
                EXPECT_EQ(map.erase(key), model.erase(key) != 0);
            } else {
                EXPECT_TRUE(map.assign(key, static_cast<int>(step)));
                model[key] = static_cast<int>(step);
            }
            ASSERT_EQ(map.size(), model.size());
            for (unsigned k = 1; k <= std::min(c.keys, 64u); ++k) {
                auto it = model.find(k);
                const int* found = map.find(k);
                ASSERT_EQ(found != nullptr, it != model.end()) << "key " << k << " step " << step;
                if (found) ASSERT_EQ(*found, it->second);
            }
        }
        size_t visited = 0;
        map.for_each([&](unsigned key, int value) {
            ++visited;
            EXPECT_EQ(model.at(key), value);
        });
        EXPECT_EQ(visited, model.size());
        map.clear();
        EXPECT_TRUE(map.empty());
        EXPECT_EQ(map.find(1), nullptr);
    }
}

TEST(FlatHash, TheEmptyKeyIsNeverStoredAndAReserveHoldsItsCount) {
    base::FlatHashMap<unsigned, int> map;
    EXPECT_FALSE(map.assign(0, 5));
    EXPECT_EQ(map.find(0), nullptr);
    EXPECT_FALSE(map.erase(0));
    map.reserve(1000);
    map.assign(1, 1);
    const int* first = map.find(1);
    for (unsigned key = 2; key <= 1000; ++key) map.assign(key, static_cast<int>(key));
    EXPECT_EQ(map.find(1), first);  // no growth moved it
    EXPECT_EQ(map.size(), 1000u);

    // Pointers as keys: a unit's address, as the factory keeps its live units.
    std::vector<int> cells(500);
    base::FlatHashSet<const int*> set;
    std::unordered_set<const int*> model;
    std::mt19937 random(9);
    for (int step = 0; step < 5000; ++step) {
        const int* key = &cells[random() % cells.size()];
        if (random() % 2) {
            EXPECT_EQ(set.insert(key), model.insert(key).second);
        } else {
            EXPECT_EQ(set.erase(key), model.erase(key) != 0);
        }
        ASSERT_EQ(set.size(), model.size());
    }
    for (const int& cell : cells) EXPECT_EQ(set.count(&cell), model.count(&cell));
    EXPECT_FALSE(set.insert(nullptr));
}

}  // namespace
