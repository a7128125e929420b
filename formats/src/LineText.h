#pragma once
// Number and line helpers shared by the playlist writers and parsers.
#include <charconv>
#include <climits>
#include <cstdint>
#include <cwctype>
#include <string>
#include <string_view>

namespace formats_detail {

inline bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Read as the C library's atoi reads (leading white space, a sign, digits up to the first other
// byte), but wrapping to 32 bits, so that a stored ID of 2^31 or more keeps its bits.
inline int ParseDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    uint32_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    if (negative) value = 0u - value;
    return static_cast<int>(value);
}

// White space, an optional sign and digits, nothing else.
inline bool IsDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (!IsDigit(text[i])) return false;
    return true;
}

// A title or path kept on one line: a line break inside it would start a bogus entry.
template <typename Char>
std::basic_string<Char> OneLine(std::basic_string_view<Char> text) {
    std::basic_string<Char> out(text);
    for (Char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}
inline std::string OneLine(std::string_view text) { return OneLine<char>(text); }
// OneLine appended to a line being built, without a string of its own. Returns whether the text
// was ASCII (the writers then know their whole text is, without another pass over it).
inline bool AppendOneLine(std::string& out, std::string_view text) {
    const size_t from = out.size();
    out.append(text);
    unsigned char high = 0;
    for (size_t i = from; i < out.size(); ++i) {
        const char c = out[i];
        high |= static_cast<unsigned char>(c);
        if (c == '\r' || c == '\n') out[i] = ' ';
    }
    return high < 0x80;
}
// A number as "%d" writes it.
inline void AppendDecimal(std::string& out, int value) {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// Spaces and tabs around a line's text or a value.
inline std::wstring_view TrimBlanks(std::wstring_view text) {
    auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\v' || c == L'\f'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

inline bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    // Equal units need no case mapping, which the C library looks up in the thread's locale at
    // every call (a long list asks this of every line).
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && std::towlower(a[i]) != std::towlower(b[i])) return false;
    return true;
}

inline bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// A length in seconds as lists write it ("215", "215.4", "-1"): -1 for unknown or anything
// else, capped at INT_MAX.
inline int ParseSeconds(std::wstring_view text) {
    text = TrimBlanks(text);
    const bool negative = !text.empty() && text.front() == L'-';
    if (negative || (!text.empty() && text.front() == L'+')) text.remove_prefix(1);
    long long value = 0;
    size_t digits = 0;
    for (; digits < text.size() && text[digits] >= L'0' && text[digits] <= L'9'; ++digits)
        if (value < INT_MAX) value = value * 10 + (text[digits] - L'0');
    if (digits == 0 || (negative && value != 0)) return -1;
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

}  // namespace formats_detail
