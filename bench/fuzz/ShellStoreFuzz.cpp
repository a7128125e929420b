// shellstore_fuzz --seconds N --seed S: start-up requests in the shell parameter store with
// value names, types and data of any size and kind, read through CShellParam as the playlist
// window reads them, then cleared. Every case must end within its deadline, no reader may give
// more files than there are values, and Clear must leave no value behind.
#include "FuzzDriver.h"
#include "base/Handles.h"
#include "system/ShellParam.h"

namespace {

DWORD ValueCount() { return test_support::RegistryValueCount(HKEY_CURRENT_USER, CShellParam::kKeyPath); }

std::wstring RandomName(std::mt19937& random) {
    static const size_t kLengths[] = {0, 1, 6, 38, 259, 260, 261, 1000, 16383};
    static const wchar_t* const kNames[] = {L"Option", L"Info", L"option", L"INFO"};
    if (random() % 4 == 0) return kNames[random() % std::size(kNames)];
    std::wstring name(kLengths[random() % std::size(kLengths)], L'\0');
    for (wchar_t& c : name) c = static_cast<wchar_t>(random() % 3 ? 0x20 + random() % 0x5F : 1 + random() % 0xD7FF);
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    fuzz::Options options;
    if (!fuzz::ParseOptions(argc, argv, "shellstore_fuzz", options)) return 2;
    fuzz::Driver driver("shellstore_fuzz", options);
    const int result = driver.Run([&](std::mt19937& random, int64_t) -> fuzz::Verdict {
        ::RegDeleteTreeA(HKEY_CURRENT_USER, CShellParam::kKeyPath);
        base::UniqueRegKey key;
        if (::RegCreateKeyExA(HKEY_CURRENT_USER, CShellParam::kKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              key.put(), nullptr) != ERROR_SUCCESS)
            return "the store cannot be made";
        static const DWORD kTypes[] = {REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ, REG_NONE};
        static const size_t kSizes[] = {0, 1, 2, 3, 1023, 1024, 1025, 4096, 70000};
        std::string kept;
        const int values = static_cast<int>(random() % 12);
        for (int i = 0; i < values; ++i) {
            const std::wstring name = RandomName(random);
            const std::string data =
                fuzz::RandomBytes(random, kSizes[random() % std::size(kSizes)], random() % 2 ? "/ \n\"C:\\a.mp3" : "");
            ::RegSetValueExW(key.get(), name.c_str(), 0, kTypes[random() % std::size(kTypes)],
                             reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
            kept += data.substr(0, 64) + "|";
        }
        key.reset();
        fuzz::Driver::Keep(kept, "txt");
        const DWORD stored = ValueCount();
        CShellParam param;
        param.ReadOptions();
        param.ReadFiles();
        param.ReadFilesWide();
        param.ReadInfo();
        for (const char* option : {"/add", "/play", "/AddSongList", "/SetSongList"}) param.HasOption(option);
        for (size_t i = 0; i <= param.FileCount(); ++i) param.FileAt(i);
        for (size_t i = 0; i <= param.WideFileCount(); ++i) param.WideFileAt(i);
        if (param.FileCount() > stored || param.WideFileCount() > stored) return "more files than values";
        param.Clear();
        if (ValueCount() != 0) return "Clear left values behind";
        driver.Count("cleared");
        return {};
    });
    ::RegDeleteTreeA(HKEY_CURRENT_USER, CShellParam::kKeyPath);
    return result;
}
