#pragma once
// The notice banner: one line inside the playlist window with the notice the notice service
// gives (text, link, font, colour, scrolling, how often it is shown). The registry keeps when
// and which notice the user last dismissed, under HKCU\Software\Orvanta\Mavrin\Notice.
#include <windows.h>

#include <memory>
#include <string>

#include "base/Handles.h"
#include "base/Window.h"
#include "window/CSkinItem.h"

struct GET_NOTICE;
struct NoticeFetch;

// What the banner needs of the playlist window.
class INoticeOwner {
public:
    // Lays the window out with (1) or without (0) the banner.
    virtual void LayoutForNotice(int showing) = 0;

protected:
    ~INoticeOwner() = default;
};

class CNoticeWnd : public base::Window {
    DECLARE_MESSAGE_TABLE()

public:
    static constexpr UINT_PTR kScrollTimer = 1004;
    static constexpr UINT kScrollPeriodMs = 120;
    static constexpr int kScrollStep = 3;
    static constexpr UINT kNoticeLinkMessage = 0x8406;
    static constexpr char kRegistryKey[] = "Software\\Orvanta\\Mavrin\\Notice";
    // Posted by the fetching worker to the banner when the notice client has answered.
    static constexpr UINT kFetchedMessage = WM_APP + 0x40;

    CNoticeWnd();
    ~CNoticeWnd() override;

    // A hidden child named "mvNotice" with an empty rectangle.
    BOOL Create(HWND parent, INoticeOwner* owner);
    // Binds "MavrinNotice", takes its colours, font size and icon, and hands it the banner.
    void ApplySkin(CSkinInstance* skin);
    // 0 hides (recording the dismissal of a shown notice); non-zero shows. The notice is
    // fetched on a worker so that a slow or silent service never holds the window: the first
    // call starts the fetch and answers 0, and once the answer is in and says show, the banner
    // asks its owner to lay out with it again (LayoutForNotice(1)), which then answers 1.
    int ShowNotice(int visible);
    // A fetch is running.
    bool fetching() const { return static_cast<bool>(worker_); }

    const CSkinItem& skinItem() const { return skinItem_; }
    int shown() const { return shown_; }
    const std::string& noticeText() const { return text_; }
    const std::string& linkTarget() const { return link_; }
    const std::string& fontFace() const { return fontFace_; }
    int fontSize() const { return fontSize_; }
    COLORREF textColor() const { return textColor_; }
    COLORREF backgroundColor() const { return backColor_; }
    int noticeId() const { return noticeId_; }
    int showRule() const { return showRule_; }
    int scrollOffset() const { return scrollOffset_; }

    // The banner's face, double-buffered by the paint handler; nothing while no notice is shown.
    void Render(HDC dc, int width, int height) const;

    // Today as the registry keeps dismissal dates: "%d/%d/%d", year/month/day.
    static std::string Today();

private:
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnEraseBkgnd(WPARAM, LPARAM);
    LRESULT OnLButtonDown(WPARAM, LPARAM);
    LRESULT OnTimer(WPARAM, LPARAM);
    LRESULT OnDestroy(WPARAM, LPARAM);
    LRESULT OnSetCursor(WPARAM, LPARAM);
    LRESULT OnFetched(WPARAM, LPARAM);

    bool StartFetch();
    // Waits for the worker, at most as long as a fetch may take.
    void JoinWorker();
    // Judges a fetched notice against the stored dismissal; true when it is to be shown.
    bool TakeNotice(const GET_NOTICE& notice);
    void TakeStyle(const std::string& style);
    void SaveDismissal() const;
    void ClearNotice();
    bool Scrolls() const { return (scrollFlags_ & 1) != 0; }
    void PaintText(HDC dc, const RECT& area) const;

    // In the order the banner has always kept them.
    COLORREF backColor_ = 0;
    COLORREF textColor_ = 0;
    CSkinItem skinItem_;
    std::string text_;
    std::string link_;
    std::string update_;
    std::string fontFace_;
    int noticeId_ = -2;
    int scrollFlags_ = 0;
    short linkType_ = 3;
    int showRule_ = 0;
    int shown_ = 0;
    HBITMAP icon_ = nullptr;  // the skin engine's
    int scrollOffset_ = 0;
    int fontSize_ = 15;
    int skinSetsTextColor_ = 1;
    int skinSetsFontSize_ = 1;
    INoticeOwner* owner_ = nullptr;
    base::UniqueHandle worker_;
    std::shared_ptr<NoticeFetch> fetch_;  // shared with the worker; its answer once posted
    bool wanted_ = false;                 // the layout still asks for the banner
    bool arrived_ = false;                // taken, not yet shown
};
