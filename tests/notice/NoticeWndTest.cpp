// The notice banner on a window of the test's own, fed by a loopback notice service.
#include <gtest/gtest.h>

#include "CNoticeWnd.h"
#include "NoticeServer.h"
#include "PluginHarness.h"
#include "base/Text.h"
#include "mvSOAP.h"
#include "roDivuziTestHooks.h"

using notice_test::NoticeServer;
using playlist_test::Pump;
using playlist_test::PumpUntil;
using playlist_test::RecorderWindow;

namespace {

constexpr int kBannerHeight = 18;

// The fixture is also the banner's owner, so a test can see which layouts the banner asks for.
// Each test gets its own windows, and kernel_ stands in for the host's window that receives link
// messages.
class Banner : public ::testing::Test, public INoticeOwner {
protected:
    // Configuration and stored dismissal are cleared first, since either could decide whether a
    // notice is shown.
    void SetUp() override {
        TestResetConfig();
        ::RegDeleteKeyA(HKEY_CURRENT_USER, CNoticeWnd::kRegistryKey);
        kernel_.swallowInput = true;
        kernel_.textMessages = {CNoticeWnd::kNoticeLinkMessage};
        ASSERT_TRUE(kernel_.Create(nullptr, RECT{0, 0, 10, 10}, WS_POPUP));
        SetKernelWnd(kernel_.hwnd());
        ASSERT_TRUE(parent_.Create(nullptr, RECT{0, 0, 300, 100}, WS_POPUP, L"NoticeTestParent"));
        ::ShowWindow(parent_.hwnd(), SW_SHOWNOACTIVATE);
        ASSERT_TRUE(banner_.Create(parent_.hwnd(), this));
        ::MoveWindow(banner_.hwnd(), 0, 80, 300, kBannerHeight, FALSE);
    }
    void TearDown() override {
        // The banner goes before its parent, because destroying a parent window destroys its
        // children too.
        banner_.Destroy();
        parent_.Destroy();
        kernel_.Destroy();
        notice_test::SetNoticeService("");
        Pump();
    }
    // Notes the request, then passes it back to the banner as an owner would. The tests read
    // layouts_ as a history: 1 after a notice came in, 0 after a click that dismissed it.
    void LayoutForNotice(int showing) override {
        layouts_.push_back(showing);
        banner_.ShowNotice(showing);
    }
    // Asks the banner to show itself and waits for the fetch to settle; 1 when it is shown. A
    // shown notice has asked its owner (this fixture for banner_, none for others) for one
    // layout with the banner, which is then forgotten.
    int ShowAndSettle(CNoticeWnd& banner) {
        const size_t layoutsBefore = layouts_.size();
        if (banner.ShowNotice(1)) return 1;
        // A result of -1 means the fetch never settled, which keeps it apart from 0, a notice that
        // was decided against. The extra 5 s lets the fetch run into its own deadline first.
        if (!PumpUntil([&] { return !banner.fetching(); }, kNoticeFetchDeadlineMs + 5000)) return -1;
        // Looks at the new entries alone. After a click has left a 0 in layouts_, layoutsBefore is
        // 1 and the comparison starts at index 1, so the old entry neither disturbs it nor gets
        // lost in the resize.
        const std::vector<int> asked(layouts_.begin() + static_cast<ptrdiff_t>(layoutsBefore), layouts_.end());
        EXPECT_EQ(asked, banner.shown() && &banner == &banner_ ? std::vector<int>{1} : std::vector<int>{});
        layouts_.resize(layoutsBefore);
        return banner.shown();
    }
    // Serves one notice and asks the banner to show it.
    int ShowServed(const std::string& xml) {
        // The server lives until ShowAndSettle has returned, so it is still there for the whole
        // fetch. Its destructor then joins the thread.
        NoticeServer server;
        if (!server.Start(NoticeServer::Response(xml))) return -1;
        notice_test::SetNoticeService(server.Url());
        return ShowAndSettle(banner_);
    }
    static std::string Notice(const char* id, const char* rule, const char* update, const char* style = "",
                              const char* text = "notice", const char* linkType = "1") {
        return NoticeServer::NoticeXml(id, rule, update, text, "https://example.org/n", linkType, "0", style);
    }
    // Returns void because the ASSERT macros need that. A failed assertion leaves this helper, not
    // the test that called it.
    static void StoreDismissal(const char* date, const char* update, DWORD id) {
        HKEY key = nullptr;
        ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, CNoticeWnd::kRegistryKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                    &key, nullptr),
                  ERROR_SUCCESS);
        ::RegSetValueExA(key, "Date", 0, REG_SZ, reinterpret_cast<const BYTE*>(date), lstrlenA(date) + 1);
        ::RegSetValueExA(key, "Update", 0, REG_SZ, reinterpret_cast<const BYTE*>(update), lstrlenA(update) + 1);
        ::RegSetValueExA(key, "ID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&id), sizeof(id));
        ::RegCloseKey(key);
    }
    static std::string StoredText(const char* name) {
        char buffer[1024] = {};
        DWORD size = sizeof(buffer);
        if (::RegGetValueA(HKEY_CURRENT_USER, CNoticeWnd::kRegistryKey, name, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
            ERROR_SUCCESS)
            return "<none>";
        return buffer;
    }
    static DWORD StoredId() {
        DWORD id = 0, size = sizeof(id);
        ::RegGetValueA(HKEY_CURRENT_USER, CNoticeWnd::kRegistryKey, "ID", RRF_RT_REG_DWORD, nullptr, &id, &size);
        return id;
    }

    RecorderWindow kernel_;
    RecorderWindow parent_;
    CNoticeWnd banner_;
    std::vector<int> layouts_;
};

// The stored dismissal is always notice 12 with stamp "s1". Under rule 1 the date counts:
// dismissed today gives 0, dismissed on 2001/2/3 gives 1. Under rule 2 it does not: the same
// notice stays away even with the old date, and a new id or stamp brings it back.
TEST_F(Banner, TheShowRuleAndTheStoredDismissalDecide) {
    const std::string today = CNoticeWnd::Today();
    const struct {
        const char* name;
        bool stored;  // a dismissal of notice 12, stamp "s1", on `date`
        std::string date;
        std::string xml;
        int shown;
    } cases[] = {
        {"rule 0", true, today, Notice("12", "0", "s1"), 1},
        {"rule 3", true, today, Notice("12", "3", "s1"), 1},
        {"rule 1 dismissed today", true, today, Notice("12", "1", "s1"), 0},
        {"rule 1 dismissed another day", true, "2001/2/3", Notice("12", "1", "s1"), 1},
        {"rule 1 new stamp", true, today, Notice("12", "1", "s2"), 1},
        {"rule 2 same notice", true, "2001/2/3", Notice("12", "2", "s1"), 0},
        {"rule 2 new stamp", true, today, Notice("12", "2", "s2"), 1},
        {"rule 2 new id", true, today, Notice("13", "2", "s1"), 1},
        {"rule 2 nothing stored", false, "", Notice("12", "2", "s1"), 1},
        {"unknown rule", false, "", Notice("12", "4", "s1"), 0},
        {"empty text", false, "", Notice("12", "0", "s1", "", ""), 0},
        {"id -1", false, "", Notice("-1", "0", "s1"), 0},
        {"no service", false, "", "", 0},
    };
    for (const auto& test : cases) {
        ::RegDeleteKeyA(HKEY_CURRENT_USER, CNoticeWnd::kRegistryKey);
        if (test.stored) StoreDismissal(test.date.c_str(), "s1", 12);
        int result = 0;
        // Empty XML stands for a service that cannot be reached, so the client is pointed at a
        // port without a listener.
        if (test.xml.empty()) {
            notice_test::SetNoticeService(base::Format("http://127.0.0.1:%d/", NoticeServer::ClosedPort()));
            result = ShowAndSettle(banner_);
        } else {
            result = ShowServed(test.xml);
        }
        // The returned value, the banner's own state and the real window visibility are compared
        // separately, so that a disagreement between them shows up.
        EXPECT_EQ(result, test.shown) << test.name;
        EXPECT_EQ(banner_.shown(), test.shown) << test.name;
        EXPECT_EQ(::IsWindowVisible(banner_.hwnd()) != 0, test.shown != 0) << test.name;
        // Holds for the id -1 case as well: the id of a refused notice is not kept.
        if (!test.shown) EXPECT_EQ(banner_.noticeId(), -2) << test.name;
        // A notice that is not shown writes nothing.
        if (!test.stored) EXPECT_EQ(StoredText("Date"), "<none>") << test.name;
        // Hides the banner so that the next case does not begin with this one's notice on screen.
        banner_.ShowNotice(0);
    }
}

// The service is asked on a worker: a service that takes its time never holds the window, and
// the notice comes in when it is there.
TEST_F(Banner, ASilentServiceNeverHoldsTheWindow) {
    NoticeServer server;
    ASSERT_TRUE(server.StartHeldService(NoticeServer::Response(Notice("9", "0", "s"))));
    EXPECT_EQ(banner_.ShowNotice(1), 0);
    // holding() becomes true once the request has been read, so from here on the fetch is known to
    // be waiting for its answer.
    ASSERT_TRUE(PumpUntil([&] { return server.holding(); }, 10000));
    EXPECT_TRUE(banner_.fetching());
    EXPECT_FALSE(::IsWindowVisible(banner_.hwnd()));
    EXPECT_EQ(banner_.ShowNotice(1), 0);  // asking again while it runs starts nothing more
    EXPECT_TRUE(layouts_.empty());
    server.Release();
    ASSERT_TRUE(PumpUntil([&] { return !banner_.fetching(); }, kNoticeFetchDeadlineMs + 5000));
    // One layout in all, although ShowNotice(1) was called twice before the answer came.
    EXPECT_EQ(layouts_, std::vector<int>{1});
    EXPECT_EQ(banner_.shown(), 1);
    EXPECT_TRUE(::IsWindowVisible(banner_.hwnd()));
    EXPECT_EQ(server.answers(), 1);
}

// Hidden before the answer came: the answer is dropped and the banner stays hidden.
TEST_F(Banner, AnAnswerAfterTheBannerWasHiddenIsDropped) {
    NoticeServer server;
    ASSERT_TRUE(server.StartHeldService(NoticeServer::Response(Notice("9", "0", "s"))));
    EXPECT_EQ(banner_.ShowNotice(1), 0);
    ASSERT_TRUE(PumpUntil([&] { return server.holding(); }, 10000));
    // Hidden while the request is in flight. Doing this before holding() is seen could hide the
    // banner before the service was ever asked, which would be a different case.
    banner_.ShowNotice(0);
    server.Release();
    // The fetch still has to finish after the release; checking earlier would pass simply because
    // no answer had arrived.
    ASSERT_TRUE(PumpUntil([&] { return !banner_.fetching(); }, kNoticeFetchDeadlineMs + 5000));
    EXPECT_TRUE(layouts_.empty());
    EXPECT_EQ(banner_.shown(), 0);
    EXPECT_FALSE(::IsWindowVisible(banner_.hwnd()));
    EXPECT_EQ(StoredText("Date"), "<none>");
}

TEST_F(Banner, TheStyleGivesFaceSizeAndColourOrIsIgnoredAsAWhole) {
    // A face that no style in the table names, so a fallback to the host's face can be told from a
    // parsed one.
    GetConfig()->SetString(mavrin_config::kPlaylistFontFace, "Dotum");
    // No skin is applied here, so size 15 and colour 0 are what the banner has on its own.
    // "Gulim;12" loses even its face, whereas "Gulim;;12345" has both separators and keeps the
    // face while its size and colour fall back. "Big;40;000000" asks for 40 and gets the banner's
    // height, 18.
    const struct {
        const char* style;
        const char* face;
        int size;
        COLORREF colour;
    } cases[] = {
        {"Gulim;12;0000ff", "Gulim", 12, 0x0000FF},  // the text reads blue, green, red: this is red
        {"Gulim;12;00ff00;extra", "Gulim", 12, 0x00FF00},
        {";14;ff0000", "Dotum", 14, 0xFF0000},       // no face: the host's
        {"Gulim;12", "", 15, 0},                      // one separator: the skin's font and colour
        {"Gulim;;12345", "Gulim", 15, 0},              // no size, a colour that is not six long
        {"Big;40;000000", "Big", kBannerHeight, 0},   // never taller than the banner
    };
    for (const auto& test : cases) {
        CNoticeWnd banner;
        // A fresh banner for each style, so nothing carries over from the one before. It has no
        // owner, and ShowAndSettle therefore expects no layout request for it.
        ASSERT_TRUE(banner.Create(parent_.hwnd(), nullptr));
        ::MoveWindow(banner.hwnd(), 0, 0, 300, kBannerHeight, FALSE);
        NoticeServer server;
        ASSERT_TRUE(server.Start(NoticeServer::Response(Notice("3", "0", "s", test.style))));
        notice_test::SetNoticeService(server.Url());
        ASSERT_EQ(ShowAndSettle(banner), 1) << test.style;
        EXPECT_EQ(banner.fontFace(), test.face) << test.style;
        EXPECT_EQ(banner.fontSize(), test.size) << test.style;
        EXPECT_EQ(banner.textColor(), test.colour) << test.style;
        ::UpdateWindow(banner.hwnd());  // paints without fault whatever the style
        banner.Destroy();
    }
}

TEST_F(Banner, AClickSendsTheLinkToTheHostAndRecordsTheDismissal) {
    ASSERT_EQ(ShowServed(Notice("21", "2", "stamp-a")), 1);
    EXPECT_EQ(banner_.linkTarget(), "https://example.org/n");
    ::SendMessageW(banner_.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 5));
    const auto* sent = kernel_.Last(CNoticeWnd::kNoticeLinkMessage);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->text, "https://example.org/n");
    EXPECT_EQ(sent->lParam, 0);
    // ShowServed has already dropped the layout for showing, so this single 0 comes from the
    // click.
    EXPECT_EQ(layouts_, std::vector<int>{0});
    EXPECT_FALSE(::IsWindowVisible(banner_.hwnd()));
    EXPECT_EQ(banner_.shown(), 0);
    EXPECT_EQ(StoredText("Date"), CNoticeWnd::Today());
    EXPECT_EQ(StoredText("Update"), "stamp-a");
    EXPECT_EQ(StoredId(), 21u);

    // Rule 2: the same notice is not shown again, a new stamp is.
    EXPECT_EQ(ShowServed(Notice("21", "2", "stamp-a")), 0);
    // The registry holds id 21 with "stamp-a" at this point; "stamp-b" differs from it, and that
    // alone is enough to show the notice again.
    EXPECT_EQ(ShowServed(Notice("21", "2", "stamp-b")), 1);
}

// Following the link is separate from dismissing: the message goes out, but no layout is asked for
// and nothing is stored.
TEST_F(Banner, ARule3NoticeFollowsItsLinkAndStays) {
    ASSERT_EQ(ShowServed(Notice("4", "3", "s")), 1);
    ::SendMessageW(banner_.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(kernel_.Count(CNoticeWnd::kNoticeLinkMessage), 1u);
    EXPECT_TRUE(layouts_.empty());
    EXPECT_TRUE(::IsWindowVisible(banner_.hwnd()));
    EXPECT_EQ(StoredText("Date"), "<none>");
}

TEST_F(Banner, OtherLinkTypesSendNothingToTheHost) {
    // 0 and 2 hand web addresses to the shell; 3 opens nothing. Neither goes to the host.
    for (const char* type : {"3", "7"}) {
        ASSERT_EQ(ShowServed(Notice("5", "0", "s", "", "notice", type)), 1) << type;
        ::SendMessageW(banner_.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
        EXPECT_EQ(kernel_.Count(CNoticeWnd::kNoticeLinkMessage), 0u) << type;
        // The click dismisses the notice even though its link leads nowhere, which also leaves the
        // banner hidden for the next type.
        EXPECT_FALSE(::IsWindowVisible(banner_.hwnd())) << type;
    }
}

TEST_F(Banner, AScrollingNoticeMovesOnTheTimer) {
    NoticeServer server;
    ASSERT_TRUE(server.Start(NoticeServer::Response(
        NoticeServer::NoticeXml("8", "0", "s", "a scrolling notice", "", "1", "1", ""))));
    notice_test::SetNoticeService(server.Url());
    ASSERT_EQ(ShowAndSettle(banner_), 1);
    EXPECT_EQ(banner_.scrollOffset(), 0);
    const ULONGLONG deadline = ::GetTickCount64() + 5000;
    // The timer's messages arrive through Pump, so the loop alternates short waits with pumping
    // and gives up after 5 s.
    while (banner_.scrollOffset() < 2 * CNoticeWnd::kScrollStep && ::GetTickCount64() < deadline) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        Pump();
    }
    // Several ticks may be handled in one round, so the offset can be past two steps; it must
    // still be a whole number of them.
    EXPECT_GE(banner_.scrollOffset(), 2 * CNoticeWnd::kScrollStep);
    EXPECT_EQ(banner_.scrollOffset() % CNoticeWnd::kScrollStep, 0);
    // Hiding stops the timer.
    banner_.ShowNotice(0);
    // Read after hiding. A timer still running would get its tick delivered by the Pump that
    // follows the sleep and would change the offset.
    const int stopped = banner_.scrollOffset();
    ::Sleep(300);
    Pump();
    EXPECT_EQ(banner_.scrollOffset(), stopped);
}

}  // namespace

namespace {

// The banner's face rendered into a 32-bit bitmap of its size.
class Face {
public:
    Face(const CNoticeWnd& banner, int width, int height) : width_(width), height_(height) {
        BITMAPINFO info{};
        // The negative height makes the bitmap top-down, so row 0 is the top one, and 32 bits a
        // pixel leave no padding between rows. At relies on both when it computes its index.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
        dc_ = ::CreateCompatibleDC(nullptr);
        bitmap_ = ::CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        // The former bitmap is kept because ours must be selected out of the DC before it can be
        // deleted.
        old_ = ::SelectObject(dc_, bitmap_);
        // Draws straight into the bitmap without going through the window. GDI may batch the
        // calls, so the flush has to come before bits_ is read.
        banner.Render(dc_, width, height);
        ::GdiFlush();
    }
    ~Face() {
        ::SelectObject(dc_, old_);
        ::DeleteObject(bitmap_);
        ::DeleteDC(dc_);
    }
    COLORREF At(int x, int y) const {
        const DWORD p = bits_[y * width_ + x];
        // The bitmap stores a pixel as 0x00RRGGBB while a COLORREF has red in the low byte:
        // 0x00FF0000 in memory becomes RGB(255, 0, 0).
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Counts exact matches from fromX up to but not including toX, over the full height. Blended
    // pixels at the edges of letters do not count.
    int CountOf(COLORREF colour, int fromX, int toX) const {
        int count = 0;
        for (int y = 0; y < height_; ++y)
            for (int x = fromX; x < toX; ++x) count += At(x, y) == colour;
        return count;
    }

private:
    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    DWORD* bits_ = nullptr;
};

TEST_F(Banner, TheFaceIsTheBackgroundWithTheTextInItsColour) {
    NoticeServer server;
    ASSERT_TRUE(server.Start(NoticeServer::Response(
        NoticeServer::NoticeXml("8", "0", "s", "WWWWWWWWWW", "", "1", "0", ";16;00ff00"))));
    notice_test::SetNoticeService(server.Url());
    ASSERT_EQ(ShowAndSettle(banner_), 1);
    Face face(banner_, 300, kBannerHeight);
    EXPECT_EQ(face.At(0, 0), RGB(0, 0, 0));  // no skin: background 0
    // Columns 0 to 4 must be free of text; the next check starts at column 5.
    EXPECT_EQ(face.CountOf(RGB(0, 0xFF, 0), 0, 5), 0);  // the text starts after the gap
    EXPECT_GT(face.CountOf(RGB(0, 0xFF, 0), 5, 300), 20);
}

TEST_F(Banner, AScrollingFaceMovesLeftByTheStepAndRepeatsWithoutASeam) {
    NoticeServer server;
    ASSERT_TRUE(server.Start(NoticeServer::Response(
        NoticeServer::NoticeXml("8", "0", "s", "Notice 1234", "", "1", "1", ";14;ffffff"))));
    notice_test::SetNoticeService(server.Url());
    ASSERT_EQ(ShowAndSettle(banner_), 1);
    ::KillTimer(banner_.hwnd(), CNoticeWnd::kScrollTimer);  // steps come from the test alone
    const int width = 300, height = kBannerHeight;
    Face before(banner_, width, height);
    ::SendMessageW(banner_.hwnd(), WM_TIMER, CNoticeWnd::kScrollTimer, 0);
    // One timer message sent by hand is one step, so the two faces are exactly one step apart.
    ASSERT_EQ(banner_.scrollOffset(), CNoticeWnd::kScrollStep);
    Face after(banner_, width, height);
    int compared = 0, differing = 0;
    // Each pixel must equal the one a step further right in the earlier face. Were the step 2,
    // column 5 would be compared with 7, and the last pair would be 297 and 299. The first five
    // columns are left out because the gap does not scroll.
    for (int y = 0; y < height; ++y)
        for (int x = 5; x + CNoticeWnd::kScrollStep < width; ++x, ++compared)
            differing += after.At(x, y) != before.At(x + CNoticeWnd::kScrollStep, y);
    EXPECT_EQ(differing, 0) << "of " << compared;
    // Two blank faces would also match, so this makes sure there was text to compare.
    EXPECT_GT(before.CountOf(RGB(0xFF, 0xFF, 0xFF), 5, width), 20);
    // Far past a whole strip the face stays whole.
    for (int i = 0; i < 200; ++i) ::SendMessageW(banner_.hwnd(), WM_TIMER, CNoticeWnd::kScrollTimer, 0);
    Face later(banner_, width, height);
    EXPECT_GT(later.CountOf(RGB(0xFF, 0xFF, 0xFF), 5, width), 20);
    // The gap at the left stays clear of text however far the strip has moved.
    EXPECT_EQ(later.CountOf(RGB(0xFF, 0xFF, 0xFF), 0, 5), 0);
}

}  // namespace

namespace {

TEST_F(Banner, TheSkinGivesColoursAndSizeUntilTheNoticeSetsItsOwn) {
    CSkinInstance skin;
    const std::string file = base::JoinPath(playlist_test::DefaultSkinFolder(), "Playlist.xml");
    ASSERT_TRUE(skin.Create(parent_.hwnd(), file.c_str(), nullptr)) << file;
    // The theme is set before the skin is applied, since the colours expected below are those of
    // theme 1.
    GetConfig()->SetInt(mavrin_config::kColorTheme, 1);
    banner_.ApplySkin(&skin);
    ASSERT_TRUE(banner_.skinItem().IsBound());
    EXPECT_EQ(banner_.backgroundColor(), RGB(0x2a, 0x21, 0x14));  // the default skin's theme 1
    EXPECT_EQ(banner_.textColor(), RGB(0xff, 0xd2, 0x8c));
    EXPECT_EQ(banner_.fontSize(), 12);
    // The skin places the banner on its item.
    RECT placed{};
    ::GetClientRect(banner_.hwnd(), &placed);
    EXPECT_EQ(placed.bottom, 18);

    ASSERT_EQ(ShowServed(Notice("6", "0", "s", "Gulim;11;0000ff")), 1);
    // Applying the skin again under another theme shows which values still follow it: the
    // background changes from 2a2114 to 16202c, while the red and the size 11 from the notice's
    // style are kept.
    GetConfig()->SetInt(mavrin_config::kColorTheme, 0);
    banner_.ApplySkin(&skin);
    EXPECT_EQ(banner_.backgroundColor(), RGB(0x16, 0x20, 0x2c));  // the background stays the skin's
    EXPECT_EQ(banner_.textColor(), RGB(0xff, 0, 0));             // the notice's own colour and size stay
    EXPECT_EQ(banner_.fontSize(), 11);
    banner_.ShowNotice(0);
    skin.Release();
}

}  // namespace
