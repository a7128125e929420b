/*
 * Runs the player's main window, turning clicks, keys, menu picks, skin events and private
 * messages into calls on the core library's audio, transport and unit objects. Start creates the
 * window, and OnCreate then settles on the skinned face or, failing that, a title line with six
 * buttons; later code tests face_.loaded() to know which to refresh. RunCommand is the dispatcher
 * the different inputs share, and a repeating timer keeps the display in step with playback. Start
 * must succeed before ExitAfter or AddAfterStartup, whose timers belong to the window.
 */
#include "KernelWindow.h"

#include <commdlg.h>
#include <shellapi.h>

#include <windowsx.h>

#include <algorithm>
#include <cstring>

#include "HostObjects.h"
#include "PlayerIcon.h"
#include "UrlPrompt.h"
#include "base/Text.h"

namespace player {
namespace {

constexpr wchar_t kClassName[] = L"MavrinMainWindow";
constexpr char kWindowName[] = "main";
constexpr UINT_PTR kExitTimer = 1;
constexpr UINT_PTR kTitleTimer = 2;
constexpr UINT_PTR kAddTimer = 3;
constexpr UINT kFaceRefreshMs = 200;
constexpr int kSeekStepMs = 5000, kVolumeStep = 5;
// After the playlist's own start-up step (500 ms after 0x851F), which loads the last playlist.
constexpr UINT kAddDelayMs = 1500;
// Client area of the plain face; a loaded skin replaces it with its own design size in OnCreate.
constexpr SIZE kClientSize{396, 66};

// 0x83ED commands.
constexpr UINT kCmdStopAtExit = 0x10, kCmdOpen = 0x20, kCmdPrev = 0x30, kCmdPlay = 0x40, kCmdStop = 0x60,
               kCmdNext = 0x70, kCmdAddFiles = 0x150, kCmdAddFolder = 0x151, kCmdAddUrl = 0x152;
// Not a 0x83ED command: the playlist toggle of the main window and the menu's exit.
constexpr UINT kCmdTogglePlaylist = 0x7001, kCmdExit = 0x7002;

// The command also serves as the button's control ID and comes back in the low word of WM_COMMAND,
// so it must fit in 16 bits.
struct ButtonInfo {
    const wchar_t* text;
    UINT command;
};
const ButtonInfo kButtons[] = {
    {L"이전", kCmdPrev}, {L"재생", kCmdPlay}, {L"정지", kCmdStop},
    {L"다음", kCmdNext}, {L"열기", kCmdOpen}, {L"목록", kCmdTogglePlaylist},
};

// Builds the dialog's filter as description and pattern pairs, each string ending in a null. The
// nulls are pushed one by one because a literal would stop at the first; the list's closing second
// null is the one c_str() supplies.
std::string MusicFilter() {
    std::string description = GetResourceString(GetCenterInstance(2035), 2035);
    std::string filter = description + " (*.mp3;*.ogg;*.wav;*.wma;*.asf;*.flac)";
    filter.push_back('\0');
    filter += "*.mp3;*.ogg;*.wav;*.wma;*.asf;*.flac";
    filter.push_back('\0');
    filter += "*.*";
    filter.push_back('\0');
    filter += "*.*";
    filter.push_back('\0');
    return filter;
}

bool IsWebLink(const char* link) {
    std::string_view text = link ? link : "";
    return (text.size() > 7 && base::EqualsNoCase(text.substr(0, 7), "http://")) ||
           (text.size() > 8 && base::EqualsNoCase(text.substr(0, 8), "https://"));
}

}  // namespace

// WindowProc offers a message to the face first, so a handler here runs only for what the face did
// not take. Handlers that return Default() pass the message on.
BEGIN_MESSAGE_TABLE(KernelWindow, base::Window)
    ON_MESSAGE(WM_CREATE, OnCreate)
    ON_MESSAGE(WM_COMMAND, OnCommand)
    ON_MESSAGE(WM_CLOSE, OnClose)
    ON_MESSAGE(WM_TIMER, OnTimer)
    ON_MESSAGE(WM_ENTERSIZEMOVE, OnEnterSizeMove)
    ON_MESSAGE(WM_MOVING, OnMoving)
    ON_MESSAGE(WM_MOVE, OnMove)
    ON_MESSAGE(0x83ED, OnKernelCommand)
    ON_MESSAGE(0x83EB, OnPlaylistClosed)
    ON_MESSAGE(0x83EF, OnFrameDoubleClick)
    ON_MESSAGE(0x83EC, OnFrameMenu)
    ON_MESSAGE(0x8401, OnAddFiles)
    ON_MESSAGE(0x8402, OnAddFolder)
    ON_MESSAGE(0x8403, OnAddUrl)
    ON_MESSAGE(0x8406, OnNoticeLink)
    ON_MESSAGE(0x83F3, OnIgnoredRequest)
    ON_MESSAGE(0x83F6, OnIgnoredRequest)
    ON_MESSAGE(0x83F7, OnIgnoredRequest)
    ON_MESSAGE(0x83F8, OnIgnoredRequest)
    ON_MESSAGE(WM_NCHITTEST, OnNcHitTest)
    ON_MESSAGE(ZIROZO_EVENT_MESSAGE, OnSkinEvent)
    ON_MESSAGE(WM_MOUSEWHEEL, OnMouseWheel)
    ON_MESSAGE(WM_KEYDOWN, OnKeyDown)
END_MESSAGE_TABLE()

bool KernelWindow::Start() {
    HICON icon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_PLAYER));
    // Static, so the class is registered once however often Start is called.
    static ATOM atom = RegisterWindowClass(kClassName, CS_HREDRAW | CS_VREDRAW, icon, ::LoadCursorA(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr);
    if (!atom) return false;
    // The skinned face draws its own frame; the plain fallback has the platform's.
    const bool skinned = ::GetFileAttributesA(base::JoinPath(GetRealSkinPath(), "Main.xml").c_str()) != INVALID_FILE_ATTRIBUTES;
    // Main.xml's presence decides the style before the skin is loaded; OnCreate corrects it if the
    // loading then fails.
    const DWORD style = skinned ? WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN
                                : WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    RECT frame{0, 0, kClientSize.cx, kClientSize.cy};
    ::AdjustWindowRectEx(&frame, style, FALSE, 0);
    SIZE size{frame.right - frame.left, frame.bottom - frame.top};
    CConfig* config = GetConfig();
    RECT rect{};
    // A missing saved position, or one without width, falls back to the default placement.
    if (!config->GetWindowPos(kWindowName, &rect) || rect.right - rect.left < 1) {
        rect = config->GetDefaultWindowPos(kWindowName, size);
        // Above the playlist, which takes the centre.
        RECT work{};
        // Only the top is moved, to 40 pixels below the work area's upper edge: with work.top 0
        // and rect.top 500 the shift is -460, which gives 40.
        GetMonitorRect(&rect, &work, kMonitorNearest | kMonitorWorkArea);
        ::OffsetRect(&rect, 0, work.top + 40 - rect.top);
    }
    // A saved rectangle gives only the corner; the size is always the one computed above, so a
    // size saved under another face does not carry over.
    rect.right = rect.left + size.cx;
    rect.bottom = rect.top + size.cy;
    std::wstring title = base::ToWide(GetAppTitle());
    return Create(0, kClassName, title.c_str(), style, rect, nullptr, 0);
}

// Zero or a negative time sets no timer. When it fires, OnTimer posts WM_CLOSE, so the exit takes
// the same path as a closing by the user.
void KernelWindow::ExitAfter(int ms) {
    if (ms > 0) ::SetTimer(hwnd(), kExitTimer, static_cast<UINT>(ms), nullptr);
}

// A later call replaces paths still waiting and restarts the delay, since the timer ID is the
// same.
void KernelWindow::AddAfterStartup(std::vector<std::string> paths, bool play) {
    pendingPaths_ = std::move(paths);
    playPending_ = play;
    if (!pendingPaths_.empty()) ::SetTimer(hwnd(), kAddTimer, kAddDelayMs, nullptr);
}

LRESULT KernelWindow::OnCreate(WPARAM, LPARAM) {
    std::string face = GetResourceString(GetCenterInstance(2033), 2033);
    font_.reset(::CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, base::ToWide(face).c_str()));
    // On success the window takes the skin's size and the faster 200 ms refresh; otherwise the
    // code below builds the plain face.
    if (face_.Load(hwnd())) {
        const SIZE size = face_.DesignSize();
        ::SetWindowPos(hwnd(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::SetTimer(hwnd(), kTitleTimer, kFaceRefreshMs, nullptr);
        UpdateFace();
        return 0;
    }
    // A style for the plain face: the platform's caption and frame.
    ::SetWindowLongPtrW(hwnd(), GWL_STYLE, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN);
    // Computed again because Start may have sized the window for the frameless style, whose client
    // area would shrink once a caption is added.
    RECT frame{0, 0, kClientSize.cx, kClientSize.cy};
    ::AdjustWindowRectEx(&frame, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, FALSE, 0);
    ::SetWindowPos(hwnd(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    MakePlainControls();
    return 0;
}

void KernelWindow::MakePlainControls() {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    title_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_CENTERIMAGE,
                               8, 6, kClientSize.cx - 16, 22, hwnd(), nullptr, instance, nullptr);
    // Six buttons 58 wide at steps of 64 start at 8, 72, 136, 200, 264 and 328; the last ends at
    // 386, inside the 396 of the client area.
    int x = 8;
    for (const ButtonInfo& button : kButtons) {
        HWND child = ::CreateWindowExW(0, L"BUTTON", button.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, x,
                                       34, 58, 24, hwnd(), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(button.command)),
                                       instance, nullptr);
        // Kept because OnCommand recognises its own buttons by these handles, not by ID.
        buttons_.push_back(child);
        x += 64;
    }
    if (font_) {
        ::SendMessageW(title_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
        for (HWND child : buttons_) ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    }
    ::SetTimer(hwnd(), kTitleTimer, 500, nullptr);
    ShowTitle();
}

LRESULT KernelWindow::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT result = 0;
    if (face_.WindowProc(msg, wp, lp, &result)) return result;
    // WM_NCDESTROY is the last message a window gets, so the face is let go while the handle can
    // still be used.
    if (msg == WM_NCDESTROY) face_.Release();
    return base::Window::WindowProc(msg, wp, lp);
}

// Answering HTCAPTION makes Windows drag the window as if by a title bar, which in turn brings the
// move messages handled below. Coordinates are read as signed, since monitors left of or above the
// primary one have negative positions.
LRESULT KernelWindow::OnNcHitTest(WPARAM, LPARAM lp) {
    if (!face_.loaded()) return Default();
    // The face moves the window wherever it has no control.
    POINT point{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    ::ScreenToClient(hwnd(), &point);
    return face_.OverControl(point) ? HTCLIENT : HTCAPTION;
}

// The face translates the raw event into an action, and this method carries it out. The transport
// can be null, so the cases that use it test it first.
LRESULT KernelWindow::OnSkinEvent(WPARAM wp, LPARAM lp) {
    const auto* info = reinterpret_cast<const SKIN_EVENT_INFO*>(lp);
    if (!info) return 0;
    using Kind = MainFace::Action::Kind;
    const MainFace::Action action = face_.OnSkinEvent(reinterpret_cast<const char*>(wp), *info);
    CAudioTransport* transport = GetAudioTransport();
    switch (action.kind) {
    case Kind::Command: RunCommand(static_cast<UINT>(action.value)); break;
    case Kind::Pause: TogglePause(); break;
    case Kind::Seek:
        // Clamped before the cast: -1 as UINT would become 4294967295.
        if (transport) transport->Seek(static_cast<UINT>(std::max(action.value, 0)));
        break;
    case Kind::Volume:
        if (transport) transport->SetVolume(action.value);
        break;
    case Kind::Shuffle: GetConfig()->SetInt(mavrin_config::kShuffle, action.value ? 1 : 0); break;
    case Kind::Repeat: GetConfig()->SetInt(mavrin_config::kRepeatMode, action.value); break;
    case Kind::Playlist: RunCommand(kCmdTogglePlaylist); break;
    case Kind::Minimize: ::ShowWindow(hwnd(), SW_MINIMIZE); break;
    // Posted, not sent, so the closing is handled after this skin event has returned.
    case Kind::Close: ::PostMessageW(hwnd(), WM_CLOSE, 0, 0); break;
    case Kind::None: break;
    }
    UpdateFace();
    return 1;
}

LRESULT KernelWindow::OnMouseWheel(WPARAM wp, LPARAM lp) {
    if (!face_.loaded()) return Default();
    POINT point{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    ::ScreenToClient(hwnd(), &point);
    // Over a slider the slider itself turns; anywhere else the wheel is the volume.
    if (face_.OverSlider(point)) return 0;
    // A fine-grained wheel can report less than a notch, which divides to 0 and is then counted as
    // one by its sign. A delta of 240 gives 2 notches and +6; -30 gives 0, taken as -1, and so -3.
    const int notches = GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA;
    ChangeVolume((notches ? notches : (GET_WHEEL_DELTA_WPARAM(wp) > 0 ? 1 : -1)) * 3);
    return 0;
}

LRESULT KernelWindow::OnKeyDown(WPARAM wp, LPARAM) {
    switch (wp) {
    case VK_SPACE: TogglePause(); break;
    case VK_LEFT: SeekBy(-kSeekStepMs); break;
    case VK_RIGHT: SeekBy(kSeekStepMs); break;
    case VK_UP: ChangeVolume(kVolumeStep); break;
    case VK_DOWN: ChangeVolume(-kVolumeStep); break;
    default: return Default();
    }
    return 0;
}

// Pause's own result picks the direction: true ends the method, false leads to Resume, so no
// paused flag has to be kept here.
void KernelWindow::TogglePause() {
    CAudioTransport* transport = GetAudioTransport();
    if (!transport || transport->Pause()) return;
    transport->Resume();
    UpdateFace();
}

void KernelWindow::SeekBy(int ms) {
    CAudioTransport* transport = GetAudioTransport();
    AUDIO_STATUS status;
    if (!transport || !transport->GetStatus(&status) || status.state == kAudioStopped) return;
    // Added as signed numbers, so going back 5000 from 2000 gives -3000 and is raised to 0. No
    // upper limit is applied here.
    transport->Seek(static_cast<UINT>(std::max<int>(0, static_cast<int>(status.positionMs) + ms)));
    UpdateFace();
}

void KernelWindow::ChangeVolume(int by) {
    CAudioTransport* transport = GetAudioTransport();
    if (!transport) return;
    // Kept within 0 to 100: 98 plus a step of 5 gives 103 and is set as 100.
    transport->SetVolume(std::clamp(transport->GetVolume() + by, 0, 100));
    UpdateFace();
}

void KernelWindow::UpdateFace() {
    if (!face_.loaded()) return;
    face_.Update();
    const std::wstring caption = face_.Caption();
    // The caption is written only on a change, since this runs on every refresh, five times a
    // second.
    if (caption != caption_) {
        caption_ = caption;
        ::SetWindowTextW(hwnd(), caption.c_str());
    }
}

LRESULT KernelWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The playlist frame passes its own commands on to the kernel window; only our buttons count.
    HWND from = reinterpret_cast<HWND>(lParam);
    // Compared by window handle, because other senders may use the same IDs. With the skinned face
    // the list is empty and everything goes to Default().
    for (HWND child : buttons_) {
        if (child == from && HIWORD(wParam) == BN_CLICKED) {
            RunCommand(LOWORD(wParam));
            return 0;
        }
    }
    return Default();
}

LRESULT KernelWindow::OnClose(WPARAM, LPARAM) {
    // The window stays until the plug-in has saved and finalised: it owns the plug-in's windows.
    ::PostQuitMessage(0);
    return 0;
}

// The exit and add timers are meant to fire once, so each is killed before its work is done; the
// title timer goes on repeating.
LRESULT KernelWindow::OnTimer(WPARAM wParam, LPARAM) {
    if (wParam == kExitTimer) {
        ::KillTimer(hwnd(), kExitTimer);
        ::PostMessageW(hwnd(), WM_CLOSE, 0, 0);
    } else if (wParam == kAddTimer) {
        ::KillTimer(hwnd(), kAddTimer);
        if (CUnitFactoryMgr* manager = HostUnitFactoryMgr(); manager && !pendingPaths_.empty())
            manager->OpenUnits(pendingPaths_, playPending_ ? TRUE : FALSE);
        // Dropped even when there was no factory manager to take them; they are not tried again.
        pendingPaths_.clear();
    } else if (wParam == kTitleTimer) {
        if (face_.loaded()) UpdateFace();
        else ShowTitle();
    }
    return 0;
}

// Gives the magnetic effect the cursor's position at the start of a drag, before the first
// OnMoving of that drag.
LRESULT KernelWindow::OnEnterSizeMove(WPARAM, LPARAM) {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    if (CMagneticEffect* magnetic = GetMagnetic(hwnd())) magnetic->OnNcLButtonDown(cursor);
    return Default();
}

// The effect gets the proposed rectangle itself and can change it; TRUE tells Windows that the
// message was processed.
LRESULT KernelWindow::OnMoving(WPARAM, LPARAM lParam) {
    if (CMagneticEffect* magnetic = GetMagnetic(hwnd())) magnetic->OnMoving(reinterpret_cast<RECT*>(lParam));
    return TRUE;
}

LRESULT KernelWindow::OnMove(WPARAM, LPARAM) {
    RECT rect = WindowRect();
    // A minimised window is skipped because Windows parks it far off screen, and that position
    // would otherwise be saved and restored at the next start.
    if (!::IsIconic(hwnd()) && rect.right > rect.left && rect.bottom > rect.top) GetConfig()->SetWindowPos(kWindowName, rect);
    return Default();
}

LRESULT KernelWindow::OnKernelCommand(WPARAM wParam, LPARAM) {
    RunCommand(static_cast<UINT>(wParam));
    return 1;
}

LRESULT KernelWindow::OnPlaylistClosed(WPARAM, LPARAM) {
    // The plug-in has flipped its visibility in the configuration; the host shows or hides it.
    ShowPlaylist();
    return 1;
}

LRESULT KernelWindow::OnFrameDoubleClick(WPARAM, LPARAM) { return 1; }

LRESULT KernelWindow::OnFrameMenu(WPARAM, LPARAM) {
    base::UniqueMenu menu(::CreatePopupMenu());
    if (!menu) return 0;
    const ButtonInfo items[] = {{L"재생", kCmdPlay}, {L"정지", kCmdStop}, {L"이전", kCmdPrev}, {L"다음", kCmdNext},
                                {L"파일 추가", kCmdAddFiles}, {L"폴더 추가", kCmdAddFolder}, {L"URL 추가", kCmdAddUrl},
                                {L"종료", kCmdExit}};
    for (const ButtonInfo& item : items) ::AppendMenuW(menu.get(), MF_STRING, item.command, item.text);
    POINT cursor{};
    ::GetCursorPos(&cursor);
    ::SetForegroundWindow(hwnd());
    // TPM_RETURNCMD gives back the chosen ID instead of sending WM_COMMAND, which OnCommand would
    // not accept from a menu. The result is 0 when the menu is dismissed.
    UINT command = ::TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, hwnd(), nullptr);
    if (command) RunCommand(command);
    return 1;
}

LRESULT KernelWindow::OnAddFiles(WPARAM, LPARAM) {
    OpenFiles(FALSE);
    return 1;
}

LRESULT KernelWindow::OnAddFolder(WPARAM, LPARAM) {
    AddFolder();
    return 1;
}

LRESULT KernelWindow::OnAddUrl(WPARAM, LPARAM) {
    AddUrl();
    return 1;
}

LRESULT KernelWindow::OnNoticeLink(WPARAM wParam, LPARAM) {
    // The link comes from the notice service: only web addresses are opened, never programs or files.
    const char* link = reinterpret_cast<const char*>(wParam);
    if (!IsWebLink(link)) return 0;
    ::ShellExecuteA(hwnd(), "open", link, nullptr, nullptr, SW_SHOWNORMAL);
    return 1;
}

LRESULT KernelWindow::OnIgnoredRequest(WPARAM, LPARAM) { return 1; }

// Buttons, the menu, 0x83ED and skin events meet here. An unknown command does nothing except
// refresh the display, and a missing audio object turns the stop commands into the same.
void KernelWindow::RunCommand(UINT command) {
    CAudio* audio = HostAudio();
    switch (command) {
        case kCmdStopAtExit:
        case kCmdStop:
            if (audio) audio->Stop();
            break;
        case kCmdOpen: OpenFiles(TRUE); break;
        case kCmdPrev: PlayNeighbour(0x8517); break;
        case kCmdPlay: {
            // Play goes on from a pause; otherwise it starts the unit to start with.
            CAudioTransport* transport = GetAudioTransport();
            if (!transport || !transport->Resume()) PlayStartUnit();
            break;
        }
        case kCmdNext: PlayNeighbour(0x8518); break;
        case kCmdAddFiles: OpenFiles(FALSE); break;
        case kCmdAddFolder: AddFolder(); break;
        case kCmdAddUrl: AddUrl(); break;
        case kCmdTogglePlaylist: {
            CConfig* config = GetConfig();
            // The setting is flipped first because ShowPlaylist reads it to decide between showing
            // and hiding.
            config->SetWindowVisible("playlist", !config->IsWindowVisible("playlist"));
            ShowPlaylist();
            break;
        }
        case kCmdExit: ::PostMessageW(hwnd(), WM_CLOSE, 0, 0); break;
        default: break;
    }
    if (face_.loaded()) UpdateFace();
    else ShowTitle();
}

void KernelWindow::ShowPlaylist() {
    HWND playlist = GetPluginWnd("playlist");
    if (!playlist) return;
    ::ShowWindow(playlist, GetConfig()->IsWindowVisible("playlist") ? SW_SHOW : SW_HIDE);
}

// A null unit is ignored, so callers can pass on whatever their lookup left. The playlist is sent
// 0x8529 only after the audio object was asked to play.
void KernelWindow::Play(FACTORY_UNIT_INFO* unit) {
    CAudio* audio = HostAudio();
    if (!audio || !unit) return;
    audio->Play(unit);
    SendCallFunction("playlist", 0x8529, 0, 0);
}

void KernelWindow::PlayStartUnit() {
    FACTORY_UNIT_INFO* unit = nullptr;
    // The playlist writes its answer through the address in wParam, so the call has to finish
    // before unit is read. If unit is still null, the manager's active unit is asked for instead.
    SendCallFunction("playlist", 0x8516, reinterpret_cast<WPARAM>(&unit), 0);
    if (!unit)
        if (CUnitFactoryMgr* manager = HostUnitFactoryMgr()) unit = manager->GetActiveUnit(TRUE);
    Play(unit);
}

// The message selects the direction, 0x8517 for previous and 0x8518 for next. If the playlist
// leaves unit null, Play returns and the current playback is not touched.
void KernelWindow::PlayNeighbour(UINT message) {
    FACTORY_UNIT_INFO* unit = nullptr;
    SendCallFunction("playlist", message, reinterpret_cast<WPARAM>(&unit), 0);
    Play(unit);
}

void KernelWindow::OpenFiles(BOOL play) {
    CUnitFactoryMgr* manager = HostUnitFactoryMgr();
    if (!manager) return;
    std::string filter = MusicFilter();
    // Zeroed because the dialog reads a first character as a suggested file name, and because the
    // loop below needs an empty string as its end. The two bytes held back from nMaxFile stay
    // zero.
    std::vector<char> buffer(64 * 1024, '\0');
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = hwnd();
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size() - 2);
    dialog.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (!::GetOpenFileNameA(&dialog)) return;
    // One name: the full path. Several: the folder, then each name, each ending in a null.
    std::vector<std::string> parts;
    // Steps from one null to the next until it meets an empty string: a folder followed by a.mp3
    // and b.mp3 gives three parts and therefore two paths. A cancelled dialog has already
    // returned.
    for (const char* p = buffer.data(); *p; p += std::strlen(p) + 1) parts.emplace_back(p);
    std::vector<std::string> paths;
    if (parts.size() == 1) {
        paths = parts;
    } else {
        for (size_t i = 1; i < parts.size(); ++i) paths.push_back(base::JoinPath(parts[0], parts[i]));
    }
    if (!paths.empty()) manager->OpenUnits(paths, play);
}

void KernelWindow::AddFolder() {
    CUnitFactoryMgr* manager = HostUnitFactoryMgr();
    if (!manager) return;
    std::string folder;
    // The folder goes to OpenUnits as a single path; nothing is listed here.
    if (SelectDirectory(hwnd(), GetAppTitle(), &folder) && !folder.empty()) manager->OpenUnits({folder}, FALSE);
}

void KernelWindow::AddUrl() {
    CUnitFactoryMgr* manager = HostUnitFactoryMgr();
    if (!manager) return;
    UrlPrompt prompt;
    std::string url = prompt.Ask(hwnd(), font_.get());
    // An empty answer from the prompt adds nothing, and an address that is given is added without
    // being played.
    if (!url.empty()) manager->OpenUrl(url.c_str(), FALSE);
}

void KernelWindow::ShowTitle() {
    CAudio* audio = HostAudio();
    std::string title = audio ? audio->GetCurrentTitle() : std::string();
    // An unchanged title is not written again. The empty one is let through because shownTitle_
    // starts out empty too: without that test the first call would return early and the
    // application's name would not appear.
    if (title == shownTitle_ && !title.empty()) return;
    shownTitle_ = title;
    ::SetWindowTextW(title_, base::ToWide(title.empty() ? std::string(GetAppTitle()) : title).c_str());
}

}  // namespace player
