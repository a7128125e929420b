#pragma once
// Extended M3U, as exchanged with other players: "#EXTM3U", then per entry an "#EXTINF:"
// line with duration and title, and the path line.
#include <string>
#include <string_view>

#include "formats/PlainFile.h"
#include "formats/ReadBuffer.h"

// One entry of an M3U or PLS file.
struct M3U_ENTRY_INFO {
    int duration = -1;  // -1: the entry had no info line
    std::string title;
    std::string path;
};

class CM3uFile : public CPlainFile {
public:
    // Written aside; replaces `path` when the object is closed or destroyed, unless a write failed.
    int WriteHeader(std::string_view path);
    // The info line only when duration >= 0. Returns the path's length; 0 for an empty path or
    // when the file could not be written.
    int WriteEntry(int duration, std::string_view title, std::string_view path);

    int OpenForRead(std::string_view path);
    // Lines may end in CR LF or LF alone; the last line needs no line end.
    int ReadEntry(M3U_ENTRY_INFO& entry);

private:
    bool NextLine(std::string_view& line);

    CReadBuffer buffer_;
    std::string line_;
};
