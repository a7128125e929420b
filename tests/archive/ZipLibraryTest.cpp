// The archive library's exports against archives made by Info-ZIP and Python, compared with
// unzip's listing and the original files.
#include <gtest/gtest.h>

#include <algorithm>

#include "ArchiveTestSupport.h"
#include "EntryPath.h"
#include "QzpMain.h"
#include "ZipArchive.h"

namespace {

// Builds a request for one call. The record only borrows the strings, which the caller's arguments
// keep alive until ExtractEx returns. A null entry is passed on as it is and means every entry.
int Extract(const std::string& archive, const std::string& folder, const char* entry) {
    QZP_EXTRACT_REQUEST request{};
    request.size = sizeof request;
    request.archivePath = archive.c_str();
    request.targetFolder = folder.c_str();
    request.entryName = entry;
    return ExtractEx(&request);
}

// Turns a null answer into an empty string, so a failed listing and an empty one look alike here.
// Tests that care about the difference call the export directly.
std::string Listing(const std::string& archive) {
    const char* text = GetArchiveStringEx(archive.c_str());
    return text ? text : "";
}

// Every original file, relative, as the archives should give them back.
std::vector<std::string> Originals() {
    // Sorted because the order in which a folder is walked is not fixed. The extracted list is
    // sorted the same way before the two are compared.
    std::vector<std::string> files;
    CollectFiles(base::ToWide(Fixture("orig")), L"", files);
    std::sort(files.begin(), files.end());
    return files;
}

// Compares the set of names first and the contents second, so a missing or extra file stops the
// check before any bytes are read. An empty sub means the target folder itself.
void ExpectSameAsOriginals(const ScratchFolder& target, const char* sub) {
    std::vector<std::string> files = target.Files(sub);
    std::sort(files.begin(), files.end());
    ASSERT_EQ(Originals(), files);
    std::string root = *sub ? target.Sub(sub) : target.Path();
    for (const std::string& file : files) {
        // Collected names use "/" between folders while the paths opened here use backslashes, so
        // "a/b.txt" becomes "a\b.txt".
        std::string name = file;
        std::replace(name.begin(), name.end(), '/', '\\');
        EXPECT_EQ(ReadBytes(base::JoinPath(Fixture("orig"), name)), ReadBytes(base::JoinPath(root, name))) << file;
    }
}

TEST(ZipLibrary, ListingMatchesUnzip) {
    struct Case { const char* archive; const char* list; bool utf8; } cases[] = {
        {"album.sab", "album.list", false},  // code page 949 names, no flag
        {"utf8.zip", "utf8.list", true},
    };
    for (const Case& c : cases) {
        // The library lists names in the ANSI code page. The UTF-8 list has to be converted line
        // by line first, while album.list already holds such bytes and is compared as it is.
        std::vector<std::string> expected = Lines(ReadBytes(Fixture(c.list)));
        if (c.utf8)
            for (std::string& line : expected) line = base::Utf8ToAnsi(line);
        EXPECT_EQ(expected, SplitListing(Listing(Fixture(c.archive)))) << c.archive;
    }
    // Guards against two equally wrong or empty lists. The trailing "|" pins the end of the name
    // field, so a longer name cannot match.
    std::string listing = Listing(Fixture("album.sab"));
    EXPECT_NE(std::string::npos, listing.find(Ansi("노래 하나.mp3|")));
    EXPECT_NE(std::string::npos, listing.find(Ansi("그림/사진.bmp|")));
}

TEST(ZipLibrary, AlbumHoldsStoredAndDeflatedEntries) {
    ZipArchive archive;
    ASSERT_TRUE(archive.Open(base::ToWide(Fixture("album.sab"))));
    bool stored = false, deflated = false;
    for (const ZIP_ENTRY& entry : archive.Entries()) {
        // Empty entries such as folders are normally stored, and would satisfy the stored check
        // without any real data behind it.
        if (entry.size == 0) continue;
        // In the ZIP format method 0 is stored and method 8 is deflate. Both must occur, or the
        // extraction tests on this archive would exercise only one of the two paths.
        stored |= entry.method == 0;
        deflated |= entry.method == 8;
    }
    EXPECT_TRUE(stored);
    EXPECT_TRUE(deflated);
}

TEST(ZipLibrary, ExtractsEverythingByteForByte) {
    for (const char* archive : {"album.sab", "utf8.zip"}) {
        // A new folder for each archive, so files left by the first cannot make the second pass.
        ScratchFolder target;
        // The target folder and its parents are made as needed.
        ASSERT_EQ(1, Extract(Fixture(archive), target.Sub("새 폴더\\앨범"), "*.*")) << archive;
        ExpectSameAsOriginals(target, "새 폴더\\앨범");
    }
    ScratchFolder target;
    ASSERT_EQ(1, Extract(Fixture("album.sab"), target.Path(), nullptr));  // no name: every entry
    // An empty folder has no file to compare, so its presence is asked for directly.
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(base::ToWide(target.Sub("빈 폴더")).c_str()));
}

TEST(ZipLibrary, EntriesWithADataDescriptor) {
    ZipArchive archive;
    ASSERT_TRUE(archive.Open(base::ToWide(Fixture("streamed.zip"))));
    ASSERT_EQ(1u, archive.Entries().size());
    // Bit 3 means that the CRC and sizes follow the data instead of standing in the local header,
    // so extraction has to get them from elsewhere, such as the central directory.
    EXPECT_TRUE(archive.Entries()[0].flags & 0x0008);
    ScratchFolder target;
    ASSERT_EQ(1, Extract(Fixture("streamed.zip"), target.Path(), "-"));
    EXPECT_EQ(ReadBytes(Fixture("orig\\index.htm")), ReadBytes(target.Sub("-")));
}

TEST(ZipLibrary, ExtractsChosenEntries) {
    struct Case { const char* entry; std::vector<const char*> files; } cases[] = {
        {"index.htm", {"index.htm"}},
        {"INDEX.HTM", {"index.htm"}},        // case ignored
        {"그림", {"그림/사진.bmp"}},          // a folder brings its entries, as the album cuts names at "/"
        {"그림\\사진.bmp", {"그림/사진.bmp"}},
        {"노래 하나.mp3", {"노래 하나.mp3"}},
    };
    for (const Case& c : cases) {
        // The target starts empty each time, so comparing the whole file list also catches entries
        // that were extracted without being asked for.
        ScratchFolder target;
        EXPECT_EQ(1, Extract(Fixture("album.sab"), target.Path(), Ansi(c.entry).c_str())) << c.entry;
        std::vector<std::string> expected;
        for (const char* file : c.files) expected.push_back(Ansi(file));
        EXPECT_EQ(expected, target.Files()) << c.entry;
    }
    ScratchFolder target;
    // A name that matches nothing is a failure, and it leaves no file behind.
    EXPECT_EQ(0, Extract(Fixture("album.sab"), target.Path(), "missing.htm"));
    EXPECT_TRUE(target.Files().empty());
}

TEST(ZipLibrary, NamesNeverLeaveTheTargetFolder) {
    ScratchFolder outer;
    // The target sits two levels down, so a name that climbs one or two levels still lands inside
    // outer and shows up in its file list.
    std::string inner = outer.Sub("a\\b");
    // Refused entries make the call fail; the good ones still arrive.
    EXPECT_EQ(0, Extract(Fixture("slip.zip"), inner, "*.*"));
    std::vector<std::string> files = outer.Files();
    std::sort(files.begin(), files.end());
    EXPECT_EQ((std::vector<std::string>{"a/b/ok.txt", "a/b/safe/inner.txt"}), files);
    EXPECT_EQ("contents of ok.txt", ReadBytes(base::JoinPath(inner, "ok.txt")));
    // Absolute names would land outside outer, where its file list cannot see them, so they are
    // looked up one by one.
    for (const char* root : {"C:\\evil3.txt", "C:\\evil4.txt", "C:\\evil5.txt"}) EXPECT_FALSE(Exists(root)) << root;

    // Any ".." part is refused, even in a/../x, which would end up inside the target again.
    // Windows drops trailing dots and spaces from names, which is why ".. " and "..." count too. A
    // colon would name a drive or an alternate stream.
    const wchar_t* refused[] = {L"../x", L"..\\x", L"a/../../x", L"a/../x", L"/x", L"\\x", L"C:/x", L"C:x",
                                L"x:stream", L"a/.. /x", L"a/.../x", L"..", L"", L"a/\x01x"};
    for (const wchar_t* name : refused) EXPECT_EQ(L"", EntryTargetPath(L"C:\\target", name)) << base::ToAnsi(name);
    // A lone "." part is dropped rather than refused.
    EXPECT_EQ(L"C:\\target\\a\\b.txt", EntryTargetPath(L"C:\\target", L"a/./b.txt"));
    // Dots within a longer name are ordinary characters, and a target that already ends in a
    // backslash does not get a second one.
    EXPECT_EQ(L"C:\\target\\..a\\b..txt", EntryTargetPath(L"C:\\target\\", L"..a\\b..txt"));
}

TEST(ZipLibrary, MissingOrNonArchiveFilesFail) {
    ScratchFolder target;
    std::string text = target.Sub("plain.txt");
    ASSERT_TRUE(WriteBytes(text, "not an archive at all, just some words"));
    // Three kinds of failure: no such file, a file without ZIP structure, and a folder in place of
    // a file.
    for (const std::string& path : {Fixture("none.zip"), text, target.Path()}) {
        EXPECT_EQ(nullptr, GetArchiveStringEx(path.c_str())) << path;
        EXPECT_EQ(0, Extract(path, target.Sub("out"), "*.*")) << path;
    }
    EXPECT_EQ(nullptr, GetArchiveStringEx(nullptr));
    EXPECT_EQ(0, ExtractEx(nullptr));
    QZP_EXTRACT_REQUEST wrongSize{};
    wrongSize.size = 24;
    EXPECT_EQ(0, ExtractEx(&wrongSize));
    // A zeroed record has size 0 and is refused. Setting the size alone is enough for acceptance,
    // although all its function pointers are still null.
    QZP_CALLBACKS callbacks{};
    EXPECT_EQ(0, QZPDllInitEx(&callbacks));
    callbacks.size = sizeof callbacks;
    EXPECT_EQ(1, QZPDllInitEx(&callbacks));
}

}  // namespace
