/*
 * Reads whole or partial files, and replaces a file so that a failed save leaves the old one
 * standing. Open for writing creates an aside file next to the target, Write gathers bytes in
 * pending_ and passes them on in large pieces, and Close moves the aside over the target. Where
 * the folder refuses new files and allowInPlace_ permits it, the target itself is written, with
 * its old contents held in previous_ to be put back. A failure sets failed_, which stops further
 * writing and makes Close discard the result, so success is known from Close and not from Write.
 */
#include "formats/PlainFile.h"

#include <atomic>
#include <vector>

#include "base/Text.h"

namespace {

// While set, Open creates no aside and acts as if the folder had refused it with
// ERROR_ACCESS_DENIED, which leads to the in-place path.
std::atomic<bool> g_refuseNewFiles{false};
// Bytes one file may take before WriteOut reports a full disk; 0 means no limit.
std::atomic<uint64_t> g_failWritesAfter{0};

// A name has at most 255 characters: the aside of a longer target name ("~XXXX.tmp" added) keeps
// only the start of it, never half of a surrogate pair.
constexpr size_t kMaxNameLength = 255;
// "~" + four hex digits + ".tmp" = 1 + 4 + 4.
constexpr size_t kAsideSuffixLength = 9;

std::wstring_view AsideStem(std::wstring_view targetName) {
    if (targetName.size() + kAsideSuffixLength <= kMaxNameLength) return targetName;
    // 255 - 9 = 246 units are kept, or 245 when the last of them would be the first half of a
    // surrogate pair.
    size_t keep = kMaxNameLength - kAsideSuffixLength;
    if (IS_HIGH_SURROGATE(targetName[keep - 1])) --keep;
    return targetName.substr(0, keep);
}

// The aside names of a target: "<stem>~XXXX.tmp" (an older form was "<name>.~<pid>-<n>-<k>.tmp").
bool IsAsideName(std::wstring_view name, std::wstring_view targetName) {
    // The older form always holds the whole name.
    const bool older = name.starts_with(targetName) && name.substr(targetName.size()).starts_with(L".~");
    const std::wstring_view stem = older ? targetName : AsideStem(targetName);
    // The stem alone is not an aside: the target itself must not match, as matching files get
    // deleted.
    if (name.size() <= stem.size() || !name.starts_with(stem)) return false;
    std::wstring_view rest = name.substr(stem.size());
    auto lower = [](std::wstring_view text) {
        std::wstring out(text);
        for (wchar_t& c : out)
            if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        return out;
    };
    if (!rest.ends_with(L".tmp") && !rest.ends_with(L".TMP")) return false;
    std::wstring middle = lower(rest.substr(0, rest.size() - 4));
    auto allOf = [](std::wstring_view text, std::wstring_view chars) {
        return !text.empty() && text.find_first_not_of(chars) == std::wstring_view::npos;
    };
    // For list.m3u~1a2b.tmp the middle is "~1a2b". Names such as list.m3u~backup.tmp may belong to
    // someone else and are refused here.
    if (middle.size() == 5 && middle[0] == L'~') return allOf(std::wstring_view(middle).substr(1), L"0123456789abcdef");
    // The older form's process ID and numbers with their dashes, such as ".~12-3-0".
    if (middle.size() > 2 && middle.starts_with(L".~")) return allOf(std::wstring_view(middle).substr(2), L"0123456789abcdef-");
    return false;
}

void RemoveStaleAsides(const std::wstring& target) {
    size_t slash = target.find_last_of(L'\\');
    if (slash == std::wstring::npos) return;
    const std::wstring folder = target.substr(0, slash + 1);
    const std::wstring name = target.substr(slash + 1);
    // One pattern for each form of aside name. The wildcards match more than asides, so
    // IsAsideName checks what they find before it is listed for deletion.
    const std::wstring patterns[] = {folder + std::wstring(AsideStem(name)) + L"~*.tmp", target + L".~*.tmp"};
    for (const std::wstring& pattern : patterns) {
        WIN32_FIND_DATAW data{};
        base::UniqueFindHandle find(::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                                       FindExSearchNameMatch, nullptr, 0));
        if (!find) continue;
        // Names are gathered first and deleted after the listing, so the folder does not change
        // under the search.
        std::vector<std::wstring> stale;
        do {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsAsideName(data.cFileName, name))
                stale.push_back(folder + data.cFileName);
        } while (::FindNextFileW(find.get(), &data));
        // A save still writing its aside holds it without sharing: the deletion fails then.
        for (const std::wstring& file : stale) ::DeleteFileW(file.c_str());
    }
}

std::wstring AsideName(const std::wstring& target, int attempt) {
    static std::atomic<unsigned> counter{0};
    // The mix makes a clash unlikely, not impossible, since 16 bits of it reach the name. Open
    // relies on CREATE_NEW and further attempts for the rest.
    unsigned mix = ::GetTickCount() * 2654435761u ^ ::GetCurrentProcessId() * 40503u ^
                   (counter.fetch_add(1) + static_cast<unsigned>(attempt)) * 0x9E37u;
    const size_t slash = target.find_last_of(L'\\') + 1;  // 0 without a folder
    const std::wstring stem = target.substr(0, slash) + std::wstring(AsideStem(std::wstring_view(target).substr(slash)));
    // The padding to four digits matters: IsAsideName accepts exactly four, and a shorter name
    // would not be cleaned up later.
    return base::FormatW(L"%ls~%04x.tmp", stem.c_str(), (mix >> 8) & 0xFFFFu);
}

bool ReadHandle(HANDLE file, std::string& bytes) {
    LARGE_INTEGER size{};
    // Contents above 256 MB are refused, as they are held in memory; the limit also keeps the size
    // within a DWORD for ReadFile.
    if (!::GetFileSizeEx(file, &size) || size.QuadPart > (256ll << 20)) return false;
    bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        DWORD n = 0;
        // Zero bytes before the expected size means the file became shorter. A partial copy is no
        // use for restoring, so this fails.
        if (!::ReadFile(file, bytes.data() + got, static_cast<DWORD>(bytes.size() - got), &n, nullptr) || n == 0)
            return false;
        got += n;
    }
    return true;
}

bool WriteAllAt0(HANDLE file, std::string_view bytes) {
    LARGE_INTEGER zero{};
    if (!::SetFilePointerEx(file, zero, nullptr, FILE_BEGIN)) return false;
    while (!bytes.empty()) {
        // WriteFile takes a 32-bit count, so the bytes go in pieces of at most 1 GiB.
        DWORD chunk = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written != chunk) return false;
        bytes.remove_prefix(chunk);
    }
    // Cuts off what a longer, failed write left behind the restored bytes.
    return ::SetEndOfFile(file) != FALSE;
}

}  // namespace

// The switches hold for the whole process and stay until the next call, so a test has to set them
// back to false and 0.
void CPlainFile::SetFaultsForTest(bool refuseNewFiles, uint64_t failWritesAfter) {
    g_refuseNewFiles = refuseNewFiles;
    g_failWritesAfter = failWritesAfter;
}

std::wstring CPlainFile::LongPath(std::wstring_view path) {
    std::wstring name(path);
    // Windows takes a path with this prefix literally, so it is not resolved again.
    if (name.starts_with(L"\\\\?\\")) return name;
    DWORD n = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (n > 0) {
        std::wstring full(n, L'\0');
        n = ::GetFullPathNameW(name.c_str(), n, full.data(), nullptr);
        // The first call returns the size with the terminating zero, the second the length without
        // it. A result that does not fit, as when the current folder changed in between, leaves
        // the name as given.
        if (n > 0 && n < full.size()) {
            full.resize(n);
            name = std::move(full);
        }
    }
    // Below the limit with room for an aside's suffix, the plain form is kept.
    if (name.size() < MAX_PATH - 12) return name;
    if (name.starts_with(L"\\\\.\\")) return name;
    // \\server\share\a.m3u becomes \\?\UNC\server\share\a.m3u: the two leading backslashes give
    // way to the prefix.
    if (name.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + name.substr(2);
    if (name.size() >= 2 && name[1] == L':') return L"\\\\?\\" + name;
    return name;
}

// Derived parts are gone by now, so this runs the base Close. A class that holds back text of its
// own must close in its own destructor.
CPlainFile::~CPlainFile() { CPlainFile::Close(); }

bool CPlainFile::ReadAll(std::wstring_view path, uint64_t maxBytes, std::string& bytes, unsigned long* error) {
    bytes.clear();
    CPlainFile file;
    if (!file.Open(path, Mode::kRead)) {
        if (error) *error = file.LastError();
        return false;
    }
    const uint64_t size = file.Size();
    // Checked before the buffer is sized, so a huge file costs no memory.
    if (size > maxBytes) {
        if (error) *error = ERROR_FILE_TOO_LARGE;
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    size_t got = 0;
    while (got < bytes.size()) {
        size_t n = file.Read(bytes.data() + got, bytes.size() - got);
        if (n == 0) break;
        got += n;
    }
    // A file that shrank after Size was asked gives fewer bytes; without the cut, bytes would end
    // in zeros.
    bytes.resize(got);
    return true;
}

bool CPlainFile::Open(std::string_view path, Mode mode) { return Open(base::ToWide(path), mode); }

bool CPlainFile::Open(std::wstring_view path, Mode mode) {
    // A file still open for writing is completed here, and replaces its target, before the state
    // is reset.
    Close();
    error_ = 0;
    if (path.empty()) return false;
    std::wstring name = LongPath(path);
    failed_ = false;
    written_ = 0;
    pending_.clear();
    if (mode == Mode::kRead) {
        // Sharing for writing lets a file be read while another program has it open for writing,
        // if that program shares it too.
        handle_.reset(::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!IsOpen()) error_ = ::GetLastError();
        return IsOpen();
    }
    RemoveStaleAsides(name);
    DWORD firstError = 0;
    for (int attempt = 0; attempt < 16 && !IsOpen(); ++attempt) {
        std::wstring aside = AsideName(name, attempt);
        if (g_refuseNewFiles) {
            ::SetLastError(ERROR_ACCESS_DENIED);
        } else {
            // CREATE_NEW cannot open a file that exists, so another save's aside is not
            // overwritten. No sharing keeps other saves from deleting this one as stale.
            handle_.reset(::CreateFileW(aside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                        nullptr));
        }
        if (IsOpen()) {
            aside_ = std::move(aside);
            target_ = std::move(name);
            return true;
        }
        DWORD error = ::GetLastError();
        if (attempt == 0) firstError = error;
        // Another name helps only when this one was taken; any other error would come again.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    error_ = firstError;
    // OpenInPlace works on target_, so it is set before the call and cleared again if that fails.
    target_ = std::move(name);
    if (firstError == ERROR_ACCESS_DENIED && allowInPlace_ && OpenInPlace()) return true;
    target_.clear();
    return false;
}

// The folder takes no new file: write the existing target itself, able to put it back.
bool CPlainFile::OpenInPlace() {
    const DWORD attributes = ::GetFileAttributesW(target_.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    // OPEN_EXISTING does not truncate: the old contents must still be there for ReadHandle.
    base::UniqueHandle file(::CreateFileW(target_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        error_ = ::GetLastError();
        return false;
    }
    try {
        // Without the old contents in memory a failed write could not be undone, so the target is
        // then not touched.
        if (!ReadHandle(file.get(), previous_)) return false;
        wchar_t temp[MAX_PATH + 1] = {};
        DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
        if (n > 0 && n <= MAX_PATH) {
            std::wstring copy = AsideName(std::wstring(temp) + L"playlist-previous", 0);
            if (::CopyFileW(target_.c_str(), copy.c_str(), TRUE)) previousCopy_ = std::move(copy);
        }
        LARGE_INTEGER zero{};
        // ReadHandle left the position at the end, and new text must start at the first byte.
        if (!::SetFilePointerEx(file.get(), zero, nullptr, FILE_BEGIN)) return false;
    } catch (...) {
        return false;
    }
    // Handed over last, so that a failure above leaves the object closed.
    handle_ = std::move(file);
    inPlace_ = true;
    error_ = 0;
    return true;
}

// Returns 0 at the end of the file, on an error and when nothing is open. One call may give less
// than asked, so callers loop.
size_t CPlainFile::Read(void* data, size_t size) {
    if (!IsOpen() || size == 0) return 0;
    DWORD got = 0;
    DWORD want = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    if (!::ReadFile(handle_.get(), data, want, &got, nullptr)) return 0;
    return got;
}

bool CPlainFile::Write(const void* data, size_t size) {
    if (!IsOpen() || failed_) return false;
    // A large piece goes to the file as it is, without a copy in the gathered bytes.
    if (size >= kWriteChunk) return Flush() && WriteOut(static_cast<const char*>(data), size);
    try {
        pending_.append(static_cast<const char*>(data), size);
    } catch (...) {
        failed_ = true;
        return false;
    }
    // True may mean no more than gathered in memory; a disk error can surface at a later Write or
    // at Close.
    return pending_.size() < kWriteChunk || Flush();
}

bool CPlainFile::Flush() {
    // With nothing gathered this still returns false after an earlier failure, which is how Close
    // learns of it.
    const bool ok = WriteOut(pending_.data(), pending_.size());
    pending_.clear();
    return ok;
}

bool CPlainFile::WriteOut(const char* bytes, size_t size) {
    while (size > 0 && !failed_) {
        DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        const uint64_t limit = g_failWritesAfter.load();
        // With a limit of 100 and 80 bytes written, a piece of 30 fails whole (110 > 100), and
        // none of it reaches the file.
        if (limit && written_ + chunk > limit) {
            failed_ = true;
            error_ = ERROR_DISK_FULL;
        } else if (!::WriteFile(handle_.get(), bytes, chunk, &written, nullptr) || written != chunk) {
            failed_ = true;
            error_ = ::GetLastError();
        }
        written_ += written;
        bytes += chunk;
        size -= chunk;
    }
    return !failed_;
}

uint64_t CPlainFile::Size() const {
    LARGE_INTEGER size{};
    // While writing, bytes still in pending_ are not counted.
    if (!IsOpen() || !::GetFileSizeEx(handle_.get(), &size)) return 0;
    return static_cast<uint64_t>(size.QuadPart);
}

bool CPlainFile::CloseInPlace(bool ok) {
    // The new text was written over the old from the start, so a shorter list would keep the old
    // tail without this cut.
    if (ok && (!::SetEndOfFile(handle_.get()) || !::FlushFileBuffers(handle_.get()))) {
        error_ = ::GetLastError();
        ok = false;
    }
    // After a failure the old bytes are written back through the same handle, which therefore has
    // to stay open until here.
    bool restored = ok || WriteAllAt0(handle_.get(), previous_);
    handle_.reset();
    // The copy is kept only when the previous contents could not be put back.
    if (restored && !previousCopy_.empty()) ::DeleteFileW(previousCopy_.c_str());
    previous_.clear();
    previous_.shrink_to_fit();
    previousCopy_.clear();
    inPlace_ = false;
    target_.clear();
    return ok;
}

void CPlainFile::Abandon() {
    if (!IsOpen()) return;
    // Makes the Flush in Close return false, so the aside is deleted, or the old contents are
    // written back when working in place.
    failed_ = true;
    pending_.clear();
    Close();
}

bool CPlainFile::Close() {
    if (!IsOpen()) return false;
    bool ok = Flush();
    if (inPlace_) return CloseInPlace(ok);
    // No aside and not in place means the file was open for reading: there is nothing to move.
    if (aside_.empty()) {
        handle_.reset();
        return ok;
    }
    // The data must be on disk before the name changes, or a power loss could leave the target
    // with incomplete contents.
    if (ok && !::FlushFileBuffers(handle_.get())) ok = false;
    // The aside was opened without sharing, so it cannot be moved or deleted until this handle is
    // closed.
    handle_.reset();
    if (ok && !::MoveFileExW(aside_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error_ = ::GetLastError();
        ok = false;
    }
    // The target has not been touched at this point, so dropping the aside leaves the old file as
    // it was.
    if (!ok) ::DeleteFileW(aside_.c_str());
    aside_.clear();
    target_.clear();
    return ok;
}
