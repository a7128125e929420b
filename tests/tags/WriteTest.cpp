// Writing through the library and reading back; the safety of the write (the original stays
// whole when a write cannot happen).
#include <gtest/gtest.h>

#include <string>

#include "TagTestSupport.h"

using tagtest::Cp;
using tagtest::Open;
using tagtest::ScratchDir;

namespace {

// The round trip test compares the number of files with the length of this list, so the names must
// be distinct.
const char* const kAllFormats[] = {"cbr_v23.mp3", "vbr_v24.mp3", "v22.mp3",  "mpeg2_v1.mp3",
                                   "vorbis.ogg",  "tone.opus",   "tone.flac", "info.wav", "tone.wma"};

// The length check keeps size() - 4 from wrapping around, which would make compare throw. The
// comparison is case-sensitive.
bool IsMp3(const std::string& name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".mp3") == 0; }

TEST(TagWrite, CommonFieldsRoundTripInEveryFormat) {
    ScratchDir dir;
    for (const char* name : kAllFormats) {
        SCOPED_TRACE(name);
        std::string path = dir.Copy(name);
        int duration = 0;
        {
            // The inner block closes the handle before the file is opened again, so the values
            // checked below come from the disk and not from the changes held in this handle.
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
        // The duration must match to the millisecond, since a changed tag must neither touch the
        // audio nor shift where the parser finds it.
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
            // The loop relies on the ID3v2 field numbers being consecutive. For the other formats
            // each call must be refused.
            for (int field = kId3Artist; field <= kId3EncodedBy; ++field)
                EXPECT_EQ(TagParserSetData(f.h, field, Cp("값 value").c_str()) != 0, mp3) << field;
            // In the other formats no change was accepted, so this also checks that applying
            // nothing succeeds.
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
            // The album is taken from the file itself before the change, so the test needs no
            // table of expected values.
            album = f.Get(kTagAlbum);
            EXPECT_TRUE(TagParserSetData(f.h, kTagTitle, ""));
            // Null removes a field just as an empty text does.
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
    // An ID3v1 tag is always the last 128 bytes of the file and starts with "TAG". The size check
    // before keeps the subtraction from wrapping around.
    std::string v1 = bytes.substr(bytes.size() - 128);
    ASSERT_EQ(v1.substr(0, 3), "TAG");
    // The 30 bytes end before the double-byte character that would not fit whole.
    std::string title = v1.substr(3, 30);
    // The first 12 Korean characters take 24 bytes and the 5 spaces between them 5, which makes
    // 29. The next character needs two bytes and only one is left, so a zero fills it.
    EXPECT_EQ(title, Cp("아주 긴 한글 제목이 서른 바이") + std::string(1, '\0'));
    // ID3v1.1 keeps the track number in the last byte of the comment, at 126, and the genre number
    // at 127.
    EXPECT_EQ(static_cast<unsigned char>(v1[126]), 3);
    EXPECT_EQ(static_cast<unsigned char>(v1[127]), 8);  // Jazz
    // The fixture had no tags at all, so the one change has to create both an ID3v2 tag in front
    // and an ID3v1 tag at the end.
    EXPECT_EQ(bytes.substr(0, 3), "ID3");
    EXPECT_EQ(bytes[3], 3);  // ID3v2.3
}

TEST(TagWrite, NewId3v1TagTakesTheId3v2Values) {
    ScratchDir dir;
    std::string path = dir.Copy("vbr_v24.mp3");  // ID3v2.4 only
    {
        Open f(path);
        // Only the year is set. The title, album and track found in the ID3v1 tag below must
        // therefore have been taken over from the ID3v2 tag.
        ASSERT_TRUE(TagParserSetData(f.h, kTagYear, "2001"));
        ASSERT_TRUE(TagParserApplyFile(f.h));
    }
    std::string bytes = tagtest::ReadAll(path);
    std::string v1 = bytes.substr(bytes.size() - 128);
    ASSERT_EQ(v1.substr(0, 3), "TAG");
    // c_str() ends the 30-byte field at its first zero, so the padding takes no part in the
    // comparison.
    EXPECT_EQ(v1.substr(3, 30).c_str(), Cp("UTF-8 제목"));
    EXPECT_EQ(v1.substr(63, 30).c_str(), std::string("Album"));
    // The year fills its four bytes completely and has no terminator, so it is compared by length.
    EXPECT_EQ(v1.substr(93, 4), "2001");
    // The ID3v2 track is "03/12", and ID3v1 has room for the number alone.
    EXPECT_EQ(static_cast<unsigned char>(v1[126]), 3);
}

TEST(TagWrite, LargeOggCommentRenumbersPages) {
    ScratchDir dir;
    std::string path = dir.Copy("vorbis.ogg");
    // An Ogg page holds at most 255 * 255 = 65025 bytes, so this comment needs at least four
    // pages. The pages behind it move up in number, and their checksums change with them.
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
    // Reading the duration again shows that the audio pages are still found behind the enlarged
    // comment.
    EXPECT_NEAR(g.DurationMs(), 7400, 50);
}

TEST(TagWrite, TextBeyondTheCodePageSurvivesBeingWrittenBack) {
    ScratchDir dir;
    std::string path = dir.Copy("wide.flac");
    {
        Open f(path);
        ASSERT_NE(f.h, nullptr);
        std::string title = f.Get(kTagTitle);
        EXPECT_NE(title.find('?'), std::string::npos);  // the emoji has no place in code page 949
        // The text with the question mark is handed back exactly as it was read, as an editor does
        // when the user leaves the field alone. The library has to see that it is unchanged and
        // keep the original instead of storing the question mark.
        ASSERT_TRUE(TagParserSetData(f.h, kTagTitle, title.c_str()));
        // A real change to another field makes sure that the file is actually written.
        ASSERT_TRUE(TagParserSetData(f.h, kTagAlbum, "new album"));
        ASSERT_TRUE(TagParserApplyFile(f.h));
    }
    std::string bytes = tagtest::ReadAll(path);
    // The stored UTF-8 must still hold the emoji, F0 9F 98 80, and the Korean text after it.
    EXPECT_NE(bytes.find("TITLE=Emoji \xF0\x9F\x98\x80 \xEB\x85\xB8\xEB\x9E\x98"), std::string::npos);
    EXPECT_NE(bytes.find("ALBUM=new album"), std::string::npos);
    // A changed value is written as given.
    {
        Open f(path);
        ASSERT_TRUE(TagParserSetData(f.h, kTagTitle, "plain"));
        ASSERT_TRUE(TagParserApplyFile(f.h));
    }
    EXPECT_NE(tagtest::ReadAll(path).find("TITLE=plain"), std::string::npos);
}

// Puts a zero behind each character, which is UTF-16 with the low byte first, but for ASCII only:
// "ab" becomes 61 00 62 00.
std::string Utf16(const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
}

// Writes the low byte first and in place, so at + 8 must not pass the end. GetU64 below reads the
// same layout back.
void PutU64(std::string& s, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) s[at + i] = char(v >> (8 * i));
}
uint64_t GetU64(const std::string& s, size_t at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | uint8_t(s[at + i]);
    return v;
}

TEST(TagWrite, AsfMetadataLibraryIsReadAndKeptInStepWithWrites) {
    // A metadata library object (as other writers put large or typed values there) inside the
    // header extension of the fixture: WM/Year and WM/Composer.
    std::string bytes = tagtest::ReadAll(tagtest::Fixture("tone.wma"));
    const std::string extension_guid("\xB5\x03\xBF\x5F\x2E\xA9\xCF\x11\x8E\xE3\x00\xC0\x0C\x20\x53\x65", 16);
    size_t ext = bytes.find(extension_guid);
    ASSERT_NE(ext, std::string::npos);
    // Builds one record: 4 zero bytes, the name length, the type, the value length, then name and
    // value. Lengths count bytes including the two-byte terminator, so "WM/Year" gives 16. Each is
    // stored in a single byte, so names and values must stay below 256 bytes.
    auto record = [](const std::string& name, const std::string& value) {
        std::string n = Utf16(name) + std::string(2, '\0'), v = Utf16(value) + std::string(2, '\0');
        std::string r(4, '\0');
        r += char(n.size()), r += '\0', r += std::string(2, '\0');  // name length, type string
        r += char(v.size()), r += std::string(3, '\0');
        return r + n + v;
    };
    std::string body = std::string("\x02\x00", 2) + record("WM/Year", "1999") + record("WM/Composer", "keepme");
    std::string object = std::string("\x94\x1C\x23\x44\x98\x94\xD1\x49\xA1\x41\x1D\x13\x4E\x45\x70\x54", 16);
    std::string size(8, '\0');
    // The size of an object includes its own 24 bytes of GUID and size field. The body is 2 + 38 +
    // 50 = 90 bytes, so the object has 114.
    PutU64(size, 0, 24 + body.size());
    object += size + body;
    uint64_t ext_size = GetU64(bytes, ext + 16);
    // The old size must be read before this line, because it marks the end of the extension, where
    // the new object goes. Nothing before that point moves, so ext stays valid.
    bytes.insert(ext + ext_size, object);
    PutU64(bytes, ext + 16, ext_size + object.size());
    // The extension also stores the length of its data at offset 42, behind the GUID, the size and
    // 18 reserved bytes. Three of the four bytes are read, which is enough below 16 MB.
    uint32_t data_size = uint8_t(bytes[ext + 42]) | (uint8_t(bytes[ext + 43]) << 8) | (uint8_t(bytes[ext + 44]) << 16);
    data_size += static_cast<uint32_t>(object.size());
    for (int i = 0; i < 4; ++i) bytes[ext + 42 + i] = char(data_size >> (8 * i));
    // The header object encloses the extension, so its size at 16 grows by the same 114 bytes. If
    // one of the three sizes were left alone, the objects would no longer fit into each other.
    PutU64(bytes, 16, GetU64(bytes, 16) + object.size());

    ScratchDir dir;
    std::string path = dir.Write("library.wma", bytes);
    {
        Open f(path);
        ASSERT_NE(f.h, nullptr);
        // The fixture itself says 2016, so this shows that the value in the metadata library comes
        // first.
        EXPECT_EQ(f.Get(kTagYear), "1999");
        ASSERT_TRUE(TagParserSetData(f.h, kTagYear, "2030"));
        EXPECT_EQ(f.Get(kTagYear), "2030");
        ASSERT_TRUE(TagParserApplyFile(f.h));
    }
    Open g(path);
    ASSERT_NE(g.h, nullptr);
    EXPECT_EQ(g.Get(kTagYear), "2030");
    EXPECT_EQ(g.Get(kTagTitle), Cp("윈도 제목"));
    std::string after = tagtest::ReadAll(path);
    EXPECT_EQ(after.find(Utf16("1999")), std::string::npos);  // the stale library value is gone
    // The composer was not changed and has to survive the rewrite of the object it shares with the
    // year.
    EXPECT_NE(after.find(Utf16("keepme")), std::string::npos);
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
    // This replaces the content at the same path while the handle is still open with a pending
    // title. The new bytes are a different format, so writing the tag by the layout seen at
    // opening would ruin them.
    dir.Write("cbr_v23.mp3", other);
    EXPECT_FALSE(TagParserApplyFile(f.h));
    EXPECT_EQ(tagtest::ReadAll(path), other);
    // The refused write must not leave a temporary file behind.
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
    // Only the original remains, so whatever was prepared for the replacement has been removed.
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
    // A change has to be pending for this check, because applying without changes succeeds without
    // touching the file.
    EXPECT_FALSE(TagParserApplyFile(f.h));
    EXPECT_EQ(tagtest::ReadAll(path), before);
    EXPECT_EQ(dir.FileCount(), 1);
}

}  // namespace
