// The search of the search bar: the next row whose title holds the text, ignoring case,
// walked on a worker in display order and wrapping to the top once.
#include <algorithm>
#include <mutex>

#include "PlaylistView.h"
#include "base/Text.h"
#include "resource.h"

namespace {

// One search at a time: a new request makes the running walk stop at its next row.
std::atomic<unsigned> g_searchToken{0};
std::mutex g_searchWalk;  // held by a walk; the next search waits for the previous one to stop
// Searches asked for whose outcome the user-interface thread has not handled yet.
std::atomic<int> g_searchesOutstanding{0};

// The platform's lowering goes through wide text and the code page at every call (a search
// lowers every row's title); text of single-byte characters only is lowered here as it would
// be lowered there, A to Z.
std::string Lower(std::string text) {
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return text;
    }
    ::CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

bool Cancelled(unsigned token) { return g_searchToken.load() != token; }

// A search that found its row again this many times without it still matching gives up.
constexpr int kSearchRetries = 3;

}  // namespace

struct CPlaylistView::SearchBlock {
    CPlaylistView* view = nullptr;
    std::string text;
    unsigned token = 0;
    int retries = 0;
};

void CPlaylistView::ClearSearchState() {
    base::ScopedCriticalSection hold(searchLock_);
    lastFoundItem_ = nullptr;
    lastQuery_.clear();
}

HTREEITEM CPlaylistView::LastFoundItem() {
    base::ScopedCriticalSection hold(searchLock_);
    return lastFoundItem_;
}

bool CPlaylistView::SearchIdle() { return g_searchesOutstanding.load() == 0; }

void CPlaylistView::CancelSearch() { g_searchToken.fetch_add(1); }

void CPlaylistView::SearchUnits(const char* text) { StartSearch(text ? text : "", 0); }

void CPlaylistView::StartSearch(const std::string& text, int retries) {
    auto block = std::make_unique<SearchBlock>();
    block->view = this;
    block->text = text;
    block->retries = retries;
    // Each search has its own token, so the request that cancels the running walk is not
    // cancelled by it.
    block->token = g_searchToken.fetch_add(1) + 1;
    {
        base::ScopedCriticalSection hold(searchLock_);
        searchText_ = text;
        searchRetries_ = retries;
    }
    g_searchesOutstanding.fetch_add(1);
    if (!playlist_view::StartWorker(std::move(block), &CPlaylistView::SearchWorker)) g_searchesOutstanding.fetch_sub(1);
}

void CPlaylistView::SearchWorker(SearchBlock& block) {
    playlist_view::WorkerScope scope;
    bool posted = false;
    {
        std::lock_guard<std::mutex> walk(g_searchWalk);
        if (!Cancelled(block.token)) posted = block.view->FindNextUnit(block.text, block.token);
    }
    // An outcome nobody will handle (cancelled, or the window is gone) is settled here.
    if (!posted) g_searchesOutstanding.fetch_sub(1);
}

bool CPlaylistView::FindNextUnit(const std::string& query, unsigned token) {
    CPlaylistTree& tree = Tree();
    const std::string lowerQuery = Lower(query);
    HTREEITEM after = nullptr;
    {
        base::ScopedCriticalSection hold(searchLock_);
        if (!query.empty() && base::EqualsNoCase(query.c_str(), lastQuery_.c_str())) after = lastFoundItem_;
    }
    // The rows in display order (a folder's rows, open or closed, before its next sibling), in
    // one trip. The walk then reads texts only through the tree's records, which answer nothing
    // for a row deleted meanwhile; it never hands a tree message a handle that may be stale.
    const std::vector<TREE_ROW_SNAPSHOT> rows = tree.SnapshotRows();
    size_t start = 0;
    if (after) {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].item == after) {
                start = i + 1;
                break;
            }
    }
    auto matches = [&](const TREE_ROW_SNAPSHOT& row) {
        return row.unit && Lower(tree.GetRowText(row.item, 1)).find(lowerQuery) != std::string::npos;
    };
    // From after the last match to the end, then once more from the top.
    for (size_t pass = 0; pass < 2; ++pass) {
        const size_t from = pass == 0 ? start : 0;
        const size_t to = pass == 0 ? rows.size() : start;
        for (size_t i = from; i < to; ++i) {
            if (Cancelled(token)) return false;
            if (matches(rows[i]))
                return Post(kMsgSearchFound, reinterpret_cast<WPARAM>(rows[i].item), static_cast<LPARAM>(token)) != FALSE;
        }
        if (start == 0) break;
    }
    if (Cancelled(token)) return false;
    return Post(kMsgSearchNotFound, 0, static_cast<LPARAM>(token)) != FALSE;
}

LRESULT CPlaylistView::OnSearchFound(WPARAM wp, LPARAM lp) {
    struct Settle {
        ~Settle() { g_searchesOutstanding.fetch_sub(1); }
    } settle;
    if (Cancelled(static_cast<unsigned>(lp))) return 0;  // a newer search replaced it
    const HTREEITEM item = reinterpret_cast<HTREEITEM>(wp);
    CPlaylistTree& tree = Tree();
    std::string text;
    int retries = 0;
    {
        base::ScopedCriticalSection hold(searchLock_);
        text = searchText_;
        retries = searchRetries_;
    }
    // The row was found on another thread: it may have been deleted or changed since.
    if (!tree.RowExists(item) || !tree.RowUnit(item) ||
        Lower(tree.GetRowText(item, 1)).find(Lower(text)) == std::string::npos) {
        ClearSearchState();
        if (retries < kSearchRetries) StartSearch(text, retries + 1);
        else ReportNoSearchResult();
        return 0;
    }
    {
        base::ScopedCriticalSection hold(searchLock_);
        lastQuery_ = Lower(text);
        lastFoundItem_ = item;
    }
    tree.SelectAll(FALSE);
    tree.SetItemState(item, TVIS_SELECTED, TVIS_SELECTED);
    tree.FocusItem(item);
    CentreOnItem(item);
    return 1;
}

LRESULT CPlaylistView::OnSearchNotFound(WPARAM, LPARAM lp) {
    struct Settle {
        ~Settle() { g_searchesOutstanding.fetch_sub(1); }
    } settle;
    if (Cancelled(static_cast<unsigned>(lp))) return 0;
    ClearSearchState();
    ReportNoSearchResult();
    return 0;
}

void CPlaylistView::ReportNoSearchResult() {
    // The playlist window's box: it takes the keyboard and holds the window (and the bar's toggle)
    // until it is answered.
    MavrinMsgBox(::GetAncestor(hwnd(), GA_ROOT), 0, HostString(IDS_NO_SEARCH_RESULT).c_str(), 1);
    // The keyboard goes back to the bar only while it is shown; a bar hidden meanwhile leaves it
    // to the tree.
    if (searchEdit_ && ::IsWindowVisible(searchEdit_)) {
        ::SetForegroundWindow(searchEdit_);
        ::SetFocus(searchEdit_);
    } else if (Tree().hwnd()) {
        ::SetFocus(Tree().hwnd());
    }
}

void CPlaylistView::CentreOnItem(HTREEITEM item) {
    CPlaylistTree& tree = Tree();
    if (!item || !tree.hwnd()) return;
    Send(WM_SETREDRAW, FALSE, 0);
    tree.Send(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    Send(WM_SETREDRAW, TRUE, 0);
    Invalidate(false);
    const UINT visible = tree.GetVisibleCount();
    if (visible >= 4) {
        const bool upwards = item == tree.GetFirstVisibleItem();
        HTREEITEM reached = item;
        for (UINT i = 0; i < visible / 2; ++i) {
            HTREEITEM step = upwards ? tree.GetPrevVisibleItem(reached) : tree.GetNextVisibleItem(reached);
            if (!step) break;
            reached = step;
        }
        tree.Send(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(reached));
    }
    tree.Invalidate(false);
    RefreshVisible(0, 0);
    RaiseSkinEvent("OnPosChanged", ::GetScrollPos(tree.hwnd(), SB_VERT), 0);
}
