#pragma once
// What was learnt from reading files, kept until the files change: a file's stamp (whether it
// exists, its size and last write time) is taken when something is remembered about it, and a
// recollection holds only while the file still has that stamp.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "base/Lock.h"

namespace base {

struct FileStamp {
    bool exists = false;
    uint64_t size = 0;
    uint64_t lastWrite = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of a file named in the system code page (a missing file has exists false).
FileStamp StampOf(const std::string& path);

// A value per file path, kept while the file keeps its stamp. Thread-safe; bounded (when full,
// everything is forgotten and learnt again).
class FileMemory {
public:
    explicit FileMemory(size_t limit = 200000) : limit_(limit) {}
    FileMemory(const FileMemory&) = delete;
    FileMemory& operator=(const FileMemory&) = delete;

    // The value remembered for the path when the file has not changed since; nothing when
    // nothing is remembered (the file is not looked at then) or the file changed (forgotten).
    std::optional<uint32_t> Recall(const std::string& path);
    // Remembers value for the file as it is now.
    void Remember(const std::string& path, uint32_t value);
    void Forget(const std::string& path);
    void Clear();
    size_t size();

private:
    struct Entry {
        FileStamp stamp;
        uint32_t value = 0;
    };
    const size_t limit_;
    CriticalSection lock_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace base
