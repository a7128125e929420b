// The plug-in's wrapper: it finds QzpMain.dll by file name at run time (no import entry).
#include <gtest/gtest.h>

#include "ArchiveTestSupport.h"
#include "formats/QzpArchive.h"

namespace {

TEST(QzpArchive, LoadsTheLibraryByNameAndUsesIt) {
    ASSERT_EQ(nullptr, ::GetModuleHandleW(L"QzpMain.dll"));  // not linked in
    {
        CQzpArchive archive;
        ASSERT_EQ(1, archive.Load());
        EXPECT_NE(nullptr, ::GetModuleHandleW(L"QzpMain.dll"));
        EXPECT_EQ(Lines(ReadBytes(Fixture("album.list"))), SplitListing(archive.ListEntries(Fixture("album.sab"))));
        EXPECT_EQ("", archive.ListEntries(Fixture("none.sab")));

        ScratchFolder target;
        EXPECT_EQ(1, archive.ExtractEntry(Fixture("album.sab"), target.Path(), 0, "index.htm"));
        EXPECT_EQ(ReadBytes(Fixture("orig\\index.htm")), ReadBytes(target.Sub("index.htm")));
        // A failing extraction is not told apart from a good one.
        EXPECT_EQ(1, archive.ExtractEntry(Fixture("album.sab"), target.Path(), 0, "missing.htm"));
        EXPECT_EQ(1, archive.ExtractEntry(Fixture("album.sab"), target.Sub("all"), 0, nullptr));
        EXPECT_EQ(ReadBytes(Fixture("orig\\그림\\사진.bmp")), ReadBytes(target.Sub("all\\그림\\사진.bmp")));

        archive.Unload();
        EXPECT_EQ(nullptr, ::GetModuleHandleW(L"QzpMain.dll"));
        EXPECT_EQ(0, archive.ExtractEntry(Fixture("album.sab"), target.Path(), 0, nullptr));
        EXPECT_EQ("", archive.ListEntries(Fixture("album.sab")));
    }
    EXPECT_EQ(nullptr, ::GetModuleHandleW(L"QzpMain.dll"));
}

TEST(QzpArchive, SecondLoadLetsGoAndDestructionFrees) {
    {
        CQzpArchive archive;
        ASSERT_EQ(1, archive.Load());
        EXPECT_EQ(0, archive.Load());
        EXPECT_EQ(nullptr, ::GetModuleHandleW(L"QzpMain.dll"));
        EXPECT_EQ(1, archive.Load());
    }
    EXPECT_EQ(nullptr, ::GetModuleHandleW(L"QzpMain.dll"));
    // Two wrappers hold the library independently.
    CQzpArchive first, second;
    ASSERT_EQ(1, first.Load());
    ASSERT_EQ(1, second.Load());
    first.Unload();
    ScratchFolder target;
    EXPECT_EQ(1, second.ExtractEntry(Fixture("album.sab"), target.Path(), 0, "dovidid.ini"));
    EXPECT_EQ(ReadBytes(Fixture("orig\\dovidid.ini")), ReadBytes(target.Sub("dovidid.ini")));
}

}  // namespace
