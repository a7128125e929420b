#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "base/Handles.h"
#include "base/Text.h"
#include "system/AccessGrant.h"

namespace {

// The explicit entries naming `sidText` in the object's access list; -1 when it cannot be read.
int EntriesFor(const std::wstring& name, SE_OBJECT_TYPE type, const char* sidText, DWORD* mask = nullptr,
               DWORD* inheritance = nullptr) {
    PACL acl = nullptr;
    base::UniqueLocal descriptor;
    if (::GetNamedSecurityInfoW(name.c_str(), type, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl, nullptr,
                                reinterpret_cast<PSECURITY_DESCRIPTOR*>(descriptor.put())) != ERROR_SUCCESS)
        return -1;
    if (!acl) return 0;
    base::UniqueLocal sid;
    if (!::ConvertStringSidToSidA(sidText, reinterpret_cast<PSID*>(sid.put()))) return -1;
    ULONG count = 0;
    PEXPLICIT_ACCESS_W entries = nullptr;  // Wine has only the W form
    if (::GetExplicitEntriesFromAclW(acl, &count, &entries) != ERROR_SUCCESS) return -1;
    base::UniqueLocal owned(entries);
    int found = 0;
    for (ULONG i = 0; i < count; ++i) {
        if (entries[i].Trustee.TrusteeForm == TRUSTEE_IS_SID &&
            ::EqualSid(reinterpret_cast<PSID>(entries[i].Trustee.ptstrName), sid.get())) {
            ++found;
            if (mask) *mask = entries[i].grfAccessPermissions;
            if (inheritance) *inheritance = entries[i].grfInheritance;
        }
    }
    return found;
}

int EntriesFor(const std::string& name, SE_OBJECT_TYPE type, const char* sidText, DWORD* mask = nullptr,
               DWORD* inheritance = nullptr) {
    return EntriesFor(base::ToWide(name), type, sidText, mask, inheritance);
}

class AccessGrantTest : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[MAX_PATH] = {}, name[MAX_PATH] = {};
        ::GetTempPathA(MAX_PATH, folder);
        ASSERT_NE(::GetTempFileNameA(folder, "acg", 0, name), 0u);
        path = name;
    }
    void TearDown() override { ::DeleteFileA(path.c_str()); }
    std::string path;
};

}  // namespace

TEST(AccessGrantNames, TrusteesMapToTheirSids) {
    struct Case {
        const char* name;
        const char* sid;
    };
    for (const Case& c : {Case{"everyone", "S-1-1-0"}, Case{"EVERYONE", "S-1-1-0"}, Case{"Everyone", "S-1-1-0"},
                          Case{"admin", "S-1-5-32-544"}, Case{"User", "S-1-5-32-545"},
                          Case{"guest", "S-1-5-32-546"}, Case{"nobody", "S-1-1-0"}, Case{"", "S-1-1-0"}})
        EXPECT_STREQ(CAccessGrant::SidTextOf(c.name), c.sid) << c.name;
}

TEST(AccessGrantNames, RegistryObjectNamesFollowTheRoot) {
    EXPECT_EQ(CAccessGrant::RegistryObjectName(HKEY_CLASSES_ROOT, "a\\b"), "CLASSES_ROOT\\a\\b");
    EXPECT_EQ(CAccessGrant::RegistryObjectName(HKEY_CURRENT_USER, "Software\\Orvanta"), "CURRENT_USER\\Software\\Orvanta");
    EXPECT_EQ(CAccessGrant::RegistryObjectName(HKEY_LOCAL_MACHINE, "x"), "MACHINE\\x");
    EXPECT_EQ(CAccessGrant::RegistryObjectName(HKEY_USERS, "x"), "USERS\\x");
    EXPECT_EQ(CAccessGrant::RegistryObjectName(HKEY_CURRENT_CONFIG, "x"), "CLASSES_ROOT\\x");
}

TEST(AccessGrantNames, SidTextParser) {
    SID_IDENTIFIER_AUTHORITY authority;
    std::vector<DWORD> subs;
    ASSERT_TRUE(CAccessGrant::ParseSidText("S-1-5-32-544", authority, subs));
    EXPECT_EQ(std::vector<BYTE>(authority.Value, authority.Value + 6), (std::vector<BYTE>{0, 0, 0, 0, 0, 5}));
    EXPECT_EQ(subs, (std::vector<DWORD>{32, 544}));

    ASSERT_TRUE(CAccessGrant::ParseSidText("S-1-0x0000000000FF-4294967295", authority, subs));
    EXPECT_EQ(authority.Value[5], 0xFF);
    EXPECT_EQ(subs, (std::vector<DWORD>{4294967295u}));

    ASSERT_TRUE(CAccessGrant::ParseSidText("S-1-5-1-2-3-4-5-6-7-8-9-10", authority, subs));
    EXPECT_EQ(subs.size(), 8u);  // no more than a SID holds

    for (const char* bad : {"", "S-1", "S-1-5", "S-1-1-", "S-1-x-0", "S-1-5-32-5x", "S-1-0x12-0", "X-1-1-0",
                            "S-1-5-4294967296", "S-1-5--1"}) {
        EXPECT_FALSE(CAccessGrant::ParseSidText(bad, authority, subs)) << bad;
    }
}

// Wine keeps no access list of its own for a file: it maps the list to the Unix mode bits and
// builds it back from them, so a file shows whether everyone may write, not the exact entry
// (a writable file reads back with DELETE too); the rights granted are checked on a key and by
// GrantedRights.
TEST_F(AccessGrantTest, GrantsEveryoneWriteAccessOnceOnAFile) {
    DWORD mask = 0;
    ASSERT_LE(EntriesFor(path, SE_FILE_OBJECT, "S-1-1-0", &mask), 1);
    EXPECT_EQ(mask & FILE_WRITE_DATA, 0u);  // a new temporary file: others may only read it
    CAccessGrant grant;
    ASSERT_EQ(grant.Init("everyone", 0xF003F, 3), 1);
    ASSERT_EQ(grant.GrantFile(path), 1);
    EXPECT_EQ(EntriesFor(path, SE_FILE_OBJECT, "S-1-1-0", &mask), 1);
    EXPECT_EQ(mask & (FILE_READ_DATA | FILE_WRITE_DATA), FILE_READ_DATA | FILE_WRITE_DATA);
    ASSERT_EQ(grant.GrantFile(path), 1);  // set access replaces the trustee's entry
    EXPECT_EQ(EntriesFor(path, SE_FILE_OBJECT, "S-1-1-0"), 1);
    grant.Release();
    EXPECT_EQ(grant.GrantFile(path), 0);  // not ready any more
}

// A saved list in the folder of a user whose name the code page cannot spell (Thai here).
TEST(AccessGrantWide, GrantsOnAFileTheCodePageCannotName) {
    wchar_t folder[MAX_PATH] = {};
    ASSERT_GT(::GetTempPathW(MAX_PATH, folder), 0u);
    const std::wstring path = std::wstring(folder) + L"\x0E17\x0E14\x0E2A\x0E2D\x0E1A.mvl";
    base::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file);
    file.reset();
    DWORD mask = 0;
    ASSERT_LE(EntriesFor(path, SE_FILE_OBJECT, "S-1-1-0", &mask), 1);
    EXPECT_EQ(mask & FILE_WRITE_DATA, 0u);
    CAccessGrant grant;
    ASSERT_EQ(grant.Init("everyone", 0xF003F, 3), 1);
    // Its 8-bit name has '?' in place of the Thai letters: it names no file.
    EXPECT_EQ(grant.GrantFile(base::ToAnsi(path)), 0);
    EXPECT_EQ(grant.GrantFile(path), 1);
    EXPECT_EQ(EntriesFor(path, SE_FILE_OBJECT, "S-1-1-0", &mask), 1);
    EXPECT_EQ(mask & (FILE_READ_DATA | FILE_WRITE_DATA), FILE_READ_DATA | FILE_WRITE_DATA);
    EXPECT_EQ(grant.GrantFile(path + L".missing"), 0);
    EXPECT_EQ(grant.GrantFile(std::wstring_view()), 0);
    ::DeleteFileW(path.c_str());
}

TEST_F(AccessGrantTest, FailedGrantsLeaveTheListAsItWas) {
    DWORD before = 0, after = 0;
    int entries = EntriesFor(path, SE_FILE_OBJECT, "S-1-1-0", &before);
    CAccessGrant grant;
    EXPECT_EQ(grant.GrantFile(path), 0);  // before Init
    ASSERT_EQ(grant.Init("Everyone", 0xF003F, 3), 1);
    EXPECT_EQ(grant.GrantFile(path + ".missing"), 0);
    EXPECT_EQ(grant.GrantFile(""), 0);
    EXPECT_EQ(grant.Apply(path, "S-1-x", SE_FILE_OBJECT, 0xF003F, 3), 0);
    EXPECT_EQ(EntriesFor(path, SE_FILE_OBJECT, "S-1-1-0", &after), entries);
    EXPECT_EQ(after, before);
}

// Every account may read and rewrite, none may delete the object, change who may use it or take
// it over.
TEST(AccessGrantNames, GrantsNeverCarryTheTakeoverRights) {
    const struct {
        SE_OBJECT_TYPE type;
        DWORD asked;
        DWORD granted;
    } cases[] = {
        {SE_FILE_OBJECT, 0xF003F, FILE_GENERIC_READ | FILE_GENERIC_WRITE},
        {SE_REGISTRY_KEY, 0xF003F, KEY_READ | KEY_WRITE},
        {SE_FILE_OBJECT, FILE_ALL_ACCESS, FILE_ALL_ACCESS & ~(DELETE | WRITE_DAC | WRITE_OWNER)},
        {SE_FILE_OBJECT, GENERIC_READ | WRITE_DAC, GENERIC_READ},
        {SE_REGISTRY_KEY, KEY_WRITE | KEY_CREATE_LINK | WRITE_OWNER, KEY_WRITE},
        {SE_FILE_OBJECT, FILE_GENERIC_READ | FILE_EXECUTE, FILE_GENERIC_READ | FILE_EXECUTE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CAccessGrant::GrantedRights(c.type, c.asked), c.granted) << std::hex << c.asked;
}

TEST(AccessGrantRegistry, GrantsOnAKeyOfTheCurrentUser) {
    const char* keyPath = "Software\\Orvanta\\Mavrin\\AccessGrantTest";
    base::UniqueRegKey key;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr),
              ERROR_SUCCESS);
    key.reset();
    CAccessGrant grant;
    ASSERT_EQ(grant.Init("user", KEY_ALL_ACCESS, 3), 1);
    const std::string name = CAccessGrant::RegistryObjectName(HKEY_CURRENT_USER, keyPath);
    // Keys keep their access lists exactly, so the entry itself can be checked here.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(grant.GrantRegistryKey(HKEY_CURRENT_USER, keyPath), 1);
        DWORD mask = 0, inheritance = 0;
        EXPECT_EQ(EntriesFor(name, SE_REGISTRY_KEY, "S-1-5-32-545", &mask, &inheritance), 1);
        EXPECT_EQ(mask, static_cast<DWORD>(KEY_READ | KEY_WRITE));  // all access asked, read and write given
        EXPECT_EQ(inheritance, 3u);
    }
    EXPECT_EQ(grant.GrantRegistryKey(HKEY_CURRENT_USER, "Software\\Orvanta\\Mavrin\\NoSuchKey"), 0);
    ::RegDeleteKeyA(HKEY_CURRENT_USER, keyPath);
}
