#pragma once
// Reads a ZIP archive: the central directory, checked against the file, and the entries'
// data, stored or deflated, with their check sums.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/Handles.h"

struct ZIP_ENTRY {
    std::string name;       // system code page
    std::wstring wideName;  // as the file system gets it
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t crc = 0;
    uint32_t packedSize = 0;
    uint32_t size = 0;
    uint32_t headerOffset = 0;
    uint16_t dosTime = 0;
    uint16_t dosDate = 0;
    bool IsFolder() const { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }
};

class ZipArchive {
public:
    static constexpr uint16_t kFlagEncrypted = 0x0001;
    static constexpr uint16_t kFlagUtf8 = 0x0800;

    // 0 when the file is missing or its central directory is damaged.
    int Open(const std::wstring& path);
    const std::vector<ZIP_ENTRY>& Entries() const { return entries_; }

    // Writes the entry's data to `file`; 0 on damaged data, a check sum or size mismatch, or an
    // entry kind not handled (encrypted, other methods).
    int ExtractTo(const ZIP_ENTRY& entry, HANDLE file);

private:
    bool ReadAt(uint64_t offset, void* buffer, size_t size);
    bool ReadCentralDirectory(uint64_t offset, uint32_t size, uint32_t count);
    // Where the entry's data begins, checked against the local header; 0 when damaged.
    uint64_t DataOffset(const ZIP_ENTRY& entry);

    base::UniqueHandle file_;
    uint64_t fileSize_ = 0;
    uint64_t directoryOffset_ = 0;  // entry data lies before it
    std::vector<ZIP_ENTRY> entries_;
};
