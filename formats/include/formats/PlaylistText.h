#pragma once
// The text of M3U and PLS files: other players write UTF-8 (with or without a byte-order mark),
// ours and older Windows players the system code page. Files are decoded whole, once.
#include <windows.h>

#include <string>
#include <string_view>

namespace formats {

enum class TextEncoding {
    kSystem,   // the system's 8-bit code page
    kUtf8,
    kUtf16Le,  // only with its byte-order mark
    kUtf16Be,
};

// What is known of a file's text before its bytes are looked at.
enum class TextHint {
    kGuess,   // UTF-8 when the bytes are valid UTF-8 and not plain ASCII, else the system code page
    kUtf8,    // .m3u8, or a list that says so
    kSystem,  // a list that names the system code page
};

// A byte-order mark decides; without one, the hint. `found` (optional) receives the encoding
// used.
std::wstring DecodeText(std::string_view bytes, TextHint hint, TextEncoding* found = nullptr);
// Whether DecodeText would take these bytes, meant in the system code page, for UTF-8.
bool LooksLikeUtf8(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);

// UTF-8 or the system code page; `lossy` (optional) is set when the code page cannot hold the
// text (the bytes then carry its default character).
std::string EncodeText(std::wstring_view text, TextEncoding encoding, bool* lossy = nullptr);
bool FitsSystemCodePage(std::wstring_view text);

}  // namespace formats
