// Row titles by title style, pattern and flags.
#include <gtest/gtest.h>

#include "TagTestSupport.h"

using tagtest::Cp;
using tagtest::Fixture;
using tagtest::Open;

namespace {

// The expected text is UTF-8 and is converted to the code page only when compared. The pattern may
// be null.
struct Case {
    const char* file;
    int style;
    const char* pattern;
    unsigned flags;
    const char* expected;
};

// A bracketed part disappears together with its separators when its field is empty: v22.mp3 has no
// album and no year, so "[%album% - ]%title%[ (%year%)]" leaves just the title. "%%" and "%[" give
// the plain characters, and an unknown or unclosed name stays as it is written.
const Case kCases[] = {
    // The defaults: artist and title, the file name for what has no tags.
    {"cbr_v23.mp3", kDefaultTitleStyle, kDefaultTitlePattern, kDefaultPatternFlags, "가수 이름 - 한글 제목"},
    {"vbr_noheader.mp3", kDefaultTitleStyle, kDefaultTitlePattern, kDefaultPatternFlags, "vbr_noheader"},
    {"cbr_v23.mp3", kDefaultTitleStyle, nullptr, kDefaultPatternFlags, "가수 이름 - 한글 제목"},
    // The fixed styles.
    {"cbr_v23.mp3", kTitleStyleTitleArtist, "ignored", 0, "한글 제목 - 가수 이름"},
    {"cbr_v23.mp3", kTitleStyleArtistAlbumTitle, "", 0, "가수 이름 - 앨범 Album - 한글 제목"},
    {"v22.mp3", kTitleStyleArtistAlbumTitle, "", 0, "Old Artist - 이전 판 제목"},
    {"cbr_v23.mp3", kTitleStyleFileName, "", 0, "cbr_v23"},
    // Pattern syntax.
    {"vorbis.ogg", 0, "%track%. %title% (%year%, %genre%)", 0, "5. 오그 제목 (2021, Ballad)"},
    {"vorbis.ogg", 0, "%ARTIST% / %Album%", 0, "오그 가수 / 오그 앨범"},
    {"vorbis.ogg", 0, "100%% %unknown% %[x%]", 0, "100% %unknown% [x]"},
    {"v22.mp3", 0, "[%album% - ]%title%[ (%year%)]", 0, "이전 판 제목"},
    {"cbr_v23.mp3", 0, "%composer%: %title%.%ext%", 0, "작곡가: 한글 제목.mp3"},
    {"cbr_v23.mp3", 0, "%title", 0, "%title"},
    // Flags.
    {"vbr_noheader.mp3", 0, "%artist% - %title%", 0, " - "},
    {"vbr_noheader.mp3", 0, "%artist% - %title%", kPatternFileNameWhenEmpty, "vbr_noheader"},
    {"vbr_noheader.mp3", 0, "[%artist% - ]%title%", kPatternTitleFromFileName, "vbr_noheader"},
    {"mpeg2_v1.mp3", 0, "[%album% - ]%title%", kPatternTitleFromFileName, "Old Album - 옛날 제목"},
    {"vbr_noheader.mp3", 0, "  %artist%  ", kPatternTrimSpaces, ""},
};

TEST(TagDescription, StylesPatternsAndFlags) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.file) + " " + (c.pattern ? c.pattern : "(null)"));
        Open f(Fixture(c.file));
        // ASSERT leaves the whole test function, so the rows after a file that does not open are
        // not run.
        ASSERT_NE(f.h, nullptr);
        EXPECT_EQ(std::string(TagParserGetDescription(f.h, c.style, c.pattern, c.flags)), Cp(c.expected));
    }
}

TEST(TagDescription, ReturnedTextStaysValidUntilTheNextCallOnTheHandle) {
    Open a(Fixture("cbr_v23.mp3"));
    Open b(Fixture("vorbis.ogg"));
    // The raw pointers are kept on purpose. The text from the first handle is compared only after
    // the call on the second, so a buffer shared between handles would show the wrong title here.
    const char* title_a = TagParserGetDescription(a.h, kTitleStyleTitleArtist, nullptr, 0);
    const char* title_b = TagParserGetDescription(b.h, kTitleStyleTitleArtist, nullptr, 0);
    EXPECT_EQ(std::string(title_a), Cp("한글 제목 - 가수 이름"));
    EXPECT_EQ(std::string(title_b), Cp("오그 제목 - 오그 가수"));
}

}  // namespace
