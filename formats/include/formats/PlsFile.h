#pragma once
// PLS playlists through the platform's INI-file functions: section "playlist" with
// "File1" ... "FileN" and "NumberOfEntries".
#include <string>
#include <string_view>

#include "formats/M3uFile.h"

class CPlsFile {
public:
    CPlsFile() = default;
    ~CPlsFile();
    CPlsFile(const CPlsFile&) = delete;
    CPlsFile& operator=(const CPlsFile&) = delete;

    // Writing: SetFileName, WriteEntry(1, ...), WriteEntry(2, ...) ..., WriteCount. The entries go
    // to a copy beside the file whose "playlist" section starts empty, so that no key of an older,
    // longer list survives; WriteCount puts the copy in place. Other sections are kept.
    void SetFileName(std::string_view path);
    void WriteEntry(int number, std::string_view path);
    // True when the finished copy replaced the file.
    bool WriteCount(int count);

    // Reading: the number of entries (0 when missing), then each entry by its number.
    int ReadCount(std::string_view path);
    int ReadEntry(int number, M3U_ENTRY_INFO& entry);

    static constexpr char kSection[] = "playlist";

private:
    bool BeginWrite();
    void WriteKey(const std::string& key, const std::string& value);
    void DropAside();
    std::string ReadValue(const std::string& key) const;

    std::string fileName_;
    std::string aside_;  // the copy being written
    bool failed_ = false;
};
