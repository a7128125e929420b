/*
 * Keeps one notice client ready across fetches: Initialize picks the address, opens a session and
 * sets the headers, and GetNotice then fetches, parses and returns the first record. Initialize
 * must succeed before GetNotice gives anything but the empty record. Exceptions are caught in the
 * copying, opening and fetching methods, so a failure shows as FALSE or as an empty record.
 */
#include "mvSOAP.h"

#include "NoticeHttp.h"
#include "NoticeRecord.h"
#include "base/Handles.h"

namespace {

constexpr char kMavrinKey[] = "Software\\Orvanta\\Mavrin";

std::string ConfiguredService() {
    base::UniqueRegKey key;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, kMavrinKey, 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS)
        return kDefaultNoticeService;
    char buffer[1024] = {};
    // One byte is held back, so the zeroed buffer still ends the string when the stored value has
    // no terminator. A value over 1023 bytes fails the query and gives the default.
    DWORD size = sizeof(buffer) - 1;
    DWORD type = 0;
    if (::RegQueryValueExA(key.get(), kNoticeServiceValue, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ || !buffer[0])
        return kDefaultNoticeService;
    return buffer;
}

}  // namespace

CMVsoap::CMVsoap() = default;
CMVsoap::~CMVsoap() = default;

// No exception leaves the library: a copy that cannot be made is a client without a session
// (it gives the empty record), and a failed assignment leaves the target as it was.
CMVsoap::CMVsoap(const CMVsoap& other) {
    try {
        notices_ = other.notices_;
        services_ = other.services_;
        headers_ = other.headers_;
    } catch (...) {
        notices_.clear();
        services_.clear();
        headers_.clear();
        return;
    }
    // Copied last, after the vectors, whose copies can throw; sharing the pointer cannot fail.
    session_ = other.session_;
    initialized_ = other.initialized_;
}

CMVsoap& CMVsoap::operator=(const CMVsoap& other) {
    if (this == &other) return *this;
    try {
        std::vector<GET_NOTICE> notices = other.notices_;
        std::vector<std::string> services = other.services_;
        std::vector<std::wstring> headers = other.headers_;
        notices_.swap(notices);
        services_.swap(services);
        headers_.swap(headers);
    } catch (...) {
        return *this;
    }
    session_ = other.session_;
    initialized_ = other.initialized_;
    return *this;
}

BOOL CMVsoap::IsInitialized() const { return initialized_; }

BOOL CMVsoap::Initialize(const char* serviceUrl) {
    // Dropping the old session first means that a failed call leaves the client uninitialised,
    // even if an earlier call succeeded.
    Finalize();
    try {
        const std::string url = serviceUrl && *serviceUrl ? std::string(serviceUrl) : ConfiguredService();
        auto session = std::make_shared<mvsoap::Session>();
        if (!mvsoap::ParseServiceUrl(url, *session) || !mvsoap::OpenSession(*session)) return FALSE;
        session_ = std::move(session);
        services_.assign(1, url);
        headers_.assign(1, L"Accept: application/xml, text/xml");
        initialized_ = TRUE;
        return TRUE;
    } catch (...) {
        Finalize();
        return FALSE;
    }
}

GET_NOTICE CMVsoap::GetNotice() {
    GET_NOTICE none;
    if (!initialized_ || !session_) return none;
    try {
        std::string body;
        // Cleared before the request, so a failed fetch leaves no records of the previous answer
        // behind.
        notices_.clear();
        if (!mvsoap::FetchBody(*session_, headers_, kMaxNoticeBody, kNoticeFetchDeadlineMs, body)) return none;
        if (!mvsoap::ParseNoticeBody(body, notices_) || notices_.empty()) return none;
        // A record without an id is no notice.
        return notices_.front()[kNoticeId].empty() ? none : notices_.front();
    } catch (...) {
        return none;
    }
}

void CMVsoap::Finalize() {
    // A copy that shares the session keeps it open.
    session_.reset();
    initialized_ = FALSE;
    notices_.clear();
    services_.clear();
    headers_.clear();
}
