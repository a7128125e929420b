#pragma once
// Conversions between the encodings tags use and the UTF-16 text the parsers keep internally.
// The 8-bit system code page (949) is what "Latin-1" tags of Korean files really hold.
#include <string>
#include <string_view>

#include "ByteReader.h"

namespace tags {

std::wstring FromAnsi(ByteSpan bytes);
std::wstring FromUtf8(ByteSpan bytes);
std::wstring FromUtf16LE(ByteSpan bytes);
std::wstring FromUtf16BE(ByteSpan bytes);
// UTF-16 with an optional byte order mark (little-endian without one).
std::wstring FromUtf16Bom(ByteSpan bytes);
// UTF-8 when the bytes are valid UTF-8 with non-ASCII characters, else the system code page:
// for formats whose tags carry no declared encoding.
std::wstring FromUnknown8Bit(ByteSpan bytes);

std::string ToUtf8(std::wstring_view text);
std::string ToAnsi(std::wstring_view text);
Bytes ToUtf16LE(std::wstring_view text);
std::wstring AnsiToWide(std::string_view text);

bool IsAscii(std::wstring_view text);
bool IsValidUtf8(ByteSpan bytes);
// The system code page text cut to at most max bytes, never inside a double-byte character.
std::string TruncateAnsi(std::string text, size_t max);
// Bytes up to the first zero.
ByteSpan UntilNul(ByteSpan bytes);
// Without leading and trailing white space and zeros.
std::wstring Trimmed(std::wstring_view text);
bool EqualsNoCaseAscii(std::string_view a, std::string_view b);

inline ByteSpan AsBytes(std::string_view s) { return ByteSpan(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

}  // namespace tags
