/*
 * Turns playlist bytes into wide text and back. DecodeText settles on one encoding, from a byte
 * order mark first and the caller's hint second, reports it, and hands the bytes to the matching
 * decoder. EncodeText goes the other way and can report that the system code page lacked a
 * character, which is all FitsSystemCodePage asks of it. Conversions through the platform run
 * twice, once to measure and once to fill.
 */
#include "formats/PlaylistText.h"

#include <algorithm>

#include <climits>

namespace formats {
namespace {

std::wstring Decode(std::string_view bytes, UINT codePage) {
    std::wstring out;
    // The platform call takes an int length and fails on zero, so both cases end here with empty
    // text.
    if (bytes.empty() || bytes.size() > INT_MAX) return out;
    // With no flags, malformed bytes don't fail the call. The explicit length means no terminator
    // is counted, so n is the exact size of the result.
    int n = ::MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0) return out;
    out.resize(static_cast<size_t>(n));
    ::MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
    return out;
}

std::wstring DecodeUtf16(std::string_view bytes, bool bigEndian) {
    // An odd last byte is dropped: 5 bytes give 2 units.
    std::wstring out(bytes.size() / 2, L'\0');
    for (size_t i = 0; i < out.size(); ++i) {
        // Without the unsigned casts, bytes from 0x80 up would sign-extend and spoil the other
        // half. The bytes 41 00 give 0x0041 in little-endian order and 0x4100 in big-endian order.
        unsigned first = static_cast<unsigned char>(bytes[2 * i]), second = static_cast<unsigned char>(bytes[2 * i + 1]);
        out[i] = static_cast<wchar_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
    }
    return out;
}

bool IsAscii(std::string_view bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    // Answered here because the platform call returns 0 for zero length, which would read as
    // invalid.
    if (bytes.empty()) return true;
    if (bytes.size() > INT_MAX) return false;
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                 nullptr, 0) > 0;
}

// Pure ASCII is valid UTF-8 but says nothing about which encoding was meant, so it doesn't count
// as a sign of UTF-8.
bool LooksLikeUtf8(std::string_view bytes) { return !IsAscii(bytes) && IsValidUtf8(bytes); }

std::wstring DecodeText(std::string_view bytes, TextHint hint, TextEncoding* found) {
    TextEncoding encoding = TextEncoding::kSystem;
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        // This mark goes now, while the UTF-16 marks stay on until the switch below cuts two
        // bytes.
        bytes.remove_prefix(3);
        encoding = TextEncoding::kUtf8;
    } else if (bytes.starts_with("\xFF\xFE")) {
        encoding = TextEncoding::kUtf16Le;
    } else if (bytes.starts_with("\xFE\xFF")) {
        encoding = TextEncoding::kUtf16Be;
    } else if (hint == TextHint::kUtf8 || (hint == TextHint::kGuess && LooksLikeUtf8(bytes))) {
        encoding = TextEncoding::kUtf8;
    }
    if (found) *found = encoding;
    switch (encoding) {
    case TextEncoding::kUtf8: return Decode(bytes, CP_UTF8);
    case TextEncoding::kUtf16Le: return DecodeUtf16(bytes.substr(2), false);
    case TextEncoding::kUtf16Be: return DecodeUtf16(bytes.substr(2), true);
    default: return Decode(bytes, CP_ACP);
    }
}

std::string EncodeText(std::wstring_view text, TextEncoding encoding, bool* lossy) {
    if (lossy) *lossy = false;
    std::string out;
    // A UTF-16 unit needs at most 3 bytes in UTF-8, so a quarter of INT_MAX keeps the byte count
    // within an int.
    if (text.empty() || text.size() > INT_MAX / 4) return out;
    // ASCII text is the same bytes in either encoding, and the platform's conversion takes its
    // slow path for every character of a double-byte system code page under Wine.
    if (std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x80; })) {
        out.resize(text.size());
        std::transform(text.begin(), text.end(), out.begin(), [](wchar_t c) { return static_cast<char>(c); });
        return out;
    }
    const UINT codePage = encoding == TextEncoding::kUtf8 ? CP_UTF8 : CP_ACP;
    // Best-fit mappings would turn a name into another name; the default character is honest.
    const DWORD flags = codePage == CP_ACP ? WC_NO_BEST_FIT_CHARS : 0;
    BOOL usedDefault = FALSE;
    // The platform rejects a used-default pointer for UTF-8, so only the system code page passes
    // one.
    BOOL* used = codePage == CP_ACP ? &usedDefault : nullptr;
    int n = ::WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                  nullptr);
    if (n <= 0) {
        // Marks the empty result as a failure, since empty input also returns empty but is not
        // lossy.
        if (lossy) *lossy = true;
        return out;
    }
    out.resize(static_cast<size_t>(n));
    ::WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, used);
    if (lossy) *lossy = usedDefault != FALSE;
    return out;
}

bool FitsSystemCodePage(std::wstring_view text) {
    bool lossy = false;
    EncodeText(text, TextEncoding::kSystem, &lossy);
    return !lossy;
}

}  // namespace formats
