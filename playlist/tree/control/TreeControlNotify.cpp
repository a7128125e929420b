// Notifications to the parent, in the form the parent asked for (8-bit or UTF-16).
#include <string>

#include "treecontrol/TreeControl.h"

using treecontrol::kNone;

namespace {

// The 8-bit twin of a UTF-16 tree notification code; others are the same in both forms.
UINT NarrowCode(UINT code) {
    // Notification codes are negative numbers held in a UINT, so the range test is made on signed
    // values, with the SELCHANGING code as the upper end.
    const int c = static_cast<int>(code);
    // In this range each 8-bit code lies 49 above its wide one: TVN_SELCHANGINGW is -450 and
    // becomes -401. The info tip pair lies outside it and is mapped by itself.
    if (c <= static_cast<int>(TVN_SELCHANGINGW) && c >= static_cast<int>(TVN_ENDLABELEDITW)) return static_cast<UINT>(c + 49);
    if (code == TVN_GETINFOTIPW) return TVN_GETINFOTIPA;
    return code;
}

}  // namespace

// Without a live parent window the answer is 0, which callers read as no objection. Only the code
// is converted here; texts must already be in the parent's form, as FillItem leaves them.
LRESULT CTreeControl::SendNotify(UINT wideCode, NMHDR* header) {
    if (dead_ || !notify_ || !::IsWindow(notify_)) return 0;
    header->hwndFrom = hwnd_;
    header->idFrom = static_cast<UINT_PTR>(::GetWindowLongPtrW(hwnd_, GWLP_ID));
    header->code = unicodeNotify_ ? wideCode : NarrowCode(wideCode);
    return ::SendMessageW(notify_, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

LRESULT CTreeControl::SendSimpleNotify(UINT code) {
    NMHDR header{};
    return SendNotify(code, &header);
}

// For an 8-bit parent, out.pszText points into narrow, so the caller must keep that string alive
// until the message returns. For kNone only the mask is set.
void CTreeControl::FillItem(TVITEMW& out, UINT mask, Index i, std::string& narrow) {
    out = TVITEMW{};
    out.mask = mask;
    if (i == kNone) return;
    const TreeNode& node = N(i);
    out.hItem = H(i);
    out.state = node.state;
    out.stateMask = 0;
    out.iImage = nodes_.Image(i);
    out.iSelectedImage = nodes_.SelectedImage(i);
    out.cChildren = node.children;
    out.lParam = node.lParam;
    if (!(mask & TVIF_TEXT)) return;
    // A callback text is passed on as the callback marker in the parent's form; the parent is not
    // asked for it here.
    if (node.callbacks & treecontrol::kCallbackText) {
        out.pszText = unicodeNotify_ ? LPSTR_TEXTCALLBACKW : reinterpret_cast<wchar_t*>(LPSTR_TEXTCALLBACKA);
        return;
    }
    // A UTF-16 parent gets the node's own buffer, not a copy.
    const wchar_t* text = node.Text() ? node.Text() : L"";
    if (unicodeNotify_) {
        out.pszText = const_cast<wchar_t*>(text);
        out.cchTextMax = static_cast<int>(wcslen(text) + 1);
        return;
    }
    // Length -1 includes the terminator in the count, so "abc" needs 4 bytes. If the conversion
    // fails, narrow holds one zero byte, an empty text.
    const int needed = ::WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    narrow.assign(static_cast<size_t>(needed > 0 ? needed : 1), '\0');
    if (needed > 0) ::WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), needed, nullptr, nullptr);
    out.pszText = reinterpret_cast<wchar_t*>(narrow.data());
    out.cchTextMax = static_cast<int>(narrow.size());
}

// Each item needs its own buffer, as both texts are in use during the one send. True means that
// the parent answered nonzero, which the asking notifications take as a refusal.
bool CTreeControl::SendTreeNotify(UINT wideCode, UINT action, UINT mask, Index oldItem, Index newItem) {
    NMTREEVIEWW nm{};
    std::string oldText, newText;
    nm.action = action;
    FillItem(nm.itemOld, mask, oldItem, oldText);
    FillItem(nm.itemNew, mask, newItem, newText);
    return SendNotify(wideCode, &nm.hdr) != 0;
}

// Carries no text or images, and itemOld stays zeroed.
void CTreeControl::SendDragNotify(UINT wideCode, Index item, POINT pt) {
    NMTREEVIEWW nm{};
    nm.action = 0;
    nm.itemNew.mask = TVIF_STATE | TVIF_PARAM | TVIF_HANDLE;
    nm.itemNew.hItem = H(item);
    nm.itemNew.state = N(item).state;
    nm.itemNew.lParam = N(item).lParam;
    nm.ptDrag = pt;
    SendNotify(wideCode, &nm.hdr);
}

// The answer is inverted: true means go ahead, which is also the result when there is no parent to
// ask.
bool CTreeControl::SendExpanding(Index i, UINT action) {
    return !SendTreeNotify(TVN_ITEMEXPANDINGW, action,
                           TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE, kNone, i);
}

void CTreeControl::SendExpanded(Index i, UINT action) {
    SendTreeNotify(TVN_ITEMEXPANDEDW, action, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE,
                   kNone, i);
}
