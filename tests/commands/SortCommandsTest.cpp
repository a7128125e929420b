// Sorting the list: the host's new order reaches the rows in place when they show the same units
// under the same folders (rows, handles and selection kept), and through a full rebuild when they
// do not.
#include <map>

#include "CommandsFixture.h"

using namespace commands_test;
using Strings = std::vector<std::string>;

namespace {

class SortTest : public CommandsTest {
public:
    // For the cases' changes.
    using CommandsTest::Row;
    using CommandsTest::Tree;
    using CommandsTest::View;
    FACTORY_UNIT_INFO* Unit(const std::string& name) {
        for (FACTORY_UNIT_INFO* unit : GetUnitFactory()->GetAllUnits())
            if (Name(unit) == name) return unit;
        return nullptr;
    }

protected:
    // Each row's handle and its ID in the tree (a row made again has another ID).
    std::map<std::string, std::pair<HTREEITEM, UINT>> Rows() {
        std::map<std::string, std::pair<HTREEITEM, UINT>> rows;
        for (const TREE_ROW_SNAPSHOT& row : Tree().SnapshotRows()) rows[Name(row.unit)] = {row.item, row.id};
        return rows;
    }
    Strings SelectedNames() {
        std::vector<HTREEITEM> selected;
        Tree().GetSelectedList(selected);
        Strings names;
        for (HTREEITEM row : selected) names.push_back(Name(Tree().RowUnit(row)));
        return names;
    }
    void Sort(int key) {
        ASSERT_EQ(View().RequestSort(key), 1);
        WaitSettled();
    }
};

struct InPlaceCase {
    const char* name;
    int viewMode;
    const char* move[3];  // the row, the target, the mark: an order the sort puts right
    Strings sorted;
};

const InPlaceCase kInPlace[] = {
    {"file view", 1, {"loose", "a0", "1"}, {"a0", "a1", "a2", "b0", "b1", "loose"}},
    {"within a folder", 0, {"a2", "a0", "1"}, {"Lib", " A", "  a0", "  a1", "  a2", " B", "  b0", "  b1", " loose"}},
    {"folders among the top rows", 0, {"B", "A", "1"}, {"Lib", " A", "  a0", "  a1", "  a2", " B", "  b0", "  b1", " loose"}},
};

class SortInPlaceTest : public SortTest, public ::testing::WithParamInterface<InPlaceCase> {};

TEST_P(SortInPlaceTest, RowsTakeTheNewOrderWhereTheyAreWithTheirSelection) {
    const InPlaceCase& c = GetParam();
    Open(c.viewMode);
    Load({MakeLibrary()});
    Select({c.move[0]});
    ASSERT_EQ(View().MoveSelection(Row(c.move[1]), std::stoi(c.move[2])), 1);
    WaitSettled();
    const Strings moved = Outline();
    ASSERT_NE(moved, c.sorted);
    Select({"a1", "b0"});
    const auto before = Rows();

    Sort(0);
    EXPECT_EQ(Outline(), c.sorted);
    EXPECT_EQ(Rows(), before) << "every row stays, with its handle";
    EXPECT_EQ(SelectedNames(), (Strings{"a1", "b0"}));
    ExpectConsistent();
    // The sort is one step of the history.
    KeyDown('Z', {VK_CONTROL});
    WaitSettled();
    EXPECT_EQ(Outline(), moved);
    ExpectConsistent();
}

INSTANTIATE_TEST_SUITE_P(Table, SortInPlaceTest, ::testing::ValuesIn(kInPlace), CaseName<InPlaceCase>);

// A rebuild whose rows do not show the host's list as it stands makes every row again.
struct RebuildCase {
    const char* name;
    int viewMode;
    void (*change)(SortTest&);
    Strings rows;
};

const RebuildCase kRebuilds[] = {
    {"a unit moved to another folder", 0,
     [](SortTest& t) { GetUnitFactory()->SetUnitParentID(t.Unit("b0"), t.Unit("A")->unitId); },
     {"Lib", " A", "  a0", "  a1", "  a2", "  b0", " B", "  b1", " loose"}},
    {"a unit placed first", 1, [](SortTest& t) { t.Unit("loose")->insertAfter = kInsertFirst; },
     {"loose", "a0", "a1", "a2", "b0", "b1"}},
    {"a row missing", 1,
     [](SortTest& t) {
         const HTREEITEM row = t.Row("a1");
         t.View().DeleteRowsSafely([&] { t.Tree().DeleteRow(row); });
     },
     {"a0", "a1", "a2", "b0", "b1", "loose"}},
};

class SortRebuildTest : public SortTest, public ::testing::WithParamInterface<RebuildCase> {};

TEST_P(SortRebuildTest, ARebuildOfOtherRowsMakesThemAgain) {
    const RebuildCase& c = GetParam();
    Open(c.viewMode);
    Load({MakeLibrary()});
    const auto before = Rows();
    c.change(*this);
    View().StartLoad(1, 0);
    WaitSettled();
    EXPECT_EQ(Outline(), c.rows);
    ExpectConsistent();
    for (const auto& [name, row] : Rows())
        if (before.count(name)) {
            EXPECT_NE(row.second, before.at(name).second) << name << " was made again";
        }
}

INSTANTIATE_TEST_SUITE_P(Table, SortRebuildTest, ::testing::ValuesIn(kRebuilds), CaseName<RebuildCase>);

}  // namespace
