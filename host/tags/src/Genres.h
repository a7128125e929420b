#pragma once
// The numbered genre list of ID3v1 (and of "(n)" references in ID3v2 genre frames).
#include <string>

namespace tags {

// The genre's name, or "" for a number outside the list.
std::wstring GenreName(int number);
// The genre's number (names compared ignoring case), or 255 when it has none.
int GenreNumber(const std::wstring& name);
// ID3v2 genre text to a plain name: "(17)", "(17)Rock", "17" and "(RX)" are resolved.
std::wstring ResolveId3Genre(const std::wstring& text);

}  // namespace tags
