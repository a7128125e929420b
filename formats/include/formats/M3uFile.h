#pragma once
// Extended M3U, as exchanged with other players: "#EXTM3U", then per entry an "#EXTINF:" line
// with duration and title, and the path line. M3U8 is the same in UTF-8.
#include <string>
#include <string_view>

#include "formats/PlainFile.h"
#include "formats/PlaylistText.h"

// One entry of an M3U or PLS file, as the list holds it (the path not yet resolved).
struct M3U_ENTRY_INFO {
    int duration = -1;  // -1: unknown, or the entry had no info line
    std::wstring title;
    std::wstring path;
};

class CM3uFile : public CPlainFile {
public:
    ~CM3uFile() override;

    // Lists larger than this are refused (a list of a million entries is far smaller).
    static constexpr uint64_t kMaxFileBytes = 256u << 20;

    // Writing: the system code page (.m3u), or UTF-8 (.m3u8). Written aside; replaces `path`
    // when the object is closed or destroyed, unless a write failed.
    int WriteHeader(std::string_view path);
    int WriteHeader(std::wstring_view path, bool utf8);
    // Title and 8-bit path in the system code page. The info line when duration >= 0, and in
    // UTF-8 also for an unknown duration (-1) when there is a title. Returns the path's length;
    // 0 for an empty path, when the file could not be written, or when the system code page
    // cannot hold the wide path (nothing written then; see LostEntries).
    int WriteEntry(int duration, std::string_view title, std::string_view path);
    int WriteEntry(int duration, std::string_view title, std::wstring_view path);
    int LostEntries() const { return lost_; }
    // Puts the written list in place. A system code page list whose bytes would read as UTF-8
    // gets "#EXTENC:CP<n>" as its second line, so that no reader need guess.
    bool Close() override;

    // Reading: with or without "#EXTM3U"; lines end in CR LF, LF or CR, the last one needs no
    // line end; "#" lines other than "#EXTINF:" are skipped. A name ending in ".m3u8" is read
    // as UTF-8; other files as "#EXTENC:" in their first lines says (UTF-8 or the system code
    // page), else as PlaylistText decides.
    int OpenForRead(std::string_view path);
    int OpenForRead(std::wstring_view path);
    int ReadEntry(M3U_ENTRY_INFO& entry);
    formats::TextEncoding Encoding() const { return encoding_; }

private:
    bool NextLine(std::wstring_view& line);
    // ascii: the caller knows the bytes are ASCII.
    bool Put(std::string_view bytes, bool ascii = false);

    std::wstring text_;
    size_t at_ = 0;
    formats::TextEncoding encoding_ = formats::TextEncoding::kSystem;
    bool utf8Out_ = false;
    std::string systemText_;  // a system code page list is kept until Close
    std::string line_;        // the entry being written
    bool keeping_ = false;
    bool keptAscii_ = true;  // every byte kept so far is ASCII
    int lost_ = 0;
};
