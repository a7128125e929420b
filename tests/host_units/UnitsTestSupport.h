#pragma once
// What the unit and audio tests share: a window registered as "playlist" that records the
// kernel messages it gets, a message pump with a deadline, and folder trees of small files.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Window.h"
#include "roDivuziTestHooks.h"

namespace units_test {

struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    BOOL generatorWorking;  // at the moment the message arrived
    int advanceState;
    FACTORY_UNIT_INFO* active;
};

class PlaylistProbe : public base::Window {
    DECLARE_MESSAGE_TABLE()

public:
    bool Make();
    ~PlaylistProbe() override;
    size_t Count(UINT message) const;
    const Seen* Last(UINT message) const;
    std::vector<Seen> seen;
    std::function<void(const Seen&)> onMessage;  // runs inside the handler

private:
    LRESULT OnKernel(WPARAM wp, LPARAM lp);
};

// Pumps this thread's messages until `done` holds; false after the deadline.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 30000);
// Waits for `count` 0x8515 messages in all.
bool WaitForUnits(PlaylistProbe& probe, size_t count = 1);

// A folder of its own under the temporary folder, removed with everything in it.
class TempTree {
public:
    TempTree();
    ~TempTree();
    const std::wstring& root() const { return root_; }
    std::wstring Path(const std::wstring& relative) const;
    std::wstring Folder(const std::wstring& relative) const;  // made with its parents
    std::wstring Touch(const std::wstring& relative) const;   // an empty file
    // A valid PCM WAV file: a tenth of a second long, or the seconds asked for.
    std::wstring Wav(const std::wstring& relative, unsigned seconds = 0) const;

private:
    std::wstring root_;
};

std::string Ansi(const std::wstring& text);
// Units of the full list in order, as (title) and as pointers.
std::vector<FACTORY_UNIT_INFO*> AllUnits();

// Each test starts with an empty factory, a stopped clock and a fresh "playlist" window.
class UnitsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Opens through OpenUnitsUnicode and waits for the generator; returns the new units.
    std::vector<FACTORY_UNIT_INFO*> Open(const std::vector<std::wstring>& paths, BOOL play = FALSE,
                                         UINT insertAfter = 0);
    // Waits for the next 0x8515 after `before` of them had arrived.
    bool WaitNext(size_t before) { return WaitForUnits(probe, before + 1); }

    PlaylistProbe probe;
    TempTree tree;
};

}  // namespace units_test
