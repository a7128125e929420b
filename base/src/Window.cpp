/*
 * Ties C++ objects to window handles and routes window messages to handlers in the object's
 * message tables. Create or Subclass binds the object, Trampoline finds it through a shared map or
 * a window property, and WindowProc offers the message to Dispatch before DefaultProc passes it to
 * the earlier procedure or the platform's default. The binding ends with WM_NCDESTROY or the
 * object's destructor, whichever comes first. current_ holds the message being handled, so that
 * Default can repeat it.
 */
#include "base/Window.h"

#include <unordered_map>

namespace base {
namespace {

const wchar_t kObjectProperty[] = L"base.Window.object";
// The object whose Create() is running on this thread; bound by the first message.
thread_local Window* t_creating = nullptr;

// Window properties live in the window server under Wine (a round trip per GetPropW), so the
// trampoline finds its objects here; the property stays for windows bound by another module.
SRWLOCK g_objectsLock = SRWLOCK_INIT;
std::unordered_map<HWND, Window*>& Objects() {
    static auto* objects = new std::unordered_map<HWND, Window*>();  // outlives every window
    return *objects;
}

}  // namespace

// The window itself is not destroyed here; it only loses its object and, if it was subclassed,
// gets its earlier procedure back.
Window::~Window() {
    if (hwnd_ && ::IsWindow(hwnd_)) {
        // The object goes away first: detach so that late messages find no dangling object.
        Unbind();
    }
}

Window* Window::FromHandle(HWND hwnd) {
    if (!hwnd) return nullptr;
    {
        ::AcquireSRWLockShared(&g_objectsLock);
        auto it = Objects().find(hwnd);
        Window* found = it == Objects().end() ? nullptr : it->second;
        ::ReleaseSRWLockShared(&g_objectsLock);
        if (found) return found;
    }
    return static_cast<Window*>(::GetPropW(hwnd, kObjectProperty));
}

ATOM Window::RegisterWindowClass(const wchar_t* name, UINT style, HICON icon, HCURSOR cursor, HBRUSH background,
                                 HICON small_icon, HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = style;
    wc.lpfnWndProc = &Window::Trampoline;
    wc.hInstance = instance ? instance : ::GetModuleHandleW(nullptr);
    wc.hIcon = icon;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    wc.hIconSm = small_icon;
    return ::RegisterClassExW(&wc);
}

bool Window::Create(DWORD ex_style, const wchar_t* class_name, const wchar_t* title, DWORD style, const RECT& rect,
                    HWND parent, UINT_PTR id_or_menu, HINSTANCE instance) {
    if (hwnd_) return false;
    Window* outer = t_creating;
    // CreateWindowExW sends messages before it returns a handle. Through this pointer Trampoline
    // binds the object on the first of them, so that creation messages reach its handlers too.
    t_creating = this;
    HWND hwnd = ::CreateWindowExW(ex_style, class_name, title, style, rect.left, rect.top, rect.right - rect.left,
                                  rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(id_or_menu),
                                  instance ? instance : ::GetModuleHandleW(nullptr), nullptr);
    if (t_creating == this) t_creating = outer;  // no message arrived (creation failed early)
    if (!hwnd) {
        hwnd_ = nullptr;
        return false;
    }
    if (!hwnd_) Bind(hwnd);  // a class with another procedure: subclass instead
    return true;
}

// The object is bound only after creation, so messages sent during it do not reach its handlers.
bool Window::CreateControl(DWORD ex_style, const wchar_t* class_name, const wchar_t* title, DWORD style,
                           const RECT& rect, HWND parent, UINT_PTR id, HINSTANCE instance) {
    if (hwnd_) return false;
    HWND hwnd = ::CreateWindowExW(ex_style, class_name, title, style, rect.left, rect.top, rect.right - rect.left,
                                  rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(id),
                                  instance ? instance : ::GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) return false;
    return Subclass(hwnd);
}

bool Window::Subclass(HWND hwnd) {
    if (hwnd_ || !hwnd || FromHandle(hwnd)) return false;
    // Bound before the procedure is swapped, so that the first message through Trampoline finds
    // its object.
    Bind(hwnd);
    auto proc = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
    if (proc != &Window::Trampoline) {
        previous_proc_ = proc;
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Window::Trampoline));
    }
    return true;
}

// WM_NCDESTROY arrives inside DestroyWindow, so on success the object is already unbound and
// OnFinalMessage has run when this returns.
bool Window::Destroy() {
    if (!hwnd_) return false;
    return ::DestroyWindow(hwnd_) != FALSE;
}

RECT Window::ClientRect() const {
    RECT r{};
    if (hwnd_) ::GetClientRect(hwnd_, &r);
    return r;
}

RECT Window::WindowRect() const {
    RECT r{};
    if (hwnd_) ::GetWindowRect(hwnd_, &r);
    return r;
}

const MessageTable* Window::StaticMessageTable() {
    static const MessageEntry entries[] = {{0, 0, 0, 0, nullptr}};
    static const MessageTable table = {nullptr, entries};
    return &table;
}

void Window::Bind(HWND hwnd) {
    hwnd_ = hwnd;
    ::SetPropW(hwnd, kObjectProperty, this);
    ::AcquireSRWLockExclusive(&g_objectsLock);
    Objects()[hwnd] = this;
    ::ReleaseSRWLockExclusive(&g_objectsLock);
}

void Window::Unbind() {
    if (!hwnd_) return;
    // The earlier procedure is put back only while Trampoline is still the current one. If someone
    // has subclassed on top since, writing it would cut their procedure out of the chain.
    if (previous_proc_ &&
        reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hwnd_, GWLP_WNDPROC)) == &Window::Trampoline) {
        ::SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_proc_));
    }
    ::RemovePropW(hwnd_, kObjectProperty);
    ::AcquireSRWLockExclusive(&g_objectsLock);
    auto it = Objects().find(hwnd_);
    if (it != Objects().end() && it->second == this) Objects().erase(it);
    ::ReleaseSRWLockExclusive(&g_objectsLock);
    hwnd_ = nullptr;
}

bool Window::Dispatch(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    UINT code = kAnyCode;
    if (msg == WM_NOTIFY || msg == kReflectedNotify) {
        if (lp) code = reinterpret_cast<const NMHDR*>(lp)->code;
    } else if (msg == WM_COMMAND) {
        code = LOWORD(wp);
    }
    // Walks from the object's own table to its bases and stops at the first match, so a derived
    // entry hides a base one for the same message. For WM_COMMAND an entry for codes 100 to 110
    // takes a wp of 0x00010064, whose low word is 100.
    for (const MessageTable* table = GetMessageTable(); table; table = table->base ? table->base() : nullptr) {
        for (const MessageEntry* e = table->entries; e->handler; ++e) {
            if (msg < e->first || msg > e->last) continue;
            if (e->code != kAnyCode && (code < e->code || code > e->code_last)) continue;
            result = (this->*(e->handler))(wp, lp);
            return true;
        }
    }
    return false;
}

LRESULT Window::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT result = 0;
    if (msg == WM_NOTIFY && lp) {
        // Controls handle their own notifications first.
        const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lp);
        Window* child = FromHandle(hdr->hwndFrom);
        if (child && child != this) {
            MSG saved = child->current_;
            // With current_ set to the reflected message, Default called in the child's handler
            // returns 0. The notification still counts as handled, and this window's own tables do
            // not see it.
            child->current_ = MSG{child->hwnd_, kReflectedNotify, wp, lp, 0, {}};
            bool handled = child->Dispatch(kReflectedNotify, wp, lp, result);
            child->current_ = saved;
            if (handled) return result;
        }
    }
    if (Dispatch(msg, wp, lp, result)) return result;
    return DefaultProc(msg, wp, lp);
}

LRESULT Window::DefaultProc(UINT msg, WPARAM wp, LPARAM lp) {
    // The reflected codes stop here instead of going on to a window procedure that does not know
    // them.
    if (msg == kReflectedNotify || msg == kReflectedCommand) return 0;
    if (previous_proc_) return ::CallWindowProcW(previous_proc_, hwnd_, msg, wp, lp);
    return ::DefWindowProcW(hwnd_, msg, wp, lp);
}

LRESULT Window::Default() { return DefaultProc(current_.message, current_.wParam, current_.lParam); }

LRESULT CALLBACK Window::Trampoline(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* self = FromHandle(hwnd);
    if (!self && t_creating) {
        self = t_creating;
        // Cleared at once, so that a window created while this first message is handled is not
        // bound to the same object.
        t_creating = nullptr;
        self->Bind(hwnd);
    }
    if (!self) return ::DefWindowProcW(hwnd, msg, wp, lp);

    LRESULT result = 0;
    // A handler may send messages that come back in here before it finishes; restoring the outer
    // message keeps a later Default call on the right one.
    MSG saved = self->current_;
    self->current_ = MSG{hwnd, msg, wp, lp, 0, {}};
    try {
        result = self->WindowProc(msg, wp, lp);
    } catch (...) {
        // No exception may cross into the platform.
        try {
            result = self->DefaultProc(msg, wp, lp);
        } catch (...) {
            result = 0;
        }
    }
    self->current_ = saved;
    // The last message of a window. Nothing touches self after OnFinalMessage, so the object may
    // be deleted there; current_ is therefore restored before it.
    if (msg == WM_NCDESTROY) {
        self->Unbind();
        self->OnFinalMessage();
    }
    return result;
}

}  // namespace base
