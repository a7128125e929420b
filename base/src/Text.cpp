/*
 * Converts text between code pages and UTF-16, formats it printf-style, and compares and splits
 * names and paths. Both conversions take a short cut for plain ASCII and otherwise call the
 * platform twice, first for the length and then for the characters. A failed conversion gives an
 * empty string, which callers cannot tell from empty input.
 */
#include "base/Text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <type_traits>
#include <vector>

namespace base {

namespace {

// Text of ASCII characters reads the same in the ANSI code pages and in UTF-8: it is widened
// and narrowed here, without the platform's conversion (under Wine a slow path at every call for
// a double-byte code page such as 949, and paths and titles are converted by the hundred
// thousand).
bool AsciiCompatible(UINT code_page) { return code_page == CP_ACP || code_page == CP_UTF8; }

// The cast to unsigned makes a char such as 0xE9, negative where char is signed, count as above
// 0x7F.
template <typename Char>
bool IsAscii(std::basic_string_view<Char> text) {
    for (Char c : text)
        if (static_cast<std::make_unsigned_t<Char>>(c) >= 0x80) return false;
    return true;
}

}  // namespace

std::wstring ToWide(std::string_view text, UINT code_page) {
    if (text.empty()) return {};
    if (AsciiCompatible(code_page) && IsAscii(text)) return std::wstring(text.begin(), text.end());
    int n = ::MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::string ToAnsi(std::wstring_view text, UINT code_page) {
    if (text.empty()) return {};
    if (AsciiCompatible(code_page) && IsAscii(text)) {
        std::string out(text.size(), '\0');
        std::transform(text.begin(), text.end(), out.begin(), [](wchar_t c) { return static_cast<char>(c); });
        return out;
    }
    int n = ::WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                  nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                          nullptr);
    return out;
}

std::string Utf8ToAnsi(std::string_view utf8) { return ToAnsi(ToWide(utf8, CP_UTF8)); }
std::string AnsiToUtf8(std::string_view ansi) { return ToAnsi(ToWide(ansi), CP_UTF8); }

std::string Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // The measuring pass uses up its argument list, so it gets a copy and the writing pass keeps
    // the original.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<size_t>(n));
        // The size includes the terminator, which lands on the string's own closing null: for n =
        // 5, six characters go into a string of five.
        std::vsnprintf(out.data(), static_cast<size_t>(n) + 1, fmt, args);
    }
    va_end(args);
    return out;
}

std::wstring FormatW(const wchar_t* fmt, ...) {
    std::vector<wchar_t> buf(256);
    for (;;) {
        va_list args;
        va_start(args, fmt);
        // A buffer that is too short gives a negative result without the length needed, so the
        // buffer doubles from 256 and the arguments are started afresh each time round.
        int n = std::vswprintf(buf.data(), buf.size(), fmt, args);
        va_end(args);
        if (n >= 0 && static_cast<size_t>(n) < buf.size()) return std::wstring(buf.data(), static_cast<size_t>(n));
        // The last try has 33554432 characters; a format that fails for another reason also runs
        // up to here and comes back empty.
        if (buf.size() > (1u << 24)) return {};
        buf.resize(buf.size() * 2);
    }
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a == b) return true;  // the common case, without the platform's comparison
    return ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                            static_cast<int>(b.size())) == CSTR_EQUAL;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    // The length test comes first because the subtraction is unsigned and would wrap for a suffix
    // longer than the text.
    return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string out(folder);
    if (out.empty() || out.back() != '\\') out.push_back('\\');
    out.append(name);
    return out;
}

std::wstring JoinPath(std::wstring_view folder, std::wstring_view name) {
    std::wstring out(folder);
    if (out.empty() || out.back() != L'\\') out.push_back(L'\\');
    out.append(name);
    return out;
}

std::string_view FileNamePart(std::string_view path) {
    size_t cut = path.find_last_of("\\/");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// Only the file name is searched, so "a.b\c" has no extension, while "x.tar.gz" gives "gz". The
// result leaves out the dot and points into path.
std::string_view ExtensionPart(std::string_view path) {
    std::string_view name = FileNamePart(path);
    size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

}  // namespace base
