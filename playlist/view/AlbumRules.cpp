#include "AlbumRules.h"

#include <algorithm>

#include "base/Text.h"

namespace playlist_view {

namespace {

constexpr char kKeptInArchive[] =
    "*.mp3;*.wav;*.ogg;*.wma;*.mpga;*.asf;*.mod;*.s3m;*.fla;*.flac;*.ape;*.cda;*.qzp;*.zip;*.sab;*.mvl;*.m3u;*.pls;"
    "*.rar;*.lnk;";

}  // namespace

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    // ASCII only: the second byte of a double-byte character may look like a capital letter.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::string AlbumTargetFolder(std::string_view tempFolder, std::string_view albumPath) {
    std::string_view name = base::FileNamePart(albumPath);
    std::string title(name.substr(0, std::min(name.rfind('.'), name.size())));
    // Only the album's own name loses its spaces: the temporary folder is where it is.
    title.erase(std::remove(title.begin(), title.end(), ' '), title.end());
    return base::JoinPath(base::JoinPath(tempFolder, "MavrinAlbum"), title);
}

std::vector<std::string> AlbumPageEntries(std::string_view listing) {
    std::vector<std::string> entries;
    for (size_t bar; (bar = listing.find('|')) != std::string_view::npos; listing.remove_prefix(bar + 1)) {
        std::string_view entry = listing.substr(0, bar);
        entry = entry.substr(0, std::min(entry.find('/'), entry.size()));
        size_t dot = entry.rfind('.');
        if (dot != std::string_view::npos && dot + 1 < entry.size() &&
            std::string_view(kKeptInArchive).find(LowerAscii(entry.substr(dot + 1))) != std::string_view::npos)
            continue;
        // Every entry of a folder cuts to the folder's name; one extraction brings them all.
        if (!entry.empty() && std::find(entries.begin(), entries.end(), entry) == entries.end())
            entries.emplace_back(entry);
    }
    return entries;
}

}  // namespace playlist_view
