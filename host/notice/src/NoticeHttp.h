#pragma once
// The WinHTTP side of the client: one session per address, one GET per fetch.
#include <windows.h>
#include <winhttp.h>

#include <string>
#include <vector>

namespace mvsoap {

struct Session {
    HINTERNET handle = nullptr;
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring path;  // path and query
    bool secure = false;

    Session() = default;
    ~Session() {
        if (handle) ::WinHttpCloseHandle(handle);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
};

// Reads an http or https address into the session's parts; false for any other address.
bool ParseServiceUrl(const std::string& url, Session& session);
// Opens the asynchronous WinHTTP session.
bool OpenSession(Session& session);
// GET of the session's address: true with the body when the answer is status 200 and the body
// fits in maxBody bytes. Ends within deadlineMs whatever the server does (silent, or one
// byte at a time).
bool FetchBody(const Session& session, const std::vector<std::wstring>& headers, DWORD maxBody, DWORD deadlineMs,
               std::string& body);

}  // namespace mvsoap
