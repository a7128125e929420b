#pragma once
// Reads a file at offsets through a small cache. Reads past the end come back short, never
// beyond the file; sizes taken from a file are checked against size() by the parsers.
#include <windows.h>

#include <cstdint>
#include <string>

#include "ByteReader.h"
#include "base/Handles.h"

namespace tags {

class FileReader {
public:
    // Opens a regular file for reading, sharing it with writers; false for folders and errors.
    bool Open(const std::wstring& path);
    bool IsOpen() const { return static_cast<bool>(file_); }
    void Close() { file_.reset(); }

    uint64_t size() const { return size_; }
    FILETIME LastWrite() const { return last_write_; }

    // Up to n bytes at offset; fewer at the end of the file.
    Bytes Read(uint64_t offset, size_t n);
    // Exactly n bytes at offset into dst; false when the file ends first.
    bool ReadExact(uint64_t offset, void* dst, size_t n);

private:
    size_t ReadDirect(uint64_t offset, void* dst, size_t n);

    base::UniqueHandle file_;
    uint64_t size_ = 0;
    FILETIME last_write_{};
    Bytes cache_;
    uint64_t cache_offset_ = 0;
};

// A replacement file written beside the original and moved over it on Commit. Dropped
// without Commit, the partial file is deleted and the original stays untouched.
class AtomicFile {
public:
    ~AtomicFile();
    bool Create(const std::wstring& target);
    bool Write(ByteSpan data);
    // Copies length bytes of `source` from offset.
    bool CopyFrom(FileReader& source, uint64_t offset, uint64_t length);
    uint64_t written() const { return written_; }
    bool Commit();

private:
    void Discard();

    std::wstring target_;
    std::wstring temp_;
    base::UniqueHandle file_;
    uint64_t written_ = 0;
    bool failed_ = false;
};

}  // namespace tags
