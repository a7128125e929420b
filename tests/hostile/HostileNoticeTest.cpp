// Notice answers that are cut off, never end, never come or come one byte at a time: the client
// gives no notice, within its own deadline, and a sound answer beside them still gives one.
#include <gtest/gtest.h>

#include "HostileSupport.h"
#include "NoticeServer.h"
#include "mvSOAP.h"

using notice_test::NoticeServer;

namespace {

// Asks the client as the banner does.
GET_NOTICE Fetch(const std::string& url) {
    CMVsoap client;
    GET_NOTICE notice;
    if (client.Initialize(url.c_str())) notice = client.GetNotice();
    client.Finalize();
    return notice;
}

std::string Head(size_t declaredLength) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(declaredLength) +
           "\r\nConnection: close\r\n\r\n";
}

TEST(NoticeCases, EveryHostileAnswerGivesNoNoticeInBoundedTime) {
    const std::string sound = NoticeServer::NoticeXml("7", "0", "s", "text", "", "1", "0", "");
    NoticeServer::Pace silent, drip;
    silent.holdUntilReleased = true;
    drip.byteIntervalMs = 800;
    const struct {
        const char* name;
        std::string response;
        NoticeServer::Pace pace;
    } cases[] = {
        {"four bytes, cut off", NoticeServer::Response("<a>b"), {}},
        {"cut off inside the notice", NoticeServer::Response(sound.substr(0, sound.size() / 2)), {}},
        {"download interrupted", Head(sound.size()) + sound.substr(0, 40), {}},
        {"NUL after the notice", NoticeServer::Response(sound.substr(0, sound.find("</Notices>")) + std::string(1, '\0')), {}},
        {"unterminated comment", NoticeServer::Response("<Notices><!-- " + std::string(2000, 'x')), {}},
        {"ends right after its declaration", NoticeServer::Response("<?xml version=\"1.0\" encoding=\"utf-8\"?>"), {}},
        {"ends inside its declaration", NoticeServer::Response("<?xml"), {}},
        {"over the size limit", NoticeServer::Response(sound + std::string(kMaxNoticeBody, ' ')), {}},
        {"accepts and stays silent", NoticeServer::Response(sound), silent},
        {"one byte every 0.8 s", NoticeServer::Response(sound), drip},
    };
    for (const auto& c : cases) {
        NoticeServer server;
        ASSERT_TRUE(server.Start(c.response, 1, 60000, c.pace));
        // The client's own deadline, and room for a loaded machine.
        test_support::RunWithDeadline(c.name, kNoticeFetchDeadlineMs + hostile::kCaseDeadlineMs, [&] {
            EXPECT_EQ(Fetch(server.Url())[kNoticeId], "") << c.name;
        });
        server.Stop();
    }
    NoticeServer server;
    ASSERT_TRUE(server.Start(NoticeServer::Response(sound)));
    EXPECT_EQ(Fetch(server.Url())[kNoticeId], "7");
}

}  // namespace
