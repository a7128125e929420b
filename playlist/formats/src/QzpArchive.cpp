/*
 * Binds to the archive library at run time and passes listing and extraction requests to its
 * exports. Load has to succeed first: it looks up the exports it needs, initialises the library
 * with callbacks that show no window, and only then stores the module and the extract function.
 * Until that point ListEntries returns an empty text and ExtractEntry returns 0.
 */
#include "formats/QzpArchive.h"

namespace {

using InitFn = int (*)(const QZP_CALLBACKS*);

// No progress window is attached: every question gets its default answer.
int NoNotice(void*, INT_PTR, INT_PTR, INT_PTR) { return 0; }
// The fourth argument comes back, except that 25235 and 26519 are answered with 0.
INT_PTR DefaultAnswer(void*, INT_PTR, INT_PTR, INT_PTR answer) { return answer == 25235 || answer == 26519 ? 0 : answer; }
void NoProgress(void*) {}
void KeepAnswer(void*, INT_PTR, DWORD*) {}
int NotIdle(void*) { return 0; }

}  // namespace

const QZP_CALLBACKS& CQzpArchive::Callbacks() {
    // Static storage keeps the record's address valid even if the library holds on to the pointer
    // after initialisation.
    static const QZP_CALLBACKS callbacks = [] {
        QZP_CALLBACKS record{};
        record.size = sizeof record;
        for (auto& notify : record.notify) notify = NoNotice;
        record.question = DefaultAnswer;
        record.progress = NoProgress;
        record.ask = KeepAnswer;
        record.idle = NotIdle;
        return record;
    }();
    return callbacks;
}

namespace {

template <typename Fn>
Fn Export(HMODULE library, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
}

}  // namespace

int CQzpArchive::Load() {
    if (library_) {
        Unload();
        return 0;
    }
    base::UniqueModule library(::LoadLibraryW(L"QzpMain.dll"));
    if (!library) return 0;
    InitFn init = Export<InitFn>(library.get(), "QZPDllInitEx");
    ExtractFn extract = Export<ExtractFn>(library.get(), "ExtractEx");
    // The members are still untouched here, so a library lacking either export leaves the object
    // unloaded.
    if (!init || !extract) return 0;
    init(&Callbacks());
    library_ = std::move(library);
    extract_ = extract;
    return 1;
}

std::string CQzpArchive::ListEntries(std::string_view archivePath) {
    if (!library_) return {};
    // Looked up on each call and not in Load, so a library without this export can still extract.
    ListFn list = Export<ListFn>(library_.get(), "GetArchiveStringEx");
    if (!list) return {};
    std::string path(archivePath);
    const char* text = list(path.c_str());
    // The copy keeps the result usable after Unload, whoever owns the returned buffer.
    return text ? std::string(text) : std::string();
}

int CQzpArchive::ExtractEntry(std::string_view archivePath, std::string_view targetFolder, DWORD option,
                              const char* entryName) {
    if (!library_ || !extract_) return 0;
    // A string_view need not end in a null; these copies supply the C strings the request points
    // to and must live until extract_ returns.
    std::string archive(archivePath);
    std::string folder(targetFolder);
    QZP_EXTRACT_REQUEST request{};
    request.size = sizeof request;
    request.archivePath = archive.c_str();
    request.targetFolder = folder.c_str();
    request.entryName = entryName ? entryName : "*.*";
    request.option = option;
    extract_(&request);
    return 1;
}

void CQzpArchive::Unload() {
    // Cleared along with the module, since the pointer leads into its code.
    extract_ = nullptr;
    library_.reset();
}
