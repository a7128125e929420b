#include "formats/MvlFile.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "LineText.h"
#include "base/Text.h"

using formats_detail::AppendDecimal;
using formats_detail::AppendOneLine;
using formats_detail::IsDecimal;
using formats_detail::IsDigit;
using formats_detail::OneLine;
using formats_detail::ParseDecimal;

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The first CR LF at or after `from` that lies a whole number of UTF-16 code units after
// `start`: code units such as U+AC0D hold the byte 0x0D, so the first CR LF is not always the end.
size_t WidePathEnd(std::string_view bytes, size_t start) {
    for (size_t at = start;; ++at) {
        at = bytes.find(kLineEnd, at);
        if (at == std::string_view::npos || (at - start) % 2 == 0) return at;
    }
}

constexpr wchar_t kEscape = 0xFDD0;
constexpr wchar_t kEscapedLineEnd = 0xFDD1;  // stands for U+0A0D
constexpr wchar_t kLineEndUnit = 0x0A0D;     // little-endian bytes 0D 0A

std::wstring WideFromBytes(std::string_view bytes) {
    std::wstring path;
    path.reserve(bytes.size() / 2);
    bool escaped = false;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const wchar_t unit = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                                  static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (escaped && (unit == kEscape || unit == kEscapedLineEnd)) {
            path.back() = unit == kEscape ? kEscape : kLineEndUnit;
            escaped = false;
            continue;
        }
        path.push_back(unit);
        escaped = unit == kEscape;
    }
    return path;
}

void AppendWideBytes(std::string& line, wchar_t unit) {
    line.push_back(static_cast<char>(unit & 0xFF));
    line.push_back(static_cast<char>((unit >> 8) & 0xFF));
}

}  // namespace

void CMvlFile::Scramble(std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(text[i] ^ kScrambleKey[i & 1]);
}

int CMvlFile::WriteHeader(std::string_view path) { return WriteHeader(base::ToWide(path)); }

int CMvlFile::WriteHeader(std::wstring_view path) {
    try {
        Close();
        if (path.empty()) return 0;
        ::SetFileAttributesW(LongPath(path).c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!Open(path, Mode::kReplace)) return 0;
        Write(base::Format("%s <VERSION=%s>\r\n", kTag, kVersion));
        return 1;
    } catch (...) {
        return 0;
    }
}

void CMvlFile::WriteInfoLine(int duration, std::string_view title, bool keepTitle) {
    if (duration == 0 && (!keepTitle || title.empty())) return;
    line_.assign(kInfoTag);
    AppendDecimal(line_, duration);
    line_.append(1, ',');
    AppendOneLine(line_, title);
    line_.append(kLineEnd);
    Write(line_);
}

int CMvlFile::WriteFileEntry(int duration, std::string_view title, std::string_view path, int unitId, int parentId,
                             int expanded, int kindSum, int formMarker, bool keepTitle) {
    if (path.empty()) return 0;
    try {
        WriteInfoLine(duration, title, keepTitle);
        // "%d|%d|%d|%d|" and the form marker when there is one, in a buffer that keeps its room.
        line_.clear();
        for (int value : {unitId, parentId, expanded, kindSum}) {
            AppendDecimal(line_, value);
            line_.append(1, '|');
        }
        if (formMarker != 0) {
            AppendDecimal(line_, formMarker);
            line_.append(1, '|');
        }
        AppendOneLine(line_, path);
        line_.append(kLineEnd);
        Write(line_);
    } catch (...) {
    }
    return static_cast<int>(path.size());
}

int CMvlFile::WriteWideEntry(int duration, std::string_view title, std::wstring_view widePath, int unitId,
                             int parentId, int expanded, int kindSum, bool keepTitle) {
    if (widePath.empty()) return 0;
    try {
        WriteInfoLine(duration, title, keepTitle);
        std::string line = base::Format("%d|%d|%d|%d|%d|", unitId, parentId, expanded, kindSum, 1);
        for (wchar_t unit : widePath) {
            if (unit == kLineEndUnit || unit == kEscape) {
                AppendWideBytes(line, kEscape);
                AppendWideBytes(line, unit == kEscape ? kEscape : kEscapedLineEnd);
            } else {
                AppendWideBytes(line, unit);
            }
        }
        line.append(kLineEnd);
        Write(line);
    } catch (...) {
    }
    return static_cast<int>(widePath.size());
}

void CMvlFile::WriteOnlineEntry(std::string& onlineInfo, std::string_view path, int unitId, int parentId,
                                int expanded, int kindSum, int sourceKind) {
    if (path.empty()) return;
    try {
        Scramble(onlineInfo);
        // The length is written in full, so a scrambled zero byte does not cut the text short.
        std::string line = base::Format("%d|%d|%d|%d|%d|%03u", unitId, parentId, expanded, kindSum, sourceKind,
                                        static_cast<unsigned>(onlineInfo.size()));
        line.append(onlineInfo).append(kLineEnd);
        Write(line);
    } catch (...) {
    }
}

int CMvlFile::OpenForRead(std::string_view path) { return OpenForRead(base::ToWide(path)); }

int CMvlFile::OpenForRead(std::wstring_view path) {
    try {
        Close();
        buffer_.Empty();
        version_.clear();
        if (!Open(path, Mode::kRead)) return 0;
        char tag[12] = {};
        Read(tag, 11);
        bool matched = std::memcmp(tag, kTag, sizeof tag) == 0;
        char next = 0;
        if (Read(&next, 1) == 1 && next == ' ') {
            char attribute[14] = {};
            Read(attribute, 13);
            version_.assign(attribute + 9, strnlen(attribute + 9, 3));
        } else {
            version_ = "1.0";
        }
        if (matched && Size() > kMaxFileBytes) matched = false;  // no playlist is that large
        if (matched) {
            buffer_.Reserve(static_cast<size_t>(Size()));
            // Large reads: a list of a hundred thousand entries took ten thousand calls of 1 KB.
            constexpr size_t kChunk = 256 * 1024;
            std::unique_ptr<char[]> chunk(new char[kChunk]);
            while (size_t got = Read(chunk.get(), kChunk)) buffer_.Append(chunk.get(), got);
        }
        Close();
        return matched ? 1 : 0;
    } catch (...) {
        Close();
        buffer_.Empty();
        return 0;
    }
}

double CMvlFile::GetVersionValue() const { return std::strtod(version_.c_str(), nullptr); }

int CMvlFile::ReadEntry(MVL_ENTRY_INFO& entry) {
    try {
        entry = MVL_ENTRY_INFO{};
        MVL_ENTRY_VIEW view;
        if (!ReadEntryView(view)) return 0;
        DecodeEntry(view, entry);
        return 1;
    } catch (...) {
        buffer_.Empty();
        return 0;
    }
}

void CMvlFile::DecodeEntry(const MVL_ENTRY_VIEW& view, MVL_ENTRY_INFO& entry) {
    entry.unitId = view.unitId;
    entry.parentId = view.parentId;
    entry.expanded = view.expanded;
    entry.kindSum = view.kindSum;
    entry.formMarker = view.formMarker;
    entry.duration.assign(view.duration);
    entry.title.assign(view.title);
    entry.widePath.clear();
    if (view.formMarker == 1) {
        entry.widePath = WideFromBytes(view.raw);
        entry.text = base::ToAnsi(entry.widePath);
    } else {
        entry.text.assign(view.raw);
        if (view.formMarker == 3 || view.formMarker == 4) Scramble(entry.text);
    }
}

int CMvlFile::ReadEntryView(MVL_ENTRY_VIEW& entry) {
    entry = MVL_ENTRY_VIEW{};
    try {
        return ParseNext(entry);
    } catch (...) {
        // The rest is dropped, but the bytes stay where they are: views given before still hold.
        entry = MVL_ENTRY_VIEW{};
        buffer_.Drop(buffer_.Length());
        return 0;
    }
}

int CMvlFile::ParseNext(MVL_ENTRY_VIEW& entry) {
    std::string_view bytes = buffer_.View();
    size_t lineEnd = bytes.find(kLineEnd);
    if (lineEnd == std::string_view::npos) return 0;

    size_t recordStart = 0;
    std::string_view line = bytes.substr(0, lineEnd);
    if (!line.empty() && line.front() == '\n') line.remove_prefix(1);  // a version 1.0 header's LF
    if (line.starts_with(kInfoTag)) {
        line.remove_prefix(std::strlen(kInfoTag));
        size_t comma = line.find(',');
        entry.duration = line.substr(0, comma);
        if (comma != std::string_view::npos) entry.title = line.substr(comma + 1);
        recordStart = lineEnd + kLineEnd.size();
    }
    size_t consumed = 0;
    bool complete = ParseRecord(bytes.substr(recordStart), entry, consumed);
    buffer_.Drop(recordStart + consumed);
    return complete ? 1 : 0;
}

// Parses the record line at the start of `bytes` into `entry`; `consumed` is its length with
// its CR LF. False when no complete record line is left.
bool CMvlFile::ParseRecord(std::string_view bytes, MVL_ENTRY_VIEW& entry, size_t& consumed) {
    size_t lineEnd = bytes.find(kLineEnd);
    if (lineEnd == std::string_view::npos) return false;

    int numbers[5] = {0, 0, 1, 0, 0};
    int fields = 0;
    size_t textStart = 0;
    const std::string_view line = bytes.substr(0, lineEnd);
    while (fields < 5) {
        size_t bar = line.find('|', textStart);
        if (bar == std::string_view::npos) break;
        std::string_view token = line.substr(textStart, bar - textStart);
        // A fifth number is a form marker; anything else is a path that holds a "|".
        if (fields == 4 && !IsDecimal(token)) break;
        numbers[fields++] = ParseDecimal(token);
        textStart = bar + 1;
    }
    int marker = fields == 5 ? numbers[4] : 0;

    size_t textFrom = textStart;
    size_t textEnd = lineEnd;
    if (marker == 1) {
        // Searched no further than the longest line we read, so that a damaged file costs no
        // more than one pass.
        textEnd = WidePathEnd(bytes.substr(0, kMaxLine), textStart);
        if (textEnd == std::string_view::npos) textEnd = lineEnd;
    } else if (marker == 3 || marker == 4) {
        // The length says where the text ends: scrambled bytes may look like "|" or CR LF.
        // Three digits, or more when a long text needed them.
        textFrom = std::min(textStart + 3, lineEnd);
        for (size_t digits = 1; digits <= 9 && textStart + digits <= bytes.size(); ++digits) {
            if (!IsDigit(bytes[textStart + digits - 1])) break;
            if (digits < 3) continue;
            size_t length = 0;  // at most nine digits: no overflow
            for (size_t k = 0; k < digits; ++k) length = length * 10 + static_cast<size_t>(bytes[textStart + k] - '0');
            size_t end = textStart + digits + length;
            if (end + kLineEnd.size() <= bytes.size() && bytes.substr(end, kLineEnd.size()) == kLineEnd) {
                textFrom = textStart + digits;
                textEnd = end;
                break;
            }
        }
    }

    consumed = textEnd + kLineEnd.size();
    if (consumed > kMaxLine) return true;  // skipped whole: the entry keeps its reset values
    entry.unitId = numbers[0];
    entry.parentId = numbers[1];
    entry.expanded = numbers[2];
    entry.kindSum = numbers[3];
    entry.formMarker = marker;
    entry.raw = bytes.substr(textFrom, textEnd - textFrom);
    return true;
}
