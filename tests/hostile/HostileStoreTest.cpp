// The start-up store with names no reader takes: Clear still leaves nothing behind.
#include <gtest/gtest.h>

#include "HostileSupport.h"
#include "base/Handles.h"
#include "system/ShellParam.h"

namespace {

DWORD ValueCount() { return test_support::RegistryValueCount(HKEY_CURRENT_USER, CShellParam::kKeyPath); }

// Plants a value with an odd name among those CShellParam wrote, then has a second object read and
// clear the key. The count is taken from the registry itself, so a value the reader skipped would
// still show.
TEST(StoreCases, ClearLeavesNoValueWhateverItsName) {
    const struct {
        const char* name;
        // This becomes the registry value's name, not its data; the data is the same short string
        // in each case.
        std::wstring value;
    } cases[] = {
        {"a name of 261 characters", std::wstring(261, L'a')},
        {"a name of 16383 characters", std::wstring(16383, L'b')},
        {"a name the code page cannot spell", L"\u0394\u00e9\u4e00"},
        {"an empty name (the default value)", L""},
    };
    for (const auto& c : cases) {
        test_support::RunWithDeadline(c.name, hostile::kCaseDeadlineMs, [&] {
            ::RegDeleteTreeA(HKEY_CURRENT_USER, CShellParam::kKeyPath);
            CShellParam sender;
            sender.AddFiles("\"C:\\a.mp3\"");
            {
                base::UniqueRegKey key;
                // Opening does not create the key, so the first AddFiles has to come before this.
                ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, CShellParam::kKeyPath, 0, KEY_SET_VALUE, key.put()),
                          ERROR_SUCCESS);
                ::RegSetValueExW(key.get(), c.value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x"), 4);
            }
            sender.AddFiles("\"C:\\b.mp3\"");
            sender.AddOption("/add");
            sender.WriteOptions();
            // Two files, one option value and the planted one make four.
            ASSERT_EQ(ValueCount(), 4u) << c.name;
            CShellParam reader;
            reader.ReadOptions();
            reader.ReadFiles();
            // At least two, because the planted value may be taken for a file as well.
            EXPECT_GE(reader.FileCount(), 2u) << c.name;
            reader.Clear();
            EXPECT_EQ(ValueCount(), 0u) << c.name;
        });
    }
    ::RegDeleteTreeA(HKEY_CURRENT_USER, CShellParam::kKeyPath);
}

}  // namespace
