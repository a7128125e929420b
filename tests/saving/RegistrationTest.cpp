// The registry record of playlist.dll, written and removed through its exports.
#include <gtest/gtest.h>

#include "MavrinVersion.h"
#include "PluginHarness.h"
#include "base/Handles.h"
#include "base/Text.h"

namespace {

// Calls the DllRegisterServer and DllUnregisterServer exports of the loaded library and reads the
// key they work on back from HKEY_CURRENT_USER, comparing type and raw bytes of the values. The
// fixture deletes that key before and after a test, so a record the user already had there is gone
// after a run. A test that needs an earlier record writes it itself before it registers.
constexpr char kRecord[] = "Software\\Orvanta\\Mavrin\\PlugIn\\playlist";

using ServerFn = HRESULT(__stdcall*)();

struct Value {
    DWORD type = 0;
    std::string bytes;
};

// A value that is missing or longer than the 512-byte buffer comes back with empty bytes, so the
// comparison fails instead of reading on.
Value Read(HKEY key, const char* name) {
    Value value;
    char data[512] = {};
    DWORD size = sizeof data;
    if (::RegQueryValueExA(key, name, nullptr, &value.type, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS)
        value.bytes.assign(data, size);
    return value;
}

// REG_SZ data is read back with its closing null, so the expected bytes need it too: "playlist" is
// 8 characters and 9 bytes.
std::string Text(const std::string& text) { return text + std::string(1, '\0'); }
std::string Number(DWORD n) { return std::string(reinterpret_cast<const char*>(&n), sizeof n); }

class Registration : public ::testing::Test {
protected:
    void SetUp() override {
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kRecord);
        ASSERT_TRUE(plugin_.module());
        register_ = reinterpret_cast<ServerFn>(::GetProcAddress(plugin_.module(), "DllRegisterServer"));
        unregister_ = reinterpret_cast<ServerFn>(::GetProcAddress(plugin_.module(), "DllUnregisterServer"));
        ASSERT_TRUE(register_ && unregister_);
    }
    void TearDown() override { ::RegDeleteTreeA(HKEY_CURRENT_USER, kRecord); }

    // Holds null when the key does not exist, which is how the last test sees that the record is
    // gone.
    static base::UniqueRegKey Open() {
        HKEY key = nullptr;
        ::RegOpenKeyExA(HKEY_CURRENT_USER, kRecord, 0, KEY_ALL_ACCESS, &key);
        return base::UniqueRegKey(key);
    }

    playlist_test::PluginLibrary plugin_;
    ServerFn register_ = nullptr;
    ServerFn unregister_ = nullptr;
};

TEST_F(Registration, RecordCarriesTheLibraryItsVersionAndItsMenuEntry) {
    EXPECT_EQ(register_(), S_OK);
    auto key = Open();
    ASSERT_TRUE(key);
    struct Expected {
        const char* name;
        DWORD type;
        std::string bytes;
    } expected[] = {
        {"itemname", REG_SZ, Text("playlist")},
        {"filename", REG_SZ, Text("playlist.dll")},
        {"version", REG_SZ, Text(MAVRIN_VERSION_TEXT)},
        {"showmode", REG_DWORD, Number(1)},
        {"main", REG_DWORD, Number(0)},
        {"order", REG_DWORD, Number(4000)},
        {"menutitle", REG_SZ, Text(base::Utf8ToAnsi("재생 목록 창(&P)\tCtrl+P"))},
        {"menucommand", REG_DWORD, Number(0xFFFC)},
        {"menuaccel", REG_DWORD, Number(0x50)},
        {"menuvirt", REG_DWORD, Number(0x10)},
        {"proctype", REG_DWORD, Number(1)},
    };
    for (const Expected& e : expected) {
        const Value value = Read(key.get(), e.name);
        EXPECT_EQ(value.type, e.type) << e.name;
        EXPECT_EQ(value.bytes, e.bytes) << e.name;
    }
    EXPECT_EQ(Read(key.get(), "itemname").bytes.size(), 9u);
}

TEST_F(Registration, AStoredShowModeIsKeptAndUnregisteringRemovesTheRecord) {
    {
        HKEY created = nullptr;
        ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, kRecord, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr),
                  ERROR_SUCCESS);
        base::UniqueRegKey key(created);
        // 0 differs from the 1 a fresh registration writes, so an overwritten value would show.
        DWORD hidden = 0;
        ::RegSetValueExA(key.get(), "showmode", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&hidden), sizeof hidden);
        // Two levels below the record: RegDeleteKey refuses a key that has subkeys, so removal has
        // to take the whole tree.
        HKEY sub = nullptr;
        ::RegCreateKeyExA(key.get(), "extra\\deeper", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr);
        ::RegCloseKey(sub);
    }
    EXPECT_EQ(register_(), S_OK);
    {
        auto key = Open();
        EXPECT_EQ(Read(key.get(), "showmode").bytes, Number(0));
    }
    // S_FALSE is expected with a record present as well as without one, so the opened key has to
    // prove the removal.
    EXPECT_EQ(unregister_(), S_FALSE);
    EXPECT_FALSE(Open()) << "the record and what is below it are gone";
    EXPECT_EQ(unregister_(), S_FALSE) << "nothing left to remove is no failure";
}

}  // namespace
