/*
 * Fetches one notice on a worker thread, judges it against the dismissal stored in the registry
 * and paints it, still or scrolling, in a child window. Control runs from ShowNotice through
 * StartFetch to the worker, whose posted message reaches OnFetched; TakeNotice then decides, and
 * the owner's layout comes back to ShowNotice to make the window visible. OnFetched waits for the
 * worker before it reads the record the two share. Hiding a shown notice stores its date, update
 * text and id, which a later TakeNotice compares.
 */
#include "CNoticeWnd.h"

#include <cstdlib>
#include <new>

#include "base/Gdi.h"
#include "base/Handles.h"
#include "base/Text.h"
#include "mvSOAP.h"
#include "roDivuzi.h"

namespace {

constexpr wchar_t kClassName[] = L"MavrinNoticeWnd";
constexpr wchar_t kWindowName[] = L"mvNotice";
constexpr int kTextGap = 5;
constexpr UINT kLineFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;

// Link types of a notice.
enum : short { kLinkShellOpen = 0, kLinkToHost = 1, kLinkShellDefault = 2 };
// Show rules of a notice.
enum : int { kRuleAlways = 0, kRuleDaily = 1, kRuleOnChange = 2, kRuleSticky = 3 };

// The notice comes from outside: only web addresses are handed to the shell.
bool IsWebLink(const std::string& link) {
    auto startsWith = [&](const char* prefix) {
        const size_t length = std::char_traits<char>::length(prefix);
        return link.size() > length && base::EqualsNoCase(std::string_view(link).substr(0, length), prefix);
    };
    return startsWith("http://") || startsWith("https://");
}

std::string ReadText(HKEY key, const char* name, bool* found) {
    char buffer[1024] = {};
    // One byte of the zeroed buffer is held back, so the text is terminated even if the registry
    // data is not. A value longer than 1023 bytes makes the query fail and counts as not found.
    DWORD size = sizeof(buffer) - 1;
    DWORD type = 0;
    *found = ::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS &&
             (type == REG_SZ || type == REG_EXPAND_SZ);
    return *found ? std::string(buffer) : std::string();
}

int BitmapWidth(HBITMAP bitmap) {
    BITMAP info{};
    return bitmap && ::GetObjectW(bitmap, sizeof(info), &info) ? info.bmWidth : 0;
}

// The worker's wait at teardown: the client's own deadline, and room for the worker to post.
constexpr DWORD kWorkerWaitMs = kNoticeFetchDeadlineMs + 3000;

}  // namespace

// One fetch, shared by the banner and its worker: the worker writes the record, then posts.
struct NoticeFetch {
    HWND window = nullptr;
    GET_NOTICE record;
};

namespace {

DWORD WINAPI FetchNotice(void* parameter) {
    // Takes ownership of the heap-allocated shared_ptr made in StartFetch, so the record lives as
    // long as the worker, even after the banner has dropped its own reference.
    std::unique_ptr<std::shared_ptr<NoticeFetch>> held(static_cast<std::shared_ptr<NoticeFetch>*>(parameter));
    NoticeFetch& fetch = **held;
    try {
        CMVsoap client;
        if (client.Initialize()) fetch.record = client.GetNotice();
        client.Finalize();
    } catch (...) {
        // An exception leaving a thread procedure would end the process. The record is replaced by
        // a fresh one, and the message is still posted.
        fetch.record = GET_NOTICE();
    }
    // The banner may be gone: then nothing takes the message, and the record goes with `held`.
    ::PostMessageW(fetch.window, CNoticeWnd::kFetchedMessage, 0, 0);
    return 0;
}

}  // namespace

BEGIN_MESSAGE_TABLE(CNoticeWnd, base::Window)
    ON_MESSAGE(WM_PAINT, OnPaint)
    ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
    ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDown)
    ON_MESSAGE(WM_TIMER, OnTimer)
    ON_MESSAGE(WM_DESTROY, OnDestroy)
    ON_MESSAGE(WM_SETCURSOR, OnSetCursor)
    ON_MESSAGE(kFetchedMessage, OnFetched)
END_MESSAGE_TABLE()

CNoticeWnd::CNoticeWnd() = default;

// Joins a worker that is still held; after WM_DESTROY has joined it, this returns at once.
CNoticeWnd::~CNoticeWnd() { JoinWorker(); }

BOOL CNoticeWnd::Create(HWND parent, INoticeOwner* owner) {
    owner_ = owner;
    // A second registration (the class exists) fails harmlessly.
    RegisterWindowClass(kClassName, 0, nullptr, ::LoadCursorA(nullptr, IDC_ARROW), nullptr, nullptr);
    return base::Window::Create(0, kClassName, kWindowName, WS_CHILD | WS_CLIPSIBLINGS, RECT{}, parent, 0) ? TRUE
                                                                                                           : FALSE;
}

void CNoticeWnd::ApplySkin(CSkinInstance* skin) {
    if (skinItem_.Bind(skin, "MavrinNotice")) {
        CConfig* config = GetConfig();
        // The theme number becomes part of the skin value's name: theme 2 asks for "BackGround[2]"
        // and "FontColor[2]".
        const int theme = config ? config->GetInt(mavrin_config::kColorTheme, 0) : 0;
        COLORREF colour = 0;
        if (skinItem_.Command("GetValueColor", reinterpret_cast<INT_PTR>(base::Format("BackGround[%d]", theme).c_str()),
                              reinterpret_cast<INT_PTR>(&colour)))
            backColor_ = colour;
        // TakeStyle clears this flag and the one for the size when the notice brings its own
        // values, so a later skin change does not overwrite them.
        if (skinSetsTextColor_ &&
            skinItem_.Command("GetValueColor", reinterpret_cast<INT_PTR>(base::Format("FontColor[%d]", theme).c_str()),
                              reinterpret_cast<INT_PTR>(&colour)))
            textColor_ = colour;
        int size = 0;
        if (skinSetsFontSize_ &&
            skinItem_.Command("GetValueInt", reinterpret_cast<INT_PTR>("FontSize"), reinterpret_cast<INT_PTR>(&size)))
            fontSize_ = size;
        HBITMAP icon = nullptr;
        icon_ = reinterpret_cast<HBITMAP>(
            skinItem_.Command("GetValueBitmap", reinterpret_cast<INT_PTR>("Icon"), reinterpret_cast<INT_PTR>(&icon)));
    }
    skinItem_.Command("SetWindow", reinterpret_cast<INT_PTR>(hwnd()));
}

// Hiding answers 1. Showing answers 1 only with a notice that TakeNotice has accepted, else 0 with
// at most one fetch under way.
int CNoticeWnd::ShowNotice(int visible) {
    if (!visible) {
        wanted_ = false;  // an answer still on its way is dropped
        if (shown_) {
            // Must come before ClearNotice, which empties update_ and resets noticeId_, both of
            // which are written to the registry here.
            SaveDismissal();
            ClearNotice();
        }
        ::ShowWindow(hwnd(), SW_HIDE);
        return 1;
    }
    if (shown_) {
        if (arrived_) {  // the answer that asked for this layout
            arrived_ = false;
            const RECT client = ClientRect();
            // The font shrinks to the height the layout gave: size 15 in a banner 12 pixels high
            // becomes 12. This happens once per answer; later calls only repaint.
            if (client.bottom - client.top < fontSize_) fontSize_ = client.bottom - client.top;
            ::ShowWindow(hwnd(), SW_SHOW);
        }
        Invalidate();
        return 1;
    }
    wanted_ = true;
    // If a fetch is already running, raising wanted_ is enough: hiding and showing again before
    // the answer arrives uses that answer and starts no second worker.
    if (!worker_ && !StartFetch()) wanted_ = false;
    return 0;
}

bool CNoticeWnd::StartFetch() {
    auto fetch = std::make_shared<NoticeFetch>();
    fetch->window = hwnd();
    // The worker gets its own reference on the heap, since a local shared_ptr would be gone before
    // the thread reads it.
    auto* handed = new (std::nothrow) std::shared_ptr<NoticeFetch>(fetch);
    if (!handed) return false;
    worker_.reset(::CreateThread(nullptr, 0, FetchNotice, handed, 0, nullptr));
    if (!worker_) {  // no worker, no notice
        // The thread never started, so nothing else would free its reference.
        delete handed;
        return false;
    }
    // The worker may have posted already, but its message waits in this thread's queue until
    // control returns to the message loop, so OnFetched finds fetch_ set.
    fetch_ = std::move(fetch);
    return true;
}

void CNoticeWnd::JoinWorker() {
    if (!worker_) return;
    if (::WaitForSingleObject(worker_.get(), kWorkerWaitMs) != WAIT_OBJECT_0) {
        // Past the client's own deadline: the worker's code must stay for as long as it runs.
        HMODULE self = nullptr;
        ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                             reinterpret_cast<LPCWSTR>(&FetchNotice), &self);
    }
    // Closes the handle only; a thread that outlasted the wait runs on, which is why its module is
    // pinned above.
    worker_.reset();
}

LRESULT CNoticeWnd::OnFetched(WPARAM, LPARAM) {
    // Without a worker the message belongs to a fetch that has already been joined.
    if (!worker_) return 0;
    JoinWorker();  // it has posted and is ending: the record is complete
    // Moving empties fetch_, so the record is released when this handler returns.
    const std::shared_ptr<NoticeFetch> fetch = std::move(fetch_);
    if (!wanted_ || !fetch) return 0;
    wanted_ = false;
    // A rejected notice is cleared without SaveDismissal, so the stored date, update and id stay
    // as the user's last dismissal left them.
    if (!TakeNotice(fetch->record)) {
        ClearNotice();
        ::ShowWindow(hwnd(), SW_HIDE);
        return 0;
    }
    // Must be set before the owner lays out, because ShowNotice reads it to size the font and show
    // the window.
    arrived_ = true;
    if (owner_)
        owner_->LayoutForNotice(1);  // which shows the banner through ShowNotice
    else
        ShowNotice(1);
    return 0;
}

std::string CNoticeWnd::Today() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    // Month and day have no leading zeros; TakeNotice compares the text for equality only, so
    // stored and current text must come from this same format.
    return base::Format("%d/%d/%d", now.wYear, now.wMonth, now.wDay);
}

// Loads the stored dismissal, copies the record's fields, then applies the show rule. On false
// some fields may already hold the new notice; OnFetched follows up with ClearNotice.
bool CNoticeWnd::TakeNotice(const GET_NOTICE& notice) {
    const std::string today = Today();
    std::string storedDate;
    base::UniqueRegKey key;
    // The call creates a missing key, so a first run also gets here: the values are then absent,
    // storedDate is empty, and update_ and noticeId_ keep what they held.
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, kRegistryKey, 0, nullptr, 0, KEY_QUERY_VALUE, nullptr, key.put(),
                          nullptr) == ERROR_SUCCESS) {
        bool found = false;
        storedDate = ReadText(key.get(), "Date", &found);
        std::string update = ReadText(key.get(), "Update", &found);
        if (found) update_ = update;
        DWORD id = 0, size = sizeof(id), type = 0;
        if (::RegQueryValueExA(key.get(), "ID", nullptr, &type, reinterpret_cast<BYTE*>(&id), &size) ==
                ERROR_SUCCESS &&
            type == REG_DWORD)
            noticeId_ = static_cast<int>(id);
        key.reset();
    } else {
        noticeId_ = -2;
    }

    // An empty id or "-1" means there is nothing to show; it is tested before the fields are
    // overwritten.
    if (notice[kNoticeId].empty() || notice[kNoticeId] == "-1") return false;

    text_ = notice[kNoticeText];
    // atoi gives 0 for empty or non-numeric text, so a missing link type becomes kLinkShellOpen
    // and a missing rule kRuleAlways.
    linkType_ = static_cast<short>(std::atoi(notice[kNoticeLinkType].c_str()));
    scrollFlags_ = std::atoi(notice[kNoticeScroll].c_str());
    showRule_ = std::atoi(notice[kNoticeRule].c_str());
    link_ = notice[kNoticeLink];
    if (!notice[kNoticeStyle].empty()) TakeStyle(notice[kNoticeStyle]);

    const int id = std::atoi(notice[kNoticeId].c_str());
    // Compared before the next two lines overwrite the stored values. With id 7 and update "a"
    // stored, a notice with id 7 and update "b" counts as changed.
    const bool changed = notice[kNoticeUpdate] != update_ || id != noticeId_;
    update_ = notice[kNoticeUpdate];
    noticeId_ = id;

    bool show = false;
    if (!text_.empty()) {
        // A daily notice dismissed today stays away until the date differs or its id or update
        // changes; kRuleOnChange ignores the date. An unknown rule shows nothing.
        switch (showRule_) {
            case kRuleAlways:
            case kRuleSticky: show = true; break;
            case kRuleDaily: show = today != storedDate || changed; break;
            case kRuleOnChange: show = changed; break;
            default: break;
        }
    }
    if (!show) {
        shown_ = 0;
        return false;
    }
    shown_ = 1;
    if (Scrolls()) {
        ::SetTimer(hwnd(), kScrollTimer, kScrollPeriodMs, nullptr);
        scrollOffset_ = 0;
    }
    return true;
}

void CNoticeWnd::TakeStyle(const std::string& style) {
    // face;size;colour[;...]; fewer than two separators: the skin's font and colour stay.
    const size_t first = style.find(';');
    if (first == std::string::npos) return;
    const size_t second = style.find(';', first + 1);
    if (second == std::string::npos) return;
    const size_t third = style.find(';', second + 1);
    fontFace_ = style.substr(0, first);
    const std::string size = style.substr(first + 1, second - first - 1);
    // For "Arial;14;FF0000;x" the separators are at 5, 8 and 15: the size is the 2 characters from
    // 6, the colour the 6 characters from 9. Anything after the third separator is ignored.
    const std::string colour =
        style.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1);
    // An empty face falls back to the configured playlist font; size and colour left empty keep
    // their present values instead.
    if (fontFace_.empty()) {
        CConfig* config = GetConfig();
        if (config) fontFace_ = config->GetString(mavrin_config::kPlaylistFontFace, "");
    }
    if (!size.empty()) {
        fontSize_ = std::atoi(size.c_str());
        skinSetsFontSize_ = 0;
    }
    // Only exactly six characters are taken as a colour; other lengths leave the current one and
    // the skin's say over it.
    if (colour.size() == 6) {
        // Read as the platform's colour value directly: the text spells blue, green, red.
        textColor_ = static_cast<COLORREF>(std::strtoul(colour.c_str(), nullptr, 16));
        skinSetsTextColor_ = 0;
    }
}

void CNoticeWnd::SaveDismissal() const {
    base::UniqueRegKey key;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, kRegistryKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(),
                          nullptr) != ERROR_SUCCESS)
        return;
    // The lengths below include the terminating zero, as REG_SZ data requires.
    const std::string today = Today();
    ::RegSetValueExA(key.get(), "Date", 0, REG_SZ, reinterpret_cast<const BYTE*>(today.c_str()),
                     static_cast<DWORD>(today.size() + 1));
    ::RegSetValueExA(key.get(), "Update", 0, REG_SZ, reinterpret_cast<const BYTE*>(update_.c_str()),
                     static_cast<DWORD>(update_.size() + 1));
    // A negative id survives the trip: -2 is stored as 0xFFFFFFFE, and the cast in TakeNotice
    // turns it back into -2.
    const DWORD id = static_cast<DWORD>(noticeId_);
    ::RegSetValueExA(key.get(), "ID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&id), sizeof(id));
}

void CNoticeWnd::ClearNotice() {
    arrived_ = false;
    text_.clear();
    update_.clear();
    shown_ = 0;
    // 3 is none of the link types, so a click has nothing to open.
    linkType_ = 3;
    noticeId_ = -2;
    // scrollFlags_ is not reset above, so Scrolls() still tells whether this notice started the
    // timer.
    if (Scrolls() && hwnd()) ::KillTimer(hwnd(), kScrollTimer);
}

LRESULT CNoticeWnd::OnLButtonDown(WPARAM, LPARAM) {
    // The copy keeps the pointer passed to the calls below valid even if link_ changes while they
    // run.
    const std::string link = link_;
    switch (linkType_) {
        case kLinkShellOpen:
            if (IsWebLink(link)) ::ShellExecuteA(hwnd(), "open", link.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
            break;
        case kLinkToHost:
            SendCallFunction("_kernel", kNoticeLinkMessage, reinterpret_cast<WPARAM>(link.c_str()), 0);
            break;
        case kLinkShellDefault:
            if (IsWebLink(link)) ::ShellExecuteA(hwnd(), nullptr, link.c_str(), "", nullptr, SW_SHOWNORMAL);
            break;
        default: break;
    }
    // A sticky notice stays after a click. For the others the owner is asked to lay out without
    // the banner, and ShowNotice(0) then records the dismissal.
    if (showRule_ != kRuleSticky && owner_) owner_->LayoutForNotice(0);
    return Default();
}

LRESULT CNoticeWnd::OnTimer(WPARAM wp, LPARAM) {
    if (wp != kScrollTimer) return Default();
    // 3 pixels every 120 ms is 25 pixels a second.
    scrollOffset_ += kScrollStep;
    ::InvalidateRect(hwnd(), nullptr, FALSE);
    return 0;
}

LRESULT CNoticeWnd::OnDestroy(WPARAM, LPARAM) {
    // Waits while the window still exists, so the worker posts to a valid handle; a message still
    // queued is discarded with the window.
    JoinWorker();
    fetch_.reset();
    wanted_ = false;
    LRESULT result = Default();
    if (shown_ && Scrolls()) ::KillTimer(hwnd(), kScrollTimer);
    return result;
}

LRESULT CNoticeWnd::OnSetCursor(WPARAM, LPARAM) {
    ::SetCursor(GetMvCursor(1));
    // TRUE ends the cursor handling here, so the class's arrow does not replace the cursor just
    // set.
    return TRUE;
}

LRESULT CNoticeWnd::OnEraseBkgnd(WPARAM, LPARAM) { return 1; }  // the paint covers every pixel

LRESULT CNoticeWnd::OnPaint(WPARAM, LPARAM) {
    base::PaintDc paint(hwnd());
    if (!shown_ || !paint.get()) return 0;
    const RECT client = ClientRect();
    if (client.right <= 0 || client.bottom <= 0) return 0;
    base::UniqueMemoryDc buffer(::CreateCompatibleDC(paint.get()));
    base::UniqueBitmap bitmap(::CreateCompatibleBitmap(paint.get(), client.right, client.bottom));
    if (!buffer || !bitmap) return 0;
    // Declared last, so its scope ends first: the bitmap must be out of the DC before it is
    // deleted.
    base::SelectObjectScope selectedBitmap(buffer.get(), bitmap.get());
    Render(buffer.get(), client.right, client.bottom);
    ::BitBlt(paint.get(), 0, 0, client.right, client.bottom, buffer.get(), 0, 0, SRCCOPY);
    return 0;
}

void CNoticeWnd::Render(HDC dc, int width, int height) const {
    if (!shown_ || width <= 0 || height <= 0) return;
    const RECT client{0, 0, width, height};
    base::UniqueBrush background(::CreateSolidBrush(backColor_));
    ::FillRect(dc, &client, background.get());
    const int iconWidth = BitmapWidth(icon_);
    // With an icon 16 pixels wide the text starts at 16 + 5 = 21; without one it starts at 5.
    PaintText(dc, RECT{iconWidth + kTextGap, 0, width, height});
    if (icon_) {
        base::UniqueMemoryDc source(::CreateCompatibleDC(dc));
        BITMAP info{};
        ::GetObjectW(icon_, sizeof(info), &info);
        // The icon's top follows the font and not its own height: in a banner 30 high with font 15
        // it is 15 - 7 = 8, about the top of the centred text line.
        base::SelectObjectScope selectedIcon(source.get(), icon_);
        ::BitBlt(dc, 0, height / 2 - fontSize_ / 2, info.bmWidth, info.bmHeight, source.get(), 0, 0, SRCCOPY);
    }
}

void CNoticeWnd::PaintText(HDC dc, const RECT& area) const {
    // The single TRUE is the underline argument. A positive height asks for the cell height, so a
    // line of text takes about fontSize_ pixels.
    base::UniqueFont font(::CreateFontA(fontSize_, 0, 0, 0, FW_DONTCARE, FALSE, TRUE, FALSE, DEFAULT_CHARSET,
                                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                        DEFAULT_PITCH | FF_DONTCARE, fontFace_.c_str()));
    const int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    if (areaWidth <= 0 || areaHeight <= 0) return;
    if (!Scrolls()) {
        base::SelectObjectScope selectedFont(dc, font.get());
        ::SetTextColor(dc, textColor_);
        ::SetBkMode(dc, TRANSPARENT);
        // DrawText may write to its rectangle, and area is const.
        RECT line = area;
        ::DrawTextA(dc, text_.c_str(), static_cast<int>(text_.size()), &line, kLineFormat | DT_END_ELLIPSIS);
        return;
    }
    // A strip of the text and its gap, copied side by side from the scroll offset on, so that
    // the text runs left and comes round again without a seam.
    base::UniqueMemoryDc strip(::CreateCompatibleDC(dc));
    if (!strip) return;
    base::SelectObjectScope stripFont(strip.get(), font.get());
    // DT_CALCRECT draws nothing and only widens this rectangle. The font must already be selected,
    // and the bitmap comes later because its width depends on the result.
    RECT measure{0, 0, 0, areaHeight};
    ::DrawTextA(strip.get(), text_.c_str(), static_cast<int>(text_.size()), &measure,
                DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    // The gap is twice the font size: text 200 wide at size 15 gives a strip of 230.
    const int stripWidth = (measure.right - measure.left) + 2 * fontSize_;
    // A zero width would make the modulo below divide by zero and keep the loop from advancing.
    if (stripWidth <= 0) return;
    base::UniqueBitmap stripBitmap(::CreateCompatibleBitmap(dc, stripWidth, areaHeight));
    if (!stripBitmap) return;
    base::SelectObjectScope stripSelected(strip.get(), stripBitmap.get());
    RECT stripRect{0, 0, stripWidth, areaHeight};
    base::UniqueBrush background(::CreateSolidBrush(backColor_));
    ::FillRect(strip.get(), &stripRect, background.get());
    ::SetTextColor(strip.get(), textColor_);
    ::SetBkMode(strip.get(), TRANSPARENT);
    ::DrawTextA(strip.get(), text_.c_str(), static_cast<int>(text_.size()), &stripRect, kLineFormat);

    int offset = scrollOffset_ % stripWidth;  // the offset only grows; one wrap per strip width
    // With a strip of 230 and a scroll offset of 240, offset is 10: the first copy shows columns
    // 10 to 229, 220 wide, and whole strips follow until the right edge is passed.
    int x = area.left;
    ::BitBlt(dc, x, area.top, stripWidth - offset, areaHeight, strip.get(), offset, 0, SRCCOPY);
    x += stripWidth - offset;
    while (x < area.right) {
        ::BitBlt(dc, x, area.top, stripWidth, areaHeight, strip.get(), 0, 0, SRCCOPY);
        x += stripWidth;
    }
}
