// The core library that ships carries none of the test build's hooks: its export table holds no
// Test* function, and what it is asked to do leaves no record behind. The program does not link
// the core library; it loads each build by its path.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/Handles.h"

namespace {

// The names in a DLL's export table, read from the file (no loading, so both builds can be read).
std::vector<std::string> ExportNames(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto at = [&](size_t offset, size_t size) -> const char* {
        return offset + size <= file.size() ? file.data() + offset : nullptr;
    };
    auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(at(0, sizeof(IMAGE_DOS_HEADER)));
    if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE) return {};
    auto nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(at(dos->e_lfanew, sizeof(IMAGE_NT_HEADERS64)));
    if (!nt || nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
        return {};
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    size_t sectionsAt = dos->e_lfanew + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) + nt->FileHeader.SizeOfOptionalHeader;
    auto sections = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
        at(sectionsAt, nt->FileHeader.NumberOfSections * sizeof(IMAGE_SECTION_HEADER)));
    if (!sections || !directory.VirtualAddress) return {};
    auto fileOffset = [&](DWORD rva) -> size_t {
        for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
            const IMAGE_SECTION_HEADER& s = sections[i];
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.SizeOfRawData)
                return rva - s.VirtualAddress + s.PointerToRawData;
        }
        return SIZE_MAX / 2;
    };
    auto exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(
        at(fileOffset(directory.VirtualAddress), sizeof(IMAGE_EXPORT_DIRECTORY)));
    if (!exports) return {};
    auto names = reinterpret_cast<const DWORD*>(at(fileOffset(exports->AddressOfNames), exports->NumberOfNames * 4));
    if (!names) return {};
    std::vector<std::string> result;
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        const char* name = at(fileOffset(names[i]), 1);
        if (name) result.emplace_back(name, strnlen(name, file.data() + file.size() - name));
    }
    return result;
}

std::vector<std::string> TestNames(const std::vector<std::string>& names) {
    std::vector<std::string> found;
    for (const std::string& name : names)
        if (name.rfind("Test", 0) == 0) found.push_back(name);
    return found;
}

TEST(ShippedHost, ExportsTheCoreAndNoTestHook) {
    std::vector<std::string> shipped = ExportNames(SHIPPED_HOST);
    std::vector<std::string> testBuild = ExportNames(TEST_BUILD_HOST);
    ASSERT_FALSE(shipped.empty()) << SHIPPED_HOST;
    // The reader sees the hooks where they are.
    EXPECT_FALSE(TestNames(testBuild).empty());
    EXPECT_EQ(TestNames(shipped), std::vector<std::string>{});
    // Everything else the test build exports, the shipped one does too: the plug-in and the player
    // run on either.
    std::vector<std::string> core;
    for (const std::string& name : testBuild)
        if (name.rfind("Test", 0) != 0) core.push_back(name);
    EXPECT_EQ(shipped, core);
}

// Committed private memory of this process: what records kept alive would add to.
size_t CommittedPrivateBytes() {
    size_t total = 0;
    MEMORY_BASIC_INFORMATION info{};
    for (const char* address = nullptr; ::VirtualQuery(address, &info, sizeof(info)) == sizeof(info);
         address = static_cast<const char*>(info.BaseAddress) + info.RegionSize) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += info.RegionSize;
    }
    return total;
}

// Sends many kernel messages with long target names through one build of the core library and
// says how much committed memory they left behind while it is still loaded.
size_t MemoryKeptBySending(const std::string& library) {
    base::UniqueModule module(::LoadLibraryA(library.c_str()));
    EXPECT_TRUE(module) << library;
    if (!module) return 0;
    using SendFn = LRESULT (*)(const char*, UINT, WPARAM, LPARAM);
    auto send = reinterpret_cast<SendFn>(::GetProcAddress(module.get(), "SendCallFunction"));
    EXPECT_TRUE(send);
    if (!send) return 0;
    const std::string target(4000, 's');
    send(target.c_str(), 0x87D4, 0, 0);  // the library's first-use state is not what is measured
    size_t before = CommittedPrivateBytes();
    for (int i = 0; i < 5000; ++i) send(target.c_str(), 0x87D4, i, 0);
    size_t after = CommittedPrivateBytes();
    return after > before ? after - before : 0;
}

TEST(ShippedHost, KeepsNoRecordOfWhatItIsAsked) {
    constexpr size_t kMiB = 1024 * 1024;
    // About 20 MiB of target names went by; the test build keeps them all.
    EXPECT_GT(MemoryKeptBySending(TEST_BUILD_HOST), 16 * kMiB);
    EXPECT_LT(MemoryKeptBySending(SHIPPED_HOST), 2 * kMiB);
}

}  // namespace
