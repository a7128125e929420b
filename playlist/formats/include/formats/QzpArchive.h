#pragma once
// The archive library (QzpMain.dll), loaded at run time by file name: lists an archive's
// entries and extracts chosen entries into a folder. One object per use, on the caller's stack.
#include <windows.h>

#include <string>
#include <string_view>

#include "QzpMain.h"
#include "base/Handles.h"

class CQzpArchive {
public:
    CQzpArchive() = default;
    CQzpArchive(const CQzpArchive&) = delete;
    CQzpArchive& operator=(const CQzpArchive&) = delete;
    ~CQzpArchive() { Unload(); }

    // 1 when the library is loaded, initialised and can extract. Called while a library is
    // held, it lets that one go and returns 0.
    int Load();
    // Every entry name followed by "|"; empty when the library or the archive cannot be read.
    std::string ListEntries(std::string_view archivePath);
    // Extracts `entryName` (every entry when null) into `targetFolder`; 0 only when no library
    // that can extract is held. Whether the library succeeded is not reported.
    int ExtractEntry(std::string_view archivePath, std::string_view targetFolder, DWORD option, const char* entryName);
    void Unload();

    // The record every Load hands to the library's initialisation.
    static const QZP_CALLBACKS& Callbacks();

private:
    using ExtractFn = int (*)(const QZP_EXTRACT_REQUEST*);
    using ListFn = const char* (*)(const char*);

    base::UniqueModule library_;
    ExtractFn extract_ = nullptr;
};
