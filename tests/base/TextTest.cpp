/*
 * Holds the path and formatting helpers to fixed results, and the conversions to what the
 * platform's own calls return. The Korean cases rest on code page 949, so the first test pins the
 * system code page.
 */
#include <gtest/gtest.h>

#include "base/Text.h"

TEST(Text, SystemCodePageIsKorean) { EXPECT_EQ(GetACP(), 949u); }

TEST(Text, KoreanRoundTripsThroughTheSystemCodePage) {
    const std::string utf8 = "\xEC\x9E\xAC\xEC\x83\x9D \xEB\xAA\xA9\xEB\xA1\x9D";  // "재생 목록"
    std::string ansi = base::Utf8ToAnsi(utf8);
    // Four syllables and a space: 4 * 2 + 1 = 9, where the UTF-8 form takes 4 * 3 + 1 = 13.
    EXPECT_EQ(ansi.size(), 9u);  // two bytes a syllable in 949
    EXPECT_EQ(base::AnsiToUtf8(ansi), utf8);
}

// Every character of 0 to 0x7F, alone and beside a Korean one, converts as the platform
// converts it, in both directions and in both code pages.
TEST(Text, ConversionsAgreeWithThePlatformForEveryAsciiCharacter) {
    std::string ascii;
    for (int c = 0; c < 0x80; ++c) ascii.push_back(static_cast<char>(c));
    // In the CP_UTF8 pass these two bytes are not a valid sequence, so that pass also compares how
    // malformed input comes out.
    const std::string mixed = ascii + "\xC7\xD1";  // a Korean syllable in 949
    for (UINT codePage : {static_cast<UINT>(CP_ACP), static_cast<UINT>(CP_UTF8)}) {
        for (const std::string& text : {ascii, mixed}) {
            // The explicit length makes the leading NUL an ordinary character and leaves no
            // terminator counted in n.
            const int n = ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
            std::wstring platform(static_cast<size_t>(n), L'\0');
            ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), platform.data(), n);
            EXPECT_EQ(base::ToWide(text, codePage), platform);
            const int back = ::WideCharToMultiByte(codePage, 0, platform.data(), n, nullptr, 0, nullptr, nullptr);
            std::string narrow(static_cast<size_t>(back), '\0');
            ::WideCharToMultiByte(codePage, 0, platform.data(), n, narrow.data(), back, nullptr, nullptr);
            EXPECT_EQ(base::ToAnsi(platform, codePage), narrow);
        }
    }
}

TEST(Text, JoinPathAddsOneBackslash) {
    EXPECT_EQ(base::JoinPath("C:\\a", "b.mvl"), "C:\\a\\b.mvl");
    EXPECT_EQ(base::JoinPath("C:\\a\\", "b.mvl"), "C:\\a\\b.mvl");
    EXPECT_EQ(base::JoinPath(std::wstring_view(L"C:\\"), L"x"), L"C:\\x");
}

TEST(Text, FileNameAndExtensionParts) {
    EXPECT_EQ(base::FileNamePart("C:\\music/sub\\song.MP3"), "song.MP3");
    // The only dot belongs to the folder, not to the last part.
    EXPECT_EQ(base::ExtensionPart("C:\\a.b\\song"), "");
    EXPECT_EQ(base::ExtensionPart("x\\album.SAB"), "SAB");
    EXPECT_TRUE(base::EndsWithNoCase("x\\album.SAB", "sab"));
}

TEST(Text, FormatHandlesLongOutput) {
    std::string long_text(5000, 'x');
    // 5000 for the text, 1 for the bar and 2 for "-5".
    EXPECT_EQ(base::Format("%s|%d", long_text.c_str(), -5).size(), 5003u);
}
