#include "formats/PlainFile.h"

#include <atomic>

#include "base/Text.h"

namespace {

// A name beside the target that no other save uses at the same time.
std::wstring AsideName(const std::wstring& target, int attempt) {
    static std::atomic<unsigned> counter{0};
    return base::FormatW(L"%ls.~%lx-%x-%d.tmp", target.c_str(), ::GetCurrentProcessId(),
                         counter.fetch_add(1), attempt);
}

}  // namespace

CPlainFile::~CPlainFile() { Close(); }

bool CPlainFile::Open(std::string_view path, Mode mode) { return Open(base::ToWide(path), mode); }

bool CPlainFile::Open(std::wstring_view path, Mode mode) {
    Close();
    if (path.empty()) return false;
    std::wstring name(path);
    failed_ = false;
    pending_.clear();
    if (mode == Mode::kRead) {
        handle_.reset(::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        return IsOpen();
    }
    for (int attempt = 0; attempt < 16 && !IsOpen(); ++attempt) {
        std::wstring aside = AsideName(name, attempt);
        handle_.reset(::CreateFileW(aside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (IsOpen()) {
            aside_ = std::move(aside);
            target_ = std::move(name);
            return true;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return false;
}

size_t CPlainFile::Read(void* data, size_t size) {
    if (!IsOpen() || size == 0) return 0;
    DWORD got = 0;
    DWORD want = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    if (!::ReadFile(handle_.get(), data, want, &got, nullptr)) return 0;
    return got;
}

bool CPlainFile::Write(const void* data, size_t size) {
    if (!IsOpen() || failed_) return false;
    try {
        pending_.append(static_cast<const char*>(data), size);
    } catch (...) {
        failed_ = true;
        return false;
    }
    return pending_.size() < kWriteChunk || Flush();
}

bool CPlainFile::Flush() {
    const char* bytes = pending_.data();
    size_t size = pending_.size();
    while (size > 0 && !failed_) {
        DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!::WriteFile(handle_.get(), bytes, chunk, &written, nullptr) || written != chunk) failed_ = true;
        bytes += chunk;
        size -= chunk;
    }
    pending_.clear();
    return !failed_;
}

uint64_t CPlainFile::Size() const {
    LARGE_INTEGER size{};
    if (!IsOpen() || !::GetFileSizeEx(handle_.get(), &size)) return 0;
    return static_cast<uint64_t>(size.QuadPart);
}

bool CPlainFile::Close() {
    if (!IsOpen()) return false;
    bool ok = Flush();
    if (aside_.empty()) {
        handle_.reset();
        return ok;
    }
    if (ok && !::FlushFileBuffers(handle_.get())) ok = false;
    handle_.reset();
    if (ok) ok = ::MoveFileExW(aside_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    if (!ok) ::DeleteFileW(aside_.c_str());
    aside_.clear();
    target_.clear();
    return ok;
}
