#pragma once
// ZIRozo: the skin engine. It draws a window's face from a skin description, answers text
// commands addressed to named items, and reports what the user does to them.
//
// One skin = one engine object per window (the HANDLE). The window must pass every message
// except WM_ERASEBKGND to ZIRozoWindowProc; when it returns non-zero the window returns
// *result and skips its own default processing. The engine never claims mouse, size or
// focus messages (they stay with the window too); it claims WM_PAINT, WM_PRINTCLIENT and,
// when given, WM_ERASEBKGND (answered 1: the face covers every pixel).
//
// Events: the engine sends (SendMessage, so pointers live only during the call)
//     message ZIROZO_EVENT_MESSAGE (0xBFFF) to the owner window,
//     wParam = const char* item name (as the skin spells it), lParam = SKIN_EVENT_INFO*.
//   push button  "OnClick"       (0, 0)                 pressed and released inside
//   toggle       "OnClick"       (1, new state index)   the toggle flips itself first
//   slider       "OnPosChanging" (position, 1)          while the thumb is dragged
//                "OnPosChanging" (position, 0)          drag ended, track paged, or wheel
//                                                      turned over it (3 positions a notch)
// A plug-in may raise events of its own the same way; the engine is not involved.
//
// Item geometry. Rectangles are kept in "anchored" form x, y, width, height relative to
// the window's client size W x H:
//   x or y < 0        : the edge lies at W + x (H + y), it follows the right (bottom) edge;
//   width or height <= 0: the size is W + width (H + height), the far edge follows the window.
// "ModifyPos" takes values in the same form, so "value minus the window's width" makes an
// edge follow the window. While the client area is empty (window not placed yet) the
// skin's design size stands in for W x H.
//
// Colour themes. The host's theme manager gives each window a theme bitmap file; the skin
// folder provides them as
//     <skin folder>\Theme<index>_<window name>.bmp      e.g. Theme1_playlist.bmp
// The theme file is the face of the "MainFrame" item for that theme (same size and
// margins as the skin's own face). Its name up to and including the first '_' is the theme
// prefix: for every other bitmap "X.bmp" of the skin, "<skin folder>\<prefix>X.bmp" is
// used instead when it exists. A null, empty or missing theme file means the skin's own
// bitmaps. Typed values are not switched by the engine: colour sets carry the theme index in
// their names ("HighlightColor[0]", "HighlightColor[1]", ...).
//
// Lifetimes. ISkinItem pointers stay valid across ZIRozoReload and ZIRozoSetActivePannel,
// and stay safe to call after ZIRozoDestroy (they then answer 0), so windows torn down after
// their skin may still address items. An item that a reloaded skin no longer has answers 0
// to every command. Bitmaps given by "GetValueBitmap" belong to the engine and stay valid
// until the next reload, theme switch or destroy. Item names are matched without regard to case.
// All functions run on the owner window's thread; commands from other threads are
// serialised but events are always raised on the calling thread.
//
// Item commands (ISkinItem::Command(name, first, second); result 0 = failed / not this kind):
//   any item
//     "GetRect"        first RECT* receives the rectangle in client coordinates; second 0.
//     "ModifyPos"      first POINT* (x, y), second SIZE* (cx, cy), anchored form above;
//                      a null pointer keeps that pair. Panels move their window along.
//     "GetValueInt"    first const char* value name; second int* receives it. 1 if found.
//     "GetValueColor"  first const char* value name; second COLORREF* receives it. 1 if found.
//     "GetValueBitmap" first const char* value name; second HBITMAP* receives it (may be 0);
//                      result: the HBITMAP, 0 if none.
//     "Show"           first 0 hides the item, non-zero shows it; second 0.
//   frame ("MainFrame")
//     "GetRect"        the design size: (0, 0, design width, design height).
//     "PtInResize"     first POINT* in client coordinates; second int* receives non-zero
//                      inside the resize grip. Result: the same flag.
//     "GetMinSize"     first SIZE* receives the minimum width and height; second 0. Result 1.
//     "GetFitSize"     first SIZE* receives the fixed size, (0, 0) when resizable. Result 1.
//   toggle
//     "SetIndex"       first state index (0 off, 1 on), clamped; second 0.
//     "GetIndex"       result: the state index.
//   slider (vertical, minimum at the top; or horizontal, minimum at the left)
//     "SetRange"       first minimum, second maximum (maximum below minimum: both 0).
//     "SetPos"         first position, clamped to the range; second 0. Raises no event.
//     "GetPos"         result: the position.
//     "GetRange"       first int* minimum, second int* maximum (either may be null).
//   text
//     "SetText"        first const char* text (ANSI code page; null = empty), copied; second 0.
//     "GetText"        first char* buffer, second its size in bytes; result: full length.
//   panel
//     "SetWindow"      first HWND of a child of the owner (0 = none); second 0. The engine
//                      moves it onto the item rectangle now and on every WM_SIZE/ModifyPos;
//                      it does not show or hide it.
//     "GetWindow"      result: the HWND.
//
// Skin description (XML, UTF-8; bitmap files relative to its folder):
//   <Skin>
//     <Frame  name="MainFrame" width= height= minWidth= minHeight= fixed="0|1"
//             face="Face.bmp" margins="l,t,r,b" grip="x,y,w,h"/>
//     <Button name= rect="x,y,w,h" bitmap=/>   strip: normal | hover | pressed
//     <Toggle name= rect= bitmap= states="2"/>  one strip row per state index
//     <Slider name= rect= track= margins="t,b" thumb= page= horizontal="0|1" jump="0|1"/>
//                                               thumb strip: normal|hover|pressed; margins are the
//                                               track's caps (left, right when horizontal); with
//                                               jump a press on the track takes the thumb there
//     <Text   name= rect= color="#RRGGBB" font= size= bold= align="left|center|right" text=/>
//     <Panel  name= rect= bitmap=/>             optional background, hosts a child window
//   Any item may hold values:  <Int name= value=/>  <Color name= value="#RRGGBB"/>
//                              <Bitmap name= file=/>
//   32-bit bitmaps are drawn with their (premultiplied) alpha; others are opaque.
#include <windows.h>

#if defined(ZIROZO_BUILD)
#define ZIROZO_API __declspec(dllexport)
#else
#define ZIROZO_API __declspec(dllimport)
#endif

#define ZIROZO_EVENT_MESSAGE 0xBFFF

typedef struct SKIN_EVENT_INFO {
    const char* event;  // event name, 8-bit
    INT32 first;
    INT32 second;
} SKIN_EVENT_INFO;

#ifdef __cplusplus
// One named item of a loaded skin, obtained with the command "QueryInterface".
struct ISkinItem {
    virtual INT_PTR Command(const char* name, INT_PTR first, INT_PTR second) = 0;

protected:
    ~ISkinItem() = default;  // owned by the engine
};
#else
typedef struct ISkinItem ISkinItem;
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Loads the skin for owner. 0 when the owner is not a window or the description cannot be
// read (missing file, bad XML, no items).
ZIROZO_API HANDLE ZIRozoCreate(HWND owner, const char* skinFilePath, const char* themeBmpFile);
// Frees the skin; its item interfaces then answer 0. FALSE for an unknown handle.
ZIROZO_API BOOL ZIRozoDestroy(HANDLE skin);
// Reads the description again (keeping item state: windows, texts, indexes, ranges,
// positions) and repaints. On failure the loaded skin stays and the result is FALSE.
ZIROZO_API BOOL ZIRozoReload(HANDLE skin, const char* skinFilePath);
// Switches to a colour theme bitmap file (see above) and repaints.
ZIROZO_API BOOL ZIRozoSetActivePannel(HANDLE skin, const char* themeBmpFile);
// Non-zero when the engine handled the message; *result (may be null) gets its answer.
ZIROZO_API BOOL ZIRozoWindowProc(HANDLE skin, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Item commands by name. "QueryInterface": argument is ISkinItem** and receives the item's
// interface, or null when the item does not exist (result 1 / 0). Any other command is the
// item command with first = argument and second = reserved.
ZIROZO_API INT_PTR ZIRozoSendCommand(HANDLE skin, const char* itemName, const char* command, void* argument,
                                     INT_PTR reserved);

#ifdef __cplusplus
}
#endif
