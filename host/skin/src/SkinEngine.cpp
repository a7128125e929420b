/*
 * Runs a skinned window: it loads the items, paints them through a memory bitmap, turns mouse
 * messages into item state and events, and routes commands by item key. WindowProc changes state
 * under the lock and collects events, then Raise sends them to the owner after that lock scope has
 * ended. Hover and press are remembered as keys, not pointers, and looked up again through Find.
 * Release during an event only marks the engine; the outermost Raise then shuts it down.
 */
#include "SkinEngine.h"

#include <windowsx.h>

#include "FrameItem.h"
#include "base/Text.h"

namespace zirozo {

namespace {

// "skins\main.txt" gives "skins", and a bare file name gives the current folder.
std::wstring FolderOf(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

// Queries do not change what is drawn.
bool IsQuery(std::string_view command) {
    // The match is case-sensitive. A command that is not a query makes ItemCommand repaint the
    // item.
    return command.starts_with("Get") || command == "PtInResize";
}

}  // namespace

INT_PTR ItemProxy::Command(const char* name, INT_PTR first, INT_PTR second) {
    if (!name) return 0;
    // Exceptions end here, so that none crosses the interface into the caller.
    try {
        return engine_.ItemCommand(key_, name, first, second);
    } catch (...) {
        return 0;
    }
}

void SkinEngine::Shutdown() {
    base::ScopedCriticalSection hold(lock_);
    // Capture is given back while owner_ is still known, as it is cleared below. The proxies are
    // kept, because callers may still hold them.
    if (own_capture_ && owner_ && ::GetCapture() == owner_) ::ReleaseCapture();
    own_capture_ = false;
    skin_ = SkinDescription();
    bitmaps_.Clear();
    hover_.clear();
    pressed_.clear();
    owner_ = nullptr;
}

bool SkinEngine::Load(const char* skin_file) {
    if (released_ || !skin_file || !*skin_file) return false;
    std::wstring path = base::ToWide(skin_file);
    // Everything is read into locals without the lock, so a failure at any step leaves the running
    // skin as it was.
    SkinDescription loaded;
    if (!LoadSkinDescription(path, loaded)) return false;
    // Every bitmap is read and checked now, so that a broken one refuses the skin instead of
    // failing at a paint.
    BitmapCache bitmaps;
    // The new cache starts without the current theme, so the theme is carried over.
    bitmaps.SetTheme(bitmaps_.theme_file());
    bitmaps.SetFolder(FolderOf(path));
    std::vector<std::wstring> files;
    for (const auto& item : loaded.items) item->AddBitmapFiles(files);
    if (!bitmaps.Preload(files)) return false;
    {
        // State must be taken over before skin_ is replaced, because Find still searches the old
        // items here.
        base::ScopedCriticalSection hold(lock_);
        for (auto& item : loaded.items)
            if (SkinItem* previous = Find(item->key())) item->TakeStateFrom(*previous);
        skin_ = std::move(loaded);
        skin_file_ = std::move(path);
        bitmaps_ = std::move(bitmaps);
        hover_.clear();
        pressed_.clear();
        if (own_capture_) {
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED to the window before it
            // returns.
            own_capture_ = false;
            if (::GetCapture() == owner_) ::ReleaseCapture();
        }
        // Runs after the swap so that hosted windows move to the rectangles of the new items.
        PlacePanels();
    }
    ::InvalidateRect(owner_, nullptr, FALSE);
    return true;
}

bool SkinEngine::SetTheme(const char* theme_file) {
    if (released_) return false;
    {
        base::ScopedCriticalSection hold(lock_);
        bitmaps_.SetTheme(theme_file ? base::ToWide(theme_file) : std::wstring());
    }
    ::InvalidateRect(owner_, nullptr, FALSE);
    return true;
}

void SkinEngine::Release() {
    released_ = true;
    // A non-zero depth means Raise is still on the stack and using the engine, so the shutdown is
    // left to it.
    if (event_depth_ == 0) Shutdown();
}

// An empty client area, as in a minimized window, falls back to the design size, so anchored items
// keep a sensible rectangle. With neither available the size is 0x0.
SIZE SkinEngine::ReferenceSize() const {
    RECT client{};
    if (owner_ && ::GetClientRect(owner_, &client) && client.right > 0 && client.bottom > 0)
        return SIZE{client.right, client.bottom};
    return skin_.frame ? skin_.frame->design_size() : SIZE{0, 0};
}

// The comparison is exact, so names from outside must go through NameKey first, as SendCommand
// does.
SkinItem* SkinEngine::Find(std::string_view key) const {
    for (const auto& item : skin_.items)
        if (item->key() == key) return item.get();
    return nullptr;
}

SkinItem* SkinEngine::InteractiveItemAt(POINT point) const {
    // Searches in the reverse of the paint order, so the item drawn on top gets the mouse.
    for (auto it = skin_.items.rbegin(); it != skin_.items.rend(); ++it) {
        SkinItem& item = **it;
        if (item.visible() && item.Interactive() && RectHasPoint(item.Rect(*this), point)) return &item;
    }
    return nullptr;
}

void SkinEngine::InvalidateRect(const RECT& rect) const {
    // The owner check matters: Windows takes a null window as a request to redraw all windows.
    if (owner_ && rect.right > rect.left && rect.bottom > rect.top) ::InvalidateRect(owner_, &rect, FALSE);
}

void SkinEngine::PlacePanels() {
    for (auto& item : skin_.items) item->Place(*this);
}

void SkinEngine::Paint(HDC target) {
    RECT client{};
    ::GetClientRect(owner_, &client);
    if (client.right <= 0 || client.bottom <= 0) return;
    base::UniqueMemoryDc memory(::CreateCompatibleDC(target));
    base::UniqueBitmap canvas(::CreateCompatibleBitmap(target, client.right, client.bottom));
    if (!memory || !canvas) return;
    {
        // The inner scope ends before canvas and memory are destroyed, since a bitmap should not
        // be deleted while it is selected into a DC.
        base::SelectObjectScope select(memory.get(), canvas.get());
        {
            base::ScopedCriticalSection hold(lock_);
            Painter painter(memory.get());
            ::FillRect(memory.get(), &client, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
            // Later items cover earlier ones, which InteractiveItemAt relies on.
            for (auto& item : skin_.items)
                if (item->visible()) item->Paint(painter, *this);
        }
        ::BitBlt(target, 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY);
    }
}

void SkinEngine::SetHover(const std::string& key) {
    if (key == hover_) return;
    // The old item is reset while hover_ still names it. Either item is repainted only if its
    // state really changed.
    if (SkinItem* old = Find(hover_); old && old->SetMouseState(false, false)) InvalidateRect(old->Rect(*this));
    hover_ = key;
    if (SkinItem* item = Find(hover_); item && item->SetMouseState(true, false)) InvalidateRect(item->Rect(*this));
}

void SkinEngine::UpdateHover(POINT point) {
    SkinItem* item = InteractiveItemAt(point);
    SetHover(item ? item->key() : std::string());
    // Windows sends one WM_MOUSELEAVE per request, so the flag is set here and cleared by that
    // message. If the request fails, the next move tries again.
    if (!hover_.empty() && !tracking_leave_) {
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, owner_, 0};
        tracking_leave_ = ::TrackMouseEvent(&track) != FALSE;
    }
}

void SkinEngine::OnButtonDown(POINT point, EventList& events) {
    SkinItem* item = InteractiveItemAt(point);
    if (!item) return;
    SetHover(item->key());
    pressed_ = hover_;
    // Capture the owner already holds is left alone, and own_capture_ stays as it was, so that
    // EndPress does not release capture taken by other code.
    if (::GetCapture() != owner_) {
        ::SetCapture(owner_);
        own_capture_ = true;
    }
    item->SetMouseState(true, true);
    item->OnPress(point, *this, events);
    InvalidateRect(item->Rect(*this));
}

void SkinEngine::EndPress(POINT point, bool released_here, EventList& events) {
    // The press is taken out first, so that a WM_CAPTURECHANGED sent by ReleaseCapture finds no
    // press to end.
    std::string key = std::move(pressed_);
    pressed_.clear();
    if (own_capture_) {
        own_capture_ = false;
        if (::GetCapture() == owner_) ::ReleaseCapture();
    }
    SkinItem* item = Find(key);
    if (!item) return;
    // A press that was cancelled never counts as inside, whatever the point.
    bool inside = released_here && item->visible() && RectHasPoint(item->Rect(*this), point);
    item->SetMouseState(inside, false);
    item->OnRelease(point, inside, *this, events);
    InvalidateRect(item->Rect(*this));
    // Set directly instead of through SetHover, because the item's mouse state is already up to
    // date.
    hover_ = inside ? key : std::string();
}

void SkinEngine::OnButtonUp(POINT point, EventList& events) {
    if (!pressed_.empty()) EndPress(point, true, events);
    // After a drag the pointer may be over another item, which becomes hovered now and not at the
    // next move.
    UpdateHover(point);
}

void SkinEngine::OnMouseMove(WPARAM keys, POINT point, EventList& events) {
    if (!pressed_.empty()) {
        // While an item is pressed it receives every move, and no other item becomes hovered.
        SkinItem* item = Find(pressed_);
        if (!item) {
            pressed_.clear();
        } else if (!(keys & MK_LBUTTON)) {
            // The button went up where we could not see it.
            EndPress(point, false, events);
        } else {
            bool inside = item->visible() && RectHasPoint(item->Rect(*this), point);
            RECT before = item->Rect(*this);
            if (item->SetMouseState(inside, true)) InvalidateRect(before);
            // A longer event list means that the drag changed something, so the item is repainted
            // even if its mouse state stayed the same.
            size_t count = events.size();
            item->OnDrag(point, *this, events);
            if (events.size() != count) InvalidateRect(before);
            return;
        }
    }
    UpdateHover(point);
}

// The owner may call back into the engine, or release it, while handling an event. The depth
// counter covers nested calls, and events still waiting after a release are dropped.
bool SkinEngine::Raise(const EventList& events) {
    ++event_depth_;
    for (const PendingEvent& event : events) {
        if (released_) break;
        // The structure and the item name stay valid for the whole call because SendMessageW
        // returns only after the owner has handled it.
        SKIN_EVENT_INFO info{event.event, event.first, event.second};
        ::SendMessageW(owner_, ZIROZO_EVENT_MESSAGE, reinterpret_cast<WPARAM>(event.item.c_str()),
                       reinterpret_cast<LPARAM>(&info));
    }
    --event_depth_;
    if (released_ && event_depth_ == 0) {
        Shutdown();
        return false;
    }
    return true;
}

// Returns true for painting and background erasing alone; size and mouse messages are acted on but
// reported as unhandled, so the caller can process them further.
bool SkinEngine::WindowProc(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
    LRESULT answer = 0;
    bool handled = false;
    // Declared outside the locked block, so the events outlive the lock and can be raised without
    // it.
    EventList events;
    {
        POINT point{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        base::ScopedCriticalSection hold(lock_);
        switch (msg) {
        case WM_PAINT: {
            base::PaintDc paint(owner_);
            Paint(paint.get());
            handled = true;
            break;
        }
        case WM_PRINTCLIENT:
            Paint(reinterpret_cast<HDC>(wp));
            handled = true;
            break;
        case WM_ERASEBKGND:
            // Every pixel is painted; erasing first would only flicker.
            answer = 1;
            handled = true;
            break;
        case WM_SIZE:
            PlacePanels();
            ::InvalidateRect(owner_, nullptr, FALSE);
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            OnButtonDown(point, events);
            break;
        case WM_LBUTTONUP:
            OnButtonUp(point, events);
            break;
        case WM_MOUSEMOVE:
            OnMouseMove(wp, point, events);
            break;
        case WM_MOUSELEAVE:
            tracking_leave_ = false;
            // A pressed item keeps its hover until the press ends.
            if (pressed_.empty()) SetHover(std::string());
            break;
        case WM_CAPTURECHANGED:
            own_capture_ = false;
            // Released (0) or kept by the window: the press goes on; taken elsewhere: it ends.
            if (!pressed_.empty() && lp != 0 && reinterpret_cast<HWND>(lp) != owner_)
                EndPress(POINT{-1, -1}, false, events);
            break;
        case WM_MOUSEWHEEL: {
            POINT client{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};  // screen coordinates
            ::ScreenToClient(owner_, &client);
            // The wheel goes to the item under the pointer, regardless of any press.
            if (SkinItem* item = InteractiveItemAt(client)) {
                item->OnWheel(GET_WHEEL_DELTA_WPARAM(wp), *this, events);
                InvalidateRect(item->Rect(*this));
            }
            break;
        }
        case WM_CANCELMODE:
            if (!pressed_.empty()) EndPress(POINT{-1, -1}, false, events);
            break;
        default:
            break;
        }
    }
    if (!events.empty() && !Raise(events)) return handled;  // released during an event
    if (handled && result) *result = answer;
    return handled;
}

INT_PTR SkinEngine::ItemCommand(const std::string& key, std::string_view command, INT_PTR first, INT_PTR second) {
    base::ScopedCriticalSection hold(lock_);
    SkinItem* item = Find(key);
    if (!item) return 0;
    // ModifyPos can move the item, so both the old and the new area are repainted.
    RECT before = item->Rect(*this);
    bool handled = false;
    INT_PTR answer = item->Command(*this, command, first, second, handled);
    if (!handled) return 0;
    if (!IsQuery(command)) {
        InvalidateRect(before);
        InvalidateRect(item->Rect(*this));
    }
    return answer;
}

INT_PTR SkinEngine::SendCommand(const char* item, const char* command, void* argument, INT_PTR reserved) {
    if (!item || !command) return 0;
    // Item names are matched without regard to case, but command names are compared exactly.
    std::string key = NameKey(item);
    if (std::string_view(command) == "QueryInterface") {
        auto* out = static_cast<ISkinItem**>(argument);
        if (!out) return 0;
        *out = nullptr;
        base::ScopedCriticalSection hold(lock_);
        if (!Find(key)) return 0;
        // Each key has a single proxy, so repeated queries return the same pointer. It is owned by
        // the engine and must not be deleted by the caller.
        auto& proxy = proxies_[key];
        if (!proxy) proxy = std::make_unique<ItemProxy>(*this, key);
        *out = proxy.get();
        return 1;
    }
    return ItemCommand(key, command, reinterpret_cast<INT_PTR>(argument), reserved);
}

}  // namespace zirozo
