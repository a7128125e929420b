#pragma once
// The limits of the folder walks of one open request: a playlist entry that is a folder is
// walked like a folder the user adds. The root of a drive or share is walked only when the
// user confirms it, and a walk that grows very large asks whether to go on; each question is
// asked at most once per request and its answer holds for the rest of it.
#include <windows.h>

#include <cstddef>
#include <set>
#include <string>

namespace rodivuzi {

class CFolderWalk {
public:
    // Beyond these the user is asked (a large library stays below them).
    static constexpr size_t kAskAfterUnits = 20000;
    static constexpr size_t kAskAfterNames = 200000;
    // Junctions can loop; real libraries are far shallower.
    static constexpr int kMaxDepth = 64;

    // False when a folder named by the user or a list is not to be walked: a root the user
    // declined, or a walk the user stopped.
    bool BeginFolder(const std::wstring& folder);
    // False for a folder already walked in this request (as a list entry or below one), so
    // that no file comes twice; true, and the folder counts as walked, otherwise.
    bool Enter(const std::wstring& folder);
    // Counts one name seen (and one unit made); false once the user chose to stop.
    bool SeeName(bool madeUnit);
    bool Stopped() const { return stopped_; }

    static bool IsRoot(const std::wstring& folder);

private:
    bool Ask(UINT stringId, const std::string& detail);

    size_t names_ = 0;
    size_t units_ = 0;
    bool askedSize_ = false;
    int rootAnswer_ = -1;  // -1 not asked
    bool stopped_ = false;
    std::set<std::wstring> walked_;
};

}  // namespace rodivuzi
