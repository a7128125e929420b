#include "system/RecycleBin.h"

#include <shellapi.h>
#include <shobjidl.h>

#include "base/ComPtr.h"
#include "base/Handles.h"

namespace {

// What offering one path to the bin came to.
enum class Offer { kRecycled, kNoBin, kGoneForGood, kDeclined, kFailed, kUnsupported };

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Refuses every item the copy engine would delete for good: it offers an item to the bin only
// with TSF_DELETE_RECYCLE_IF_POSSIBLE, and without that flag it is about to destroy it. Lives on
// the stack for one operation; the engine's references end with PerformOperations.
class RecycleOnlySink final : public IFileOperationProgressSink {
public:
    bool refused = false;      // no bin takes the item
    bool reported = false;     // PostDeleteItem ran
    HRESULT result = E_FAIL;   // its result
    bool inBin = false;        // and the item it made in the bin

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IFileOperationProgressSink)) {
            *out = static_cast<IFileOperationProgressSink*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE PreDeleteItem(DWORD flags, IShellItem*) override {
        if (flags & TSF_DELETE_RECYCLE_IF_POSSIBLE) return S_OK;
        refused = true;
        return E_ABORT;
    }
    HRESULT STDMETHODCALLTYPE PostDeleteItem(DWORD, IShellItem*, HRESULT hr, IShellItem* created) override {
        reported = true;
        result = hr;
        inBin = created != nullptr;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE StartOperations() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE FinishOperations(HRESULT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PreRenameItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostRenameItem(DWORD, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PreMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PreCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PreNewItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostNewItem(DWORD, IShellItem*, LPCWSTR, LPCWSTR, DWORD, HRESULT, IShellItem*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UpdateProgress(UINT, UINT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResetTimer() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PauseTimer() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResumeTimer() override { return S_OK; }
};

// Through the shell's file operation object, which says per item whether it goes to the bin.
// kUnsupported where the platform cannot delete through it (Wine has no delete there).
Offer OfferToFileOperation(HWND owner, const std::wstring& path) {
    base::ComPtr<IFileOperation> operation;
    if (FAILED(::CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_IFileOperation,
                                  operation.put_void())))
        return Offer::kUnsupported;
    // Windows 8 and later recycle on FOFX_RECYCLEONDELETE; earlier versions reject the flag.
    const DWORD flags = FOF_NO_UI | FOF_ALLOWUNDO;
    if (FAILED(operation->SetOperationFlags(flags | FOFX_RECYCLEONDELETE)) &&
        FAILED(operation->SetOperationFlags(flags)))
        return Offer::kUnsupported;
    if (owner) operation->SetOwnerWindow(owner);
    base::ComPtr<IShellItem> item;
    if (FAILED(::SHCreateItemFromParsingName(path.c_str(), nullptr, IID_IShellItem, item.put_void())))
        return Exists(path) ? Offer::kUnsupported : Offer::kFailed;
    RecycleOnlySink sink;
    if (FAILED(operation->DeleteItem(item.get(), &sink))) return Offer::kUnsupported;
    operation->PerformOperations();
    if (sink.refused) return Offer::kNoBin;
    if (!sink.reported || FAILED(sink.result)) return Exists(path) ? Offer::kFailed : Offer::kRecycled;
    // A delete without an item in the bin went past the sink: the platform destroyed it.
    return sink.inBin ? Offer::kRecycled : Offer::kGoneForGood;
}

SHFILEOPSTRUCTW DeleteOperation(HWND owner, const std::wstring& list, FILEOP_FLAGS flags) {
    SHFILEOPSTRUCTW op{};
    op.hwnd = owner;
    op.wFunc = FO_DELETE;
    op.pFrom = list.c_str();
    op.fFlags = flags;
    return op;
}

// The list SHFileOperation takes: one path, double-NUL-terminated.
std::wstring FromList(const std::wstring& path) {
    std::wstring list = path;
    list.push_back(L'\0');
    return list;
}

// Whether another program holds the path open without sharing its deletion.
bool InUse(const std::wstring& path) {
    base::UniqueHandle probe(::CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return !probe && ::GetLastError() == ERROR_SHARING_VIOLATION;
}

// Through SHFileOperation, after asking whether the path's drive has a bin at all. Should the
// shell still fail to move the path into the bin, FOF_WANTNUKEWARNING makes it ask the user
// itself rather than delete it for good unasked; a file in use is reported before that, as it
// could neither be moved nor deleted.
Offer OfferToShell(HWND owner, const std::wstring& path) {
    if (!CRecycleBin::HasBinFor(path)) return Offer::kNoBin;
    if (InUse(path)) return Offer::kFailed;
    const std::wstring list = FromList(path);
    SHFILEOPSTRUCTW op = DeleteOperation(
        owner, list, FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI | FOF_WANTNUKEWARNING);
    ::SHFileOperationW(&op);
    if (Exists(path)) return op.fAnyOperationsAborted ? Offer::kDeclined : Offer::kFailed;
    return Offer::kRecycled;
}

bool DeleteForGood(HWND owner, const std::wstring& path) {
    const std::wstring list = FromList(path);
    SHFILEOPSTRUCTW op = DeleteOperation(owner, list, FOF_NO_UI);
    return ::SHFileOperationW(&op) == 0 && !op.fAnyOperationsAborted && !Exists(path);
}

}  // namespace

bool CRecycleBin::IsAbsolute(const std::wstring& path) {
    if (path.size() >= 3 && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
        path[1] == L':' && (path[2] == L'\\' || path[2] == L'/'))
        return true;
    return path.size() > 2 && path[0] == L'\\' && path[1] == L'\\';
}

bool CRecycleBin::HasBinFor(const std::wstring& path) {
    SHQUERYRBINFO info{};
    info.cbSize = sizeof(info);
    return SUCCEEDED(::SHQueryRecycleBinW(path.c_str(), &info));
}

std::vector<Disposal> CRecycleBin::SendToBin(HWND owner, const std::vector<std::wstring>& paths,
                                             const AskDeleteForGood& ask) {
    std::vector<Disposal> results(paths.size(), Disposal::kFailed);
    std::vector<size_t> noBin;
    base::ComScope com;
    bool fileOperation = true;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (!IsAbsolute(paths[i]) || !Exists(paths[i])) {
            results[i] = Disposal::kNotFound;
            continue;
        }
        // One operation per path: a refused item cancels everything queued after it.
        Offer offer = fileOperation ? OfferToFileOperation(owner, paths[i]) : Offer::kUnsupported;
        if (offer == Offer::kUnsupported) {
            fileOperation = false;
            offer = OfferToShell(owner, paths[i]);
        }
        switch (offer) {
            case Offer::kRecycled: results[i] = Disposal::kRecycled; break;
            case Offer::kGoneForGood: results[i] = Disposal::kDeletedForGood; break;
            case Offer::kDeclined: results[i] = Disposal::kKept; break;
            // A file in use could not be deleted for good either: no question about it.
            case Offer::kNoBin:
                if (!InUse(paths[i])) noBin.push_back(i);
                break;
            default: results[i] = Disposal::kFailed; break;
        }
    }
    if (noBin.empty()) return results;
    std::vector<std::wstring> asked;
    for (size_t i : noBin) asked.push_back(paths[i]);
    const bool yes = ask && ask(asked);
    for (size_t i : noBin) {
        if (!yes) results[i] = Disposal::kKept;
        else results[i] = DeleteForGood(owner, paths[i]) ? Disposal::kDeletedForGood : Disposal::kFailed;
    }
    return results;
}
