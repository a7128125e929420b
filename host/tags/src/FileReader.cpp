/*
 * Reads at explicit offsets through one cached window, and builds a replacement file in a
 * temporary beside its target. Open fixes the size, and later reads are clipped to it even if the
 * file grows. On the writing side the order is Create, then Write or CopyFrom in file order, then
 * Commit; a failed write or copy sticks and makes Commit refuse.
 */
#include "FileReader.h"

#include <algorithm>
#include <cstring>

namespace tags {

namespace {
constexpr size_t kCacheSize = 64 * 1024;
constexpr size_t kCopyChunk = 1024 * 1024;
}  // namespace

bool FileReader::Open(const std::wstring& path) {
    Close();
    // A reader can be reopened on another file, which would otherwise be served bytes cached from
    // the previous one.
    cache_.clear();
    if (path.empty()) return false;
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    file_.reset(h);
    // Folders never get here: without backup semantics they cannot be opened as files.
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(h, &size) || !::GetFileTime(h, nullptr, nullptr, &last_write_)) {
        Close();
        return false;
    }
    size_ = static_cast<uint64_t>(size.QuadPart);
    return true;
}

size_t FileReader::ReadDirect(uint64_t offset, void* dst, size_t n) {
    if (!file_ || offset >= size_) return 0;
    n = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
    size_t done = 0;
    while (done < n) {
        OVERLAPPED ov{};
        uint64_t at = offset + done;
        // The offset goes with each call, split in two halves: 0x100000010 becomes Offset 0x10 and
        // OffsetHigh 1.
        ov.Offset = static_cast<DWORD>(at);
        ov.OffsetHigh = static_cast<DWORD>(at >> 32);
        // ReadFile takes a 32-bit count, so larger requests go in steps of at most 1 GiB.
        DWORD want = static_cast<DWORD>(std::min<size_t>(n - done, 1u << 30));
        DWORD got = 0;
        // Getting nothing means the file has shrunk since Open; stopping here returns a short
        // count instead of looping forever.
        if (!::ReadFile(file_.get(), static_cast<uint8_t*>(dst) + done, want, &got, &ov) || got == 0) break;
        done += got;
    }
    return done;
}

Bytes FileReader::Read(uint64_t offset, size_t n) {
    Bytes out;
    if (offset >= size_) return out;
    n = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
    out.resize(n);
    // Reads of up to 32 KiB use a window that starts at the requested offset. Reading 10 bytes at
    // 1000 loads 1000 to 66535 if the file is that long, and 4 bytes at 1010 then come from index
    // 10. Larger reads bypass the window and leave it as it is.
    if (n <= kCacheSize / 2) {
        if (cache_.empty() || offset < cache_offset_ || offset + n > cache_offset_ + cache_.size()) {
            cache_.resize(kCacheSize);
            cache_.resize(ReadDirect(offset, cache_.data(), kCacheSize));
            cache_offset_ = offset;
        }
        // Even a fresh window can be too short if the read failed or the file shrank; the direct
        // read below then returns what it can get.
        size_t avail = offset + n <= cache_offset_ + cache_.size() ? n : 0;
        if (avail) {
            std::memcpy(out.data(), cache_.data() + (offset - cache_offset_), n);
            return out;
        }
    }
    out.resize(ReadDirect(offset, out.data(), n));
    return out;
}

bool FileReader::ReadExact(uint64_t offset, void* dst, size_t n) {
    // The offset is checked first so that the subtraction cannot wrap. Zero bytes exactly at the
    // end succeed.
    if (offset > size_ || n > size_ - offset) return false;
    Bytes got = Read(offset, n);
    if (got.size() != n) return false;
    std::memcpy(dst, got.data(), n);
    return true;
}

AtomicFile::~AtomicFile() { Discard(); }

// An open file_ means the temporary still has to be removed. It is closed first because it was
// opened without sharing, which would block the deletion.
void AtomicFile::Discard() {
    if (file_) {
        file_.reset();
        ::DeleteFileW(temp_.c_str());
    }
}

bool AtomicFile::Create(const std::wstring& target) {
    Discard();
    target_ = target;
    written_ = 0;
    failed_ = false;
    // Same folder as the target, so that the final move never crosses volumes.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // CREATE_NEW refuses a name in use; adding the attempt number gives a different one even
        // within the same tick.
        temp_ = target + L"." + std::to_wstring(::GetCurrentProcessId()) + L"_" +
                std::to_wstring(::GetTickCount() + attempt) + L".tagtmp";
        HANDLE h = ::CreateFileW(temp_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            file_.reset(h);
            return true;
        }
        // Only a taken name is worth another try; a missing folder or denied access would just
        // fail again.
        if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

bool AtomicFile::Write(ByteSpan data) {
    if (!file_ || failed_) return false;
    size_t done = 0;
    while (done < data.size()) {
        DWORD want = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 30));
        DWORD put = 0;
        if (!::WriteFile(file_.get(), data.data() + done, want, &put, nullptr) || put == 0) {
            failed_ = true;
            return false;
        }
        done += put;
    }
    written_ += data.size();
    return true;
}

bool AtomicFile::CopyFrom(FileReader& source, uint64_t offset, uint64_t length) {
    if (offset > source.size() || length > source.size() - offset) {
        failed_ = true;
        return false;
    }
    Bytes chunk(static_cast<size_t>(std::min<uint64_t>(length, kCopyChunk)));
    while (length > 0) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(length, chunk.size()));
        if (!source.ReadExact(offset, chunk.data(), n) || !Write(ByteSpan(chunk.data(), n))) {
            // Marks the output failed, so a partial copy cannot be committed even if the caller
            // ignores the result.
            failed_ = true;
            return false;
        }
        offset += n;
        length -= n;
    }
    return true;
}

bool AtomicFile::Commit() {
    if (!file_ || failed_) return false;
    // The contents must reach the disk before the rename does. If this fails, file_ is still open
    // and Discard removes the temporary.
    if (!::FlushFileBuffers(file_.get())) return false;
    // The unshared handle would block the move. Once it is closed Discard does nothing, so the
    // failure paths below delete the temporary themselves.
    file_.reset();
    // One rename: readers see either the old file or the new one, never a partial one.
    DWORD attributes = ::GetFileAttributesW(target_.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        ::DeleteFileW(temp_.c_str());
        return false;
    }
    // Carries attributes such as hidden over from the target, without the temporary flag.
    if (attributes != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesW(temp_.c_str(), attributes & ~FILE_ATTRIBUTE_TEMPORARY);
    if (::MoveFileExW(temp_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    ::DeleteFileW(temp_.c_str());
    return false;
}

}  // namespace tags
