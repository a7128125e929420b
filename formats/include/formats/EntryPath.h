#pragma once
// What an entry of an M3U or PLS list names, as a path the platform can open: lists from other
// players hold file:// URIs, forward slashes, paths rooted without a drive and paths relative
// to the list's folder.
#include <cstddef>
#include <string>
#include <string_view>

namespace formats {

// The longest path the platform's wide file functions take, and the longest name in a path.
constexpr size_t kMaxPathChars = 32767 - 8;  // room for the "\\?\UNC\" prefix
constexpr size_t kMaxNameChars = 255;

// "scheme://" with a scheme of letters, digits, "+", "-" or "."; a drive letter is no scheme.
bool IsUrl(std::string_view text);
bool IsUrl(std::wstring_view text);

// The entry as a full, normalised path (or a URL other than file://, unchanged). `listPath` is
// the full path of the list the entry is in. Empty when the entry is empty or names nothing any
// file system could open (too long, a name over 255 characters, control characters).
std::wstring ResolveEntryPath(std::wstring_view entry, std::wstring_view listPath);

// A file:// URI as a local path (not yet resolved against a list); empty when it is not one.
std::wstring FileUriToPath(std::wstring_view uri);

}  // namespace formats
