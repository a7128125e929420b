// The shell parameter store: option splitting, the file values, the inverted info text and
// clearing, against the real registry.
#include <gtest/gtest.h>

#include <set>

#include "base/Handles.h"
#include "base/Text.h"
#include "system/RegistryTree.h"
#include "system/ShellParam.h"

namespace {

// The tests work on the current user's real key, so it is deleted both before and after each one;
// otherwise values of an earlier test would count as part of the next request.
class ShellParamStore : public ::testing::Test {
protected:
    void SetUp() override { Wipe(); }
    void TearDown() override { Wipe(); }

    static void Wipe() { ::RegDeleteTreeA(HKEY_CURRENT_USER, CShellParam::kKeyPath); }

    // Opens the key or creates it when missing, and the caller owns the handle. A test about a
    // missing key must therefore not come through here.
    static base::UniqueRegKey Key() {
        HKEY key = nullptr;
        ::RegCreateKeyExA(HKEY_CURRENT_USER, CShellParam::kKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                          nullptr);
        return base::UniqueRegKey(key);
    }
    // The size counts the terminating zero, which belongs to the data of a REG_SZ value.
    static void PutText(const char* name, const std::string& value) {
        auto key = Key();
        ::RegSetValueExA(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>(value.size() + 1));
    }
    // Goes through Key(), so a count of 0 does not tell an empty key from one that was missing.
    static DWORD ValueCount() {
        auto key = Key();
        DWORD count = 0;
        ::RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                           nullptr, nullptr);
        return count;
    }
};

// A space has to end an option before it counts: "/add /play" gives only "/add", and "/add" alone
// gives nothing. Runs of spaces make no empty options, and words without a slash are passed over.
TEST(ShellParamOptions, SplittingFollowsTheSpacesAndDropsAnUnendedOption) {
    struct Case {
        const char* text;
        std::vector<std::string> options;
    } cases[] = {
        {"/add /play ", {"/add", "/play"}},
        {"/add", {}},
        {"/add /play", {"/add"}},
        {"  /clr   ", {"/clr"}},
        {"/add\n/play ", {"/add\n", "/play"}},  // a line feed stays part of its option
        {"", {}},
        {"no options here ", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(CShellParam::SplitOptions(c.text), c.options) << c.text;
}

TEST_F(ShellParamStore, OptionsMatchIgnoringCaseAndALineFeedNeverMatches) {
    PutText("Option", "/ADD /Play /clr\n");
    CShellParam param;
    param.ReadOptions();
    EXPECT_TRUE(param.HasOption("/add"));
    EXPECT_TRUE(param.HasOption("/play"));
    EXPECT_FALSE(param.HasOption("/clr"));
    EXPECT_FALSE(param.HasOption("/addplay"));
}

TEST_F(ShellParamStore, FilesAreEveryValueButOptionAndInfoComparedExactly) {
    // Value names are one name in any letters to the registry, so "option" stands alone here.
    PutText("Info", "x");
    // Only the exact spelling "Option" is set apart, so this value's data is expected among the
    // files.
    PutText("option", "C:\\music\\lower.mp3");
    PutText("{5E1A57C2-0D6A-4D7B-9C11-2B6C3E1F0A01}", "C:\\music\\a.mp3");
    CShellParam param;
    param.ReadFiles();
    // Collected in a set because the registry promises no order for its values.
    std::set<std::string> files;
    for (size_t i = 0; i < param.FileCount(); ++i) files.insert(param.FileAt(i));
    EXPECT_EQ(files, (std::set<std::string>{"C:\\music\\lower.mp3", "C:\\music\\a.mp3"}));
    // An index at or past the end gives an empty string instead of failing.
    EXPECT_EQ(param.FileAt(param.FileCount()), "");
    EXPECT_EQ(param.FileAt(1000), "");
    // ReadFiles fills the narrow list only, so the wide list has nothing even at index 0.
    EXPECT_EQ(param.WideFileAt(0), L"");
}

TEST_F(ShellParamStore, WrittenRequestReadsBackInBothForms) {
    CShellParam sender;
    sender.AddFiles(base::Utf8ToAnsi("\"C:\\음악\\봄날.mp3\" \"\" \"D:\\b.ogg\""));
    sender.AddOption("/add");
    sender.AddOption("/play");
    // Removal ignores case as well, so "/PLAY" takes out "/play" and "/add" alone is written.
    sender.RemoveOption("/PLAY");
    sender.WriteOptions();
    {
        CShellParam wide;
        // The 2 skips the first two quoted parts, the program and "/add", leaving the flac as the
        // only file.
        wide.AddFilesWide(L"\"C:\\mavrin.exe\" \"/add\" \"E:\\\u00e9t\u00e9.flac\"", 2);
    }
    CShellParam param;
    param.ReadOptions();
    param.ReadFiles();
    EXPECT_EQ(param.Options(), (std::vector<std::string>{"/add"}));
    std::set<std::string> files;
    for (size_t i = 0; i < param.FileCount(); ++i) files.insert(param.FileAt(i));
    // Two files come from the sender, whose empty pair of quotes adds none, and one from the wide
    // call. The accented name is only counted here and is compared in wide form below.
    EXPECT_EQ(files.size(), 3u);
    EXPECT_TRUE(files.count("D:\\b.ogg"));
    EXPECT_TRUE(files.count(base::Utf8ToAnsi("C:\\음악\\봄날.mp3")));

    CShellParam wideReader;
    wideReader.ReadFilesWide();
    std::set<std::wstring> wideFiles;
    for (size_t i = 0; i < wideReader.WideFileCount(); ++i) wideFiles.insert(wideReader.WideFileAt(i));
    EXPECT_TRUE(wideFiles.count(L"E:\\\u00e9t\u00e9.flac"));
    EXPECT_TRUE(wideFiles.count(L"C:\\\uc74c\uc545\\\ubd04\ub0a0.mp3"));
}

TEST_F(ShellParamStore, InfoIsInvertedBackAndAnEmptyInfoStaysEmpty) {
    const std::string text = "0*Song*Singer*Album*url*img|";
    const std::string stored = CShellParam::Invert(text);
    {
        // Stored directly as binary with no terminating zero, so this checks the reader without
        // relying on WriteInfo.
        auto key = Key();
        ::RegSetValueExA(key.get(), "Info", 0, REG_BINARY, reinterpret_cast<const BYTE*>(stored.data()),
                         static_cast<DWORD>(stored.size()));
    }
    CShellParam param;
    param.ReadInfo();
    EXPECT_EQ(param.InfoText(), text);

    // The data is now a lone terminating zero, which must not come back as an inverted character.
    PutText("Info", "");
    CShellParam empty;
    empty.ReadInfo();
    EXPECT_EQ(empty.InfoText(), "");
}

// Inverted bytes are no text in code page 949; stored as text they came back cut or changed.
TEST_F(ShellParamStore, InfoWrittenBySenderReadsBackExactly) {
    // Short texts of odd and even length, Korean text and raw high bytes are tried, since a value
    // passed through text conversion could lose or change any of these.
    const std::string texts[] = {"a", "ab", "abc", "http://example.org/a/b", base::Utf8ToAnsi("0*노래*가수*앨범*http://m/9*|"),
                                 std::string("\x81\x41\xFE\x7F\x80", 5)};
    for (const std::string& text : texts) {
        CShellParam sender;
        sender.WriteInfo(text);
        DWORD type = 0;
        // Null data and size pointers ask for the type alone, and RRF_RT_ANY lets a value of the
        // wrong type through to the check below.
        ASSERT_EQ(::RegGetValueA(HKEY_CURRENT_USER, CShellParam::kKeyPath, "Info", RRF_RT_ANY, &type, nullptr, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
        CShellParam reader;
        reader.ReadInfo();
        EXPECT_EQ(reader.InfoText(), text) << text.size();
    }
}

TEST_F(ShellParamStore, ClearLeavesNoValueBehind) {
    CShellParam sender;
    std::string quoted;
    // Ten values matter for Clear: deleting while an index counts up would skip values, because
    // the later ones move down after each deletion.
    for (int i = 0; i < 10; ++i) quoted += "\"C:\\f" + std::to_string(i) + ".mp3\"";
    sender.AddFiles(quoted);
    sender.AddOption("/add");
    sender.WriteOptions();
    sender.WriteInfo("info");
    // Ten files with a value each, plus Option and Info.
    ASSERT_EQ(ValueCount(), 12u);

    CShellParam param;
    param.ReadOptions();
    param.ReadFiles();
    ASSERT_EQ(param.FileCount(), 10u);
    // This object never read Info, yet that value has to go too; the lists in memory are emptied
    // along with the key.
    param.Clear();
    EXPECT_EQ(ValueCount(), 0u);
    EXPECT_EQ(param.FileCount(), 0u);
    EXPECT_FALSE(param.HasOption("/add"));
}

// Names longer than the readers take, and a name the code page cannot spell, go too.
TEST_F(ShellParamStore, ClearTakesValuesOfAnyName) {
    {
        auto key = Key();
        const std::wstring names[] = {L"{first}", std::wstring(300, L'n'), L"\u00e9\u4e00\u0394 wide", L"{last}",
                                      std::wstring(2000, L'm')};
        for (const std::wstring& name : names)
            ::RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(L"C:\\a.mp3"),
                             10 * sizeof(wchar_t));
    }
    PutText("Option", "/add ");
    // Five file values and Option.
    ASSERT_EQ(ValueCount(), 6u);
    CShellParam param;
    param.ReadFiles();
    EXPECT_EQ(param.FileCount(), 3u);  // the two long names are over what a reader takes
    param.Clear();
    // The two long names were never listed by ReadFiles, so Clear cannot rely on what was read to
    // know what to delete.
    EXPECT_EQ(ValueCount(), 0u);
}

TEST_F(ShellParamStore, MissingKeyLeavesTheListsAsTheyAre) {
    CShellParam param;
    param.ReadOptions();
    param.ReadFiles();
    param.ReadFilesWide();
    param.ReadInfo();
    EXPECT_EQ(param.FileCount(), 0u);
    EXPECT_EQ(param.Options().size(), 0u);
    param.Clear();
    // ERROR_FILE_NOT_FOUND also shows that neither the four reads nor Clear created the key on the
    // way.
    EXPECT_EQ(playlist_system::DeleteKeyTree(HKEY_CURRENT_USER, CShellParam::kKeyPath), ERROR_FILE_NOT_FOUND);
}

TEST_F(ShellParamStore, KeyDeletionTakesTheSubkeysWithIt) {
    HKEY deep = nullptr;
    // One call creates each missing key along the path, which gives two nested levels, a and b.
    // RegDeleteKey refuses a key that still has subkeys, so a plain deletion would not pass here.
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orvanta\\Mavrin\\Param\\Shell\\a\\b", 0, nullptr, 0,
                                KEY_ALL_ACCESS, nullptr, &deep, nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(deep);
    PutText("Option", "/add ");
    EXPECT_EQ(playlist_system::DeleteKeyTree(HKEY_CURRENT_USER, CShellParam::kKeyPath), ERROR_SUCCESS);
    HKEY gone = nullptr;
    EXPECT_NE(::RegOpenKeyExA(HKEY_CURRENT_USER, CShellParam::kKeyPath, 0, KEY_READ, &gone), ERROR_SUCCESS);
}

}  // namespace
