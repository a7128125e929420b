// Writing through the library and reading back; the safety of the write (the original stays
// whole when a write cannot happen).
#include <gtest/gtest.h>

#include <string>

#include "TagTestSupport.h"

using tagtest::Cp;
using tagtest::Open;
using tagtest::ScratchDir;

namespace {

const char* const kAllFormats[] = {"cbr_v23.mp3", "vbr_v24.mp3", "v22.mp3",  "mpeg2_v1.mp3",
                                   "vorbis.ogg",  "tone.flac",   "info.wav", "tone.wma"};

bool IsMp3(const std::string& name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".mp3") == 0; }

TEST(TagWrite, CommonFieldsRoundTripInEveryFormat) {
    ScratchDir dir;
    for (const char* name : kAllFormats) {
        SCOPED_TRACE(name);
        std::string path = dir.Copy(name);
        int duration = 0;
        {
            Open f(path);
            ASSERT_NE(f.h, nullptr);
            duration = f.DurationMs();
            EXPECT_TRUE(TagParserSetData(f.h, kTagTitle, Cp("새 제목 Title").c_str()));
            EXPECT_TRUE(TagParserSetData(f.h, kTagArtist, Cp("새 가수").c_str()));
            EXPECT_TRUE(TagParserSetData(f.h, kTagAlbum, "Plain Album"));
            EXPECT_TRUE(TagParserSetData(f.h, kTagYear, "2024"));
            EXPECT_TRUE(TagParserSetData(f.h, kTagGenre, "Pop"));
            EXPECT_TRUE(TagParserSetData(f.h, kTagComment, Cp("메모").c_str()));
            EXPECT_TRUE(TagParserSetData(f.h, kTagTrack, "12"));
            // The handle answers with the new values before they are applied.
            EXPECT_EQ(f.Get(kTagTitle), Cp("새 제목 Title"));
            ASSERT_TRUE(TagParserApplyFile(f.h));
        }
        Open g(path);
        ASSERT_NE(g.h, nullptr);
        EXPECT_EQ(g.Get(kTagTitle), Cp("새 제목 Title"));
        EXPECT_EQ(g.Get(kTagArtist), Cp("새 가수"));
        EXPECT_EQ(g.Get(kTagAlbum), "Plain Album");
        EXPECT_EQ(g.Get(kTagYear), "2024");
        EXPECT_EQ(g.Get(kTagGenre), "Pop");
        EXPECT_EQ(g.Get(kTagComment), Cp("메모"));
        EXPECT_EQ(g.Get(kTagTrack), "12");
        EXPECT_EQ(g.DurationMs(), duration);
    }
    EXPECT_EQ(dir.FileCount(), static_cast<int>(std::size(kAllFormats)));  // no temporary files left
}

TEST(TagWrite, Id3v2FieldsOnlyForMp3) {
    ScratchDir dir;
    for (const char* name : kAllFormats) {
        SCOPED_TRACE(name);
        std::string path = dir.Copy(name);
        bool mp3 = IsMp3(name);
        {
            Open f(path);
            ASSERT_NE(f.h, nullptr);
            for (int field = kId3Artist; field <= kId3EncodedBy; ++field)
                EXPECT_EQ(TagParserSetData(f.h, field, Cp("값 value").c_str()) != 0, mp3) << field;
            ASSERT_TRUE(TagParserApplyFile(f.h));
        }
        Open g(path);
        for (int field = kId3Artist; field <= kId3EncodedBy; ++field)
            EXPECT_EQ(g.Get(field), mp3 ? Cp("값 value") : "") << field;
    }
}

TEST(TagWrite, EmptyTextRemovesTheFieldAndOtherFieldsStay) {
    ScratchDir dir;
    for (const char* name : {"cbr_v23.mp3", "vorbis.ogg", "tone.flac", "info.wav", "tone.wma"}) {
        SCOPED_TRACE(name);
        std::string path = dir.Copy(name);
        std::string album;
        {
            Open f(path);
            album = f.Get(kTagAlbum);
            EXPECT_TRUE(TagParserSetData(f.h, kTagTitle, ""));
            EXPECT_TRUE(TagParserSetData(f.h, kTagArtist, nullptr));
            ASSERT_TRUE(TagParserApplyFile(f.h));
        }
        Open g(path);
        EXPECT_EQ(g.Get(kTagTitle), "");
        EXPECT_EQ(g.Get(kTagArtist), "");
        EXPECT_EQ(g.Get(kTagAlbum), album);
    }
}

TEST(TagWrite, Id3v1IsWrittenBesideId3v2InTheCodePage) {
    ScratchDir dir;
    std::string path = dir.Copy("vbr_noheader.mp3");
    {
        Open f(path);
        TagParserSetData(f.h, kTagTitle, Cp("아주 긴 한글 제목이 서른 바이트를 넘어간다").c_str());
        TagParserSetData(f.h, kTagTrack, "3");
        TagParserSetData(f.h, kTagGenre, "Jazz");
        ASSERT_TRUE(TagParserApplyFile(f.h));
    }
    std::string bytes = tagtest::ReadAll(path);
    ASSERT_GT(bytes.size(), 128u);
    std::string v1 = bytes.substr(bytes.size() - 128);
    ASSERT_EQ(v1.substr(0, 3), "TAG");
    // The 30 bytes end before the double-byte character that would not fit whole.
    std::string title = v1.substr(3, 30);
    EXPECT_EQ(title, Cp("아주 긴 한글 제목이 서른 바이") + std::string(1, '\0'));
    EXPECT_EQ(static_cast<unsigned char>(v1[126]), 3);
    EXPECT_EQ(static_cast<unsigned char>(v1[127]), 8);  // Jazz
    EXPECT_EQ(bytes.substr(0, 3), "ID3");
    EXPECT_EQ(bytes[3], 3);  // ID3v2.3
}

TEST(TagWrite, LargeOggCommentRenumbersPages) {
    ScratchDir dir;
    std::string path = dir.Copy("vorbis.ogg");
    std::string big(200000, 'x');
    {
        Open f(path);
        ASSERT_TRUE(TagParserSetData(f.h, kTagComment, big.c_str()));
        ASSERT_TRUE(TagParserApplyFile(f.h));
        // The handle follows the new layout: a second change applies as well.
        ASSERT_TRUE(TagParserSetData(f.h, kTagTitle, "again"));
        ASSERT_TRUE(TagParserApplyFile(f.h));
    }
    Open g(path);
    ASSERT_NE(g.h, nullptr);
    EXPECT_EQ(g.Get(kTagComment), big);
    EXPECT_EQ(g.Get(kTagTitle), "again");
    EXPECT_NEAR(g.DurationMs(), 7400, 50);
}

TEST(TagWrite, NothingChangedIsSuccessWithoutWriting) {
    ScratchDir dir;
    std::string path = dir.Copy("tone.flac");
    std::string before = tagtest::ReadAll(path);
    Open f(path);
    EXPECT_TRUE(TagParserApplyFile(f.h));
    EXPECT_EQ(tagtest::ReadAll(path), before);
}

TEST(TagWrite, FileChangedSinceOpeningIsNotOverwritten) {
    ScratchDir dir;
    std::string path = dir.Copy("cbr_v23.mp3");
    Open f(path);
    ASSERT_TRUE(TagParserSetData(f.h, kTagTitle, "late"));
    // Someone else rewrites the file meanwhile.
    std::string other = tagtest::ReadAll(tagtest::Fixture("vorbis.ogg"));
    dir.Write("cbr_v23.mp3", other);
    EXPECT_FALSE(TagParserApplyFile(f.h));
    EXPECT_EQ(tagtest::ReadAll(path), other);
    EXPECT_EQ(dir.FileCount(), 1);
}

TEST(TagWrite, FileHeldOpenByAnotherProgramFailsAndStaysWhole) {
    ScratchDir dir;
    std::string path = dir.Copy("vorbis.ogg");
    std::string before = tagtest::ReadAll(path);
    Open f(path);
    ASSERT_TRUE(TagParserSetData(f.h, kTagTitle, "blocked"));
    // A player holding the file without sharing deletion: the replacement cannot happen.
    HANDLE held = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(TagParserApplyFile(f.h));
    ::CloseHandle(held);
    EXPECT_EQ(tagtest::ReadAll(path), before);
    EXPECT_EQ(dir.FileCount(), 1);
    // Once the file is free again, the same handle writes.
    EXPECT_TRUE(TagParserApplyFile(f.h));
    Open g(path);
    EXPECT_EQ(g.Get(kTagTitle), "blocked");
}

TEST(TagWrite, ReadOnlyFileFailsAndStaysWhole) {
    ScratchDir dir;
    std::string path = dir.Copy("tone.wma");
    std::string before = tagtest::ReadAll(path);
    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    Open f(path);
    ASSERT_NE(f.h, nullptr);
    TagParserSetData(f.h, kTagTitle, "x");
    EXPECT_FALSE(TagParserApplyFile(f.h));
    EXPECT_EQ(tagtest::ReadAll(path), before);
    EXPECT_EQ(dir.FileCount(), 1);
}

}  // namespace
