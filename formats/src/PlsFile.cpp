#include "formats/PlsFile.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <climits>
#include <unordered_map>

#include "LineText.h"
#include "base/Text.h"

using formats::TextEncoding;
using formats_detail::AppendDecimal;
using formats_detail::AppendOneLine;
using formats_detail::EqualsNoCase;
using formats_detail::TrimBlanks;

namespace {

// One line of the file: its text without the line end, and where it starts and ends.
struct Line {
    std::wstring_view text;
    size_t begin;
    size_t end;  // after the line end
};

template <typename Visit>
void ForEachLine(std::wstring_view text, Visit visit) {
    size_t at = 0;
    while (at < text.size()) {
        size_t stop = text.find_first_of(L"\r\n", at);
        if (stop == std::wstring_view::npos) stop = text.size();
        size_t next = stop;
        if (next < text.size() && text[next] == L'\r') ++next;
        if (next < text.size() && text[next] == L'\n') ++next;
        visit(Line{text.substr(at, stop - at), at, next});
        at = next;
    }
}

// The section name when the line starts a section.
bool SectionName(std::wstring_view line, std::wstring_view& name) {
    line = TrimBlanks(line);
    if (line.empty() || line.front() != L'[') return false;
    size_t close = line.find(L']');
    name = TrimBlanks(line.substr(1, close == std::wstring_view::npos ? std::wstring_view::npos : close - 1));
    return true;
}

bool KeyValue(std::wstring_view line, std::wstring_view& key, std::wstring_view& value) {
    size_t equals = line.find(L'=');
    if (equals == std::wstring_view::npos) return false;
    key = TrimBlanks(line.substr(0, equals));
    value = TrimBlanks(line.substr(equals + 1));
    if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return true;
}

// "File12" gives 12 for the prefix "file" (lower case); false for other keys. Keys are ASCII.
bool NumberedKey(std::wstring_view key, std::string_view prefix, unsigned long long& number) {
    if (key.size() <= prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if ((key[i] | 0x20) != prefix[i]) return false;
    number = 0;
    for (wchar_t c : key.substr(prefix.size())) {
        if (c < L'0' || c > L'9') return false;
        if (number < (1ull << 40)) number = number * 10 + static_cast<unsigned>(c - L'0');
    }
    return true;
}

std::string Utf8OfSystem(std::string_view text) {
    return formats::EncodeText(base::ToWide(text), TextEncoding::kUtf8);
}

}  // namespace

void CPlsFile::SetFileName(std::string_view path) { SetFileName(base::ToWide(path)); }

void CPlsFile::SetFileName(std::wstring_view path) {
    fileName_ = path;
    body_.clear();
    bodyAscii_ = true;
    bodyUtf8_ = false;
    version2_ = false;
}

void CPlsFile::AppendBytesKey(std::string_view name, int number, std::string_view bytes) {
    // A line break inside a value would start a bogus key; in the system code page and in UTF-8
    // alike, the bytes 0x0D and 0x0A are never part of another character.
    body_.append(name);
    AppendDecimal(body_, number);
    body_.append(1, '=');
    bodyAscii_ &= AppendOneLine(body_, bytes);
    body_.append("\r\n");
}

void CPlsFile::AppendKey(std::string_view name, int number, std::string_view value) {
    if (bodyUtf8_)
        AppendBytesKey(name, number, Utf8OfSystem(value));
    else
        AppendBytesKey(name, number, value);
}

void CPlsFile::AppendWideKey(std::string_view name, int number, std::wstring_view value) {
    if (!bodyUtf8_) {
        bool lossy = false;
        const std::string system = formats::EncodeText(value, TextEncoding::kSystem, &lossy);
        if (!lossy) return AppendBytesKey(name, number, system);
        // Every name written so far, and every one after, in UTF-8.
        body_ = Utf8OfSystem(body_);
        bodyUtf8_ = true;
    }
    AppendBytesKey(name, number, formats::EncodeText(value, TextEncoding::kUtf8));
}

void CPlsFile::AppendLength(int number, int length) {
    body_.append("Length");
    AppendDecimal(body_, number);
    body_.append(1, '=');
    AppendDecimal(body_, length < 0 ? -1 : length);
    body_.append("\r\n");
    version2_ = true;
}

void CPlsFile::ReserveEntries(size_t count) {
    // File, Title and Length keys of a usual path and title.
    constexpr size_t kTypicalEntryBytes = 112;
    try {
        if (count < (SIZE_MAX - body_.size()) / kTypicalEntryBytes) body_.reserve(body_.size() + count * kTypicalEntryBytes);
    } catch (...) {
    }
}

// An entry that cannot be written whole (no memory) is left out, not written in part.
void CPlsFile::WriteEntry(int number, std::string_view path) {
    const size_t before = body_.size();
    try {
        AppendKey("File", number, path);
    } catch (...) {
        if (body_.size() > before) body_.resize(before);
    }
}

void CPlsFile::WriteEntry(int number, std::wstring_view path, std::string_view title, int length) {
    const size_t before = body_.size();
    const bool wasUtf8 = bodyUtf8_;
    try {
        AppendWideKey("File", number, path);
        if (!title.empty()) AppendKey("Title", number, title);
        AppendLength(number, length);
    } catch (...) {
        // Only the entry goes: a body turned UTF-8 by it stays so (it still holds the others).
        if (wasUtf8 == bodyUtf8_ && body_.size() > before) body_.resize(before);
    }
}

void CPlsFile::WriteEntry(int number, std::string_view path, std::string_view title, int length) {
    const size_t before = body_.size();
    try {
        AppendKey("File", number, path);
        if (!title.empty()) AppendKey("Title", number, title);
        AppendLength(number, length);
    } catch (...) {
        if (body_.size() > before) body_.resize(before);
    }
}

bool CPlsFile::WriteCount(int count) {
    error_ = 0;
    try {
        if (fileName_.empty()) return false;
        // The old file's other sections, in the old file's own encoding when it had one.
        std::wstring old;
        TextEncoding oldEncoding = TextEncoding::kSystem;
        std::string oldBytes;
        if (::GetFileAttributesW(CPlainFile::LongPath(fileName_).c_str()) != INVALID_FILE_ATTRIBUTES) {
            if (!CPlainFile::ReadAll(fileName_, CM3uFile::kMaxFileBytes, oldBytes, &error_))
                return false;  // an old file we cannot read is not overwritten blindly
            old = formats::DecodeText(oldBytes, formats::TextHint::kGuess, &oldEncoding);
        }
        const bool oldBom = oldBytes.starts_with("\xEF\xBB\xBF");
        oldBytes.clear();
        // UTF-8 when a name needs it (or the old file's other sections do, or it had the mark).
        bool utf8 = bodyUtf8_ || oldBom || oldEncoding == TextEncoding::kUtf16Le || oldEncoding == TextEncoding::kUtf16Be;

        // Everything but the old "playlist" sections, then the new one.
        std::wstring others;
        bool inPlaylist = false;
        ForEachLine(old, [&](const Line& line) {
            std::wstring_view name;
            if (SectionName(line.text, name)) inPlaylist = EqualsNoCase(name, L"playlist");
            if (!inPlaylist) others.append(old, line.begin, line.end - line.begin);
        });
        if (!others.empty() && others.back() != L'\n' && others.back() != L'\r') others += L"\r\n";
        old.clear();
        std::string tail = "NumberOfEntries=" + std::to_string(count) + "\r\n";
        if (version2_) tail += "Version=2\r\n";
        static constexpr std::string_view kHeader = "[playlist]\r\n";

        // The system code page when it holds every name and its bytes cannot be taken for UTF-8
        // (each piece ends a line, so no character spans two of them).
        std::string head;
        if (!utf8) {
            bool lossy = false;
            head = formats::EncodeText(others, TextEncoding::kSystem, &lossy);
            utf8 = lossy || (formats::LooksLikeUtf8(head) && (bodyAscii_ || formats::IsValidUtf8(body_))) ||
                   (!bodyAscii_ && formats::LooksLikeUtf8(body_) && formats::IsValidUtf8(head));
        }
        std::string converted;
        if (utf8) {
            head = formats::EncodeText(others, TextEncoding::kUtf8);
            if (oldBom) head.insert(0, "\xEF\xBB\xBF");
            if (!bodyUtf8_) converted = Utf8OfSystem(body_);
        }
        head.append(kHeader);
        CPlainFile file;
        ::SetFileAttributesW(CPlainFile::LongPath(fileName_).c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!file.Open(fileName_, CPlainFile::Mode::kReplace)) {
            error_ = file.LastError();
            return false;
        }
        file.Write(head);
        file.Write(utf8 && !bodyUtf8_ ? converted : body_);
        file.Write(tail);
        // Written once: the entries go (as they did when the section was written key by key).
        body_.clear();
        bodyAscii_ = true;
        bodyUtf8_ = false;
        version2_ = false;
        const bool replaced = file.Close();
        error_ = file.LastError();
        return replaced;
    } catch (...) {
        return false;
    }
}

int CPlsFile::ReadCount(std::string_view path) { return ReadCount(base::ToWide(path)); }

int CPlsFile::ReadCount(std::wstring_view path) {
    entries_.clear();
    try {
        fileName_ = path;
        std::string bytes;
        if (path.empty() || !CPlainFile::ReadAll(path, CM3uFile::kMaxFileBytes, bytes)) return 0;
        const std::wstring text = formats::DecodeText(bytes, formats::TextHint::kGuess);
        bytes.clear();
        // File keys in the order found; a title or length goes with the file key just read (the
        // usual FileN, TitleN, LengthN), or waits aside for its number.
        struct Slot {
            unsigned long long number;
            M3U_ENTRY_INFO entry;
            bool titled = false;
        };
        std::vector<Slot> slots;
        std::unordered_map<unsigned long long, std::wstring> titles;
        std::unordered_map<unsigned long long, int> lengths;
        bool inPlaylist = false;
        ForEachLine(text, [&](const Line& line) {
            std::wstring_view name, key, value;
            if (SectionName(line.text, name)) {
                inPlaylist = EqualsNoCase(name, L"playlist");
                return;
            }
            if (!inPlaylist || !KeyValue(line.text, key, value)) return;
            unsigned long long number = 0;
            Slot* current = nullptr;
            if (NumberedKey(key, "file", number)) {
                slots.push_back(Slot{number, {}});
                slots.back().entry.path = value;
            } else if (NumberedKey(key, "title", number)) {
                if (!slots.empty() && slots.back().number == number) current = &slots.back();
                if (current && !current->titled) {
                    current->entry.title = value;
                    current->titled = true;
                } else if (!current) {
                    titles.try_emplace(number, value);  // the first of two equal keys wins
                }
            } else if (NumberedKey(key, "length", number)) {
                if (!slots.empty() && slots.back().number == number) current = &slots.back();
                if (current && current->entry.duration < 0)
                    current->entry.duration = formats_detail::ParseSeconds(value);
                else if (!current)
                    lengths.try_emplace(number, formats_detail::ParseSeconds(value));
            }
        });
        std::stable_sort(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) { return a.number < b.number; });
        // Of two file keys with one number the first wins.
        slots.erase(std::unique(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) { return a.number == b.number; }),
                    slots.end());
        for (Slot& found : slots) {
            if (auto title = titles.find(found.number); title != titles.end() && !found.titled)
                found.entry.title = std::move(title->second);
            if (auto length = lengths.find(found.number); length != lengths.end() && found.entry.duration < 0)
                found.entry.duration = length->second;
        }
        std::vector<M3U_ENTRY_INFO> ordered;
        ordered.reserve(slots.size());
        for (Slot& found : slots) ordered.push_back(std::move(found.entry));
        entries_ = std::move(ordered);
        return entries_.size() > INT_MAX ? INT_MAX : static_cast<int>(entries_.size());
    } catch (...) {
        entries_.clear();
        return 0;
    }
}

int CPlsFile::ReadEntry(int number, M3U_ENTRY_INFO& entry) {
    entry = M3U_ENTRY_INFO{};
    if (number < 1 || static_cast<size_t>(number) > entries_.size()) return 1;
    try {
        entry = entries_[static_cast<size_t>(number) - 1];
        return 1;
    } catch (...) {
        return 0;
    }
}
