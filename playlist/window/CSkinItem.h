#pragma once
// One named item of a loaded skin, driven by text commands with two arguments.
#include <windows.h>

#include <string>

#include "window/CSkinInstance.h"

class CSkinItem {
public:
    // Needs a loaded skin and a name; true when the skin has the item.
    BOOL Bind(CSkinInstance* skin, const char* name);
    BOOL IsBound() const;
    const std::string& name() const { return name_; }

    // Without a skin or an item interface a command does nothing and gives 0.
    INT_PTR Command(const char* command, INT_PTR first = 0, INT_PTR second = 0) const;

    BOOL GetRect(RECT* rect) const;
    BOOL GetMinSize(SIZE* size) const;
    BOOL GetFitSize(SIZE* size) const;
    BOOL PtInResize(POINT clientPoint) const;
    INT_PTR SetText(const char* text) const { return Command("SetText", reinterpret_cast<INT_PTR>(text)); }
    INT_PTR SetIndex(int index) const { return Command("SetIndex", index); }
    INT_PTR SetPos(int position) const { return Command("SetPos", position); }
    INT_PTR SetRange(int minimum, int maximum) const;

    // Raises a skin event of this item to the skin's owner window, as the engine would.
    LRESULT RaiseEvent(const char* event, INT32 first, INT32 second) const;

private:
    CSkinInstance* skin_ = nullptr;
    HANDLE boundHandle_ = nullptr;  // an interface belongs to the skin handle it came from
    std::string name_;
    ISkinItem* item_ = nullptr;
};
