// What an entry of a list names, resolved against the list it is in.
#include <gtest/gtest.h>

#include <string>

#include "formats/EntryPath.h"

namespace {

TEST(EntryPath, EveryFormOtherPlayersWriteBecomesAFullNormalisedPath) {
    const std::wstring list = L"D:\\Lists\\Mine\\a.m3u";
    struct Case {
        std::wstring entry;
        std::wstring list;
        std::wstring expected;
    };
    // Relative entries start from the list's folder: "sub\..\..\lib/a.mp3" goes to
    // D:\Lists\Mine\sub, back up to D:\Lists, then down to D:\Lists\lib\a.mp3. A rooted entry
    // takes only the list's drive, or its server and share. The length rows pin the limit of one
    // name: 255 characters pass, 256 give an empty path.
    const Case cases[] = {
        {L"C:\\Music\\a.mp3", list, L"C:\\Music\\a.mp3"},
        {L"c:/Music//./x/../a.mp3", list, L"c:\\Music\\a.mp3"},
        {L"  b.mp3\t", list, L"D:\\Lists\\Mine\\b.mp3"},
        {L"sub\\..\\..\\lib/a.mp3", list, L"D:\\Lists\\lib\\a.mp3"},
        {L"..\\..\\..\\..\\a.mp3", list, L"D:\\a.mp3"},  // never above the root
        {L"\\music\\a.mp3", list, L"D:\\music\\a.mp3"},
        {L"/home/u/a.mp3", list, L"D:\\home\\u\\a.mp3"},
        {L"\\", list, L"D:\\"},
        {L"E:relative.mp3", list, L"E:\\relative.mp3"},
        {L"\\\\server\\share\\x\\..\\a.mp3", list, L"\\\\server\\share\\a.mp3"},
        {L"\\rooted.mp3", L"\\\\nas\\music\\lists\\a.pls", L"\\\\nas\\music\\rooted.mp3"},
        {L"..\\..\\..\\up.mp3", L"\\\\nas\\music\\lists\\a.pls", L"\\\\nas\\music\\up.mp3"},
        {L"\\\\?\\C:\\long\\.\\kept.mp3", list, L"\\\\?\\C:\\long\\.\\kept.mp3"},  // the literal form stays
        {L"file:///C:/Music%20Box/%ED%95%9C.mp3", list, L"C:\\Music Box\\한.mp3"},
        {L"FILE:///C|/old.mp3", list, L"C:\\old.mp3"},
        {L"file://localhost/C:/x.mp3", list, L"C:\\x.mp3"},
        {L"file://C:/slip.mp3", list, L"C:\\slip.mp3"},
        {L"file://server/share/a%23b.mp3#fragment", list, L"\\\\server\\share\\a#b.mp3"},
        {L"file:///home/u/%C3%A9t%C3%A9.mp3", list, L"D:\\home\\u\\été.mp3"},
        {L"file:///C:/%B3%EB%B7%A1.mp3", list, L"C:\\노래.mp3"},  // escapes of the system code page
        {L"file:///C:/raw 한.mp3", list, L"C:\\raw 한.mp3"},
        {L"http://radio.example/a b?c=%20", list, L"http://radio.example/a b?c=%20"},
        {L"mms://x.example/s", list, L"mms://x.example/s"},
        {L"", list, L""},
        {L"   ", list, L""},
        {L"file://", list, L""},
        {L"C:\\" + std::wstring(256, L'n'), list, L""},
        {L"C:\\" + std::wstring(255, L'n'), list, L"C:\\" + std::wstring(255, L'n')},
        {L"C:\\" + std::wstring(200, L'd') + L"\\" + std::wstring(33000, L'n'), list, L""},
        {L"a\x01" L"b.mp3", list, L""},
        {L"http://x\ny", list, L""},
    };
    for (const Case& c : cases) {
        // The label keeps at most 60 units, since one row is over 33,000 long, and cuts each to a
        // char, so Hangul is garbled in the label only.
        SCOPED_TRACE(std::string(c.entry.begin(), c.entry.begin() + std::min<size_t>(c.entry.size(), 60)));
        EXPECT_EQ(formats::ResolveEntryPath(c.entry, c.list), c.expected);
    }
    // A scheme may hold '+', but a single letter is a drive and a leading digit makes no scheme.
    EXPECT_TRUE(formats::IsUrl(std::wstring_view(L"rtsp+tcp://a")));
    EXPECT_FALSE(formats::IsUrl(std::wstring_view(L"C://a")));
    EXPECT_FALSE(formats::IsUrl(std::wstring_view(L"1a://b")));
}

}  // namespace
