/*
 * Keeps a list of dialog windows and offers messages to each until one handles it. Add and Remove
 * change the list under a lock; IsDialogMessage works on a copy.
 */
#include "env/ModelessDialogs.h"

#include <algorithm>
#include <mutex>

namespace rodivuzi {

ModelessDialogs& ModelessDialogs::Instance() {
    static ModelessDialogs dialogs;
    return dialogs;
}

void ModelessDialogs::Add(HWND dialog) {
    if (!dialog) return;
    std::lock_guard hold(lock_);
    // A dialog added twice is stored once.
    if (std::find(dialogs_.begin(), dialogs_.end(), dialog) == dialogs_.end()) dialogs_.push_back(dialog);
}

void ModelessDialogs::Remove(HWND dialog) {
    std::lock_guard hold(lock_);
    dialogs_.erase(std::remove(dialogs_.begin(), dialogs_.end(), dialog), dialogs_.end());
}

bool ModelessDialogs::IsDialogMessage(MSG* msg) {
    if (!msg) return false;
    std::vector<HWND> dialogs;
    {
        std::lock_guard hold(lock_);
        // Dialogs destroyed without being removed drop out here.
        dialogs_.erase(std::remove_if(dialogs_.begin(), dialogs_.end(), [](HWND h) { return !::IsWindow(h); }),
                       dialogs_.end());
        // The copy lets the lock go before ::IsDialogMessageW runs dialog procedures, which may
        // call Add or Remove and would invalidate an iteration over dialogs_.
        dialogs = dialogs_;
    }
    for (HWND dialog : dialogs)
        if ((dialog == msg->hwnd || ::IsChild(dialog, msg->hwnd)) && ::IsDialogMessageW(dialog, msg)) return true;
    return false;
}

}  // namespace rodivuzi
