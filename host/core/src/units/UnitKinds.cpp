/*
 * Sorts paths into kinds by their extension alone, without touching the disk, and cuts titles out
 * of paths and host names out of URLs. Templates over the character type give the wide and narrow
 * entry points the same rules.
 */
#include "units/UnitKinds.h"

#include <type_traits>

#include "roDivuzi.h"

namespace rodivuzi {
namespace {

// The extension in ASCII lower case, as wide characters; empty when there is none or it is
// longer than any kind's.
template <typename Char>
std::wstring LowerExtension(std::basic_string_view<Char> path) {
    const Char separators[] = {Char('\\'), Char('/'), Char(0)};
    size_t slash = path.find_last_of(separators);
    std::basic_string_view<Char> name = slash == std::basic_string_view<Char>::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of(Char('.'));
    // The count includes the dot, so four characters is the longest extension: ".flac" counts 5
    // and passes, ".mpega" counts 6 and is refused. A longer entry in kKinds would need a higher
    // limit.
    if (dot == std::basic_string_view<Char>::npos || name.size() - dot > 5) return {};
    std::wstring ext;
    for (Char c : name.substr(dot + 1)) {
        // Going through the unsigned type keeps a narrow byte such as 0xE9 at 0x00E9 instead of
        // sign-extending it.
        wchar_t w = static_cast<wchar_t>(static_cast<std::make_unsigned_t<Char>>(c));
        ext.push_back(w >= L'A' && w <= L'Z' ? static_cast<wchar_t>(w - L'A' + L'a') : w);
    }
    return ext;
}

struct KindEntry {
    const wchar_t* extension;
    int imageKind;
    int sourceKind;
    bool keepExtension;
};

// Extensions are compared exactly with LowerExtension's result, so they must be in lower case and
// without the dot.
constexpr KindEntry kKinds[] = {
    {L"mp3", kImageMp3, kSourceLocal, false},  {L"mp2", kImageMp3, kSourceLocal, false},
    {L"mpga", kImageMp3, kSourceLocal, false}, {L"wav", kImageWav, kSourceLocal, false},
    {L"ogg", kImageOgg, kSourceLocal, false},  {L"cda", kImageAudioCd, kSourceLocal, false},
    {L"wma", kImageWma, kSourceLocal, false},  {L"asf", kImageAsf, kSourceLocal, false},
    {L"flac", kImageUnlabelled, kSourceLocal, false}, {L"fla", kImageUnlabelled, kSourceLocal, false},
    {L"ape", kImageUnlabelled, kSourceLocal, false},  {L"mod", kImageUnlabelled, kSourceLocal, false},
    {L"s3m", kImageUnlabelled, kSourceLocal, false},
    {L"zip", kImageArchive, kSourceArchive, true}, {L"rar", kImageArchive, kSourceArchive, true},
    {L"qzp", kImageArchive, kSourceArchive, true}, {L"sab", kImageAlbum, kSourceArchive, true},
};

template <typename Char>
FileKind KindOf(std::basic_string_view<Char> path) {
    std::wstring ext = LowerExtension(path);
    for (const KindEntry& entry : kKinds)
        if (ext == entry.extension) return {true, entry.imageKind, entry.sourceKind, entry.keepExtension};
    return {};
}

}  // namespace

FileKind KindOfFile(std::wstring_view path) { return KindOf(path); }

FileKind KindOfAsciiFile(std::string_view path) { return KindOf(path); }

// None of these extensions is in kKinds, so KindOfFile gives a playlist its default result.
bool IsPlaylistFile(std::wstring_view path) {
    std::wstring ext = LowerExtension(path);
    return ext == L"mvl" || ext == L"m3u" || ext == L"m3u8" || ext == L"pls";
}

// Returns an empty string without "://". User info goes before the port is cut, as it may hold a
// colon itself: "u:p@host:80" becomes "host:80", then "host". A bracketed literal is handled
// before the colon search for the same reason: "[a:b]:80" gives "a:b".
std::string UrlHost(std::string_view url) {
    size_t start = url.find("://");
    if (start == std::string_view::npos) return {};
    start += 3;
    size_t end = url.find_first_of("/?#", start);
    std::string_view host = url.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (size_t at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);  // user info
    if (!host.empty() && host.front() == '[') {  // IPv6 literal
        size_t close = host.find(']');
        return std::string(host.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    }
    if (size_t colon = host.find(':'); colon != std::string_view::npos) host = host.substr(0, colon);
    return std::string(host);
}

namespace {

template <typename Char>
std::basic_string_view<Char> TitlePart(std::basic_string_view<Char> path, bool keepExtension) {
    const Char separators[] = {Char('\\'), Char('/'), Char(0)};
    size_t slash = path.find_last_of(separators);
    std::basic_string_view<Char> name = slash == std::basic_string_view<Char>::npos ? path : path.substr(slash + 1);
    if (!keepExtension) {
        size_t dot = name.find_last_of(Char('.'));
        // Only the last dot counts, so "a.b.mp3" gives "a.b"; a name that merely starts with a
        // dot, like ".mp3", stays whole instead of becoming empty.
        if (dot != std::basic_string_view<Char>::npos && dot > 0) name = name.substr(0, dot);
    }
    return name;
}

}  // namespace

std::wstring TitleFromPath(std::wstring_view path, bool keepExtension) {
    return std::wstring(TitlePart(path, keepExtension));
}

// The result points into the caller's text and is valid only as long as that is; the wide version
// returns a copy.
std::string_view TitleFromAsciiPath(std::string_view path, bool keepExtension) {
    return TitlePart(path, keepExtension);
}

}  // namespace rodivuzi
