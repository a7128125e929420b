#include "NoticeHttp.h"

#include "base/Text.h"

namespace mvsoap {
namespace {

constexpr int kResolveTimeoutMs = 3000;
constexpr int kConnectTimeoutMs = 3000;
constexpr int kSendTimeoutMs = 5000;
constexpr int kReceiveTimeoutMs = 5000;

struct InternetHandle {
    HINTERNET handle = nullptr;
    explicit InternetHandle(HINTERNET h) : handle(h) {}
    ~InternetHandle() {
        if (handle) ::WinHttpCloseHandle(handle);
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
};

}  // namespace

bool ParseServiceUrl(const std::string& url, Session& session) {
    std::wstring wide = base::ToWide(url);
    if (wide.empty()) return false;
    URL_COMPONENTS parts{sizeof(parts)};
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!::WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) return false;
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return false;
    if (!parts.lpszHostName || parts.dwHostNameLength == 0) return false;
    session.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    session.port = parts.nPort;
    session.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    session.path.clear();
    if (parts.lpszUrlPath) session.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    if (parts.lpszExtraInfo) session.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (session.path.empty()) session.path = L"/";
    return true;
}

bool OpenSession(Session& session) {
    session.handle = ::WinHttpOpen(L"Mavrin-Notice/1.0", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                   WINHTTP_NO_PROXY_BYPASS, 0);
    if (!session.handle) return false;
    ::WinHttpSetTimeouts(session.handle, kResolveTimeoutMs, kConnectTimeoutMs, kSendTimeoutMs, kReceiveTimeoutMs);
    return true;
}

bool FetchBody(const Session& session, const std::vector<std::wstring>& headers, DWORD maxBody, std::string& body) {
    body.clear();
    if (!session.handle) return false;
    InternetHandle connection(::WinHttpConnect(session.handle, session.host.c_str(), session.port, 0));
    if (!connection.handle) return false;
    InternetHandle request(::WinHttpOpenRequest(connection.handle, L"GET", session.path.c_str(), nullptr,
                                                WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                session.secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request.handle) return false;
    for (const std::wstring& header : headers)
        ::WinHttpAddRequestHeaders(request.handle, header.c_str(), static_cast<DWORD>(header.size()),
                                   WINHTTP_ADDREQ_FLAG_ADD);
    if (!::WinHttpSendRequest(request.handle, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
        return false;
    if (!::WinHttpReceiveResponse(request.handle, nullptr)) return false;
    DWORD status = 0;
    DWORD size = sizeof(status);
    if (!::WinHttpQueryHeaders(request.handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX) ||
        status != 200)
        return false;
    std::string received;
    char buffer[4096];
    for (;;) {
        DWORD read = 0;
        if (!::WinHttpReadData(request.handle, buffer, sizeof(buffer), &read)) return false;
        if (read == 0) break;
        if (received.size() + read > maxBody) return false;  // a notice is one line; more is not ours
        received.append(buffer, read);
    }
    body = std::move(received);
    return true;
}

}  // namespace mvsoap
