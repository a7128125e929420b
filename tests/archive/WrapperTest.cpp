// The plug-in's wrapper: it finds QzpMain.dll by file name at run time (no import entry).
#include <gtest/gtest.h>

#include "ArchiveTestSupport.h"
#include "formats/QzpArchive.h"

namespace {

TEST(QzpArchive, LoadsTheLibraryByNameAndUsesIt) {
    // If the module were already in the process, the later handle checks could not tell what Load
    // and Unload did.
    ASSERT_EQ(nullptr, ::GetModuleHandleW(L"QzpMain.dll"));  // not linked in
    {
        CQzpArchive archive;
        ASSERT_EQ(1, archive.Load());
        EXPECT_NE(nullptr, ::GetModuleHandleW(L"QzpMain.dll"));
        EXPECT_EQ(Lines(ReadBytes(Fixture("album.list"))), SplitListing(archive.ListEntries(Fixture("album.sab"))));
        EXPECT_EQ("", archive.ListEntries(Fixture("none.sab")));

        ScratchFolder target;
        // A single name picks one entry, which lands directly in the target folder. The bytes are
        // compared as well, since the return value alone proves little here.
        EXPECT_EQ(1, archive.ExtractEntry(Fixture("album.sab"), target.Path(), 0, "index.htm"));
        EXPECT_EQ(ReadBytes(Fixture("orig\\index.htm")), ReadBytes(target.Sub("index.htm")));
        // A failing extraction is not told apart from a good one.
        EXPECT_EQ(1, archive.ExtractEntry(Fixture("album.sab"), target.Path(), 0, "missing.htm"));
        // A null name asks for every entry, and the nested picture shows that subfolders are
        // recreated under the target.
        EXPECT_EQ(1, archive.ExtractEntry(Fixture("album.sab"), target.Sub("all"), 0, nullptr));
        EXPECT_EQ(ReadBytes(Fixture("orig\\그림\\사진.bmp")), ReadBytes(target.Sub("all\\그림\\사진.bmp")));

        archive.Unload();
        // A null handle shows that the wrapper held the last reference to the module.
        EXPECT_EQ(nullptr, ::GetModuleHandleW(L"QzpMain.dll"));
        // After Unload the wrapper can still be called: extraction answers 0 and listing answers
        // an empty string.
        EXPECT_EQ(0, archive.ExtractEntry(Fixture("album.sab"), target.Path(), 0, nullptr));
        EXPECT_EQ("", archive.ListEntries(Fixture("album.sab")));
    }
    EXPECT_EQ(nullptr, ::GetModuleHandleW(L"QzpMain.dll"));
}

TEST(QzpArchive, SecondLoadLetsGoAndDestructionFrees) {
    {
        CQzpArchive archive;
        ASSERT_EQ(1, archive.Load());
        // Load on a loaded wrapper releases the library and answers 0, so the calls alternate: 1,
        // 0, then 1 again for a fresh load.
        EXPECT_EQ(0, archive.Load());
        EXPECT_EQ(nullptr, ::GetModuleHandleW(L"QzpMain.dll"));
        EXPECT_EQ(1, archive.Load());
    }
    // The last Load was not paired with an Unload, so it is the destructor that freed the library
    // here.
    EXPECT_EQ(nullptr, ::GetModuleHandleW(L"QzpMain.dll"));
    // Two wrappers hold the library independently.
    CQzpArchive first, second;
    ASSERT_EQ(1, first.Load());
    ASSERT_EQ(1, second.Load());
    // Windows counts references per module. Dropping the first wrapper's reference leaves the
    // second's, and its entry points stay valid.
    first.Unload();
    ScratchFolder target;
    EXPECT_EQ(1, second.ExtractEntry(Fixture("album.sab"), target.Path(), 0, "dovidid.ini"));
    EXPECT_EQ(ReadBytes(Fixture("orig\\dovidid.ini")), ReadBytes(target.Sub("dovidid.ini")));
}

TEST(QzpArchive, TheCallbackRecordAnswersEveryQuestionWithItsDefault) {
    // The record is called directly here, without loading the library.
    const QZP_CALLBACKS& record = CQzpArchive::Callbacks();
    EXPECT_EQ(record.size, sizeof(QZP_CALLBACKS));
    for (auto* notify : record.notify) {
        ASSERT_NE(notify, nullptr);
        EXPECT_EQ(notify(nullptr, 1, 2, 3), 0);
    }
    // The entry point at offset 20 hands its fourth argument back; the third plays no part.
    ASSERT_NE(record.question, nullptr);
    // Only a fourth argument of 25235 or 26519 turns into 0. The rows with those numbers in third
    // place show that position is ignored: third 25235 with fourth 7 answers 7. The neighbour
    // 25234 and the negative -1 come back unchanged.
    struct Case {
        INT_PTR third, fourth, answer;
    } cases[] = {
        {0, 7, 7}, {1, 25235, 0}, {2, 26519, 0}, {25235, 7, 7}, {26519, 1, 1}, {3, 25234, 25234}, {4, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(record.question(nullptr, 5, c.third, c.fourth), c.answer) << c.third << ", " << c.fourth;
    ASSERT_NE(record.progress, nullptr);
    record.progress(nullptr);
    ASSERT_NE(record.ask, nullptr);
    // A nonzero pattern is set beforehand so that even a written 0 would show.
    DWORD answer = 0x5A5A5A5A;
    record.ask(nullptr, 9, &answer);
    EXPECT_EQ(answer, 0x5A5A5A5Au) << "the answer is left as it was";
    EXPECT_EQ(record.reserved1, nullptr);
    ASSERT_NE(record.idle, nullptr);
    EXPECT_EQ(record.idle(nullptr), 0);
    for (BYTE b : record.reserved2) EXPECT_EQ(b, 0);
}

}  // namespace
