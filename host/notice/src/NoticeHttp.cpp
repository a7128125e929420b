/*
 * Turns WinHTTP's asynchronous calls into one blocking GET with an overall time limit. FetchBody
 * starts a step, StepEnds waits on the event that OnRequestStatus sets from WinHTTP's threads, and
 * the outcome is read from the shared RequestState. The steps run strictly in order: send, receive
 * the response, check the status, read until nothing is left. A session must first be filled by
 * ParseServiceUrl and opened by OpenSession.
 */
#include "NoticeHttp.h"

#include <algorithm>
#include <atomic>

#include "base/Handles.h"
#include "base/Text.h"

namespace mvsoap {
namespace {

// Bounds of each step; the fetch's deadline bounds them all together.
constexpr DWORD kResolveTimeoutMs = 3000;
constexpr DWORD kConnectTimeoutMs = 3000;
constexpr DWORD kSendTimeoutMs = 5000;
constexpr DWORD kReceiveTimeoutMs = 5000;
// How long a closed request may take to say it is gone before its state is left to it.
constexpr DWORD kCloseWaitMs = 500;

struct InternetHandle {
    HINTERNET handle = nullptr;
    explicit InternetHandle(HINTERNET h) : handle(h) {}
    ~InternetHandle() {
        if (handle) ::WinHttpCloseHandle(handle);
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
};

// What WinHTTP's callback reports of one request, from its own threads.
struct RequestState {
    // Auto-reset: a successful wait uses up the signal, so the next step waits for its own
    // completion.
    base::UniqueHandle stepDone{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    // Manual-reset, and set by the handle's closing notice, the last callback to use this state.
    base::UniqueHandle closed{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<bool> failed{false};
    std::atomic<DWORD> bytesRead{0};
    char buffer[4096];  // read into by WinHTTP's thread
};

void CALLBACK OnRequestStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID, DWORD length) {
    auto* state = reinterpret_cast<RequestState*>(context);
    if (!state) return;
    switch (status) {
        case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
        case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE: ::SetEvent(state->stepDone.get()); break;
        case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
            // Stored before the event is set, so the waiting thread reads the count that belongs
            // to this read.
            state->bytesRead = length;
            ::SetEvent(state->stepDone.get());
            break;
        case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
            state->failed = true;
            ::SetEvent(state->stepDone.get());
            break;
        case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING: ::SetEvent(state->closed.get()); break;
        default: break;
    }
}

// One asynchronous request. Closing does not stop a step already running inside WinHTTP (a
// server that sends one byte at a time keeps it going): when the request has not gone soon
// after it was closed, its state is left to the callback that will still come, and this
// library stays loaded for that callback.
class AsyncRequest {
public:
    // The state is held by a raw pointer because it may have to outlive this object. The context
    // is set before the callback, so that even a request closed without being sent reports its
    // closing with the state.
    AsyncRequest(HINTERNET connection, const Session& session) : state_(new RequestState) {
        handle_ = ::WinHttpOpenRequest(connection, L"GET", session.path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                       WINHTTP_DEFAULT_ACCEPT_TYPES, session.secure ? WINHTTP_FLAG_SECURE : 0);
        DWORD_PTR context = reinterpret_cast<DWORD_PTR>(state_);
        if (handle_ && state_->stepDone && state_->closed &&
            ::WinHttpSetOption(handle_, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof(context)) &&
            ::WinHttpSetStatusCallback(handle_, OnRequestStatus,
                                       WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES,
                                       0) != WINHTTP_INVALID_STATUS_CALLBACK)
            callbackSet_ = true;
    }
    ~AsyncRequest() {
        if (handle_) ::WinHttpCloseHandle(handle_);
        // With no callback set nothing can touch the state later, so it goes at once; otherwise it
        // goes only if the closing notice comes within kCloseWaitMs.
        if (!handle_ || !callbackSet_ || ::WaitForSingleObject(state_->closed.get(), kCloseWaitMs) == WAIT_OBJECT_0) {
            delete state_;
            return;
        }
        // The state stays allocated on this path, and pinning the module keeps OnRequestStatus in
        // memory until the process ends.
        HMODULE self = nullptr;
        ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                             reinterpret_cast<LPCWSTR>(&OnRequestStatus), &self);
    }
    AsyncRequest(const AsyncRequest&) = delete;
    AsyncRequest& operator=(const AsyncRequest&) = delete;

    bool ok() const { return callbackSet_; }
    HINTERNET handle() const { return handle_; }
    RequestState& state() const { return *state_; }

private:
    HINTERNET handle_ = nullptr;
    RequestState* state_;
    bool callbackSet_ = false;
};

class Deadline {
public:
    explicit Deadline(DWORD milliseconds) : end_(::GetTickCount64() + milliseconds) {}
    DWORD Left() const {
        const ULONGLONG now = ::GetTickCount64();
        // Cut to what fits a signed int, since BoundNextStep hands its values to WinHTTP as int.
        return now >= end_ ? 0 : static_cast<DWORD>(std::min<ULONGLONG>(end_ - now, 0x7FFFFFFF));
    }

private:
    ULONGLONG end_;
};

// Each step's own bound, cut to what is left of the whole.
void BoundNextStep(HINTERNET request, const Deadline& deadline) {
    // At least 1, because WinHTTP takes a timeout of 0 as no limit. With 4000 ms left the four
    // bounds are 3000, 3000, 4000 and 4000; with nothing left they are all 1.
    const DWORD left = std::max<DWORD>(deadline.Left(), 1);
    auto cut = [&](DWORD ms) { return static_cast<int>(std::min(ms, left)); };
    ::WinHttpSetTimeouts(request, cut(kResolveTimeoutMs), cut(kConnectTimeoutMs), cut(kSendTimeoutMs),
                         cut(kReceiveTimeoutMs));
    DWORD response = std::min(kReceiveTimeoutMs, left);
    ::WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &response, sizeof(response));
}

// True when the step that was started ends well before the deadline.
bool StepEnds(BOOL started, const AsyncRequest& request, const Deadline& deadline) {
    if (!started) return false;
    // The wait is limited by what remains of the whole fetch, so a step that WinHTTP keeps going
    // byte by byte is still given up here. A signal that came with failed set counts as a failure.
    const DWORD left = deadline.Left();
    return left > 0 && ::WaitForSingleObject(request.state().stepDone.get(), left) == WAIT_OBJECT_0 &&
           !request.state().failed;
}

}  // namespace

bool ParseServiceUrl(const std::string& url, Session& session) {
    std::wstring wide = base::ToWide(url);
    if (wide.empty()) return false;
    URL_COMPONENTS parts{sizeof(parts)};
    // A length of -1 asks for a pointer into wide instead of a copy, so the parts must be copied
    // out before wide goes.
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
    // The query is kept: path /notice with extra part ?id=3 becomes /notice?id=3.
    if (parts.lpszExtraInfo) session.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (session.path.empty()) session.path = L"/";
    return true;
}

bool OpenSession(Session& session) {
    // The asynchronous flag lets a request's calls return before they finish, which StepEnds
    // depends on. The handle is overwritten, so the session must not hold one yet.
    session.handle = ::WinHttpOpen(L"Mavrin-Notice/1.0", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                   WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
    return session.handle != nullptr;
}

bool FetchBody(const Session& session, const std::vector<std::wstring>& headers, DWORD maxBody, DWORD deadlineMs,
               std::string& body) {
    body.clear();
    if (!session.handle) return false;
    const Deadline deadline(deadlineMs);
    InternetHandle connection(::WinHttpConnect(session.handle, session.host.c_str(), session.port, 0));
    if (!connection.handle) return false;
    // Declared after the connection, so it is destroyed first and the request is closed before its
    // connection.
    AsyncRequest request(connection.handle, session);
    if (!request.ok()) return false;
    HINTERNET handle = request.handle();
    for (const std::wstring& header : headers)
        ::WinHttpAddRequestHeaders(handle, header.c_str(), static_cast<DWORD>(header.size()), WINHTTP_ADDREQ_FLAG_ADD);
    BoundNextStep(handle, deadline);
    if (!StepEnds(::WinHttpSendRequest(handle, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                                       reinterpret_cast<DWORD_PTR>(&request.state())),
                  request, deadline))
        return false;
    BoundNextStep(handle, deadline);
    if (!StepEnds(::WinHttpReceiveResponse(handle, nullptr), request, deadline)) return false;
    DWORD status = 0;
    DWORD size = sizeof(status);
    if (!::WinHttpQueryHeaders(handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX) ||
        status != 200)
        return false;
    std::string received;
    // WinHTTP writes into the state rather than into a local array, since a read may still be
    // running after this function has given up.
    char* buffer = request.state().buffer;
    for (;;) {
        BoundNextStep(handle, deadline);
        if (!StepEnds(::WinHttpReadData(handle, buffer, sizeof(RequestState::buffer), nullptr), request, deadline))
            return false;
        const DWORD read = std::min<DWORD>(request.state().bytesRead, sizeof(RequestState::buffer));
        if (read == 0) break;
        // With a limit of 65536, sixteen full reads of 4096 bytes fit exactly, and one more byte
        // fails the whole fetch.
        if (received.size() + read > maxBody) return false;  // a notice is one line; more is not ours
        received.append(buffer, read);
    }
    // The caller's body is filled only once the end was reached, so it does not receive a partial
    // answer.
    body = std::move(received);
    return true;
}

}  // namespace mvsoap
