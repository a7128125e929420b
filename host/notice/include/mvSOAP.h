#pragma once
// mvSOAP: the notice client. It fetches the current notice from the notice service and hands
// it over as one GET_NOTICE record of eight strings (8-bit, ANSI code page).
//
// Service address: the argument of Initialize, else the text value "NoticeService" under
// HKEY_CURRENT_USER\Software\Orvanta\Mavrin, else kDefaultNoticeService (loopback, where
// nothing listens: no notice). Only http:// and https:// addresses are used.
//
// Protocol: one GET of the address; the answer must be status 200 with an XML body (UTF-8
// unless its declaration says otherwise, at most kMaxNoticeBody bytes):
//
//   <Notices>
//     <Notice id="12" rule="1" update="2026-12-01">
//       <Text>the line shown</Text>
//       <Link type="1">https://example.org/news</Link>
//       <Scroll>1</Scroll>
//       <Style>Gulim;12;0000ff</Style>
//     </Notice>
//   </Notices>
//
// The first <Notice> is the notice; a missing attribute or element gives an empty string.
// Positions: 0 id, 1 rule, 2 update, 3 Text, 4 Link, 5 Link/@type, 6 Scroll, 7 Style.
// No answer, another status, a body that is not such XML, or no <Notice> with a non-empty id:
// an empty record (empty id), which means there is no notice.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#if defined(MVSOAP_BUILD)
#define MVSOAP_API __declspec(dllexport)
#else
#define MVSOAP_API __declspec(dllimport)
#endif

enum NoticeField {
    kNoticeId = 0,
    kNoticeRule = 1,
    kNoticeUpdate = 2,
    kNoticeText = 3,
    kNoticeLink = 4,
    kNoticeLinkType = 5,
    kNoticeScroll = 6,
    kNoticeStyle = 7,
    kNoticeFieldCount = 8
};

struct GET_NOTICE {
    std::string field[kNoticeFieldCount];
    const std::string& operator[](int position) const { return field[position]; }
    std::string& operator[](int position) { return field[position]; }
};

constexpr const char kDefaultNoticeService[] = "http://127.0.0.1:9/mavrin/notice";
constexpr const char kNoticeServiceValue[] = "NoticeService";
constexpr DWORD kMaxNoticeBody = 64 * 1024;
// GetNotice returns within this time whatever the server does.
constexpr DWORD kNoticeFetchDeadlineMs = 6000;

namespace mvsoap {
struct Session;  // the WinHTTP session and the parsed address
}

class MVSOAP_API CMVsoap {
public:
    CMVsoap();
    ~CMVsoap();
    // Member-wise: copies share the one session, which closes with the last of them. These
    // three are exports of the library, not inline.
    CMVsoap(const CMVsoap& other);
    CMVsoap& operator=(const CMVsoap& other);
    BOOL IsInitialized() const;

    // Opens the session for the service address (null: the setting). FALSE when the address is
    // not a web address or WinHTTP cannot start; GetNotice then gives the empty record.
    BOOL Initialize(const char* serviceUrl = nullptr);
    // Blocks while the request runs, at most kNoticeFetchDeadlineMs (and a little more when the
    // server holds the connection).
    GET_NOTICE GetNotice();
    void Finalize();

private:
    std::shared_ptr<mvsoap::Session> session_;
    BOOL initialized_ = FALSE;
    std::vector<GET_NOTICE> notices_;        // the records of the last answer, in order
    std::vector<std::string> services_;      // the address in use
    std::vector<std::wstring> headers_;      // request headers sent with each request
};
