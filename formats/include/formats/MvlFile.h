#pragma once
// The player's own playlist file (.mvl): a header line, then per unit an optional info line
// (duration and title) and a record line of "|"-separated numbers and the entry text.
#include <string>
#include <string_view>

#include "formats/PlainFile.h"
#include "formats/ReadBuffer.h"

// One entry as the parser returns it.
struct MVL_ENTRY_INFO {
    int unitId = 0;
    int parentId = 0;
    int expanded = 1;
    int kindSum = 0;     // source kind + node kind
    int formMarker = 0;  // 0 none, 1 wide path, 3/4 online info, 5 favourite folder
    std::string duration;  // kept as text, as in the info line
    std::string title;
    std::string text;       // path; wide path in the system code page; unscrambled online info
    std::wstring widePath;  // form marker 1: the path exactly as stored
};

// One entry as the parser finds it, without a copy: views into the bytes read, good until the
// file is opened again or goes. The text is as stored; DecodeEntry makes the entry ReadEntry
// gives.
struct MVL_ENTRY_VIEW {
    int unitId = 0;
    int parentId = 0;
    int expanded = 1;
    int kindSum = 0;
    int formMarker = 0;
    std::string_view duration;
    std::string_view title;
    std::string_view raw;  // form marker 1: the UTF-16 bytes; 3 and 4: scrambled; else the path
};

class CMvlFile : public CPlainFile {
public:
    static constexpr char kTag[] = "<MAVRIN_PL>";
    static constexpr char kInfoTag[] = "<MAVRIN_INF>";
    static constexpr char kVersion[] = "1.2";
    // Scrambles online info; the host's loader reads these files with the same two bytes.
    static constexpr unsigned char kScrambleKey[2] = {0xA7, 0xC3};
    // The format's line limit is 540 bytes; our own reader takes longer lines up to this bound
    // so that a long path or title survives a save and reload.
    static constexpr size_t kMaxLine = 256 * 1024;
    static constexpr uint64_t kMaxFileBytes = 256u << 20;

    // Writing. The file is written aside and replaces `path` when the object is closed or
    // destroyed (so close it before changing the saved file's attributes or access), unless a
    // write failed: then the previous file stays as it was.
    int WriteHeader(std::string_view path);
    int WriteHeader(std::wstring_view path);
    // keepTitle: a duration of 0 still writes the info line ("0," and the title), so that the
    // name of a unit whose tags cannot be read (a stream, a missing file) survives; readers take
    // 0 as "not yet known".
    int WriteFileEntry(int duration, std::string_view title, std::string_view path, int unitId, int parentId,
                       int expanded, int kindSum, int formMarker, bool keepTitle = false);
    // A code unit U+0A0D would put the bytes CR LF into the line: it is written as U+FDD0 U+FDD1,
    // and U+FDD0 itself as U+FDD0 U+FDD0 (U+FDD0 is a noncharacter, never in a real name).
    int WriteWideEntry(int duration, std::string_view title, std::wstring_view widePath, int unitId,
                       int parentId, int expanded, int kindSum, bool keepTitle = false);
    // Scrambles `onlineInfo` in place, as the save flow expects; `path` is only tested for
    // being empty.
    void WriteOnlineEntry(std::string& onlineInfo, std::string_view path, int unitId, int parentId, int expanded,
                          int kindSum, int sourceKind);

    // Reading.
    int OpenForRead(std::string_view path);
    int OpenForRead(std::wstring_view path);
    int ReadEntry(MVL_ENTRY_INFO& entry);
    // ReadEntry without copying the texts (a long list's reader keeps no string an entry).
    int ReadEntryView(MVL_ENTRY_VIEW& entry);
    static void DecodeEntry(const MVL_ENTRY_VIEW& view, MVL_ENTRY_INFO& entry);
    const std::string& GetVersion() const { return version_; }
    double GetVersionValue() const;

    static void Scramble(std::string& text);

private:
    void WriteInfoLine(int duration, std::string_view title, bool keepTitle);
    int ParseNext(MVL_ENTRY_VIEW& entry);
    static bool ParseRecord(std::string_view bytes, MVL_ENTRY_VIEW& entry, size_t& consumed);

    CReadBuffer buffer_;
    std::string version_;
    std::string line_;  // the entry being written
};
