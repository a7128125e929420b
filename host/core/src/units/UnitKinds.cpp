#include "units/UnitKinds.h"

#include "roDivuzi.h"

namespace rodivuzi {
namespace {

// The extension in ASCII lower case; empty when there is none or it is longer than any kind's.
std::wstring LowerExtension(std::wstring_view path) {
    size_t slash = path.find_last_of(L"\\/");
    std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of(L'.');
    if (dot == std::wstring_view::npos || name.size() - dot > 5) return {};
    std::wstring ext(name.substr(dot + 1));
    for (wchar_t& c : ext)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return ext;
}

struct KindEntry {
    const wchar_t* extension;
    int imageKind;
    int sourceKind;
    bool keepExtension;
};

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

}  // namespace

FileKind KindOfFile(std::wstring_view path) {
    std::wstring ext = LowerExtension(path);
    for (const KindEntry& entry : kKinds)
        if (ext == entry.extension) return {true, entry.imageKind, entry.sourceKind, entry.keepExtension};
    return {};
}

bool IsPlaylistFile(std::wstring_view path) {
    std::wstring ext = LowerExtension(path);
    return ext == L"mvl" || ext == L"m3u" || ext == L"m3u8" || ext == L"pls";
}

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

std::wstring TitleFromPath(std::wstring_view path, bool keepExtension) {
    size_t slash = path.find_last_of(L"\\/");
    std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
    if (!keepExtension) {
        size_t dot = name.find_last_of(L'.');
        if (dot != std::wstring_view::npos && dot > 0) name = name.substr(0, dot);
    }
    return std::wstring(name);
}

}  // namespace rodivuzi
