#pragma once
// The window base: owns its HWND, binds the C++ object to it in one trampoline and
// dispatches messages through a static message table per class.
//
//   class CFoo : public base::Window {
//       DECLARE_MESSAGE_TABLE()
//       LRESULT OnPaint(WPARAM, LPARAM);
//   };
//   BEGIN_MESSAGE_TABLE(CFoo, base::Window)
//       ON_MESSAGE(WM_PAINT, OnPaint)
//   END_MESSAGE_TABLE()
//
// A handler that wants the default processing as well calls Default().
#include <windows.h>

namespace base {

class Window;
using MessageHandler = LRESULT (Window::*)(WPARAM, LPARAM);

// Sentinel for "any notification code / command id".
constexpr UINT kAnyCode = 0xFFFFFFFFu;
// A WM_NOTIFY from a child, sent back to the child itself first (as controls expect).
constexpr UINT kReflectedNotify = 0x2000 + 0x0400 + WM_NOTIFY;  // OCM__BASE + WM_NOTIFY
constexpr UINT kReflectedCommand = 0x2000 + 0x0400 + WM_COMMAND;

struct MessageEntry {
    UINT first;   // message range
    UINT last;
    UINT code;    // notification code (WM_NOTIFY and reflected) or command id (WM_COMMAND); kAnyCode
    UINT code_last;
    MessageHandler handler;
};

struct MessageTable {
    const MessageTable* (*base)();
    const MessageEntry* entries;  // ends with an entry whose handler is null
};

class Window {
public:
    Window() = default;
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND hwnd() const { return hwnd_; }
    bool IsWindow() const { return hwnd_ != nullptr && ::IsWindow(hwnd_); }
    static Window* FromHandle(HWND hwnd);

    // A window class whose procedure is the trampoline.
    static ATOM RegisterWindowClass(const wchar_t* name, UINT style, HICON icon, HCURSOR cursor,
                                    HBRUSH background, HICON small_icon, HINSTANCE instance = nullptr);
    // Creates a window of a class registered with RegisterWindowClass; the object is bound
    // before the first message arrives.
    bool Create(DWORD ex_style, const wchar_t* class_name, const wchar_t* title, DWORD style, const RECT& rect,
                HWND parent, UINT_PTR id_or_menu, HINSTANCE instance = nullptr);
    // Creates a window of a foreign class (a common control) and subclasses it.
    bool CreateControl(DWORD ex_style, const wchar_t* class_name, const wchar_t* title, DWORD style,
                       const RECT& rect, HWND parent, UINT_PTR id, HINSTANCE instance = nullptr);
    // Binds an existing window by subclassing it.
    bool Subclass(HWND hwnd);
    bool Destroy();

    LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageW(hwnd_, msg, wp, lp); }
    BOOL Post(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::PostMessageW(hwnd_, msg, wp, lp); }
    RECT ClientRect() const;
    RECT WindowRect() const;
    void Invalidate(bool erase = false) const { if (hwnd_) ::InvalidateRect(hwnd_, nullptr, erase); }

    static const MessageTable* StaticMessageTable();
    virtual const MessageTable* GetMessageTable() const { return StaticMessageTable(); }

protected:
    // Table lookup; unhandled messages go to DefaultProc.
    virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
    // The class's previous procedure when subclassed, DefWindowProcW otherwise.
    virtual LRESULT DefaultProc(UINT msg, WPARAM wp, LPARAM lp);
    // DefaultProc for the message being handled.
    LRESULT Default();
    const MSG& CurrentMessage() const { return current_; }
    // Called after WM_NCDESTROY, when the object is no longer bound.
    virtual void OnFinalMessage() {}
    // Looks the message up in the table chain; true when a handler ran.
    bool Dispatch(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

private:
    static LRESULT CALLBACK Trampoline(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void Bind(HWND hwnd);
    void Unbind();

    HWND hwnd_ = nullptr;
    WNDPROC previous_proc_ = nullptr;
    MSG current_{};
};

}  // namespace base

#define DECLARE_MESSAGE_TABLE()                                                 \
public:                                                                         \
    static const ::base::MessageTable* StaticMessageTable();                    \
    const ::base::MessageTable* GetMessageTable() const override {              \
        return StaticMessageTable();                                            \
    }                                                                           \
                                                                                \
private:

#define BEGIN_MESSAGE_TABLE(Class, Base)                                        \
    const ::base::MessageTable* Class::StaticMessageTable() {                   \
        using ThisClass = Class;                                                \
        using BaseClass = Base;                                                 \
        static const ::base::MessageEntry entries[] = {
#define BASE_HANDLER(fn) static_cast<::base::MessageHandler>(&ThisClass::fn)
#define ON_MESSAGE(msg, fn) {(msg), (msg), ::base::kAnyCode, ::base::kAnyCode, BASE_HANDLER(fn)},
#define ON_MESSAGE_RANGE(first, last, fn) {(first), (last), ::base::kAnyCode, ::base::kAnyCode, BASE_HANDLER(fn)},
#define ON_NOTIFY_CODE(code, fn) {WM_NOTIFY, WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(code), BASE_HANDLER(fn)},
#define ON_REFLECTED_NOTIFY(code, fn)                                           \
    {::base::kReflectedNotify, ::base::kReflectedNotify, static_cast<UINT>(code), static_cast<UINT>(code), BASE_HANDLER(fn)},
#define ON_COMMAND(id, fn) {WM_COMMAND, WM_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), BASE_HANDLER(fn)},
#define ON_COMMAND_RANGE(first, last, fn) {WM_COMMAND, WM_COMMAND, static_cast<UINT>(first), static_cast<UINT>(last), BASE_HANDLER(fn)},
#define END_MESSAGE_TABLE()                                                     \
        {0, 0, 0, 0, nullptr}};                                                 \
        static const ::base::MessageTable table = {&BaseClass::StaticMessageTable, entries}; \
        return &table;                                                          \
    }
