#include <gtest/gtest.h>

#include "base/Text.h"

TEST(Text, SystemCodePageIsKorean) { EXPECT_EQ(GetACP(), 949u); }

TEST(Text, KoreanRoundTripsThroughTheSystemCodePage) {
    const std::string utf8 = "\xEC\x9E\xAC\xEC\x83\x9D \xEB\xAA\xA9\xEB\xA1\x9D";  // "재생 목록"
    std::string ansi = base::Utf8ToAnsi(utf8);
    EXPECT_EQ(ansi.size(), 9u);  // two bytes a syllable in 949
    EXPECT_EQ(base::AnsiToUtf8(ansi), utf8);
}

TEST(Text, JoinPathAddsOneBackslash) {
    EXPECT_EQ(base::JoinPath("C:\\a", "b.mvl"), "C:\\a\\b.mvl");
    EXPECT_EQ(base::JoinPath("C:\\a\\", "b.mvl"), "C:\\a\\b.mvl");
    EXPECT_EQ(base::JoinPath(std::wstring_view(L"C:\\"), L"x"), L"C:\\x");
}

TEST(Text, FileNameAndExtensionParts) {
    EXPECT_EQ(base::FileNamePart("C:\\music/sub\\song.MP3"), "song.MP3");
    EXPECT_EQ(base::ExtensionPart("C:\\a.b\\song"), "");
    EXPECT_EQ(base::ExtensionPart("x\\album.SAB"), "SAB");
    EXPECT_TRUE(base::EndsWithNoCase("x\\album.SAB", "sab"));
}

TEST(Text, FormatHandlesLongOutput) {
    std::string long_text(5000, 'x');
    EXPECT_EQ(base::Format("%s|%d", long_text.c_str(), -5).size(), 5003u);
}
