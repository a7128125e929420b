#pragma once
// Sends files to the recycle bin and never deletes one for good unasked. The shell's delete with
// undo quietly deletes for good whatever no bin can take (a network path, a drive without a bin,
// a system without one, a file too large for its bin), so each path is offered to the bin on
// its own, and the ones the platform reports it cannot take are deleted only after the caller's
// question is answered yes.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// What became of one path.
enum class Disposal {
    kRecycled,        // in the recycle bin
    kDeletedForGood,  // no bin took it and the question was answered yes
    kKept,            // no bin took it and the answer was no: left where it was
    kNotFound,        // not an absolute path, or nothing there: nothing to move or delete
    kFailed,          // the platform could neither move nor delete it (in use, denied)
};

class CRecycleBin {
public:
    // Asked at most once, with every path no bin takes, before any of them is deleted for good;
    // true deletes them, false keeps them.
    using AskDeleteForGood = std::function<bool(const std::vector<std::wstring>& paths)>;

    // Absolute paths of files or folders (any other path is not found); one result per path, in
    // order.
    // owner parents any dialog the platform itself still shows.
    static std::vector<Disposal> SendToBin(HWND owner, const std::vector<std::wstring>& paths,
                                           const AskDeleteForGood& ask);

    // Whether the platform reports a recycle bin for the path's drive (what SendToBin falls back
    // on where the shell's file operation object cannot delete).
    static bool HasBinFor(const std::wstring& path);

    // A drive or network path from its root. Nothing else is handed on: a relative name (a
    // favourite folder's) would resolve against the current folder.
    static bool IsAbsolute(const std::wstring& path);
};
