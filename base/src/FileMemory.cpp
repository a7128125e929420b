/*
 * Remembers one number per file path, together with a stamp of the file's existence, size and last
 * write time. Remember stores the value with a fresh stamp; Recall compares that stamp with the
 * file's present one and drops the entry when they differ. One lock guards the map.
 */
#include "base/FileMemory.h"

#include <windows.h>

namespace base {

FileStamp StampOf(const std::string& path) {
    FileStamp stamp;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.empty() || !::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return stamp;
    stamp.exists = true;
    stamp.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    stamp.lastWrite = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    return stamp;
}

std::optional<uint32_t> FileMemory::Recall(const std::string& path) {
    Entry entry;
    {
        ScopedCriticalSection hold(lock_);
        auto found = entries_.find(path);
        if (found == entries_.end()) return std::nullopt;
        entry = found->second;
    }
    // The file is looked at outside the lock: on a slow share that can take long.
    if (StampOf(path) == entry.stamp) return entry.value;
    Forget(path);
    return std::nullopt;
}

void FileMemory::Remember(const std::string& path, uint32_t value) {
    const FileStamp stamp = StampOf(path);
    try {
        ScopedCriticalSection hold(lock_);
        // A full map is emptied whole rather than trimmed. Replacing the value of a path already
        // in it adds no entry, so that clears nothing.
        if (entries_.size() >= limit_ && !entries_.count(path)) entries_.clear();
        entries_[path] = Entry{stamp, value};
    } catch (...) {
        // Out of memory: the file is simply read again next time.
    }
}

void FileMemory::Forget(const std::string& path) {
    ScopedCriticalSection hold(lock_);
    entries_.erase(path);
}

void FileMemory::Clear() {
    ScopedCriticalSection hold(lock_);
    entries_.clear();
}

size_t FileMemory::size() {
    ScopedCriticalSection hold(lock_);
    return entries_.size();
}

}  // namespace base
