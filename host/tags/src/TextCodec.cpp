/*
 * Converts tag bytes to UTF-16 and back, and provides small text tests and cuts for tag values.
 * The decoders stop at the first zero character, so padding and anything after a terminator are
 * dropped. Code page conversions use CP_ACP, so their result depends on the system setting.
 */
#include "TextCodec.h"

#include <windows.h>

#include "base/Text.h"

namespace tags {

namespace {
std::string_view AsChars(ByteSpan bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

std::wstring FromUtf16(ByteSpan bytes, bool big_endian) {
    std::wstring out;
    out.reserve(bytes.size() / 2);
    // A last odd byte is ignored.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        wchar_t c = big_endian ? wchar_t((bytes[i] << 8) | bytes[i + 1]) : wchar_t(bytes[i] | (bytes[i + 1] << 8));
        if (c == 0) break;
        out.push_back(c);
    }
    return out;
}
}  // namespace

std::wstring FromAnsi(ByteSpan bytes) { return base::ToWide(AsChars(UntilNul(bytes)), CP_ACP); }
std::wstring FromUtf8(ByteSpan bytes) { return base::ToWide(AsChars(UntilNul(bytes)), CP_UTF8); }
std::wstring FromUtf16LE(ByteSpan bytes) { return FromUtf16(bytes, false); }
std::wstring FromUtf16BE(ByteSpan bytes) { return FromUtf16(bytes, true); }

std::wstring FromUtf16Bom(ByteSpan bytes) {
    if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return FromUtf16(bytes.subspan(2), true);
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return FromUtf16(bytes.subspan(2), false);
    return FromUtf16(bytes, false);
}

std::wstring FromUnknown8Bit(ByteSpan bytes) {
    bytes = UntilNul(bytes);
    return IsValidUtf8(bytes) ? FromUtf8(bytes) : FromAnsi(bytes);
}

std::string ToUtf8(std::wstring_view text) { return base::ToAnsi(text, CP_UTF8); }
std::string ToAnsi(std::wstring_view text) { return base::ToAnsi(text, CP_ACP); }
std::wstring AnsiToWide(std::string_view text) { return base::ToWide(text, CP_ACP); }

Bytes ToUtf16LE(std::wstring_view text) {
    Bytes out;
    out.reserve(text.size() * 2);
    for (wchar_t c : text) {
        out.push_back(uint8_t(c));
        out.push_back(uint8_t(c >> 8));
    }
    return out;
}

bool IsAscii(std::wstring_view text) {
    for (wchar_t c : text)
        if (c >= 0x80) return false;
    return true;
}

// Pure ASCII and empty input return false, because true means that at least one multibyte
// character speaks for UTF-8; FromUnknown8Bit then uses the system code page.
bool IsValidUtf8(ByteSpan bytes) {
    bool any_multibyte = false;
    for (size_t i = 0; i < bytes.size();) {
        uint8_t c = bytes[i];
        // Number of continuation bytes announced by the lead byte: 0xEA gives 2. The value 9 marks
        // a byte that cannot start a character.
        size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
        // Lead bytes 0xC0 and 0xC1 would only encode ASCII in two bytes, and a sequence cut off by
        // the end of the data is refused too.
        if (extra == 9 || (extra == 1 && c < 0xC2) || i + extra >= bytes.size() + (extra ? 0 : 1)) return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((bytes[i + k] & 0xC0) != 0x80) return false;
        any_multibyte |= extra > 0;
        i += extra + 1;
    }
    return any_multibyte;
}

std::string TruncateAnsi(std::string text, size_t max) {
    if (text.size() <= max) return text;
    // Walks from the start because a trail byte cannot be told from a single character by itself.
    // With two double-byte characters and max 3, i stops at 2.
    size_t i = 0;
    while (i < max) {
        size_t step = ::IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(text[i])) ? 2 : 1;
        if (i + step > max) break;
        i += step;
    }
    text.resize(i);
    return text;
}

ByteSpan UntilNul(ByteSpan bytes) {
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == 0) return bytes.first(i);
    return bytes;
}

std::wstring Trimmed(std::wstring_view text) {
    // 0x3000 is the ideographic space common in East Asian text.
    auto blank = [](wchar_t c) { return c == 0 || c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == 0x3000; };
    size_t b = 0, e = text.size();
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    return std::wstring(text.substr(b, e - b));
}

bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Only a to z are folded, so other bytes must match exactly, whatever the locale.
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        if (y >= 'a' && y <= 'z') y = char(y - 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace tags
