/*
 * Runs a small HTTP responder on a worker thread and points the client's registry setting at it.
 * Start binds the socket on the caller's thread, so the port is known when it returns, and then
 * hands the listener to Serve, which takes one connection at a time, records the request, counts
 * it and sends the fixed response. The threads share atomic flags and counters, a mutex around the
 * recorded requests, and two manual-reset events that cut waits short. Stop has to join the worker
 * before it closes the listener, because Serve uses that socket without a lock.
 */
#include "NoticeServer.h"

#include <ws2tcpip.h>

#include "base/Text.h"

namespace notice_test {
namespace {

struct WinsockScope {
    WinsockScope() {
        WSADATA data;
        ok = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    bool ok = false;
};

// The static is built once, on the first call; a failed startup is remembered and not tried again.
bool EnsureWinsock() {
    static WinsockScope scope;  // for the life of the test program
    return scope.ok;
}

// Gives a bound socket that is not listening yet and that the caller must close. The port is
// written on success alone.
SOCKET LoopbackListener(int* port) {
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return s;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads the chosen one back into
    // address.
    address.sin_port = 0;
    int length = sizeof(address);
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::closesocket(s);
        return INVALID_SOCKET;
    }
    *port = ntohs(address.sin_port);
    return s;
}

}  // namespace

bool NoticeServer::Start(std::string response, int maxAnswers, DWORD limitMs, Pace pace) {
    Stop();
    if (!EnsureWinsock()) return false;
    listener_ = LoopbackListener(&port_);
    if (listener_ == INVALID_SOCKET) return false;
    if (::listen(listener_, 4) != 0) {
        ::closesocket(listener_);
        listener_ = INVALID_SOCKET;
        return false;
    }
    // Stop leaves stop_ true and its event set, and a manual-reset event stays set, so all of this
    // must be undone before the thread starts. Otherwise Serve would quit at once or a held answer
    // would go straight out.
    stop_ = false;
    answers_ = 0;
    cutShort_ = 0;
    ::ResetEvent(stopEvent_.get());
    ::ResetEvent(release_.get());
    thread_ = std::thread([this, response = std::move(response), maxAnswers, limitMs, pace] {
        Serve(response, maxAnswers, limitMs, pace);
    });
    return true;
}

bool NoticeServer::StartHeldService(std::string response, DWORD limitMs) {
    Pace held;
    held.holdUntilReleased = true;
    if (!Start(std::move(response), 1, limitMs, held)) return false;
    SetNoticeService(Url());
    return true;
}

void NoticeServer::Stop() {
    // The flag ends the loop in Serve, while the event wakes a held answer or a pause between
    // bytes. A server that never started passes through unharmed: there is no thread to join and
    // no socket to close.
    stop_ = true;
    ::SetEvent(stopEvent_.get());
    if (thread_.joinable()) thread_.join();
    if (listener_ != INVALID_SOCKET) ::closesocket(listener_);
    listener_ = INVALID_SOCKET;
}

std::string NoticeServer::Url(const char* path) const { return base::Format("http://127.0.0.1:%d%s", port_, path); }

std::vector<std::string> NoticeServer::Requests() const {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
}

void NoticeServer::Serve(std::string response, int maxAnswers, DWORD limitMs, Pace pace) {
    // The deadline is checked between connections. A held answer waits up to limitMs of its own,
    // so with 15000 a request read at 14 s can keep the thread until 29 s.
    const ULONGLONG deadline = ::GetTickCount64() + limitMs;
    while (!stop_ && answers_ < maxAnswers && ::GetTickCount64() < deadline) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(listener_, &readable);
        timeval wait{0, 100 * 1000};
        // select changes the set and may time out, so the set is refilled each round; the 100 ms
        // wait bounds how long a stop goes unseen here.
        if (::select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
        SOCKET client = ::accept(listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET) continue;
        DWORD timeout = 3000;
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
        std::string request;
        char buffer[2048];
        // Searches the whole text each time, as the blank line that ends the headers may be split
        // between two reads.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 64 * 1024) {
            int got = ::recv(client, buffer, sizeof(buffer), 0);
            if (got <= 0) break;
            request.append(buffer, got);
        }
        {
            std::lock_guard<std::mutex> guard(lock_);
            requests_.push_back(request);
        }
        ++answers_;  // counted before the answer goes, so that a client that has it sees the count
        bool going = true;
        if (pace.holdUntilReleased) {
            holding_ = true;
            HANDLE events[] = {release_.get(), stopEvent_.get()};
            // Index 0 is the release, so it wins when both events are set. A stop or a timeout
            // leaves going false, and the connection closes with nothing sent.
            going = ::WaitForMultipleObjects(2, events, FALSE, limitMs) == WAIT_OBJECT_0;
            holding_ = false;
        }
        size_t sent = 0;
        while (going && sent < response.size()) {
            const int chunk = pace.byteIntervalMs ? 1 : static_cast<int>(response.size() - sent);
            int put = ::send(client, response.data() + sent, chunk, 0);
            if (put <= 0) break;
            sent += put;
            if (pace.byteIntervalMs && !Pause(pace.byteIntervalMs)) break;
        }
        if (sent < response.size()) ++cutShort_;
        ::shutdown(client, SD_SEND);
        ::closesocket(client);
    }
}

std::string NoticeServer::Response(const std::string& body, int status, const char* type) {
    return base::Format("HTTP/1.1 %d %s\r\nContent-Type: %s\r\nContent-Length: %zu\r\nConnection: close\r\n\r\n",
                        status, status == 200 ? "OK" : "Not Found", type, body.size()) +
           body;
}

std::string NoticeServer::NoticeXml(const std::string& id, const std::string& rule, const std::string& update,
                                    const std::string& text, const std::string& link, const std::string& linkType,
                                    const std::string& scroll, const std::string& style) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Notices>\n  <Notice id=\"" + id + "\" rule=\"" + rule +
           "\" update=\"" + update + "\">\n    <Text>" + text + "</Text>\n    <Link type=\"" + linkType + "\">" +
           link + "</Link>\n    <Scroll>" + scroll + "</Scroll>\n    <Style>" + style +
           "</Style>\n  </Notice>\n</Notices>\n";
}

int NoticeServer::ClosedPort() {
    if (!EnsureWinsock()) return 9;
    int port = 0;
    SOCKET s = LoopbackListener(&port);
    // The port was bound but never listened on, so a connection to it finds no server.
    if (s != INVALID_SOCKET) ::closesocket(s);
    return port ? port : 9;
}

void SetNoticeService(const std::string& url) {
    HKEY key = nullptr;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orvanta\\Mavrin", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                          nullptr) != ERROR_SUCCESS)
        return;
    if (url.empty())
        ::RegDeleteValueA(key, "NoticeService");
    else
        ::RegSetValueExA(key, "NoticeService", 0, REG_SZ, reinterpret_cast<const BYTE*>(url.c_str()),
                         static_cast<DWORD>(url.size() + 1));
    ::RegCloseKey(key);
}

}  // namespace notice_test
