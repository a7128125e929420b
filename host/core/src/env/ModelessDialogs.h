#pragma once
// Modeless dialogs of the plug-ins, which the player's message loop gives their keyboard
// handling.
#include <windows.h>

#include <vector>

#include "base/Lock.h"

namespace rodivuzi {

class ModelessDialogs {
public:
    static ModelessDialogs& Instance();
    void Add(HWND dialog);
    void Remove(HWND dialog);
    bool IsDialogMessage(MSG* msg);

private:
    ModelessDialogs() = default;
    base::CriticalSection lock_;
    std::vector<HWND> dialogs_;
};

}  // namespace rodivuzi
