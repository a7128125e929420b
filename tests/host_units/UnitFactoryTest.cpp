// The factory's lists and the operations the view calls on units.
#include "UnitsTestSupport.h"

#include <memory>
#include <set>

namespace units_test {
namespace {

using Factory = UnitsTest;

TEST_F(Factory, RemovingUnitsAndClearingTheWaitList) {
    tree.Touch(L"F\\a.mp3");
    tree.Touch(L"F\\b.mp3");
    tree.Touch(L"F\\c.mp3");
    std::vector<FACTORY_UNIT_INFO*> units = Open({tree.Path(L"F")});
    ASSERT_EQ(units.size(), 4u);
    CUnitFactory* factory = GetUnitFactory();

    factory->ClearWaitUnit();
    EXPECT_TRUE(factory->GetWaitUnits().empty());
    EXPECT_EQ(factory->GetUnitCount(), 4u);

    factory->SetActiveUnit(units[2]);
    UINT id = units[2]->unitId;
    EXPECT_TRUE(factory->RemoveUnit(units[2]));
    EXPECT_FALSE(factory->RemoveUnit(units[2]));  // already gone: refused, not freed twice
    EXPECT_EQ(factory->FindUnit(id), nullptr);
    EXPECT_EQ(factory->GetActiveUnit(), nullptr);
    EXPECT_EQ(AllUnits(), (std::vector<FACTORY_UNIT_INFO*>{units[0], units[1], units[3]}));
    EXPECT_FALSE(factory->RemoveUnit(nullptr));

    // With nothing active, the manager falls back to the first file unit when asked to.
    EXPECT_EQ(GetUnitFactoryMgr()->GetActiveUnit(FALSE), nullptr);
    EXPECT_EQ(GetUnitFactoryMgr()->GetActiveUnit(TRUE), units[1]);

    factory->RemoveAllUnits();
    EXPECT_EQ(factory->GetUnitCount(), 0u);
    EXPECT_TRUE(factory->GetWaitUnits().empty());
    EXPECT_EQ(GetUnitFactoryMgr()->GetActiveUnit(TRUE), nullptr);
    // A removed unit cannot become active.
    factory->SetActiveUnit(units[0]);
    EXPECT_EQ(factory->GetActiveUnit(), nullptr);
}

TEST_F(Factory, ALoadClearsOnlyTheUnitsItShowed) {
    tree.Touch(L"G\\a.mp3");
    tree.Touch(L"H\\b.mp3");
    CUnitFactory* factory = GetUnitFactory();
    std::vector<FACTORY_UNIT_INFO*> shown = Open({tree.Path(L"G")});
    ASSERT_EQ(shown.size(), 2u);
    // The generator adds more while the load of the first units still runs.
    size_t before = probe.Count(0x8515);
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnitsUnicode({tree.Path(L"H")}, FALSE));
    ASSERT_TRUE(WaitNext(before));
    ASSERT_EQ(factory->GetWaitUnits().size(), 4u);
    factory->ClearWaitUnits(shown);
    std::vector<FACTORY_UNIT_INFO*> waiting = factory->GetWaitUnits();
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(waiting[0]->title, "H");
    EXPECT_EQ(waiting[1]->title, "b");
}

TEST_F(Factory, FieldSettersAndLookups) {
    std::vector<FACTORY_UNIT_INFO*> units = Open({tree.Touch(L"a.mp3"), tree.Touch(L"b.mp3")});
    ASSERT_EQ(units.size(), 2u);
    CUnitFactory* factory = GetUnitFactory();
    EXPECT_EQ(factory->FindUnit(units[1]->unitId), units[1]);
    EXPECT_EQ(factory->FindUnit(0), nullptr);

    HTREEITEM item = reinterpret_cast<HTREEITEM>(0x1234);
    factory->SetUnitHandle(units[0], item);
    EXPECT_EQ(units[0]->hItem, item);
    factory->SetUnitImageIndex(units[0], kImageFolderOpen);
    EXPECT_EQ(factory->GetUnitImageIndex(units[0]), kImageFolderOpen);
    factory->SetUnitParentID(units[1], units[0]->unitId);
    EXPECT_EQ(units[1]->parentId, units[0]->unitId);
    EXPECT_EQ(factory->GetUnitImageIndex(nullptr), 0);

    // The load worker's walks see a snapshot: removing during the walk does not disturb it.
    std::vector<FACTORY_UNIT_INFO*> walked;
    FACTORY_UNIT_WAIT_UNIT_BEGIN(factory, unit)
        walked.push_back(unit);
    FACTORY_UNIT_WAIT_UNIT_END
    EXPECT_EQ(walked, units);
    walked.clear();
    FACTORY_UNIT_DYNAMIC_UNIT_BEGIN(factory, unit)
        walked.push_back(unit);
        if (walked.size() == 1) factory->RemoveUnit(units[1]);
    FACTORY_UNIT_DYNAMIC_UNIT_END
    EXPECT_EQ(walked.size(), 2u);
    EXPECT_EQ(factory->GetUnitCount(), 1u);
}

TEST_F(Factory, DeepCopyAndPushKeepTheUnitAndItsId) {
    tree.Touch(L"F\\a.mp3");
    std::vector<FACTORY_UNIT_INFO*> units = Open({tree.Path(L"F")});
    ASSERT_EQ(units.size(), 2u);
    CUnitFactory* factory = GetUnitFactory();
    units[1]->duration = 215;
    units[1]->streamInfo = new STREAM_INFO;
    units[1]->streamInfo->text[8] = "now";
    units[1]->pattern = "%artist%";
    factory->SetUnitHandle(units[1], reinterpret_cast<HTREEITEM>(0x99));

    FACTORY_UNIT_INFO folderCopy, fileCopy;
    ASSERT_TRUE(factory->DeepCopy(units[0], &folderCopy));
    ASSERT_TRUE(factory->DeepCopy(units[1], &fileCopy));
    EXPECT_EQ(fileCopy.hItem, nullptr);
    EXPECT_EQ(fileCopy.duration, 215u);
    EXPECT_EQ(fileCopy.pattern, "%artist%");
    ASSERT_NE(fileCopy.streamInfo, nullptr);
    EXPECT_NE(fileCopy.streamInfo, units[1]->streamInfo);
    EXPECT_EQ(fileCopy.streamInfo->text[8], "now");

    factory->RemoveAllUnits();
    UINT folderId = factory->PushUnit(folderCopy);
    UINT fileId = factory->PushUnit(fileCopy);
    EXPECT_EQ(folderId, folderCopy.unitId);
    EXPECT_EQ(fileId, fileCopy.unitId);
    FACTORY_UNIT_INFO* pushed = factory->FindUnit(fileId);
    ASSERT_NE(pushed, nullptr);
    EXPECT_EQ(pushed->parentId, folderId);
    EXPECT_EQ(pushed->title, "a");
    EXPECT_EQ(factory->GetWaitUnits().size(), 2u);
    // An ID in use is not taken twice.
    UINT again = factory->PushUnit(fileCopy);
    EXPECT_NE(again, fileId);
    EXPECT_NE(again, 0u);
}

// Records and texts come from pools: each text reads back exactly whatever its length (around
// the pools' steps, and past the largest pooled size), a freed record's room is used again, and
// in checking mode a unit whose last reference went keeps its room poisoned while new units
// are made.
TEST_F(Factory, PooledRecordsAndTextsKeepTheirContentsAndTheLifetimeRule) {
    const size_t lengths[] = {0, 1, 7, 8, 9, 15, 16, 17, 119, 120, 121, 200, 5000};
    std::vector<std::unique_ptr<FACTORY_UNIT_INFO>> made;
    for (size_t i = 0; i < 2500; ++i) {  // more than one slab of records
        auto unit = std::make_unique<FACTORY_UNIT_INFO>();
        const size_t length = lengths[i % std::size(lengths)];
        unit->title = std::string(length, static_cast<char>('a' + i % 26));
        unit->secondText = std::string(lengths[(i + 3) % std::size(lengths)], 'z');
        unit->unitId = static_cast<UINT>(i);
        made.push_back(std::move(unit));
    }
    std::set<FACTORY_UNIT_INFO*> addresses;
    for (size_t i = 0; i < made.size(); ++i) {
        addresses.insert(made[i].get());
        EXPECT_EQ(made[i]->title.get(), std::string(lengths[i % std::size(lengths)], static_cast<char>('a' + i % 26)));
        EXPECT_EQ(made[i]->secondText.get(), std::string(lengths[(i + 3) % std::size(lengths)], 'z'));
        EXPECT_EQ(made[i]->unitId, i);
    }
    EXPECT_EQ(addresses.size(), made.size());
    made[10]->title = "replaced, longer than before";
    EXPECT_EQ(made[10]->title.get(), "replaced, longer than before");
    FACTORY_UNIT_INFO* freed = made[5].get();
    made[5].reset();
    auto again = std::unique_ptr<FACTORY_UNIT_INFO>(new (std::nothrow) FACTORY_UNIT_INFO());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again.get(), freed);  // the freed record's room, not a new one
    EXPECT_TRUE(again->title.empty());
    made.clear();

    CUnitFactory* factory = GetUnitFactory();
    factory->RemoveAllUnits();
    TestSetUnitChecking(TRUE);
    FACTORY_UNIT_INFO copy;
    copy.path = "C:\\q.mp3";
    copy.title = "quarantined";
    const UINT id = factory->PushUnit(copy);
    ASSERT_NE(id, 0u);
    FACTORY_UNIT_INFO* doomed = nullptr;
    {
        UnitRef held = factory->FindUnitRef(id);
        ASSERT_TRUE(held);
        doomed = held.get();
        factory->RemoveAllUnits();
        EXPECT_EQ(doomed->life.load(), kUnitRemoved);
    }
    EXPECT_EQ(TestQuarantineSize(), 1u);
    EXPECT_EQ(doomed->life.load(), kUnitFreed);
    for (int i = 0; i < 2000; ++i) made.push_back(std::make_unique<FACTORY_UNIT_INFO>());
    for (const auto& unit : made) EXPECT_NE(unit.get(), doomed);
    EXPECT_EQ(doomed->life.load(), kUnitFreed);
    EXPECT_EQ(doomed->title.get(), "<freed unit>");
    made.clear();
    TestSetUnitChecking(FALSE);
    EXPECT_EQ(TestReleaseQuarantine(), 1u);
}

// A sort by title orders the units as lstrcmpiA orders their titles (case, digits, marks,
// Korean and full-width letters), equal titles keeping their order.
TEST_F(Factory, SortByTitleFollowsTheLocalesCaseBlindOrder) {
    const std::vector<std::string> titles{"beta", "Alpha", "alpha", "10", "9", "_x", "Zeta", "\xB0\xA1",
                                          "\xC7\xD1\xB1\xDB", "\xA3\xC1", "\xA3\xE1", "a-b", "ab", "", "BETA", "Alpha"};
    std::vector<std::wstring> paths;
    for (size_t i = 0; i < titles.size(); ++i) paths.push_back(tree.Touch(L"s" + std::to_wstring(i) + L".mp3"));
    std::vector<FACTORY_UNIT_INFO*> units = Open(paths);
    ASSERT_EQ(units.size(), titles.size());
    for (size_t i = 0; i < units.size(); ++i) units[i]->title = titles[i];
    std::vector<FACTORY_UNIT_INFO*> expected = units;
    std::stable_sort(expected.begin(), expected.end(), [](FACTORY_UNIT_INFO* a, FACTORY_UNIT_INFO* b) {
        return ::lstrcmpiA(a->title.get().c_str(), b->title.get().c_str()) < 0;
    });
    const size_t before = probe.Count(0x8515);
    ASSERT_TRUE(GetUnitFactoryMgr()->PrepareSortListThread(2, 0, 0));
    ASSERT_TRUE(WaitNext(before));
    EXPECT_EQ(AllUnits(), expected);
}

TEST_F(Factory, WedgeMovesAUnitInTheFullList) {
    tree.Touch(L"F\\f1.mp3");
    tree.Touch(L"F\\f2.mp3");
    std::vector<FACTORY_UNIT_INFO*> units = Open({tree.Touch(L"a.mp3"), tree.Path(L"F"), tree.Touch(L"b.mp3")});
    ASSERT_EQ(units.size(), 5u);  // a, F, f1, f2, b
    CUnitFactory* factory = GetUnitFactory();
    FACTORY_UNIT_INFO *a = units[0], *folder = units[1], *f1 = units[2], *f2 = units[3], *b = units[4];

    // After a folder: behind its whole subtree.
    EXPECT_TRUE(factory->WedgeDynamicUnit(a, folder));
    EXPECT_EQ(AllUnits(), (std::vector<FACTORY_UNIT_INFO*>{folder, f1, f2, a, b}));
    // First in its folder.
    factory->SetUnitParentID(b, folder->unitId);
    b->insertAfter = kInsertFirst;
    EXPECT_TRUE(factory->WedgeDynamicUnit(b, folder));
    EXPECT_EQ(AllUnits(), (std::vector<FACTORY_UNIT_INFO*>{folder, b, f1, f2, a}));
    // No anchor: to the end.
    f1->insertAfter = kInsertLast;
    EXPECT_TRUE(factory->WedgeDynamicUnit(f1, nullptr));
    EXPECT_EQ(AllUnits().back(), f1);
    EXPECT_FALSE(factory->WedgeDynamicUnit(a, a));
}

TEST_F(Factory, RunsOfUnitsAreWedgedAndRemovedInOnePass) {
    tree.Touch(L"F\\f1.mp3");
    tree.Touch(L"F\\f2.mp3");
    tree.Touch(L"G\\g1.mp3");
    std::vector<FACTORY_UNIT_INFO*> units =
        Open({tree.Touch(L"a.mp3"), tree.Path(L"F"), tree.Path(L"G"), tree.Touch(L"b.mp3"), tree.Touch(L"c.mp3")});
    ASSERT_EQ(units.size(), 8u);  // a, F, f1, f2, G, g1, b, c
    CUnitFactory* factory = GetUnitFactory();
    FACTORY_UNIT_INFO *a = units[0], *folderF = units[1], *f1 = units[2], *f2 = units[3], *folderG = units[4],
                      *g1 = units[5], *b = units[6], *c = units[7];

    // c and the folder G with its file go after a, in the run's order, in one piece.
    EXPECT_TRUE(factory->WedgeDynamicUnits({c, folderG, g1}, a));
    EXPECT_EQ(AllUnits(), (std::vector<FACTORY_UNIT_INFO*>{a, c, folderG, g1, folderF, f1, f2, b}));
    // A folder takes the units below it that are not in the run.
    folderG->insertAfter = kInsertLast;
    EXPECT_TRUE(factory->WedgeDynamicUnits({folderG}, nullptr));
    EXPECT_EQ(AllUnits(), (std::vector<FACTORY_UNIT_INFO*>{a, c, folderF, f1, f2, b, folderG, g1}));
    // Into a folder, first: where the one-at-a-time form puts the first unit of the run.
    factory->SetUnitParentID(b, folderF->unitId);
    factory->SetUnitParentID(a, folderF->unitId);
    b->insertAfter = kInsertFirst;
    EXPECT_TRUE(factory->WedgeDynamicUnits({b, a}, folderF));
    EXPECT_EQ(AllUnits(), (std::vector<FACTORY_UNIT_INFO*>{c, folderF, b, a, f1, f2, folderG, g1}));
    // An anchor in the run: the run takes its place.
    EXPECT_TRUE(factory->WedgeDynamicUnits({c, a, f2}, a));
    EXPECT_EQ(AllUnits(), (std::vector<FACTORY_UNIT_INFO*>{folderF, b, c, a, f2, f1, folderG, g1}));
    EXPECT_FALSE(factory->WedgeDynamicUnits({folderF}, folderF));

    factory->SetActiveUnit(f1);
    const UINT f1Id = f1->unitId;
    EXPECT_EQ(factory->RemoveUnits({f1, b, f1, nullptr}), 2u);
    EXPECT_EQ(factory->RemoveUnits({f1}), 0u) << "gone already: refused, not freed twice";
    EXPECT_EQ(factory->FindUnit(f1Id), nullptr);
    EXPECT_EQ(factory->GetActiveUnit(), nullptr);
    EXPECT_FALSE(factory->IsLiveUnit(b));
    EXPECT_EQ(AllUnits(), (std::vector<FACTORY_UNIT_INFO*>{folderF, c, a, f2, folderG, g1}));
}

// Undo's one pass: units leave, removed ones come back as themselves (with their IDs), and the
// list takes the order and folders given; a bad order changes nothing.
TEST_F(Factory, ArrangeGivesTheListExactlyTheOrderAndBringsRemovedUnitsBack) {
    tree.Touch(L"F\\f1.mp3");
    std::vector<FACTORY_UNIT_INFO*> units = Open({tree.Touch(L"a.mp3"), tree.Path(L"F"), tree.Touch(L"b.mp3")});
    ASSERT_EQ(units.size(), 4u);  // a, F, f1, b
    CUnitFactory* factory = GetUnitFactory();
    FACTORY_UNIT_INFO *a = units[0], *folder = units[1], *f1 = units[2], *b = units[3];
    const UnitRef heldA = a;  // what the history holds of a removed unit
    const UINT aId = a->unitId;
    ASSERT_EQ(factory->RemoveUnits({a}), 1u);
    ASSERT_TRUE(a->IsRemoved());

    std::vector<FACTORY_UNIT_INFO*> placed;
    const UnitRef heldB = b;
    ASSERT_TRUE(factory->ArrangeUnits({{b, folder->unitId}, {folder, 0}, {a, folder->unitId}, {f1, folder->unitId}},
                                      &placed));
    EXPECT_EQ(AllUnits(), (std::vector<FACTORY_UNIT_INFO*>{b, folder, a, f1}));
    EXPECT_EQ(placed, AllUnits());
    EXPECT_FALSE(a->IsRemoved());
    EXPECT_EQ(factory->FindUnit(aId), a);
    EXPECT_EQ(a->parentId.load(), folder->unitId);
    EXPECT_EQ(b->parentId.load(), folder->unitId);
    EXPECT_EQ(a->insertAfter.load(), kInsertLast);

    // Units left out leave the lists; a repeated or null entry refuses the whole order.
    ASSERT_TRUE(factory->ArrangeUnits({{folder, 0}, {f1, folder->unitId}}, nullptr));
    EXPECT_EQ(AllUnits(), (std::vector<FACTORY_UNIT_INFO*>{folder, f1}));
    EXPECT_TRUE(b->IsRemoved());
    EXPECT_FALSE(factory->ArrangeUnits({{folder, 0}, {folder, 0}}, nullptr));
    EXPECT_FALSE(factory->ArrangeUnits({{folder, 0}, {nullptr, 0}}, nullptr));
    EXPECT_EQ(AllUnits(), (std::vector<FACTORY_UNIT_INFO*>{folder, f1}));

    // A removed record whose ID a live unit has taken comes back as a copy with an ID of its own.
    const UnitRef heldF1 = f1;
    const UINT f1Id = f1->unitId;
    ASSERT_EQ(factory->RemoveUnits({f1}), 1u);
    const UINT pushedId = factory->PushUnit(*f1);
    ASSERT_EQ(pushedId, f1Id);
    FACTORY_UNIT_INFO* pushed = factory->FindUnit(pushedId);
    ASSERT_TRUE(factory->ArrangeUnits({{folder, 0}, {pushed, 0}, {f1, 0}}, &placed));
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[1], pushed);
    EXPECT_NE(placed[2], f1);
    EXPECT_NE(placed[2]->unitId, f1Id);
    EXPECT_EQ(placed[2]->path, f1->path);
    EXPECT_TRUE(f1->IsRemoved());
}

// A folder moved out of its parent takes the units below it along: left behind, they would end
// the parent's subtree early, and what goes "after the parent" later would land among them.
TEST_F(Factory, WedgeMovesAFolderWithItsSubtree) {
    tree.Touch(L"P\\p1.mp3");
    tree.Touch(L"P\\S\\s1.mp3");
    tree.Touch(L"P\\S\\s2.mp3");
    std::vector<FACTORY_UNIT_INFO*> units = Open({tree.Path(L"P"), tree.Touch(L"z.mp3")});
    ASSERT_EQ(units.size(), 6u);  // P, S, s1, s2, p1, z
    CUnitFactory* factory = GetUnitFactory();
    FACTORY_UNIT_INFO *parent = units[0], *sub = units[1], *s1 = units[2], *s2 = units[3], *p1 = units[4], *z = units[5];
    // S to the top level, just after P (the view moves it above z).
    factory->SetUnitParentID(sub, 0);
    EXPECT_TRUE(factory->WedgeDynamicUnit(sub, parent));
    EXPECT_EQ(AllUnits(), (std::vector<FACTORY_UNIT_INFO*>{parent, p1, sub, s1, s2, z}));
    // Never into its own subtree.
    EXPECT_FALSE(factory->WedgeDynamicUnit(sub, s2));
}

TEST_F(Factory, FindUnitPlayUnitPlaysByTitleOrPath) {
    std::wstring path = tree.Touch(L"wanted.mp3");
    std::vector<FACTORY_UNIT_INFO*> units = Open({tree.Touch(L"other.mp3"), path});
    ASSERT_EQ(units.size(), 2u);
    EXPECT_TRUE(GetUnitFactoryMgr()->FindUnitPlayUnit("WANTED", ""));
    EXPECT_EQ(GetUnitFactory()->GetActiveUnit(), units[1]);
    GetUnitFactory()->SetActiveUnit(nullptr);
    EXPECT_TRUE(GetUnitFactoryMgr()->FindUnitPlayUnit(Ansi(path).c_str(), nullptr));
    EXPECT_EQ(GetUnitFactory()->GetActiveUnit(), units[1]);
    EXPECT_FALSE(GetUnitFactoryMgr()->FindUnitPlayUnit("wanted", "some other path"));
    EXPECT_FALSE(GetUnitFactoryMgr()->FindUnitPlayUnit("nothing", ""));
    GetAudio()->Stop();
}

}  // namespace
}  // namespace units_test
