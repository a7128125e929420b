/*
 * Loads a skin on an off-screen popup window and answers layout questions by asking the skin
 * engine itself. Open has to succeed first: while skin_ is null, lookups find nothing and results
 * stay zero or false. Whole-frame questions go through FrameCommand and single items through
 * ItemRect, both resolving names with Item. The point finders build on these queries, and the
 * scanning ones take their limits from size_.
 */
#include "SkinProbe.h"

namespace playlist_test {
namespace {

const char* const kNoDragItems[] = {"Playlist",        "SliderPlaylist", "Button_Viewmode", "Button_MakeAlbum",
                                    "Button_Addlist",  "Button_Remlist", "Button_Savelist", "Button_Sortlist",
                                    "TogSearch",       "ButtonExit"};

ISkinItem* Item(HANDLE skin, const char* name) {
    ISkinItem* item = nullptr;
    if (skin) ZIRozoSendCommand(skin, name, "QueryInterface", &item, 0);
    return item;
}

}  // namespace

SkinProbe::~SkinProbe() {
    if (skin_) ZIRozoDestroy(skin_);
    if (IsWindow()) Destroy();
}

bool SkinProbe::Open(const std::string& skinFile, SIZE clientSize) {
    // The static initialiser registers the class once, on the first call, so later probes in the
    // process reuse it.
    static ATOM atom = base::Window::RegisterWindowClass(L"PlaylistTestSkinProbe", 0, nullptr, nullptr, nullptr, nullptr);
    (void)atom;
    size_ = clientSize;
    // WS_POPUP has no border or caption, so the window rectangle equals the client size.
    if (!Create(0, L"PlaylistTestSkinProbe", L"", WS_POPUP, RECT{-3000, -3000, -3000 + clientSize.cx, -3000 + clientSize.cy},
                nullptr, 0))
        return false;
    skin_ = ZIRozoCreate(hwnd(), skinFile.c_str(), nullptr);
    return skin_ != nullptr;
}

LRESULT SkinProbe::DefaultProc(UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT result = 0;
    // Messages sent during Create arrive while skin_ is still null and go to the base class.
    if (skin_ && msg != WM_ERASEBKGND && ZIRozoWindowProc(skin_, msg, wp, lp, &result)) return result;
    return base::Window::DefaultProc(msg, wp, lp);
}

INT_PTR SkinProbe::FrameCommand(const char* command, void* first, void* second) const {
    ISkinItem* frame = Item(skin_, "MainFrame");
    return frame ? frame->Command(command, reinterpret_cast<INT_PTR>(first), reinterpret_cast<INT_PTR>(second)) : 0;
}

bool SkinProbe::ItemRect(const char* name, RECT* rect) const {
    *rect = RECT{};
    ISkinItem* item = Item(skin_, name);
    // A hidden or absent item may report an empty rectangle; that counts as not found.
    return item && item->Command("GetRect", reinterpret_cast<INT_PTR>(rect), 0) && !::IsRectEmpty(rect);
}

RECT SkinProbe::DesignRect() const {
    RECT r{};
    FrameCommand("GetRect", &r, nullptr);
    return r;
}

SIZE SkinProbe::MinSize() const {
    SIZE s{};
    FrameCommand("GetMinSize", &s, nullptr);
    return s;
}

SIZE SkinProbe::FitSize() const {
    SIZE s{};
    FrameCommand("GetFitSize", &s, nullptr);
    return s;
}

bool SkinProbe::InGrip(POINT p) const {
    // The answer comes back through the second argument, so a missing frame leaves 0, meaning
    // outside.
    int inside = 0;
    FrameCommand("PtInResize", &p, &inside);
    return inside != 0;
}

bool SkinProbe::FindGripPoint(POINT* p) const {
    // Walks the diagonal: a 400x300 client tries (399,299), (398,298) and so on to (361,261).
    for (int k = 1; k < 40; ++k) {
        POINT q{size_.cx - k, size_.cy - k};
        if (InGrip(q)) {
            *p = q;
            return true;
        }
    }
    return false;
}

bool SkinProbe::OnNoDragItem(POINT p) const {
    for (const char* name : kNoDragItems) {
        RECT r;
        if (ItemRect(name, &r) && ::PtInRect(&r, p)) return true;
    }
    return false;
}

bool SkinProbe::FindFreePoint(POINT* p) const {
    // Away from the edges, so that a press is never also near the grip.
    for (int y = 5; y < size_.cy - 20; y += 3) {
        // A client 40 or less wide yields no candidates, and *p stays untouched.
        for (int x = 20; x < size_.cx - 20; x += 7) {
            POINT q{x, y};
            if (!InGrip(q) && !OnNoDragItem(q)) {
                *p = q;
                return true;
            }
        }
    }
    return false;
}

bool SkinProbe::FindNoDragPoint(POINT* p) const {
    for (const char* name : kNoDragItems) {
        RECT r;
        if (ItemRect(name, &r)) {
            *p = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            return true;
        }
    }
    return false;
}

}  // namespace playlist_test
