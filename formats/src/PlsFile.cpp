#include "formats/PlsFile.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "LineText.h"
#include "base/Text.h"

namespace {

constexpr char kCountKey[] = "NumberOfEntries";
// Values are read into a buffer that grows up to this size (a long path is no reason to fail).
constexpr DWORD kMaxValue = 64 * 1024;

std::string AsideName(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    return base::Format("%s.~%lx-%x.tmp", target.c_str(), ::GetCurrentProcessId(), counter.fetch_add(1));
}

}  // namespace

CPlsFile::~CPlsFile() { DropAside(); }

void CPlsFile::SetFileName(std::string_view path) {
    DropAside();
    fileName_ = path;
}

void CPlsFile::DropAside() {
    if (aside_.empty()) return;
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, aside_.c_str());  // forget cached contents
    ::DeleteFileA(aside_.c_str());
    aside_.clear();
}

bool CPlsFile::BeginWrite() {
    if (!aside_.empty()) return true;
    if (fileName_.empty()) return false;
    failed_ = false;
    aside_ = AsideName(fileName_);
    bool ready = false;
    if (::GetFileAttributesA(fileName_.c_str()) != INVALID_FILE_ATTRIBUTES) {
        ready = ::CopyFileA(fileName_.c_str(), aside_.c_str(), TRUE) != FALSE;
    } else {
        base::UniqueHandle created(::CreateFileA(aside_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        ready = static_cast<bool>(created);
    }
    if (ready) {
        ::SetFileAttributesA(aside_.c_str(), FILE_ATTRIBUTE_NORMAL);
        ready = ::WritePrivateProfileStringA(kSection, nullptr, nullptr, aside_.c_str()) != FALSE;
    }
    if (!ready) failed_ = true;
    return ready;
}

void CPlsFile::WriteKey(const std::string& key, const std::string& value) {
    if (!BeginWrite() || failed_) return;
    if (!::WritePrivateProfileStringA(kSection, key.c_str(), value.c_str(), aside_.c_str())) failed_ = true;
}

void CPlsFile::WriteEntry(int number, std::string_view path) {
    try {
        WriteKey(base::Format("File%d", number), formats_detail::OneLine(path));
    } catch (...) {
        failed_ = true;
    }
}

bool CPlsFile::WriteCount(int count) {
    try {
        WriteKey(kCountKey, base::Format("%d", count));
    } catch (...) {
        failed_ = true;
    }
    if (aside_.empty()) return false;
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, aside_.c_str());  // flush the cache
    if (!failed_ && ::MoveFileExA(aside_.c_str(), fileName_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        aside_.clear();
        return true;
    }
    DropAside();
    return false;
}

std::string CPlsFile::ReadValue(const std::string& key) const {
    std::vector<char> value(260);
    for (;;) {
        DWORD got = ::GetPrivateProfileStringA(kSection, key.c_str(), "", value.data(),
                                               static_cast<DWORD>(value.size()), fileName_.c_str());
        if (got + 1 < value.size() || value.size() >= kMaxValue) return std::string(value.data(), got);
        value.resize(value.size() * 4);
    }
}

int CPlsFile::ReadCount(std::string_view path) {
    try {
        DropAside();
        fileName_ = path;
        if (fileName_.empty()) return 0;
        int count = static_cast<int>(::GetPrivateProfileIntA(kSection, kCountKey, 0, fileName_.c_str()));
        if (count <= 0) return 0;
        // A count larger than the section can hold would have a reader ask for entries that are
        // not there, possibly billions of times.
        std::vector<char> section(64 * 1024);
        for (;;) {
            DWORD got = ::GetPrivateProfileSectionA(kSection, section.data(), static_cast<DWORD>(section.size()),
                                                    fileName_.c_str());
            if (got + 2 < section.size() || section.size() >= (64u << 20)) break;
            section.resize(section.size() * 4);
        }
        int highest = 0;
        for (const char* line = section.data(); *line; line += std::strlen(line) + 1) {
            std::string_view text(line);
            if (text.size() > 4 && base::EqualsNoCase(text.substr(0, 4), "File") &&
                formats_detail::IsDigit(text[4])) {
                int number = formats_detail::ParseDecimal(text.substr(4));
                if (number > highest) highest = number;
            }
        }
        return count < highest ? count : highest;
    } catch (...) {
        return 0;
    }
}

int CPlsFile::ReadEntry(int number, M3U_ENTRY_INFO& entry) {
    try {
        entry = M3U_ENTRY_INFO{};
        entry.path = ReadValue(base::Format("File%d", number));
        entry.title = ReadValue(base::Format("Title%d", number));
        return 1;
    } catch (...) {
        return 0;
    }
}
