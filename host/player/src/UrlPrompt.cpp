/*
 * Runs a modal prompt with its own message loop inside Ask. Enter, Escape, the two buttons and the
 * close box all lead to Finish, which stores the text or an empty string and sets done_; that flag
 * ends the loop. Ask then enables the owner again, destroys the window and returns the stored
 * text.
 */
#include "UrlPrompt.h"

#include "base/Text.h"
#include "roDivuzi.h"

namespace player {
namespace {
constexpr wchar_t kClassName[] = L"MavrinUrlPrompt";
constexpr int kWidth = 380, kHeight = 72;
}  // namespace

BEGIN_MESSAGE_TABLE(UrlPrompt, base::Window)
    ON_MESSAGE(WM_COMMAND, OnCommand)
    ON_MESSAGE(WM_CLOSE, OnClose)
END_MESSAGE_TABLE()

std::string UrlPrompt::Ask(HWND owner, HFONT font) {
    static ATOM atom = RegisterWindowClass(kClassName, 0, nullptr, ::LoadCursorA(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr);
    if (!atom) return {};
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    RECT frame{0, 0, kWidth, kHeight};
    ::AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    RECT ownerRect{};
    ::GetWindowRect(owner, &ownerRect);
    // The adjusted frame starts at negative coordinates, so its size is right minus left: a frame
    // from -3 to 383 is 386 wide. The prompt opens with its top left corner at the owner's bottom
    // left.
    RECT rect{ownerRect.left, ownerRect.bottom, ownerRect.left + frame.right - frame.left,
              ownerRect.bottom + frame.bottom - frame.top};
    if (!Create(WS_EX_DLGMODALFRAME, kClassName, base::ToWide(GetAppTitle()).c_str(), style, rect, owner, 0))
        return {};
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    // The preset text is seven characters long; the selection set below at 7, 7 puts the caret
    // behind it.
    edit_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"http://", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                              8, 8, kWidth - 16, 22, hwnd(), nullptr, instance, nullptr);
    ok_ = ::CreateWindowExW(0, L"BUTTON", L"확인", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                            kWidth - 144, 40, 64, 24, hwnd(), reinterpret_cast<HMENU>(IDOK), instance, nullptr);
    cancel_ = ::CreateWindowExW(0, L"BUTTON", L"취소", WS_CHILD | WS_VISIBLE | WS_TABSTOP, kWidth - 72, 40, 64, 24,
                                hwnd(), reinterpret_cast<HMENU>(IDCANCEL), instance, nullptr);
    for (HWND child : {edit_, ok_, cancel_})
        if (font) ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ::SendMessageW(edit_, EM_SETSEL, 7, 7);

    ::EnableWindow(owner, FALSE);
    ::ShowWindow(hwnd(), SW_SHOW);
    ::SetFocus(edit_);
    MSG msg;
    // done_ is tested first, so no further message is fetched once Finish has run.
    while (!done_ && ::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // These keys are taken before the dialog handling, so Enter accepts even while the cancel
        // button has the focus. Keys for other windows of the thread pass through.
        if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE) &&
            (msg.hwnd == hwnd() || ::IsChild(hwnd(), msg.hwnd))) {
            Finish(msg.wParam == VK_RETURN);
            continue;
        }
        // Provides Tab movement between the WS_TABSTOP children. A non-zero result means the
        // message has already been dispatched and must not be dispatched again.
        if (::IsDialogMessageW(hwnd(), &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    // A quit request that ended the loop belongs to the outer loop.
    if (!done_) ::PostQuitMessage(static_cast<int>(msg.wParam));
    ::EnableWindow(owner, TRUE);
    // The owner is enabled before this window goes; otherwise Windows could activate another
    // application's window instead.
    Destroy();
    ::SetActiveWindow(owner);
    return url_;
}

LRESULT UrlPrompt::OnCommand(WPARAM wParam, LPARAM) {
    if (LOWORD(wParam) == IDOK) Finish(true);
    if (LOWORD(wParam) == IDCANCEL) Finish(false);
    return 0;
}

LRESULT UrlPrompt::OnClose(WPARAM, LPARAM) {
    // Only ends the loop. Returning 0 without default processing keeps the window alive until Ask
    // destroys it.
    Finish(false);
    return 0;
}

// Reads the edit box, so it must run before Destroy.
void UrlPrompt::Finish(bool accepted) {
    url_.clear();
    if (accepted) {
        int length = ::GetWindowTextLengthW(edit_);
        // One extra character holds the terminating null: for "abc" the buffer is 4 long,
        // GetWindowTextW returns 3 and the resize drops the null.
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        text.resize(static_cast<size_t>(::GetWindowTextW(edit_, text.data(), length + 1)));
        url_ = base::ToAnsi(text);
        // An untouched preset counts as no address, the same answer as a cancel.
        if (url_ == "http://") url_.clear();
    }
    done_ = true;
}

}  // namespace player
