#pragma once
// A notice service for tests: a thread with a listening socket on 127.0.0.1 (ephemeral port)
// that answers each connection with one fixed HTTP response. It stops by itself after its
// number of answers or its time limit, whichever comes first. A hostile pace holds the answer
// back or lets it out one byte at a time.
#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Handles.h"

namespace notice_test {

// How an answer goes out.
struct ServePace {
    bool holdUntilReleased = false;  // after reading the request, send nothing until Release()
    DWORD byteIntervalMs = 0;        // one byte of the answer, then this long a pause
};

class NoticeServer {
public:
    NoticeServer() = default;
    ~NoticeServer() { Stop(); }
    NoticeServer(const NoticeServer&) = delete;
    NoticeServer& operator=(const NoticeServer&) = delete;

    using Pace = ServePace;

    bool Start(std::string response, int maxAnswers = 1, DWORD limitMs = 15000, Pace pace = {});
    // One answer, held back until Release() (a service that accepts and says nothing), and the
    // client's setting pointed at it.
    bool StartHeldService(std::string response, DWORD limitMs = 15000);
    void Stop();
    // Lets held answers go.
    void Release() { ::SetEvent(release_.get()); }
    // A connection is open with its request read and nothing sent yet.
    bool holding() const { return holding_.load(); }
    // Connections that ended before their whole answer went out (the client closed first).
    int cutShort() const { return cutShort_.load(); }
    std::string Url(const char* path = "/mavrin/notice") const;
    int answers() const { return answers_.load(); }
    std::vector<std::string> Requests() const;

    // A complete HTTP/1.1 response.
    static std::string Response(const std::string& body, int status = 200, const char* type = "text/xml");
    // The service's record format with the eight fields.
    static std::string NoticeXml(const std::string& id, const std::string& rule, const std::string& update,
                                 const std::string& text, const std::string& link, const std::string& linkType,
                                 const std::string& scroll, const std::string& style);

    // A loopback port where nothing listens.
    static int ClosedPort();

private:
    void Serve(std::string response, int maxAnswers, DWORD limitMs, Pace pace);
    // Waits on the stop event; false when the server is stopping.
    bool Pause(DWORD milliseconds) const { return ::WaitForSingleObject(stopEvent_.get(), milliseconds) == WAIT_TIMEOUT; }

    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> answers_{0};
    std::atomic<bool> holding_{false};
    std::atomic<int> cutShort_{0};
    base::UniqueHandle stopEvent_{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    base::UniqueHandle release_{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    mutable std::mutex lock_;
    std::vector<std::string> requests_;
};

// Points the client's setting (HKCU\Software\Orvanta\Mavrin "NoticeService") at url; empty
// removes it.
void SetNoticeService(const std::string& url);

}  // namespace notice_test
