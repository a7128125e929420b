// Random operations applied side by side to the platform's tree control and to ours. After each
// one, everything a caller can observe must agree: the shape of the tree, item states, the caret,
// the visible order, scrolling, rectangles, hit tests and the notifications sent on the way.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#ifndef TREE_PARITY_SELF_CHECK
#include "treecontrol/TreeControl.h"
#endif

namespace {

#ifdef TREE_PARITY_SELF_CHECK
// The harness checked against itself: the platform's control on both sides must always agree.
const wchar_t* OurClass() { return WC_TREEVIEWW; }
#else
const wchar_t* OurClass() { return CTreeControl::ClassName(); }
#endif

constexpr int kSides = 2;  // 0 the platform's control, 1 ours
constexpr int kWidth = 220, kHeight = 180;
// Picture asks for these bits and masks the answer with them, so other state bits, such as the one
// for having been expanded once, cannot cause a difference.
constexpr UINT kComparedStates = TVIS_SELECTED | TVIS_EXPANDED | TVIS_BOLD | TVIS_CUT | TVIS_DROPHILITED;

// One notification reduced to values that can be compared. Item handles differ between the two
// controls, so items appear by the id stored in their lParam.
struct Event {
    UINT code;
    LPARAM item;  // id of itemNew (itemOld for a deletion), -1 for none
    LPARAM old;   // id of itemOld, -1 for none
    UINT action;
    bool operator==(const Event& o) const {
        return code == o.code && item == o.item && old == o.old && action == o.action;
    }
};

// Codes are printed as signed numbers because notification codes are small negative values kept in
// an unsigned type.
std::string Describe(const std::vector<Event>& events) {
    std::ostringstream out;
    for (const Event& e : events)
        out << "[" << static_cast<int>(e.code) << " " << e.item << " " << e.old << " " << e.action << "] ";
    return out.str();
}

// The 8-bit codes of the tree's notifications map onto their UTF-16 twins, so that both runs
// log alike.
UINT Normalise(UINT code) {
    // Compared as signed numbers. TVN_FIRST is -400, so TVN_SELCHANGINGA is -401 and becomes -450,
    // which is TVN_SELCHANGINGW. The range ends at -411; TVN_KEYDOWN at -412 has one form for both
    // and passes through unchanged.
    const int c = static_cast<int>(code);
    const int first = static_cast<int>(TVN_FIRST);
    if (c <= first - 1 && c >= first - 11) return static_cast<UINT>(c - 49);
    return code;
}

struct Param {
    DWORD style;
    bool ansi;     // the parent answers NFR_ANSI and the test talks in 8-bit messages
    bool setFont;  // WM_SETFONT with the GUI font, else the control's own
    // Seeds the generator behind the random choices, so a failing run can be repeated with the
    // same value.
    unsigned seed;
    int steps;
};

// Owns one parent window with both trees in it and logs what each tree sends to that parent. The
// trees are told apart by control id, 100 for the platform's and 101 for ours, and each has its
// own log.
class ParityHost {
public:
    explicit ParityHost(const Param& param) : param_(param) {
        // The class is registered once per process, while a host is built for each parameter set.
        static ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &ParityHost::Proc;
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.lpszClassName = L"TreeParityHost";
            return ::RegisterClassW(&wc);
        }();
        (void)atom;
        // The host passes itself as the creation parameter, because Proc needs it while the window
        // is still being created. The trees made below ask their notification format through this
        // same procedure.
        parent_ = ::CreateWindowExW(0, L"TreeParityHost", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                    2 * kWidth + 60, kHeight + 80, nullptr, nullptr, ::GetModuleHandleW(nullptr),
                                    this);
        const wchar_t* classes[kSides] = {WC_TREEVIEWW, OurClass()};
        for (int side = 0; side < kSides; ++side) {
            // The second tree starts at x 250, 20 pixels after the end of the first. The control
            // id set here is what OnNotify later turns back into a side.
            tree_[side] = ::CreateWindowExW(0, classes[side], L"", WS_CHILD | WS_VISIBLE | param.style,
                                            10 + side * (kWidth + 20), 10, kWidth, kHeight, parent_,
                                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(100 + side)),
                                            ::GetModuleHandleW(nullptr), nullptr);
            if (tree_[side] && param.setFont)
                ::SendMessageW(tree_[side], WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)),
                               TRUE);
        }
    }
    ~ParityHost() {
        // Destroying the parent destroys both trees. Notifications they send on the way still
        // reach OnNotify, which is possible because the members outlive the destructor's body.
        if (parent_) ::DestroyWindow(parent_);
    }

    bool Ready() const { return parent_ && tree_[0] && tree_[1]; }
    HWND Tree(int side) const { return tree_[side]; }
    std::vector<Event>& Log(int side) { return log_[side]; }

    LRESULT Send(int side, UINT msg, WPARAM wp, LPARAM lp) { return ::SendMessageW(tree_[side], msg, wp, lp); }

    // The id an item carries, or -1.
    LPARAM IdOf(int side, HTREEITEM item) {
        if (!item) return -1;
        TVITEMW tv{};
        tv.mask = TVIF_PARAM | TVIF_HANDLE;
        tv.hItem = item;
        // A handle the control refuses gives -2, distinct from -1 for no item, so a bad handle on
        // one side shows up in the comparison. Real ids start at 1.
        if (!Send(side, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv))) return -2;
        return tv.lParam;
    }

    // Lets posted messages and pending paints run, so that both controls have settled before they
    // are compared.
    void Pump() {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        // Messages that arrive before this one find no host yet and go to the default procedure.
        if (msg == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<ParityHost*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // A tree asks this when it is created, and the answer decides whether its notifications
        // carry 8-bit or UTF-16 text. It must match the kind of messages the test sends.
        if (self && msg == WM_NOTIFYFORMAT && lp == NF_QUERY) return self->param_.ansi ? NFR_ANSI : NFR_UNICODE;
        if (self && msg == WM_NOTIFY) return self->OnNotify(reinterpret_cast<NMHDR*>(lp));
        return ::DefWindowProcW(hwnd, msg, wp, lp);
    }

    LRESULT OnNotify(NMHDR* header) {
        // Undoes the control id given at creation: 100 becomes side 0 and 101 side 1. Anything
        // else gets 0 and is not logged.
        const int side = static_cast<int>(header->idFrom) - 100;
        if (side < 0 || side >= kSides) return 0;
        const UINT code = Normalise(header->code);
        // TVITEMA and TVITEMW share their layout but for the type of the text pointer.
        auto* tv = reinterpret_cast<NMTREEVIEWW*>(header);
        // The id is read just when there is a handle, since the lParam of an absent item means
        // nothing.
        auto id = [](const TVITEMW& item) { return item.hItem ? item.lParam : LPARAM(-1); };
        switch (code) {
            case TVN_GETDISPINFOW: {
                auto* info = reinterpret_cast<NMTVDISPINFOW*>(header);
                if (info->item.mask & TVIF_TEXT) {
                    char text[32];
                    // The text depends on nothing but the id, so both sides receive the same
                    // answer: item 12 is shown as "cb 12". These requests are not logged, as a
                    // control may ask as often as it likes.
                    std::snprintf(text, sizeof(text), "cb %ld", static_cast<long>(info->item.lParam));
                    if (param_.ansi) {
                        auto* a = reinterpret_cast<NMTVDISPINFOA*>(header);
                        if (a->item.pszText && a->item.cchTextMax > 0)
                            lstrcpynA(a->item.pszText, text, a->item.cchTextMax);
                    } else if (info->item.pszText && info->item.cchTextMax > 0) {
                        wchar_t wide[32];
                        // Widens the text byte by byte, which is enough for ASCII, and stops after
                        // copying the terminator.
                        for (int i = 0; i < 32; ++i)
                            if (!(wide[i] = static_cast<unsigned char>(text[i]))) break;
                        lstrcpynW(info->item.pszText, wide, info->item.cchTextMax);
                    }
                }
                if (info->item.mask & TVIF_CHILDREN) info->item.cChildren = info->item.lParam % 3 == 0 ? 1 : 0;
                return 0;
            }
            case TVN_SELCHANGINGW:
                // Logged before the answer, so refused attempts are compared as well. Ids 5, 22
                // and 39 are refused because each leaves 5 when divided by 17; clearing the caret
                // has no new item and is allowed.
                log_[side].push_back({code, id(tv->itemNew), id(tv->itemOld), tv->action});
                // A few items refuse to be chosen, the same on both sides.
                return tv->itemNew.hItem && tv->itemNew.lParam % 17 == 5;
            case TVN_ITEMEXPANDINGW:
                // Sent for opening and closing alike, so ids such as 7, 20 and 33 refuse both. The
                // action field tells the two apart in the log.
                log_[side].push_back({code, id(tv->itemNew), -1, tv->action});
                return tv->itemNew.lParam % 13 == 7;
            case TVN_SELCHANGEDW:
                log_[side].push_back({code, id(tv->itemNew), id(tv->itemOld), tv->action});
                return 0;
            case TVN_ITEMEXPANDEDW:
                log_[side].push_back({code, id(tv->itemNew), -1, tv->action});
                return 0;
            case TVN_DELETEITEMW:
                // A deletion describes its item in itemOld, so that id goes into the event's main
                // field.
                log_[side].push_back({code, id(tv->itemOld), -1, 0});
                return 0;
            case TVN_BEGINDRAGW:
            case TVN_BEGINRDRAGW:
                log_[side].push_back({code, id(tv->itemNew), -1, 0});
                return 0;
            case TVN_KEYDOWN:
                // The item field holds the virtual key here, not an id.
                log_[side].push_back({code, reinterpret_cast<NMTVKEYDOWN*>(header)->wVKey, -1, 0});
                return 0;
            case NM_CLICK:
            case NM_DBLCLK:
            case NM_RCLICK:
                // These carry a bare header without an item, so what is compared is that they
                // came, and where in the sequence.
                log_[side].push_back({code, -1, -1, 0});
                return 0;
            default:
                return 0;  // custom draw, focus, tooltips: not compared
        }
    }

    Param param_;
    HWND parent_ = nullptr;
    HWND tree_[kSides] = {};
    std::vector<Event> log_[kSides];
};

// Chooses random operations, applies each to both trees and compares the results. Items are named
// by id throughout and looked up again on each side, because a handle means something in one
// control alone. The host is held by reference and must outlive this object.
class Parity {
public:
    Parity(ParityHost& host, const Param& param) : host_(host), param_(param), random_(param.seed) {}

    // One random step on both sides, then everything compared. Returns false at the first
    // difference, with what differed in failure_.
    bool Step(int step) {
        // The order matters: the operation may leave posted messages behind, and these must be
        // dispatched before the comparison, which also empties the logs for the next step.
        std::string what = Operate();
        host_.Pump();
        std::string diff = Compare();
        if (diff.empty()) return true;
        failure_ = "step " + std::to_string(step) + " (" + what + "): " + diff + "\nrecent: " + history_;
        return false;
    }
    const std::string& failure() const { return failure_; }
    std::string LastPicture() { return Picture(1); }
    size_t live() const { return ids_.size(); }

private:
    // An n of zero or less gives 0 without drawing from the generator. Otherwise the result lies
    // in 0 to n-1, so Chance(30) is true for the draws 0 to 29.
    int Pick(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool Chance(int percent) { return Pick(100) < percent; }

    // The item with id on a side (walks the tree; the tree stays small).
    HTREEITEM Find(int side, LPARAM id) {
        // A negative id stands for no item and gives null without a search. Null also comes back
        // for an id the tree no longer holds, so callers have to cope with it.
        if (id < 0) return nullptr;
        std::vector<HTREEITEM> stack;
        for (HTREEITEM i = Next(side, nullptr, TVGN_ROOT); i; i = Next(side, i, TVGN_NEXT)) stack.push_back(i);
        while (!stack.empty()) {
            HTREEITEM item = stack.back();
            stack.pop_back();
            if (host_.IdOf(side, item) == id) return item;
            for (HTREEITEM c = Next(side, item, TVGN_CHILD); c; c = Next(side, c, TVGN_NEXT)) stack.push_back(c);
        }
        return nullptr;
    }
    HTREEITEM Next(int side, HTREEITEM item, UINT how) {
        return reinterpret_cast<HTREEITEM>(host_.Send(side, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
    }
    // Gives -1 while no ids are recorded, which Insert takes as the root.
    LPARAM RandomId() { return ids_.empty() ? -1 : ids_[static_cast<size_t>(Pick(static_cast<int>(ids_.size())))]; }

    void Forget(LPARAM id) {
        // The id and every id below it: read from the platform's side before the deletion.
        HTREEITEM item = Find(0, id);
        // Collected before the delete message goes out, since afterwards the children could no
        // longer be reached. An id that is not found leaves a null on the stack, which the loop
        // skips.
        std::vector<LPARAM> gone;
        std::vector<HTREEITEM> stack{item};
        while (!stack.empty()) {
            HTREEITEM i = stack.back();
            stack.pop_back();
            if (!i) continue;
            gone.push_back(host_.IdOf(0, i));
            for (HTREEITEM c = Next(0, i, TVGN_CHILD); c; c = Next(0, c, TVGN_NEXT)) stack.push_back(c);
        }
        // The last id fills the gap, so the order is not kept: removing 4 from 3, 4, 5, 6 leaves
        // 3, 6, 5. That is harmless, because ids_ is used for random picks and for its size.
        for (LPARAM g : gone)
            for (size_t k = 0; k < ids_.size(); ++k)
                if (ids_[k] == g) {
                    ids_[k] = ids_.back();
                    ids_.pop_back();
                    break;
                }
    }

    void Insert() {
        // The random choices are made before the loop over the sides, so that both trees receive
        // the same insertion. An id is not handed out twice, even after a deletion.
        const LPARAM parentId = Chance(40) ? -1 : RandomId();
        // One roll decides the position: 0 to 4 sorted, or first for an item with callback text; 5
        // to 19 first; 20 to 34 last; 35 to 64 after a random child; 65 and up last. A roll for a
        // random child under a parent without children also ends up last.
        const int where = Pick(100);
        LPARAM afterId = -1;
        const LPARAM id = nextId_++;
        const bool callback = Chance(30);
        const bool sorted = !callback && where < 5;
        if (where >= 35) {
            // After a random child of the parent, when it has any.
            HTREEITEM parent = parentId < 0 ? nullptr : Find(0, parentId);
            std::vector<LPARAM> children;
            // A parent that can no longer be found is null. The root rows are then listed,
            // matching the insertion, where a null parent means the root as well.
            for (HTREEITEM c = parent ? Next(0, parent, TVGN_CHILD) : Next(0, nullptr, TVGN_ROOT); c;
                 c = Next(0, c, TVGN_NEXT))
                children.push_back(host_.IdOf(0, c));
            if (!children.empty() && where < 65) afterId = children[static_cast<size_t>(Pick(static_cast<int>(children.size())))];
        }
        // Such an item claims to have children when it has none, which exercises the button and
        // expansion of an empty item. The cChildren value set below counts just when this flag
        // adds its mask bit.
        const bool hasChildrenFlag = Chance(10);
        char text[32];
        // The random letter comes before the id, so that sorting by text gives an order unlike the
        // order of insertion.
        std::snprintf(text, sizeof(text), "Item %c%ld", 'a' + Pick(26), static_cast<long>(id));
        for (int side = 0; side < kSides; ++side) {
            // Parent and predecessor are looked up for each side, as one control's handles cannot
            // be given to the other.
            HTREEITEM parent = parentId < 0 ? TVI_ROOT : Find(side, parentId);
            HTREEITEM after = sorted ? TVI_SORT : afterId >= 0 ? Find(side, afterId) : where < 20 ? TVI_FIRST : TVI_LAST;
            UINT mask = TVIF_TEXT | TVIF_PARAM;
            if (hasChildrenFlag) mask |= TVIF_CHILDREN;
            if (param_.ansi) {
                TVINSERTSTRUCTA insert{};
                insert.hParent = parent;
                insert.hInsertAfter = after;
                insert.item.mask = mask;
                insert.item.pszText = callback ? LPSTR_TEXTCALLBACKA : text;
                insert.item.lParam = id;
                insert.item.cChildren = 1;
                host_.Send(side, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert));
            } else {
                wchar_t wide[32];
                for (int i = 0; i < 32; ++i)
                    if (!(wide[i] = static_cast<unsigned char>(text[i]))) break;
                TVINSERTSTRUCTW insert{};
                insert.hParent = parent;
                insert.hInsertAfter = after;
                insert.item.mask = mask;
                insert.item.pszText = callback ? LPSTR_TEXTCALLBACKW : wide;
                insert.item.lParam = id;
                insert.item.cChildren = 1;
                host_.Send(side, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
            }
        }
        ids_.push_back(id);
    }

    // Sends the same message about the same item (by id) to both sides.
    void SendAbout(UINT msg, WPARAM wp, LPARAM id) {
        // A negative id is sent as a null handle, which for a selection message clears the caret
        // or the drop highlight.
        for (int side = 0; side < kSides; ++side)
            host_.Send(side, msg, wp, reinterpret_cast<LPARAM>(id < 0 ? nullptr : Find(side, id)));
    }

    // The control passes the lParam of two items, which here are their ids. Returning 1 when a is
    // smaller puts the larger ids first.
    static int CALLBACK ByIdBackwards(LPARAM a, LPARAM b, LPARAM) { return a < b ? 1 : a > b ? -1 : 0; }
    static int CALLBACK ByIdModulo(LPARAM a, LPARAM b, LPARAM) {
        // Orders by the remainder of 7 and then by id: 7, 14 and 8 get the keys 7, 14 and 100008
        // and end up in that order. Distinct ids below 100000 get distinct keys, so the result
        // does not hang on how a control's sort treats ties.
        const LPARAM ka = a % 7 * 100000 + a, kb = b % 7 * 100000 + b;
        return ka < kb ? -1 : ka > kb ? 1 : 0;
    }

    std::string Operate() {
        // One roll from 0 to 99 picks the operation by the ranges below. A roll of 40 that fails
        // the extra chance for deleting everything falls through to expanding.
        const int kind = Pick(100);
        std::string what;
        char buffer[96];
        // The description ends up in the failure message and the history. A format with a single
        // %ld ignores the second value.
        auto note = [&](const char* format, long a, long b) {
            std::snprintf(buffer, sizeof(buffer), format, a, b);
            what = buffer;
        };
        // With fewer than five ids the step inserts whatever the roll was, so the other operations
        // have something to work on.
        if (kind < 30 || ids_.size() < 5) {
            const int count = Chance(20) ? 1 + Pick(20) : 1;
            // Some batches are added with redrawing switched off, which checks that layout and
            // scroll bars catch up once it is switched on again.
            const bool quiet = count > 1 && Chance(50);
            if (quiet)
                for (int side = 0; side < kSides; ++side) host_.Send(side, WM_SETREDRAW, FALSE, 0);
            // The limit of 220 keeps the repeated walks through the tree affordable. The
            // description names the count asked for, which can be more than was added.
            for (int i = 0; i < count && ids_.size() < 220; ++i) Insert();
            if (quiet)
                for (int side = 0; side < kSides; ++side) host_.Send(side, WM_SETREDRAW, TRUE, 0);
            note("insert %ld", count, 0);
            if (quiet) what += " quiet";
        } else if (kind < 40) {
            const LPARAM id = RandomId();
            note("delete %ld", static_cast<long>(id), 0);
            // Must come before the deletion, since it reads the item's subtree from the platform's
            // tree.
            Forget(id);
            SendAbout(TVM_DELETEITEM, 0, id);
        } else if (kind < 41 && Chance(30)) {
            what = "delete all";
            for (int side = 0; side < kSides; ++side)
                host_.Send(side, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
            ids_.clear();
        } else if (kind < 55) {
            const UINT codes[] = {TVE_EXPAND, TVE_COLLAPSE, TVE_TOGGLE, TVE_COLLAPSE | TVE_COLLAPSERESET};
            // Mostly one of the first three codes. Collapsing with a reset, picked in roughly one
            // case of eighty, makes the control drop the children while ids_ keeps their ids, so
            // Find can return null in later steps.
            const UINT code = codes[Pick(Chance(95) ? 3 : 4)];
            const LPARAM id = RandomId();
            note("expand %ld code %ld", static_cast<long>(id), static_cast<long>(code));
            // Excluded: closing an item that a closed parent hides. The platform's control then
            // renumbers the rows after it from the hidden item's "no row" (-1), which moves every
            // row below up by one until the next full layout: its own fault, not a behaviour.
            RECT shown{};
            HTREEITEM target = Find(0, id);
            // TVM_GETITEMRECT expects the handle in the first bytes of the rectangle it fills. A
            // result of zero means the item has no row on display.
            std::memcpy(&shown, &target, sizeof(target));
            const bool hidden = target && !host_.Send(0, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&shown));
            // The mask keeps the action bits and drops the reset flag, so a collapse with reset
            // still counts as closing. A toggle closes just when the item is open now.
            const bool closes = (code & TVE_TOGGLE) == TVE_COLLAPSE ||
                                ((code & TVE_TOGGLE) == TVE_TOGGLE &&
                                 (host_.Send(0, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(target), TVIS_EXPANDED) & TVIS_EXPANDED));
            if (hidden && closes) {
                what += " (skipped: hidden)";
                // The newest entry goes in front and the older text is cut to 400 characters, so a
                // failure shows the latest steps first. Skipped steps are listed too and are still
                // followed by a comparison.
                history_ = what + "; " + history_.substr(0, 400);
                return what;
            }
            for (int side = 0; side < kSides; ++side)
                host_.Send(side, TVM_EXPAND, code, reinterpret_cast<LPARAM>(Find(side, id)));
        } else if (kind < 63) {
            // The caret is listed twice so that it is chosen half of the time.
            const UINT how[] = {TVGN_CARET, TVGN_CARET, TVGN_FIRSTVISIBLE, TVGN_DROPHILITE};
            const UINT h = how[Pick(4)];
            const LPARAM id = Chance(10) ? -1 : RandomId();
            note("select %ld how %ld", static_cast<long>(id), static_cast<long>(h));
            SendAbout(TVM_SELECTITEM, h, id);
        } else if (kind < 68) {
            const LPARAM id = RandomId();
            const UINT states[] = {TVIS_SELECTED, TVIS_BOLD, TVIS_CUT};
            const UINT state = states[Pick(3)];
            const bool on = Chance(60);
            note("state %ld %ld", static_cast<long>(id), static_cast<long>(on ? state : 0));
            for (int side = 0; side < kSides; ++side) {
                TVITEMW tv{};
                tv.mask = TVIF_STATE | TVIF_HANDLE;
                tv.hItem = Find(side, id);
                // The mask limits the change to one bit; a state of zero under it clears that bit.
                // An id without an item on this side is passed over.
                tv.stateMask = state;
                tv.state = on ? state : 0;
                if (tv.hItem) host_.Send(side, param_.ansi ? TVM_SETITEMA : TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
            }
        } else if (kind < 73) {
            const LPARAM id = RandomId();
            note("ensure visible %ld", static_cast<long>(id), 0);
            SendAbout(TVM_ENSUREVISIBLE, 0, id);
        } else if (kind < 80) {
            const WORD codes[] = {SB_LINEDOWN, SB_LINEUP, SB_PAGEDOWN, SB_PAGEUP, SB_TOP, SB_BOTTOM, SB_THUMBPOSITION};
            const WORD code = codes[Pick(7)];
            // The position can be as large as the number of ids, beyond the last valid one, so the
            // clamping of both controls is compared. The other scroll codes ignore it and send 0.
            const int pos = Pick(static_cast<int>(ids_.size()) + 1);
            note("scroll %ld pos %ld", code, pos);
            for (int side = 0; side < kSides; ++side)
                host_.Send(side, WM_VSCROLL, MAKEWPARAM(code, code == SB_THUMBPOSITION ? pos : 0), 0);
        } else if (kind < 90) {
            const WORD keys[] = {VK_UP, VK_DOWN, VK_HOME, VK_END, VK_PRIOR, VK_NEXT, VK_LEFT, VK_RIGHT, VK_ADD, VK_SUBTRACT, VK_BACK};
            const WORD key = keys[Pick(11)];
            note("key %ld", key, 0);
            // Excluded, as for TVM_EXPAND above: closing by key a caret that a closed parent hides.
            if (key == VK_SUBTRACT || key == VK_LEFT) {
                // Matters just when the caret item is open: on a closed item the Left key moves to
                // the parent instead of closing anything, so that case still runs.
                HTREEITEM caret = Next(0, nullptr, TVGN_CARET);
                RECT shown{};
                std::memcpy(&shown, &caret, sizeof(caret));
                if (caret && !host_.Send(0, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&shown)) &&
                    (host_.Send(0, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(caret), TVIS_EXPANDED) & TVIS_EXPANDED)) {
                    what += " (skipped: hidden)";
                    history_ = what + "; " + history_.substr(0, 400);
                    return what;
                }
            }
            // Sent straight to the window, without TranslateMessage, so no WM_CHAR follows and the
            // search by typing stays out of the comparison.
            for (int side = 0; side < kSides; ++side) host_.Send(side, WM_KEYDOWN, key, 1);
        } else if (kind < 93) {
            // A quarter of the sorts go to the root rows, which no closed parent can hide, so the
            // check below is needed for real items alone.
            const LPARAM id = Chance(25) ? -1 : RandomId();
            const bool backwards = Chance(50);
            note("sort children of %ld %ld", static_cast<long>(id), backwards);
            // Excluded: sorting the children of an open item that a closed parent hides. The
            // platform's control then lays out the rows from the hidden item's "no row" (-1),
            // giving hidden rows rectangles and moving the rows above: its own fault.
            if (id >= 0) {
                HTREEITEM target = Find(0, id);
                RECT shown{};
                std::memcpy(&shown, &target, sizeof(target));
                if (target && !host_.Send(0, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&shown))) {
                    what += " (skipped: hidden)";
                    history_ = what + "; " + history_.substr(0, 400);
                    return what;
                }
            }
            for (int side = 0; side < kSides; ++side) {
                TVSORTCB sort{};
                sort.hParent = id < 0 ? TVI_ROOT : Find(side, id);
                sort.lpfnCompare = backwards ? &ByIdBackwards : &ByIdModulo;
                host_.Send(side, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort));
            }
        } else if (kind < 95) {
            // Gives 14 to 25. The odd heights are of interest because the platform rounds them
            // down to even ones for a tree without TVS_NONEVENHEIGHT.
            const int height = 14 + Pick(12);
            note("item height %ld", height, 0);
            for (int side = 0; side < kSides; ++side) host_.Send(side, TVM_SETITEMHEIGHT, static_cast<WPARAM>(height), 0);
        } else {
            // A click somewhere: the button, the label, past the label or below the rows.
            const int x = Pick(kWidth - 20), y = Pick(kHeight - 4);
            const bool right = Chance(20), twice = !right && Chance(20);
            note("click %ld,%ld", x, y);
            if (right) what += " right";
            if (twice) what += " double";
            // One side's click is finished before the other's begins. The release is posted ahead
            // of the press because the control may wait for it inside the press. The second press
            // of a double click is sent as WM_LBUTTONDBLCLK, so the timing between clicks plays no
            // part.
            for (int side = 0; side < kSides; ++side) {
                HWND tree = host_.Tree(side);
                const LPARAM at = MAKELPARAM(x, y);
                ::PostMessageW(tree, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, at);
                ::SendMessageW(tree, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, at);
                host_.Pump();
                if (twice) {
                    ::PostMessageW(tree, WM_LBUTTONUP, 0, at);
                    ::SendMessageW(tree, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
                    host_.Pump();
                }
            }
        }
        history_ = what + "; " + history_.substr(0, 400);
        return what;
    }

    // Everything observable, as text, for one side.
    std::string Picture(int side) {
        // The text is laid out in lines so that Compare can point at the first one that differs.
        // Ids replace handles everywhere, as handles would differ even between equal trees.
        std::ostringstream out;
        out << "count " << host_.Send(side, TVM_GETCOUNT, 0, 0) << " visible "
            << host_.Send(side, TVM_GETVISIBLECOUNT, 0, 0) << " height " << host_.Send(side, TVM_GETITEMHEIGHT, 0, 0)
            << "\n";
        out << "caret " << host_.IdOf(side, Next(side, nullptr, TVGN_CARET)) << " drop "
            << host_.IdOf(side, Next(side, nullptr, TVGN_DROPHILITE)) << " first "
            << host_.IdOf(side, Next(side, nullptr, TVGN_FIRSTVISIBLE)) << " last "
            << host_.IdOf(side, Next(side, nullptr, TVGN_LASTVISIBLE)) << "\n";
        // Depth-first, with parents and previous siblings read back, states and rectangles.
        struct Frame {
            HTREEITEM item;
            int depth;
        };
        std::vector<Frame> stack;
        std::vector<HTREEITEM> roots;
        for (HTREEITEM i = Next(side, nullptr, TVGN_ROOT); i; i = Next(side, i, TVGN_NEXT)) roots.push_back(i);
        // Pushed in reverse so that the first root is popped first; with the same done for
        // children below, the items come out in pre-order.
        for (auto r = roots.rbegin(); r != roots.rend(); ++r) stack.push_back({*r, 0});
        while (!stack.empty()) {
            const Frame f = stack.back();
            stack.pop_back();
            TVITEMW tv{};
            wchar_t text[64] = {};
            // Read with the UTF-16 message even in an 8-bit run, so the controls' text conversion
            // is checked too. Asking for the text also makes callback items fetch theirs from the
            // host.
            tv.mask = TVIF_PARAM | TVIF_STATE | TVIF_CHILDREN | TVIF_TEXT | TVIF_HANDLE;
            tv.hItem = f.item;
            tv.stateMask = kComparedStates;
            tv.pszText = text;
            tv.cchTextMax = 64;
            host_.Send(side, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
            std::string narrow;
            for (wchar_t c : text) {
                if (!c) break;
                narrow.push_back(static_cast<char>(c));
            }
            out << std::string(static_cast<size_t>(f.depth) * 2, ' ') << tv.lParam << " '" << narrow << "' state "
                << (tv.state & kComparedStates) << " children " << tv.cChildren << " parent "
                << host_.IdOf(side, Next(side, f.item, TVGN_PARENT)) << " prev "
                << host_.IdOf(side, Next(side, f.item, TVGN_PREVIOUS)) << " pv "
                << host_.IdOf(side, Next(side, f.item, TVGN_PREVIOUSVISIBLE)) << " nv "
                << host_.IdOf(side, Next(side, f.item, TVGN_NEXTVISIBLE));
            RECT row{};
            std::memcpy(&row, &f.item, sizeof(f.item));  // the item goes in, its rectangle comes out
            const LRESULT rowOk = host_.Send(side, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&row));
            RECT label{};
            std::memcpy(&label, &f.item, sizeof(f.item));
            const LRESULT labelOk = host_.Send(side, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label));
            // Left out when the control reports no rectangle, so an item hidden on one side alone
            // makes the lines differ.
            if (rowOk) out << " row " << row.left << "," << row.top << "," << row.right << "," << row.bottom;
            if (labelOk) out << " label " << label.left << "," << label.top << "," << label.right << "," << label.bottom;
            out << "\n";
            std::vector<HTREEITEM> children;
            for (HTREEITEM c = Next(side, f.item, TVGN_CHILD); c; c = Next(side, c, TVGN_NEXT)) children.push_back(c);
            for (auto c = children.rbegin(); c != children.rend(); ++c) stack.push_back({*c, f.depth + 1});
        }
        // The visible order as the control walks it.
        out << "shown";
        // Ends the walk if a faulty chain of items runs in a circle. The limit lies above the 220
        // items a tree can hold, so a sound walk is not cut short.
        int guard = 0;
        for (HTREEITEM i = Next(side, nullptr, TVGN_FIRSTVISIBLE); i && guard < 400; i = Next(side, i, TVGN_NEXTVISIBLE), ++guard)
            out << " " << host_.IdOf(side, i);
        out << "\n";
        SCROLLINFO info{sizeof(info), SIF_ALL};
        const LONG style = ::GetWindowLongW(host_.Tree(side), GWL_STYLE);
        out << "bars " << ((style & WS_VSCROLL) ? "v" : "-") << ((style & WS_HSCROLL) ? "h" : "-");
        // The scroll numbers are read just while the bar is shown, so values left over from a
        // hidden bar are not compared.
        if ((style & WS_VSCROLL) && ::GetScrollInfo(host_.Tree(side), SB_VERT, &info))
            out << " vert " << info.nMin << "-" << info.nMax << " page " << info.nPage << " pos " << info.nPos;
        out << "\nhits";
        const int height = static_cast<int>(host_.Send(side, TVM_GETITEMHEIGHT, 0, 0));
        // Steps by half a row, so rows are probed in both halves: a height of 16 gives y 1, 9, 17
        // and so on. A height of 1 or less uses 8 instead, since half of it would be zero and the
        // loop would not end.
        for (int y = 1; y < kHeight; y += height > 1 ? height / 2 : 8)
            for (int x = 1; x < kWidth; x += 9) {
                TVHITTESTINFO hit{};
                hit.pt = POINT{x, y};
                host_.Send(side, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
                out << " " << hit.flags << ":" << host_.IdOf(side, hit.hItem);
            }
        out << "\n";
        return out.str();
    }

    std::string Compare() {
        const std::string platform = Picture(0), ours = Picture(1);
        std::string diff;
        if (platform != ours) {
            // The first differing line of each, then both in full.
            std::istringstream a(platform), b(ours);
            std::string la, lb;
            // Stops at the first pair of unequal lines and leaves them in la and lb for the
            // message.
            while (std::getline(a, la) && std::getline(b, lb) && la == lb) {
            }
            diff = "state differs\n platform: " + la + "\n ours:     " + lb + "\n--- platform\n" + platform +
                   "--- ours\n" + ours;
        }
        // The logs must agree in order as well as content. This is checked even when the pictures
        // differ, so one failure can report both.
        if (!(host_.Log(0) == host_.Log(1)))
            diff += "notifications differ\n platform: " + Describe(host_.Log(0)) + "\n ours:     " + Describe(host_.Log(1));
        // Emptied after each comparison, so a step is judged by its own notifications.
        host_.Log(0).clear();
        host_.Log(1).clear();
        return diff;
    }

    ParityHost& host_;
    Param param_;
    std::mt19937 random_;
    std::vector<LPARAM> ids_;
    LPARAM nextId_ = 1;
    std::string failure_;
    std::string history_;
};

class TreeControlParity : public ::testing::TestWithParam<Param> {};

TEST_P(TreeControlParity, RandomOperationsLookTheSameAsOnThePlatformControl) {
    const Param& param = GetParam();
    ParityHost host(param);
    // Checked before anything is sent, since the steps rely on both windows being there.
    ASSERT_TRUE(host.Ready());
    Parity parity(host, param);
    // Stops at the first difference, because the trees have parted by then and later steps would
    // report consequences rather than causes.
    for (int step = 0; step < param.steps; ++step)
        ASSERT_TRUE(parity.Step(step)) << parity.failure();
    // With this variable set, a run that passed prints the final state of our tree for a look by
    // eye.
    if (std::getenv("TREE_PARITY_SHOW")) std::printf("%s", parity.LastPicture().c_str());
}

// The playlist's own style (no buttons, no lines, no tooltips) talking 8-bit, and a tree with
// buttons and lines talking UTF-16.
INSTANTIATE_TEST_SUITE_P(Styles, TreeControlParity,
                         ::testing::Values(Param{TVS_NOTOOLTIPS, true, true, 1, 600},
                                           Param{TVS_NOTOOLTIPS, true, false, 2, 600},
                                           Param{TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                                                 false, true, 3, 600},
                                           Param{TVS_HASBUTTONS | TVS_LINESATROOT, false, false, 4, 600}));

}  // namespace
