/*
 * Keeps file paths, options and an info text as values of one key under HKEY_CURRENT_USER. Each
 * file gets a value named by a new GUID, while the options share one text value and the info is
 * stored bit-inverted as binary. The Read methods fill the object's members from the key; the
 * AddFiles and Write methods store to it, whereas AddOption and RemoveOption change only memory
 * until WriteOptions runs. Where the key cannot be opened, reads and writes return quietly.
 */
#include "system/ShellParam.h"

#include <objbase.h>

#include "base/Handles.h"
#include "base/Text.h"

namespace {

// The buffers are one element longer than this, so data stored without a terminator still ends in
// a zero.
constexpr DWORD kDataBytes = 1024;
constexpr DWORD kNameChars = 260;
constexpr size_t kLongestRegistryName = 16383;  // the registry's own limit, in characters
constexpr char kOptionValue[] = "Option";
constexpr char kInfoValue[] = "Info";

// Only the writers pass true: reading and clearing never create the key. The result is empty on
// failure, which each caller tests before use.
base::UniqueRegKey OpenStore(bool create) {
    HKEY key = nullptr;
    LONG result = create ? ::RegCreateKeyExA(HKEY_CURRENT_USER, CShellParam::kKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, &key, nullptr)
                         : ::RegOpenKeyExA(HKEY_CURRENT_USER, CShellParam::kKeyPath, 0, KEY_ALL_ACCESS, &key);
    return base::UniqueRegKey(result == ERROR_SUCCESS ? key : nullptr);
}

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// A text value of at most kDataBytes; false when it is missing, not text or too long. Bytes
// stored as binary are taken as they are (an inverted text is not always valid in the code page
// that text values pass through).
bool ReadText(HKEY key, const char* name, std::string& text) {
    char data[kDataBytes + 1] = {};
    DWORD size = kDataBytes;
    DWORD type = 0;
    if (::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS ||
        !(IsText(type) || type == REG_BINARY))
        return false;
    // size counts a stored terminator, which strnlen drops; where none was stored it stops at
    // size.
    text.assign(data, strnlen(data, size));
    return true;
}

// The copy supplies the terminator that REG_SZ data carries and a string_view need not have, hence
// size + 1 below.
void WriteText(HKEY key, const std::string& name, std::string_view text) {
    std::string data(text);
    ::RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                     static_cast<DWORD>(data.size() + 1));
}

}  // namespace

// An option runs from a slash to the next space or newline, and one with neither after it is not
// taken: "/a /b " gives "/a" and "/b", but "/a /b" gives only "/a". WriteOptions therefore ends
// each option with a space.
std::vector<std::string> CShellParam::SplitOptions(std::string_view text) {
    std::vector<std::string> options;
    size_t p = 0;
    while (p < text.size()) {
        size_t slash = text.find('/', p);
        if (slash == std::string_view::npos) break;
        size_t end = text.find_first_of(" \n", slash);
        if (end == std::string_view::npos) break;
        std::string option(text.substr(slash, end - slash + 1));
        while (!option.empty() && option.back() == ' ') option.pop_back();
        options.push_back(std::move(option));
        p = slash + 3;
    }
    return options;
}

// Its own inverse, so WriteInfo and ReadInfo share it: 'A' is 0x41, becomes 0xBE, and a second
// pass restores 0x41.
std::string CShellParam::Invert(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(~static_cast<unsigned char>(c));
    return out;
}

// A GUID in braces, 38 characters long, gives each added file a value of its own and fits the name
// buffers of the readers.
std::string CShellParam::NewValueName() {
    GUID id{};
    ::CoCreateGuid(&id);
    return base::Format("{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", id.Data1, id.Data2, id.Data3,
                        id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6],
                        id.Data4[7]);
}

// options_ is replaced only when the value was read; if it is missing or too long, the earlier
// options stay while rawOptions_ is empty.
void CShellParam::ReadOptions() {
    base::UniqueRegKey key = OpenStore(false);
    if (!key) return;
    rawOptions_.clear();
    if (ReadText(key.get(), kOptionValue, rawOptions_)) options_ = SplitOptions(rawOptions_);
}

// Appends to files_ without emptying it, so a second call without Clear in between lists the same
// files twice.
void CShellParam::ReadFiles() {
    base::UniqueRegKey key = OpenStore(false);
    if (!key) return;
    DWORD count = 0;
    if (::RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                           nullptr, nullptr) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0; i < count; ++i) {
        char name[kNameChars + 1] = {};
        char data[kDataBytes + 1] = {};
        // Both lengths go in as capacities and come back as the lengths found, so they are set
        // anew for each value.
        DWORD nameLength = kNameChars + 1;
        DWORD size = kDataBytes;
        DWORD type = 0;
        LONG result = ::RegEnumValueA(key.get(), i, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
        if (result == ERROR_NO_MORE_ITEMS) break;
        // A value over 1024 bytes or with too long a name fails with ERROR_MORE_DATA; it is passed
        // over and the walk goes on.
        if (result != ERROR_SUCCESS || !IsText(type)) continue;
        // The options and the info share the key with the files; any other text value counts as a
        // path.
        if (std::string_view(name) == kOptionValue || std::string_view(name) == kInfoValue) continue;
        files_.emplace_back(data, strnlen(data, size));
    }
}

// The same walk over the same values in UTF-16, which keeps characters the ANSI code page cannot
// spell. The 1024 bytes hold 512 units here, and the results go to a list of their own.
void CShellParam::ReadFilesWide() {
    base::UniqueRegKey key = OpenStore(false);
    if (!key) return;
    DWORD count = 0;
    if (::RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                           nullptr, nullptr) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0; i < count; ++i) {
        wchar_t name[kNameChars + 1] = {};
        wchar_t data[kDataBytes / sizeof(wchar_t) + 1] = {};
        DWORD nameLength = kNameChars + 1;
        DWORD size = kDataBytes;
        DWORD type = 0;
        LONG result = ::RegEnumValueW(key.get(), i, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result != ERROR_SUCCESS || !IsText(type)) continue;
        if (std::wstring_view(name) == L"Option" || std::wstring_view(name) == L"Info") continue;
        // size is in bytes: a four-letter path stored with its terminator gives 10, so wcsnlen
        // looks at 5 units and keeps 4.
        wideFiles_.emplace_back(data, wcsnlen(data, size / sizeof(wchar_t)));
    }
}

void CShellParam::ReadInfo() {
    base::UniqueRegKey key = OpenStore(false);
    if (!key) return;
    std::string stored;
    info_ = ReadText(key.get(), kInfoValue, stored) ? Invert(stored) : std::string();
}

// Compares the whole entry, slash included, ignoring case: an option stored as "/A" is found by
// "/a" but not by "a".
int CShellParam::HasOption(std::string_view name) const {
    for (const std::string& option : options_)
        if (base::EqualsNoCase(option, name)) return 1;
    return 0;
}

std::string CShellParam::FileAt(size_t i) const { return i < files_.size() ? files_[i] : std::string(); }

std::wstring CShellParam::WideFileAt(size_t i) const { return i < wideFiles_.size() ? wideFiles_[i] : std::wstring(); }

// Removes the values, Info among them, but keeps the key itself. The lists in memory are emptied
// even when the key does not open.
void CShellParam::Clear() {
    if (base::UniqueRegKey key = OpenStore(false)) {
        ::RegDeleteValueA(key.get(), kOptionValue);
        // Names of any length, in UTF-16 so that a name the code page cannot spell is deleted
        // by its own name. Deleting shifts the indexes down: the value at `index` is taken
        // until none is left, and one that will not go is stepped over.
        DWORD longest = 0;
        if (::RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longest,
                               nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
            // The reported length leaves out the terminator, for which RegEnumValueW needs room as
            // well.
            std::wstring name(longest + 1, L'\0');
            for (DWORD index = 0;;) {
                DWORD length = static_cast<DWORD>(name.size());
                LONG result = ::RegEnumValueW(key.get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
                // The size test allows one enlargement only: afterwards the buffer holds 16384
                // units, so a further ERROR_MORE_DATA ends the loop instead of repeating it
                // forever.
                if (result == ERROR_MORE_DATA && name.size() < kLongestRegistryName) {
                    name.resize(kLongestRegistryName + 1);  // a value added meanwhile with a longer name
                    continue;
                }
                if (result != ERROR_SUCCESS) break;
                if (::RegDeleteValueW(key.get(), name.c_str()) != ERROR_SUCCESS) ++index;
            }
        }
    }
    options_.clear();
    files_.clear();
    wideFiles_.clear();
}

// Stores what stands between each pair of quotes and ignores the rest, an empty pair and an
// unpaired last quote included. For "ab" "c" the first pair is at 0 and 3, the length is 2, and
// the search resumes at 4.
void CShellParam::AddFiles(std::string_view quoted) {
    rawFiles_.assign(quoted);
    base::UniqueRegKey key = OpenStore(true);
    if (!key) return;
    size_t p = 0;
    for (;;) {
        size_t open = quoted.find('"', p);
        if (open == std::string_view::npos) break;
        size_t close = quoted.find('"', open + 1);
        if (close == std::string_view::npos) break;
        if (close > open + 1) WriteText(key.get(), NewValueName(), quoted.substr(open + 1, close - open - 1));
        p = close + 1;
    }
}

// skip counts quoted tokens from the left, empty ones too, but not unquoted text: with skip 1,
// "app.exe" "C:\a" stores only C:\a.
void CShellParam::AddFilesWide(std::wstring_view commandLine, int skip) {
    base::UniqueRegKey key = OpenStore(true);
    if (!key) return;
    size_t p = 0;
    for (int token = 0;; ++token) {
        size_t open = commandLine.find(L'"', p);
        if (open == std::wstring_view::npos) break;
        size_t close = commandLine.find(L'"', open + 1);
        if (close == std::wstring_view::npos) break;
        // Moved on before the test below, so that a skipped token is not found again.
        p = close + 1;
        if (token < skip || close == open + 1) continue;
        std::wstring path(commandLine.substr(open + 1, close - open - 1));
        std::wstring name = base::ToWide(NewValueName());
        ::RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                         static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
    }
}

void CShellParam::AddOption(std::string_view option) { options_.emplace_back(option); }

// Removes the first match only; an option added twice remains once. Returning at once also avoids
// using the iterator that erase invalidated.
void CShellParam::RemoveOption(std::string_view option) {
    for (auto it = options_.begin(); it != options_.end(); ++it) {
        if (base::EqualsNoCase(*it, option)) {
            options_.erase(it);
            return;
        }
    }
}

void CShellParam::WriteOptions() {
    base::UniqueRegKey key = OpenStore(true);
    if (!key) return;
    std::string text;
    // The space after the last option matters too, as SplitOptions drops an option that nothing
    // follows.
    for (const std::string& option : options_) text.append(option).push_back(' ');
    rawOptions_ = text;
    WriteText(key.get(), kOptionValue, text);
}

// ReadInfo takes at most 1024 bytes, so a longer text is stored but reads back as empty.
void CShellParam::WriteInfo(std::string_view text) {
    base::UniqueRegKey key = OpenStore(true);
    if (!key) return;
    // Binary: inverted bytes are no valid text in the code page, and a text value would pass
    // them through UTF-16 and back.
    const std::string inverted = Invert(text);
    ::RegSetValueExA(key.get(), kInfoValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(inverted.data()),
                     static_cast<DWORD>(inverted.size()));
}
