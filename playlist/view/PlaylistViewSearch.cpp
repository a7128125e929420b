// The search of the search bar: the next row whose title holds the text, ignoring case,
// walked on a worker in display order and wrapping to the top once.
#include <algorithm>
#include <mutex>

#include "PlaylistView.h"
#include "base/Text.h"
#include "resource.h"

namespace {

// One search at a time: a new request makes the running walk stop at its next row.
std::atomic<bool> g_searchRunning{false};
std::atomic<unsigned> g_searchToken{0};
std::mutex g_searchWalk;  // held by a walk; the next search waits for the previous one to stop

std::string Lower(std::string text) {
    if (!text.empty()) ::CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

bool Cancelled(unsigned token) { return g_searchToken.load() != token; }

}  // namespace

struct CPlaylistView::SearchBlock {
    CPlaylistView* view = nullptr;
    std::string text;
    unsigned token = 0;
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

void CPlaylistView::SearchUnits(const char* text) {
    auto block = std::make_unique<SearchBlock>();
    block->view = this;
    block->text = text ? text : "";
    // Each search has its own token, so the request that cancels the running walk is not
    // cancelled by it.
    block->token = g_searchToken.fetch_add(1) + 1;
    playlist_view::StartWorker(std::move(block), &CPlaylistView::SearchWorker);
}

void CPlaylistView::SearchWorker(SearchBlock& block) {
    playlist_view::WorkerScope scope;
    std::lock_guard<std::mutex> walk(g_searchWalk);
    if (Cancelled(block.token)) return;
    g_searchRunning.store(true);
    block.view->FindNextUnit(block.text, block.token);
    g_searchRunning.store(false);
}

bool CPlaylistView::UnitTitleMatches(const std::string& lowerQuery, HTREEITEM item) {
    if (!item || !Tree().RowUnit(item)) return false;
    return Lower(Tree().GetRowText(item, 1)).find(lowerQuery) != std::string::npos;
}

void CPlaylistView::FindNextUnit(const std::string& query, unsigned token) {
    CPlaylistTree& tree = Tree();
    const std::string lowerQuery = Lower(query);
    HTREEITEM item = nullptr;
    bool skip = false;
    {
        base::ScopedCriticalSection hold(searchLock_);
        if (query.empty() || !base::EqualsNoCase(query.c_str(), lastQuery_.c_str())) {
            lastFoundItem_ = nullptr;
            lastQuery_.clear();
        } else {
            item = lastFoundItem_;
            skip = true;
        }
    }
    if (!item) item = tree.GetRootItem();

    while (item) {
        if (Cancelled(token)) return;
        if (!skip && UnitTitleMatches(lowerQuery, item)) {
            {
                base::ScopedCriticalSection hold(searchLock_);
                lastQuery_ = lowerQuery;
                lastFoundItem_ = item;
            }
            Send(kMsgSearchFound, reinterpret_cast<WPARAM>(item), 0);
            return;
        }
        skip = false;
        // Display order: a folder's rows, collapsed or not, before its next sibling.
        HTREEITEM next = tree.GetChildItem(item);
        for (HTREEITEM up = item; !next && up; up = tree.GetParentItem(up)) next = tree.GetNextSiblingItem(up);
        item = next;
    }

    bool wrap = false;
    {
        base::ScopedCriticalSection hold(searchLock_);
        if (lastFoundItem_) {
            lastFoundItem_ = nullptr;
            lastQuery_.clear();
            wrap = true;
        }
    }
    if (wrap) {
        FindNextUnit(query, token);
        return;
    }
    MavrinMsgBox(hwnd(), 0, HostString(IDS_NO_SEARCH_RESULT).c_str(), 1);
    if (searchEdit_) ::SetForegroundWindow(searchEdit_);
}

LRESULT CPlaylistView::OnSearchFound(WPARAM wp, LPARAM) {
    const HTREEITEM item = reinterpret_cast<HTREEITEM>(wp);
    CPlaylistTree& tree = Tree();
    tree.SelectAll(FALSE);
    tree.SetItemState(item, TVIS_SELECTED, TVIS_SELECTED);
    tree.FocusItem(item);
    CentreOnItem(item);
    return 1;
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
