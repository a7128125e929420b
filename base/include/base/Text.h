#pragma once
// Text helpers: the system's strings are 8-bit in the ANSI code page (949 for this product);
// UTF-16 only where the platform or a path needs it.
#include <windows.h>
#include <string>
#include <string_view>

namespace base {

std::wstring ToWide(std::string_view text, UINT code_page = CP_ACP);
std::string ToAnsi(std::wstring_view text, UINT code_page = CP_ACP);
std::string Utf8ToAnsi(std::string_view utf8);
std::string AnsiToUtf8(std::string_view ansi);

// printf-style formatting into a std::string of any length.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::wstring FormatW(const wchar_t* fmt, ...);

// Case-insensitive comparison in the ANSI code page (double-byte characters compared as bytes).
bool EqualsNoCase(std::string_view a, std::string_view b);
bool EndsWithNoCase(std::string_view text, std::string_view suffix);

// Folder, one backslash (none added when the folder already ends in one), name.
std::string JoinPath(std::string_view folder, std::string_view name);
std::wstring JoinPath(std::wstring_view folder, std::wstring_view name);

// The part after the last "\" or "/".
std::string_view FileNamePart(std::string_view path);
// Everything after the last dot of the file name part; empty when none.
std::string_view ExtensionPart(std::string_view path);

}  // namespace base
