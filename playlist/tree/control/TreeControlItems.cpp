// Items: insertion, fields, deletion, sorting and opening.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "treecontrol/TreeControl.h"

using treecontrol::kNone;
using treecontrol::kRoot;

namespace {

bool IsCallbackText(const void* text, bool wide) {
    return wide ? text == LPSTR_TEXTCALLBACKW : text == LPSTR_TEXTCALLBACKA;
}

// A caller's text is read up to its terminator or this many characters.
constexpr size_t kTextLimit = 65536;

// The caller's text as UTF-16, bounded.
std::wstring WideText(const void* text, bool wide) {
    constexpr size_t kLimit = kTextLimit;
    if (wide) {
        const auto* w = static_cast<const wchar_t*>(text);
        return std::wstring(w, wcsnlen(w, kLimit));
    }
    const auto* a = static_cast<const char*>(text);
    const int length = static_cast<int>(strnlen(a, kLimit));
    if (length == 0) return std::wstring();
    const int needed = ::MultiByteToWideChar(CP_ACP, 0, a, length, nullptr, 0);
    std::wstring out(static_cast<size_t>(std::max(needed, 0)), L'\0');
    if (needed > 0) ::MultiByteToWideChar(CP_ACP, 0, a, length, out.data(), needed);
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Structure

void CTreeControl::Link(Index item, Index parent, Index after) {
    TreeNode& node = N(item);
    TreeNode& up = N(parent);
    node.parent = parent;
    node.prev = after;
    if (after == kNone) {
        node.next = up.first;
        up.first = item;
    } else {
        node.next = N(after).next;
        N(after).next = item;
    }
    if (node.next != kNone)
        N(node.next).prev = item;
    else
        up.last = item;
}

void CTreeControl::Unlink(Index item) {
    TreeNode& node = N(item);
    TreeNode& up = N(node.parent);
    if (node.prev != kNone) N(node.prev).next = node.next; else up.first = node.next;
    if (node.next != kNone) N(node.next).prev = node.prev; else up.last = node.prev;
    if (up.first == kNone && up.children > 0) up.children = 0;
    node.prev = node.next = kNone;
}

bool CTreeControl::IsDescendantOrSelf(Index ancestor, Index item) const {
    for (Index i = item; i != kNone; i = N(i).parent)
        if (i == ancestor) return true;
    return false;
}

bool CTreeControl::HasChildren(Index i) {
    UpdateDispInfo(i, TVIF_CHILDREN);
    return N(i).children > 0;
}

// ---------------------------------------------------------------------------------------------
// Fields

bool CTreeControl::SetItemFields(Index i, const TVITEMEXW& item, bool wide) {
    TreeNode& node = N(i);
    uint8_t set = 0, clear = 0;
    if (item.mask & TVIF_TEXT) {
        node.widthKnown = 0;
        widthDirty_ = true;
        if (item.pszText && !IsCallbackText(item.pszText, wide)) {
            bool stored;
            if (wide) {
                const auto* text = static_cast<const wchar_t*>(item.pszText);
                stored = treecontrol::CTreeNodes::SetText(node, text, wcsnlen(text, kTextLimit));
            } else {
                const auto* text = reinterpret_cast<const char*>(item.pszText);
                stored = treecontrol::CTreeNodes::SetNarrowText(node, text, strnlen(text, kTextLimit));
            }
            if (!stored) return false;
            clear |= treecontrol::kCallbackText;
        } else {
            treecontrol::CTreeNodes::ClearText(node);
            set |= treecontrol::kCallbackText;
        }
    }
    if (item.mask & TVIF_CHILDREN) {
        node.children = item.cChildren;
        if (item.cChildren == I_CHILDRENCALLBACK) set |= treecontrol::kCallbackChildren;
        else clear |= treecontrol::kCallbackChildren;
    }
    if (item.mask & TVIF_IMAGE) {
        if (!nodes_.SetImage(i, item.iImage)) return false;
        if (item.iImage == I_IMAGECALLBACK) set |= treecontrol::kCallbackImage;
        else clear |= treecontrol::kCallbackImage;
    }
    if (item.mask & TVIF_SELECTEDIMAGE) {
        if (!nodes_.SetSelectedImage(i, item.iSelectedImage)) return false;
        if (item.iSelectedImage == I_IMAGECALLBACK) set |= treecontrol::kCallbackSelectedImage;
        else clear |= treecontrol::kCallbackSelectedImage;
    }
    if (item.mask & TVIF_PARAM) node.lParam = item.lParam;
    if (item.mask & TVIF_INTEGRAL) node.integral = static_cast<uint8_t>(std::clamp(item.iIntegral, 1, 255));
    if (item.mask & TVIF_STATE) node.state = (node.state & ~item.stateMask) | (item.state & item.stateMask);
    node.callbacks = static_cast<uint8_t>((node.callbacks | set) & ~clear);
    return true;
}

LRESULT CTreeControl::SetItem(const TVITEMEXW* item, bool wide) {
    if (!item) return FALSE;
    const Index i = Find(item->hItem);
    if (i == kNone) return FALSE;
    const UINT oldState = N(i).state;
    const int oldIntegral = N(i).integral;
    TVITEMEXW copy{};
    // A TVITEM is shorter than a TVITEMEX: the tail is read only when the caller says it is there.
    std::memcpy(&copy, item, (item->mask & TVIF_INTEGRAL) ? sizeof(TVITEMEXW) : sizeof(TVITEMW));
    if (!SetItemFields(i, copy, wide)) return FALSE;
    const UINT changed = oldState ^ N(i).state;
    // A bold change on a hidden item keeps its width until it is measured again.
    if ((changed & TVIS_BOLD) && Shown(i)) {
        N(i).widthKnown = 0;
        widthDirty_ = true;
    }
    if (changed & TVIS_STATEIMAGEMASK) widthDirty_ = true;
    if ((changed & TVIS_EXPANDED) || oldIntegral != N(i).integral) Changed();
    Relayout();
    Invalidate();
    return TRUE;
}

LRESULT CTreeControl::GetItem(TVITEMEXW* item, bool wide) {
    if (!item) return FALSE;
    const Index i = Find(item->hItem);
    if (i == kNone) return FALSE;
    UpdateDispInfo(i, item->mask);
    const TreeNode& node = N(i);
    if (item->mask & TVIF_CHILDREN) item->cChildren = node.children;
    if (item->mask & TVIF_HANDLE) item->hItem = H(i);
    if (item->mask & TVIF_IMAGE) item->iImage = nodes_.Image(i);
    if (item->mask & TVIF_INTEGRAL) item->iIntegral = node.integral;
    // As on the platform, the item data and the whole state come back whatever the mask.
    item->lParam = node.lParam;
    if (item->mask & TVIF_SELECTEDIMAGE) item->iSelectedImage = nodes_.SelectedImage(i);
    item->state = node.state;
    if ((item->mask & TVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        const wchar_t* text = (node.callbacks & treecontrol::kCallbackText) ? callbackText_.c_str() : node.Text();
        if (!text) text = L"";
        if (wide) {
            lstrcpynW(item->pszText, text, item->cchTextMax);
        } else {
            auto* out = reinterpret_cast<char*>(item->pszText);
            const int written = ::WideCharToMultiByte(CP_ACP, 0, text, -1, out, item->cchTextMax, nullptr, nullptr);
            if (written <= 0) {
                // Too long for the buffer: as much as fits, cut at a whole character.
                const std::string whole = [&] {
                    const int n = ::WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
                    std::string s(static_cast<size_t>(std::max(n, 1)), '\0');
                    if (n > 0) ::WideCharToMultiByte(CP_ACP, 0, text, -1, s.data(), n, nullptr, nullptr);
                    return s;
                }();
                size_t cut = std::min(whole.size(), static_cast<size_t>(item->cchTextMax - 1));
                while (cut > 0 && ::IsDBCSLeadByte(static_cast<BYTE>(whole[cut - 1]))) {
                    // Count lead bytes back to see whether the last one is alone.
                    size_t leads = 0;
                    for (size_t k = cut; k > 0 && ::IsDBCSLeadByte(static_cast<BYTE>(whole[k - 1])); --k) ++leads;
                    if (leads % 2 == 1) --cut;
                    break;
                }
                std::memcpy(out, whole.data(), cut);
                out[cut] = 0;
            }
        }
    }
    return TRUE;
}

void CTreeControl::UpdateDispInfo(Index i, UINT mask) {
    TreeNode& node = N(i);
    UINT wanted = 0;
    if (node.callbacks & treecontrol::kCallbackText) wanted |= mask & TVIF_TEXT;
    if (node.callbacks & treecontrol::kCallbackImage) wanted |= mask & TVIF_IMAGE;
    if (node.callbacks & treecontrol::kCallbackSelectedImage) wanted |= mask & TVIF_SELECTEDIMAGE;
    if (node.callbacks & treecontrol::kCallbackChildren) wanted |= mask & TVIF_CHILDREN;
    if (!wanted) return;

    constexpr int kCallbackSize = 260;
    wchar_t wideBuffer[kCallbackSize] = {};
    char narrowBuffer[kCallbackSize * 2] = {};
    NMTVDISPINFOW info{};
    info.item.mask = wanted;
    info.item.hItem = H(i);
    info.item.state = node.state;
    info.item.lParam = node.lParam;
    info.item.pszText = unicodeNotify_ ? wideBuffer : reinterpret_cast<wchar_t*>(narrowBuffer);
    info.item.cchTextMax = kCallbackSize;
    SendNotify(TVN_GETDISPINFOW, &info.hdr);
    if (!nodes_.Live(i)) return;  // the parent deleted it while answering
    TreeNode& after = N(i);
    if (wanted & TVIF_TEXT) {
        after.widthKnown = 0;
        widthDirty_ = true;
        callbackText_.clear();
        if (info.item.pszText && !IsCallbackText(info.item.pszText, unicodeNotify_)) {
            if (unicodeNotify_) {
                wideBuffer[kCallbackSize - 1] = 0;
                callbackText_ = info.item.pszText == wideBuffer
                                    ? std::wstring(wideBuffer)
                                    : std::wstring(info.item.pszText, wcsnlen(info.item.pszText, 65536));
            } else {
                narrowBuffer[sizeof(narrowBuffer) - 1] = 0;
                callbackText_ = WideText(info.item.pszText, false);
            }
        }
    }
    if (wanted & TVIF_IMAGE) nodes_.SetImage(i, info.item.iImage);
    if (wanted & TVIF_SELECTEDIMAGE) nodes_.SetSelectedImage(i, info.item.iSelectedImage);
    if (wanted & TVIF_CHILDREN) after.children = info.item.cChildren;
    if (info.item.mask & TVIF_DI_SETITEM) {
        // The parent asks the control to keep what it answered.
        if ((wanted & TVIF_TEXT) && info.item.pszText) {
            treecontrol::CTreeNodes::SetText(after, callbackText_.c_str(), callbackText_.size());
            after.callbacks &= ~treecontrol::kCallbackText;
        }
        if (wanted & TVIF_IMAGE) after.callbacks &= ~treecontrol::kCallbackImage;
        if (wanted & TVIF_SELECTEDIMAGE) after.callbacks &= ~treecontrol::kCallbackSelectedImage;
        if (wanted & TVIF_CHILDREN) after.callbacks &= ~treecontrol::kCallbackChildren;
    }
}

const wchar_t* CTreeControl::TextOf(Index i) {
    if (N(i).callbacks & treecontrol::kCallbackText) {
        UpdateDispInfo(i, TVIF_TEXT);
        return callbackText_.c_str();
    }
    const wchar_t* text = N(i).Text();
    return text ? text : L"";
}

// ---------------------------------------------------------------------------------------------
// Insertion

LRESULT CTreeControl::InsertItem(const TVINSERTSTRUCTW* insert, bool wide) {
    if (!insert) return 0;
    Index parent = kRoot;
    if (insert->hParent && insert->hParent != TVI_ROOT) {
        parent = Find(insert->hParent);
        if (parent == kNone) return 0;
    }
    const HTREEITEM afterHandle = insert->hInsertAfter;
    Index after = kNone;
    bool first = false, sorted = false;
    if (afterHandle == TVI_FIRST) {
        first = true;
    } else if (afterHandle == TVI_SORT) {
        sorted = true;
    } else if (afterHandle == TVI_LAST || !afterHandle || afterHandle == TVI_ROOT) {
        after = N(parent).last;
    } else {
        const Index a = Find(afterHandle);
        // A sibling that is not the parent's child puts the item last, as the platform does.
        after = a != kNone && N(a).parent == parent ? a : N(parent).last;
    }

    const Index item = nodes_.Allocate();
    if (item == kNone) return 0;
    TVITEMEXW fields{};
    std::memcpy(&fields, &insert->item, (insert->item.mask & TVIF_INTEGRAL) ? sizeof(TVITEMEXW) : sizeof(TVITEMW));
    N(item).level = static_cast<int16_t>(std::min<int>(N(parent).level + 1, 0x7FFF));
    N(item).parent = parent;
    if (!SetItemFields(item, fields, wide)) {
        nodes_.Free(item);
        return 0;
    }

    if (sorted) {
        // Before the first sibling whose text sorts after the new one's.
        std::wstring mine = TextOf(item);
        after = kNone;
        for (Index c = N(parent).first; c != kNone; c = N(c).next) {
            const int order = ::lstrcmpW(mine.c_str(), TextOf(c));
            if (order < 0) break;
            after = c;
            if (order == 0) break;
        }
    } else if (first) {
        after = kNone;
    }
    Link(item, parent, after);
    if (N(parent).children == 0) N(parent).children = 1;

    const bool parentShown = parent == kRoot || Shown(parent);
    const bool visible = parent == kRoot || (parentShown && (N(parent).state & TVIS_EXPANDED));
    if (parent == kRoot && !orderDirty_ && N(item).next == kNone && N(item).integral == 1 &&
        (N(item).prev == kNone || (N(N(item).prev).visibleOrder >= 0))) {
        // Appended at the end of the list: the order grows by one row.
        const Index lastShown = rows_.empty() ? kNone : rows_.back();
        const bool tail = lastShown == kNone || IsDescendantOrSelf(N(item).prev, lastShown);
        if (tail) {
            try {
                rows_.push_back(item);
                N(item).visibleOrder = maxVisibleOrder_;
                maxVisibleOrder_ += 1;
                // The widest row so far stays known while rows are shown one by one.
                if (!redraw_)
                    widthDirty_ = true;
                else if (!widthDirty_)
                    widestRow_ = std::max(widestRow_, TextOffset(item) + scrollX_ + TextWidth(item) + 2);
            } catch (...) {
                Changed();
            }
        } else {
            Changed();
        }
    } else if (parentShown) {
        Changed();  // the new row, or its parent's button
    }
    if (firstVisible_ == kNone) {
        if (visible) firstVisible_ = item;
    } else if ((first || sorted) && N(item).prev == kNone && N(item).next == firstVisible_) {
        // Put before the first row shown as its parent's first child: the new item is shown
        // first, as on the platform (counted before it has a row, so a short list goes back
        // to its top).
        Index top = item;
        for (int gap = VisibleCount() - maxVisibleOrder_ - 1; gap-- > 0;) {
            const Index up = PrevListItem(top);
            if (up == kNone) break;
            top = up;
        }
        firstVisible_ = top;
    }
    Relayout();
    if (visible) Invalidate();
    return reinterpret_cast<LRESULT>(H(item));
}

// ---------------------------------------------------------------------------------------------
// Deletion

void CTreeControl::RemoveItem(Index top) {
    // Children before their parent, siblings in order; each announced, then freed.
    Index i = top;
    while (N(i).first != kNone) i = N(i).first;
    for (;;) {
        const bool last = i == top;
        const Index parent = N(i).parent;
        const Index next = N(i).next;
        if (!(extendedStyle_ & kExQuietDeletions)) {
            SendTreeNotify(TVN_DELETEITEMW, 0, TVIF_HANDLE | TVIF_PARAM, i, kNone);
            if (!nodes_.Live(i)) return;  // deleted again from the notification
        }
        if (N(i).first != kNone) {
            // The parent gave it children while hearing of its deletion: those go first.
            i = N(i).first;
            while (N(i).first != kNone) i = N(i).first;
            continue;
        }
        Unlink(i);
        if (i == caret_) caret_ = kNone;
        if (i == drop_) drop_ = kNone;
        if (i == insertMark_) insertMark_ = kNone;
        if (i == focused_) focused_ = kNone;
        if (i == firstVisible_) firstVisible_ = kNone;
        nodes_.Free(i);
        if (last) return;
        if (next != kNone) {
            i = next;
            while (N(i).first != kNone) i = N(i).first;
        } else {
            i = parent;
        }
    }
}

void CTreeControl::RemoveAllChildren(Index parent) {
    for (Index c = N(parent).first; c != kNone;) {
        const Index next = N(c).next;
        RemoveItem(c);
        c = next;
        if (c != kNone && !nodes_.Live(c)) break;
    }
}

bool CTreeControl::Shown(Index i) const {
    for (Index up = N(i).parent; up != kRoot && up != kNone; up = N(up).parent)
        if (!(N(up).state & TVIS_EXPANDED)) return false;
    return true;
}

LRESULT CTreeControl::DeleteItem(HTREEITEM handle) {
    // What the platform's control decides from the rows as they were before the deletion: the
    // rows are not laid out again for it, so that a batch of deletions costs only their items.
    const bool orderKnown = !orderDirty_;
    const int rowsBefore = maxVisibleOrder_;
    Index newSelection = kNone;
    Index newFirstVisible = kNone;
    bool firstGone = false;
    bool visible = false;
    if (!handle || handle == TVI_ROOT) {
        visible = true;
        firstGone = true;
        RemoveAllChildren(kRoot);
    } else {
        const Index item = Find(handle);
        if (item == kNone) return FALSE;
        const TreeNode& node = N(item);
        // As on the platform: the caret goes to the next sibling, else the parent, else the
        // previous sibling; the first row shown, when it is the item, to the next sibling, else
        // the previous, else the parent; from deeper inside, to the top of the list.
        const Index parent = node.parent != kRoot ? node.parent : kNone;
        if (caret_ != kNone && IsDescendantOrSelf(item, caret_))
            newSelection = node.next != kNone ? node.next : parent != kNone ? parent : node.prev;
        firstGone = firstVisible_ != kNone && IsDescendantOrSelf(item, firstVisible_);
        if (firstVisible_ == item)
            newFirstVisible = node.next != kNone ? node.next : node.prev != kNone ? node.prev : parent;
        visible = Shown(item);
        RemoveItem(item);
    }
    Changed();
    // The caret's move below may scroll; a visible deletion puts the first row back where the
    // platform puts it.
    Index first = firstVisible_;
    if (firstGone) first = newFirstVisible != kNone && nodes_.Live(newFirstVisible) ? newFirstVisible : N(kRoot).first;
    int firstOrder = -1;
    if (first != kNone && orderKnown) firstOrder = N(first).visibleOrder;  // still the order before
    if (caret_ == kNone || !nodes_.Live(caret_)) {
        caret_ = kNone;
        if (newSelection != kNone && nodes_.Live(newSelection)) DoSelectItem(TVGN_CARET, newSelection, TVC_UNKNOWN);
    }
    if (visible) {
        // No empty space below the last row while rows above are hidden, counted on the rows
        // before the deletion as the platform counts.
        if (first != kNone && nodes_.Live(first) && firstOrder >= 0) {
            int gap = VisibleCount() - rowsBefore + firstOrder;
            for (Index up = first; gap-- > 0;) {
                up = PrevListItem(up);
                if (up == kNone) break;
                first = up;
            }
        }
        firstVisible_ = first != kNone && nodes_.Live(first) ? first : N(kRoot).first;
    } else if (firstGone || firstVisible_ == kNone) {
        firstVisible_ = first != kNone && nodes_.Live(first) ? first : N(kRoot).first;
    }
    Relayout();
    Invalidate();
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Sorting

LRESULT CTreeControl::SortChildren(HTREEITEM handle, PFNTVCOMPARE compare, LPARAM data, bool byText) {
    Index parent = kRoot;
    if (handle && handle != TVI_ROOT) {
        parent = Find(handle);
        if (parent == kNone) return FALSE;
    }
    if (!byText && !compare) return FALSE;
    std::vector<Index> children;
    for (Index c = N(parent).first; c != kNone; c = N(c).next) children.push_back(c);
    if (children.size() < 2) return FALSE;
    if (byText) {
        std::vector<std::wstring> texts(children.size());
        for (size_t k = 0; k < children.size(); ++k) texts[k] = TextOf(children[k]);
        std::vector<size_t> order(children.size());
        for (size_t k = 0; k < order.size(); ++k) order[k] = k;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return ::lstrcmpiW(texts[a].c_str(), texts[b].c_str()) < 0; });
        std::vector<Index> sortedChildren(children.size());
        for (size_t k = 0; k < order.size(); ++k) sortedChildren[k] = children[order[k]];
        children.swap(sortedChildren);
    } else {
        std::vector<std::pair<LPARAM, Index>> keyed(children.size());
        for (size_t k = 0; k < children.size(); ++k) keyed[k] = {N(children[k]).lParam, children[k]};
        std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
            return compare(a.first, b.first, data) < 0;
        });
        for (size_t k = 0; k < keyed.size(); ++k) children[k] = keyed[k].second;
        // The callback may have deleted items; then nothing is reordered.
        for (Index c : children)
            if (!nodes_.Live(c) || N(c).parent != parent) return FALSE;
    }
    ApplyChildOrder(parent, children);
    return TRUE;
}

LRESULT CTreeControl::Reorder(HTREEITEM handle, const Order* order) {
    Index parent = kRoot;
    if (handle && handle != TVI_ROOT) {
        parent = Find(handle);
        if (parent == kNone) return FALSE;
    }
    if (!order || (order->count && !order->items)) return FALSE;
    size_t count = 0;
    for (Index c = N(parent).first; c != kNone; c = N(c).next) ++count;
    if (count != order->count) return FALSE;
    std::vector<Index> children;
    children.reserve(count);
    // Each child exactly once: marked on the way, the marks cleared before returning.
    bool ok = true;
    for (size_t k = 0; k < count && ok; ++k) {
        const Index c = Find(order->items[k]);
        ok = c != kNone && N(c).parent == parent && !N(c).mark;
        if (ok) {
            N(c).mark = 1;
            children.push_back(c);
        }
    }
    for (Index c : children) N(c).mark = 0;
    if (!ok) return FALSE;
    if (count > 1) ApplyChildOrder(parent, children);
    return TRUE;
}

void CTreeControl::ApplyChildOrder(Index parent, const std::vector<Index>& children) {
    Index previous = kNone;
    for (Index c : children) {
        N(c).prev = previous;
        if (previous == kNone) N(parent).first = c; else N(previous).next = c;
        previous = c;
    }
    N(previous).next = kNone;
    N(parent).last = previous;

    if (parent == kRoot || (N(parent).state & TVIS_EXPANDED)) {
        EnsureOrder();  // the orders before the change
        const int keep = firstVisible_ != kNone ? N(firstVisible_).visibleOrder : 0;
        const bool inside = firstVisible_ != kNone && firstVisible_ != parent && IsDescendantOrSelf(parent, firstVisible_);
        Changed();
        EnsureOrder();
        if (inside) {
            Index at = kNone;
            for (Index r : rows_)
                if (N(r).visibleOrder == keep) {
                    at = r;
                    break;
                }
            if (at == kNone) at = N(parent).first;
            SetFirstVisible(at, false);
        }
        Relayout();
        Invalidate();
    }
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

LRESULT CTreeControl::Expand(HTREEITEM handle, UINT code) {
    const Index i = Find(handle);
    if (i == kNone) return FALSE;
    switch (code & TVE_TOGGLE) {
    case TVE_COLLAPSE: return CollapseItem(i, (code & TVE_COLLAPSERESET) != 0, false);
    case TVE_EXPAND: return ExpandItem(i, false);
    case TVE_TOGGLE: return ToggleItem(i, false);
    default: return FALSE;
    }
}

bool CTreeControl::ToggleItem(Index i, bool user) {
    if (N(i).state & TVIS_EXPANDED) return CollapseItem(i, false, user);
    return ExpandItem(i, user);
}

bool CTreeControl::ExpandItem(Index i, bool user) {
    if (!HasChildren(i)) return false;
    const bool notify = user || (N(i).children != 0 && !(N(i).state & TVIS_EXPANDEDONCE));
    if (notify && !SendExpanding(i, TVE_EXPAND)) return false;
    if (!nodes_.Live(i) || N(i).first == kNone) return false;
    N(i).state |= TVIS_EXPANDED;
    if (Shown(i)) {
        Changed();
        Invalidate();
    }
    // While redraw is off the rows are not laid out for each opening.
    if (redraw_ && Shown(i)) {
        EnsureOrder();
        Relayout();
        // Scroll so that as many of the children as fit are shown.
        const TreeNode& node = N(i);
        if (node.first != kNone && firstVisible_ != kNone) {
            const int children = N(node.last).visibleOrder - N(node.first).visibleOrder + 1;
            const int position = node.visibleOrder - N(firstVisible_).visibleOrder;
            const int below = VisibleCount() - position - 1;
            if (position > 0 && children > below) {
                const int scroll = std::min(children - below, position);
                if (scroll > 0) SetFirstVisible(ListItem(firstVisible_, scroll), true);
            }
        }
    }
    if (notify && nodes_.Live(i)) {
        SendExpanded(i, TVE_EXPAND);
        if (nodes_.Live(i)) N(i).state |= TVIS_EXPANDEDONCE;
    }
    return true;
}

bool CTreeControl::CollapseItem(Index i, bool reset, bool user) {
    const UINT action = TVE_COLLAPSE | (reset ? TVE_COLLAPSERESET : 0);
    if (!HasChildren(i)) return false;
    if (user) SendExpanding(i, action);
    if (!nodes_.Live(i) || N(i).first == kNone) return false;
    // Closing a closed item changes nothing but for a reset (the parent has heard of it when a
    // user asked).
    const bool wasExpanded = (N(i).state & TVIS_EXPANDED) != 0;
    if (!wasExpanded && !reset) return false;
    N(i).state &= ~TVIS_EXPANDED;
    if (wasExpanded && user) SendExpanded(i, action);
    if (!nodes_.Live(i)) return false;
    // Only a caret below the item moves (the item's own state is left as it is).
    const bool moveCaret = caret_ != kNone && caret_ != i && IsDescendantOrSelf(i, caret_);
    const bool moveFirst = firstVisible_ != kNone && IsDescendantOrSelf(i, firstVisible_);
    if (reset) {
        const int children = N(i).children;
        N(i).state &= ~TVIS_EXPANDEDONCE;
        RemoveAllChildren(i);
        if (!nodes_.Live(i)) return false;
        N(i).children = children;
    }
    Changed();
    if (moveCaret) {
        // The caret comes up to the closed item without a notification, as on the platform.
        if (caret_ != kNone && nodes_.Live(caret_)) N(caret_).state &= ~TVIS_SELECTED;
        N(i).state |= TVIS_SELECTED;
        caret_ = i;
    }
    if (!redraw_) {
        // Laid out when redraw comes back; the first row shown only leaves the closed items.
        if (moveFirst) firstVisible_ = i;
        return true;
    }
    EnsureOrder();
    Relayout();
    SetFirstVisible(moveFirst ? i : firstVisible_, true);
    Relayout();
    Invalidate();
    return true;
}

void CTreeControl::ExpandAll(Index i) {
    if (!nodes_.Live(i)) return;
    ExpandItem(i, true);
    for (Index c = nodes_.Live(i) ? N(i).first : kNone; c != kNone;) {
        const Index next = N(c).next;
        ExpandAll(c);
        if (!nodes_.Live(i)) return;
        c = next != kNone && nodes_.Live(next) ? next : kNone;
    }
}
