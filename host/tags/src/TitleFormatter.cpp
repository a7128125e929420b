/*
 * Expands title patterns in which %name% inserts a field and square brackets enclose a part that
 * is dropped when a field in it is empty. Format scans the pattern from left to right and gets
 * values from Field, which asks the caller's lookup for everything but the file name.
 */
#include "TitleFormatter.h"

#include <cwctype>

#include "TextCodec.h"
#include "vaZuvevi.h"

namespace tags {

std::wstring TitleFormatter::PatternOf(int style, const std::wstring& pattern) {
    switch (style) {
        case kTitleStyleTitleArtist: return L"%title%[ - %artist%]";
        case kTitleStyleArtistAlbumTitle: return L"[%artist% - ][%album% - ]%title%";
        case kTitleStyleFileName: return L"%filename%";
        default: return pattern.empty() ? AnsiToWide(kDefaultTitlePattern) : pattern;
    }
}

// False means an unknown name, not an empty value; names reach the lookup in lower case.
bool TitleFormatter::Field(const std::wstring& raw_name, unsigned flags, std::wstring& value) const {
    std::wstring name = raw_name;
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towlower(c));
    if (name == L"filename") {
        value = file_name_;
    } else if (!lookup_(name, value)) {
        return false;
    }
    if (flags & kPatternTrimSpaces) value = Trimmed(value);
    if (value.empty() && name == L"title" && (flags & kPatternTitleFromFileName)) value = file_name_;
    return true;
}

std::wstring TitleFormatter::Format(const std::wstring& pattern, unsigned flags) const {
    std::wstring out, group;
    bool in_group = false, group_ok = true, any_value = false;
    auto emit = [&](const std::wstring& text) { (in_group ? group : out) += text; };
    for (size_t i = 0; i < pattern.size(); ++i) {
        wchar_t c = pattern[i];
        if (c == L'%') {
            // A percent sign before %, [ or ] makes that character plain text.
            if (i + 1 < pattern.size() && (pattern[i + 1] == L'%' || pattern[i + 1] == L'[' || pattern[i + 1] == L']')) {
                emit(std::wstring(1, pattern[++i]));
                continue;
            }
            size_t close = pattern.find(L'%', i + 1);
            std::wstring value;
            if (close != std::wstring::npos && Field(pattern.substr(i + 1, close - i - 1), flags, value)) {
                if (value.empty())
                    group_ok = false;
                else
                    any_value = true;
                emit(value);
                i = close;
                continue;
            }
            // An unknown or unclosed name stays in the output: only the percent sign is emitted
            // here, and the text after it is scanned as usual.
            emit(L"%");
        } else if (c == L'[' && !in_group) {
            in_group = true;
            group_ok = true;
            group.clear();
        } else if (c == L']' && in_group) {
            in_group = false;
            // With an empty artist, %title%[ - %artist%] yields just the title, without the dash.
            if (group_ok) out += group;
        } else {
            emit(std::wstring(1, c));
        }
    }
    // A group still open at the end is treated as closed.
    if (in_group && group_ok) out += group;
    if (flags & kPatternTrimSpaces) out = Trimmed(out);
    // Literal text alone does not count as a result: without a field value the file name replaces
    // it.
    if ((flags & kPatternFileNameWhenEmpty) && (!any_value || out.empty())) out = file_name_;
    return out;
}

}  // namespace tags
