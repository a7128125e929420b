#pragma once
// PLS playlists: an INI file whose section "playlist" holds "File1" ... "FileN", optionally
// "TitleN" and "LengthN", then "NumberOfEntries" (and "Version=2"). Read and written in one
// pass over the whole file, with the INI rules of the platform's profile functions (keys and
// section names without regard to case, white space around them and matching quotes around a
// value dropped, the first of two equal keys wins).
#include <string>
#include <string_view>
#include <vector>

#include "formats/M3uFile.h"

class CPlsFile {
public:
    static constexpr char kSection[] = "playlist";

    // Writing: SetFileName, WriteEntry(1, ...), WriteEntry(2, ...) ..., WriteCount. Nothing is
    // written before WriteCount, which puts the finished file in place of the old one: other
    // sections are kept, the "playlist" section is written afresh at the end (as deleting and
    // rewriting it through the profile functions would), so no key of an older, longer list
    // survives. The text is in the system code page, or UTF-8 when an entry needs it or the old
    // file was UTF-8.
    void SetFileName(std::string_view path);
    void SetFileName(std::wstring_view path);
    void WriteEntry(int number, std::string_view path);
    // With the version 2 keys: "TitleN" (8-bit, system code page; none when empty) and
    // "LengthN" (seconds, -1 unknown); WriteCount then adds "Version=2".
    void WriteEntry(int number, std::wstring_view path, std::string_view title, int length);
    // The same with the path in the system code page (no conversion where the file stays in it).
    void WriteEntry(int number, std::string_view path, std::string_view title, int length);
    // Room for this many entries more (a hint: a long list is then built without regrowing).
    void ReserveEntries(size_t count);
    // True when the finished file replaced the old one.
    bool WriteCount(int count);
    // The platform's error when WriteCount failed.
    unsigned long LastError() const { return error_; }

    // Reading: every "FileN" present, in order of N, whatever "NumberOfEntries" says. Returns
    // their number (0 when the file cannot be read); ReadEntry(i, ...) gives the i-th (from 1).
    int ReadCount(std::string_view path);
    int ReadCount(std::wstring_view path);
    int ReadEntry(int number, M3U_ENTRY_INFO& entry);

private:
    // One key of the section: bytes already in the body's encoding, a system code page value,
    // a UTF-16 one (which turns the body UTF-8 when the code page cannot hold it), a length.
    void AppendBytesKey(std::string_view name, int number, std::string_view bytes);
    void AppendKey(std::string_view name, int number, std::string_view value);
    void AppendWideKey(std::string_view name, int number, std::wstring_view value);
    void AppendLength(int number, int length);

    std::wstring fileName_;
    // The section's keys as written so far, in the system code page unless bodyUtf8_; kept as
    // bytes so that a list in the code page is written without a conversion an entry.
    std::string body_;
    bool bodyAscii_ = true;
    bool bodyUtf8_ = false;
    bool version2_ = false;
    std::vector<M3U_ENTRY_INFO> entries_;
    unsigned long error_ = 0;
};
