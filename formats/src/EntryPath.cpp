/*
 * Turns one playlist entry into something that can be opened, in stages: blanks are trimmed, plain
 * drive paths leave early, file: URIs are decoded, other URLs pass through unchanged, and what is
 * left is joined to the list's root or folder. From there paths use backslashes only, so slashes
 * are converted before a root is measured or segments are split. Failure is reported as an empty
 * string throughout. The functions keep no state between calls.
 */
#include "formats/EntryPath.h"

#include <vector>

#include "LineText.h"
#include "formats/PlaylistText.h"

namespace formats {
namespace {

using formats_detail::StartsWithNoCase;

template <typename Char>
bool IsUrlImpl(std::basic_string_view<Char> text) {
    size_t sep = text.find(static_cast<Char>(':'));
    if (sep == std::basic_string_view<Char>::npos || sep < 2) return false;  // "C:" is a drive
    // The length test comes first, so that the two slash positions exist when they are read.
    if (text.size() < sep + 3 || text[sep + 1] != '/' || text[sep + 2] != '/') return false;
    for (size_t i = 0; i < sep; ++i) {
        Char c = text[i];
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && !(i > 0 && other)) return false;
    }
    return true;
}

bool IsDriveLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool HasDrive(std::wstring_view path) { return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent escapes are UTF-8 bytes (RFC 3986); lists written by hand carry raw characters too.
std::wstring PercentDecode(std::wstring_view text) {
    // Raw characters become UTF-8 first, so that they and the escaped bytes form one byte string
    // that is decoded once: "%C3%A9" gives two bytes and then one character.
    std::string bytes = EncodeText(text, TextEncoding::kUtf8);
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        int high = -1, low = -1;
        // A "%" without two hex digits after it stays as it is, so "50%" at the end of a name
        // survives.
        if (bytes[i] == '%' && i + 2 < bytes.size() && (high = HexValue(bytes[i + 1])) >= 0 &&
            (low = HexValue(bytes[i + 2])) >= 0) {
            out.push_back(static_cast<char>(high << 4 | low));
            i += 2;
        } else {
            out.push_back(bytes[i]);
        }
    }
    // Escapes of another code page: read as the system's, as an older list would be.
    return DecodeText(out, IsValidUtf8(out) ? TextHint::kUtf8 : TextHint::kSystem);
}

// Length of the part of a full path that ".." never climbs above: "C:", "\\server\share",
// "\\?\C:", "\\?\UNC\server\share". 0 when the path has no root.
size_t RootLength(std::wstring_view path) {
    if (HasDrive(path)) return 2;
    // Returns the offset just past the given number of parts, without the backslash that follows.
    // For "\\server\share\x", start 2 and two parts give 14. A path that ends sooner is all root.
    auto afterParts = [&](size_t start, int parts) {
        size_t at = start;
        for (int i = 0; i < parts; ++i) {
            size_t next = path.find(L'\\', at);
            if (next == std::wstring_view::npos) return path.size();
            at = next + (i + 1 < parts ? 1 : 0);
        }
        return at;
    };
    if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\")) {
        std::wstring_view rest = path.substr(4);
        if (HasDrive(rest)) return 6;
        if (StartsWithNoCase(rest, L"unc\\")) return afterParts(8, 2);
        return afterParts(4, 1);
    }
    if (path.starts_with(L"\\\\")) return afterParts(2, 2);
    return 0;
}

// Root, then the segments with "." and empty ones dropped and ".." taking one back.
std::wstring Normalise(std::wstring_view root, std::wstring_view rest) {
    std::vector<std::wstring_view> segments;
    size_t at = 0;
    // "<=" lets the last segment through even when it is empty; `at` then passes the end and the
    // loop stops.
    while (at <= rest.size()) {
        size_t end = rest.find(L'\\', at);
        if (end == std::wstring_view::npos) end = rest.size();
        std::wstring_view segment = rest.substr(at, end - at);
        if (segment == L"..") {
            // At the root, ".." has nothing to take back and is ignored: root "C:" with "\..\a"
            // gives "C:\a".
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != L".") {
            segments.push_back(segment);
        }
        at = end + 1;
    }
    std::wstring out(root);
    // A bare root needs its backslash, since "C:" alone means the current folder of that drive.
    if (segments.empty()) return out + L'\\';
    for (std::wstring_view segment : segments) out.append(L"\\").append(segment);
    return out;
}

// "X:\" and names, each after one backslash, none "." or "..": nothing to resolve. Most
// entries of a large list are such paths.
bool IsPlainDrivePath(std::wstring_view path) {
    if (path.size() < 4 || !HasDrive(path) || path[2] != L'\\') return false;
    size_t start = 3;
    // Runs one past the end so that the last name is checked too. A trailing or doubled backslash
    // gives length 0 and sends the path to the full resolution.
    for (size_t i = 3; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != L'\\') {
            if (path[i] == L'/') return false;
            continue;
        }
        const size_t length = i - start;
        if (length == 0 || (length <= 2 && path[start] == L'.' && (length == 1 || path[start + 1] == L'.')))
            return false;
        start = i + 1;
    }
    return true;
}

// Counts characters since the last backslash: a name of 255 passes, the 256th character fails it.
template <typename Path>
bool Openable(const Path& path) {
    if (path.empty() || path.size() > kMaxPathChars) return false;
    size_t nameLength = 0;
    for (wchar_t c : path) {
        if (c < 0x20) return false;
        nameLength = c == L'\\' ? 0 : nameLength + 1;
        if (nameLength > kMaxNameChars) return false;
    }
    return true;
}

}  // namespace

bool IsUrl(std::string_view text) { return IsUrlImpl(text); }
bool IsUrl(std::wstring_view text) { return IsUrlImpl(text); }

std::wstring FileUriToPath(std::wstring_view uri) {
    if (!StartsWithNoCase(uri, L"file:")) return {};
    std::wstring_view rest = uri.substr(5);
    // Cut before decoding, so that an escaped "%23" or "%3F" stays part of the name.
    if (size_t cut = rest.find_first_of(L"?#"); cut != std::wstring_view::npos) rest = rest.substr(0, cut);
    std::wstring host;
    if (rest.starts_with(L"//")) {
        rest.remove_prefix(2);
        size_t slash = rest.find(L'/');
        std::wstring_view authority = rest.substr(0, slash);
        rest = slash == std::wstring_view::npos ? std::wstring_view() : rest.substr(slash);
        if (HasDrive(authority) && authority.size() == 2) {
            host = authority;  // "file://C:/x", a common slip for "file:///C:/x"
        } else if (!authority.empty() && !StartsWithNoCase(authority, L"localhost")) {
            host = L"\\\\" + PercentDecode(authority);
        }
    }
    std::wstring path = PercentDecode(rest);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    // "/C:/x" and the older "/C|/x" are drive paths.
    if (host.empty() && path.size() >= 3 && path[0] == L'\\' && IsDriveLetter(path[1]) &&
        (path[2] == L':' || path[2] == L'|')) {
        // Dropping the leading backslash moves the drive letter to 0 and the ":" or "|" to 1.
        path.erase(0, 1);
        path[1] = L':';
    }
    return host + path;
}

std::wstring ResolveEntryPath(std::wstring_view entry, std::wstring_view listPath) {
    entry = formats_detail::TrimBlanks(entry);
    if (entry.empty()) return {};
    if (IsPlainDrivePath(entry)) return Openable(entry) ? std::wstring(entry) : std::wstring();
    std::wstring path;
    if (StartsWithNoCase(entry, L"file:")) {
        path = FileUriToPath(entry);
    } else if (IsUrl(entry)) {
        std::wstring url(entry);
        for (wchar_t c : url)
            if (c < 0x20) return {};
        return url.size() <= kMaxPathChars ? url : std::wstring();
    } else {
        path = entry;
    }
    if (path.empty() || path.size() > kMaxPathChars) return {};
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    // Windows takes "\\?\" paths literally, so these are checked but not normalised.
    if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\")) return Openable(path) ? path : std::wstring();

    std::wstring list(listPath);
    for (wchar_t& c : list)
        if (c == L'/') c = L'\\';
    const size_t listRoot = RootLength(list);
    std::wstring resolved;
    if (size_t root = RootLength(path); root > 0) {
        resolved = Normalise(std::wstring_view(path).substr(0, root), std::wstring_view(path).substr(root));
    } else if (path.front() == L'\\') {
        // Rooted without a drive: the list's drive (or share).
        resolved = Normalise(std::wstring_view(list).substr(0, listRoot), path);
    } else {
        // For "D:\Lists\a.m3u" the root is 2 long and the last backslash is at 8, so the folder is
        // "\Lists"; the entry "..\b.mp3" then becomes "D:\b.mp3". A last backslash inside the root
        // is ruled out first, as the subtraction would wrap round.
        size_t slash = list.find_last_of(L'\\');
        std::wstring_view folder = slash == std::wstring::npos || slash < listRoot
                                       ? std::wstring_view(list).substr(listRoot)
                                       : std::wstring_view(list).substr(listRoot, slash - listRoot);
        resolved = Normalise(std::wstring_view(list).substr(0, listRoot), std::wstring(folder) + L'\\' + path);
    }
    // Checked again because the list's folder may have made the path too long.
    return Openable(resolved) ? resolved : std::wstring();
}

}  // namespace formats
