#pragma once
// The default skin loaded by the test itself, on a hidden window of the playlist window's size,
// so that a test can find the grip, the free face and the items without knowing the layout.
#include <windows.h>

#include <string>

#include "ZIRozo.h"
#include "base/Window.h"

namespace playlist_test {

class SkinProbe : public base::Window {
public:
    ~SkinProbe() override;
    bool Open(const std::string& skinFile, SIZE clientSize);

    bool ItemRect(const char* item, RECT* rect) const;
    RECT DesignRect() const;
    SIZE MinSize() const;
    SIZE FitSize() const;
    bool InGrip(POINT p) const;
    // A point of the grip, scanning from the bottom right corner inwards.
    bool FindGripPoint(POINT* p) const;
    // A point of the face on no item of the no-drag list and outside the grip.
    bool FindFreePoint(POINT* p) const;
    // The centre of the first item of the no-drag list that the skin has.
    bool FindNoDragPoint(POINT* p) const;

protected:
    LRESULT DefaultProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    INT_PTR FrameCommand(const char* command, void* first, void* second) const;
    bool OnNoDragItem(POINT p) const;
    HANDLE skin_ = nullptr;
    SIZE size_{};
};

}  // namespace playlist_test
