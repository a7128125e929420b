// The before-playlist alert: its box starts ticked, OK stores the box, Esc stores nothing.
#include <gtest/gtest.h>

#include "SavingSupport.h"
#include "dialogs/BeforePlaylistAlert.h"
#include "roDivuziTestHooks.h"

namespace {

constexpr char kCaption[] = "이전 재생 목록 저장 알림";

// The default of -1 tells a flag that was never stored from a stored 0 or 1.
int Suppressed() { return GetConfig()->GetInt(mavrin_config::kAlertSuppressed, -1); }

TEST(BeforePlaylistAlert, OkStoresTheBoxAndEscStoresNothing) {
    TestResetConfig();
    // The box starts ticked whatever the flag was, so OK alone turns 0 into 1. In the last case
    // the box is unticked but Esc discards that, and the flag stays 1.
    struct Case {
        const char* what;
        int before;
        bool untick;
        UINT button;
        int after;
    } cases[] = {
        {"OK without touching the box suppresses", 0, false, IDOK, 1},
        {"unticked and OK shows it again", 1, true, IDOK, 0},
        {"Esc leaves the flag (clear)", 0, false, IDCANCEL, 0},
        {"Esc leaves the flag (set)", 1, true, IDCANCEL, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GetConfig()->SetInt(mavrin_config::kAlertSuppressed, c.before);
        // No button state is -1, so the later check also fails if the callback never ran.
        int tickedAtStart = -1;
        std::wstring text;
        // The answerer is set up before DoModal, which doesn't return until the dialog has been
        // answered.
        saving_test::DialogAnswerer answerer(kCaption, [&](HWND dialog) {
            tickedAtStart = ::IsDlgButtonChecked(dialog, CBeforePlaylistAlert::kDontShowAgainId);
            wchar_t buffer[256] = {};
            ::GetDlgItemTextW(dialog, CBeforePlaylistAlert::kDontShowAgainId, buffer, 256);
            text = buffer;
            // The click is sent, so the box has changed before the button command, which is only
            // posted, gets handled.
            if (c.untick) ::SendDlgItemMessageW(dialog, CBeforePlaylistAlert::kDontShowAgainId, BM_CLICK, 0, 0);
            ::PostMessageW(dialog, WM_COMMAND, c.button, 0);
        });
        CBeforePlaylistAlert alert;
        EXPECT_EQ(alert.DoModal(), static_cast<INT_PTR>(c.button));
        EXPECT_EQ(answerer.answered(), 1);
        EXPECT_EQ(tickedAtStart, BST_CHECKED);
        EXPECT_EQ(text, L"다음부터 확인하지 않음");
        EXPECT_EQ(Suppressed(), c.after);
    }
}

}  // namespace
