// The library's three exports. Nothing thrown inside leaves them.
#include "QzpMain.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "EntryPath.h"
#include "ZipArchive.h"
#include "base/Handles.h"
#include "base/Text.h"

namespace {

// Kept for the caller's questions; this reader never has one to ask, so the record is only checked.
QZP_CALLBACKS g_callbacks{};

// The listing text of each thread, kept until its next call or its end. Not thread_local: that
// would pin the library in memory, and callers load and free it per use.
std::mutex g_listingsLock;
std::unordered_map<DWORD, std::string> g_listings;

const char* KeepListing(std::string text) {
    std::lock_guard<std::mutex> hold(g_listingsLock);
    std::string& kept = g_listings[::GetCurrentThreadId()];
    kept = std::move(text);
    return kept.c_str();
}

void SetEntryTime(HANDLE file, const ZIP_ENTRY& entry) {
    FILETIME local, utc;
    if (::DosDateTimeToFileTime(entry.dosDate, entry.dosTime, &local) && ::LocalFileTimeToFileTime(&local, &utc))
        ::SetFileTime(file, nullptr, nullptr, &utc);
}

// Written aside and moved over the target only when whole and its check sum matches, so a
// damaged entry never replaces a good file from an earlier extraction.
bool ExtractFile(ZipArchive& archive, const ZIP_ENTRY& entry, const std::wstring& target) {
    size_t slash = target.rfind(L'\\');
    if (slash == std::wstring::npos || !CreateFolderTree(target.substr(0, slash))) return false;
    std::wstring aside = target + L".qzp-part";
    if (IsLink(aside)) return false;  // opening it would write wherever it points
    // Left by an earlier extraction that stopped: made anew, never opened as it is.
    ::DeleteFileW(aside.c_str());
    bool whole = false;
    {
        base::UniqueHandle file(::CreateFileW(aside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return false;
        whole = archive.ExtractTo(entry, file.get()) != 0;
        if (whole) SetEntryTime(file.get(), entry);
    }
    if (whole && ::MoveFileExW(aside.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    ::DeleteFileW(aside.c_str());
    return false;
}

int Extract(const QZP_EXTRACT_REQUEST& request) {
    if (!request.archivePath || !request.targetFolder) return 0;
    ZipArchive archive;
    if (!archive.Open(base::ToWide(request.archivePath))) return 0;
    std::wstring folder = base::ToWide(request.targetFolder);
    if (folder.empty() || !CreateFolderTree(folder)) return 0;
    const char* wanted = request.entryName && *request.entryName ? request.entryName : "*.*";
    int chosen = 0;
    bool failed = false;
    for (const ZIP_ENTRY& entry : archive.Entries()) {
        if (!EntryChosen(entry.name, wanted)) continue;
        ++chosen;
        std::wstring target = EntryTargetPath(folder, entry.wideName);
        bool done = !target.empty() && (entry.IsFolder() ? CreateFolderTree(target) : ExtractFile(archive, entry, target));
        if (!done) failed = true;
    }
    return chosen > 0 && !failed ? 1 : 0;
}

}  // namespace

QZP_API int QZPDllInitEx(const QZP_CALLBACKS* callbacks) {
    if (!callbacks || callbacks->size != sizeof(QZP_CALLBACKS)) return 0;
    g_callbacks = *callbacks;
    return 1;
}

QZP_API int ExtractEx(const QZP_EXTRACT_REQUEST* request) {
    if (!request || request->size != sizeof(QZP_EXTRACT_REQUEST)) return 0;
    try {
        return Extract(*request);
    } catch (...) {
        return 0;
    }
}

QZP_API const char* GetArchiveStringEx(const char* archivePath) {
    if (!archivePath) return nullptr;
    try {
        ZipArchive archive;
        if (!archive.Open(base::ToWide(archivePath))) return nullptr;
        std::string listing;
        for (const ZIP_ENTRY& entry : archive.Entries()) {
            listing += entry.name;
            listing += '|';
        }
        return KeepListing(std::move(listing));
    } catch (...) {
        return nullptr;
    }
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_THREAD_DETACH) {
        std::lock_guard<std::mutex> hold(g_listingsLock);
        g_listings.erase(::GetCurrentThreadId());
    }
    return TRUE;
}
