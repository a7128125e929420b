// The notice client against a real loopback HTTP service.
#include <gtest/gtest.h>

#include "NoticeServer.h"
#include "base/Text.h"
#include "mvSOAP.h"

using notice_test::NoticeServer;

namespace {

// Runs one whole client life for a single address. A refused Initialize skips the fetch and
// returns the default-constructed record, so callers see a rejected address and a failed fetch
// alike, as an empty kNoticeId. Finalize runs on both paths.
GET_NOTICE FetchFrom(const std::string& url) {
    CMVsoap client;
    GET_NOTICE notice;
    if (client.Initialize(url.c_str())) notice = client.GetNotice();
    client.Finalize();
    return notice;
}

TEST(NoticeClient, ReadsTheEightFieldsOfTheServicesRecord) {
    // Holds a plain ampersand, while the XML below carries it as &amp;, so the comparison also
    // proves that entities are decoded before the text is converted.
    const std::string text = "새 버전이 나왔습니다 & more";
    NoticeServer server;
    ASSERT_TRUE(server.Start(NoticeServer::Response(NoticeServer::NoticeXml(
        "12", "1", "2026-12-01", "새 버전이 나왔습니다 &amp; more", "https://example.org/news?a=1&amp;b=2", "1", "1",
        "Gulim;12;0000ff"))));
    const GET_NOTICE notice = FetchFrom(server.Url());
    EXPECT_EQ(notice[kNoticeId], "12");
    EXPECT_EQ(notice[kNoticeRule], "1");
    EXPECT_EQ(notice[kNoticeUpdate], "2026-12-01");
    EXPECT_EQ(notice[kNoticeText], base::Utf8ToAnsi(text));  // code page 949 for the banner
    EXPECT_EQ(notice[kNoticeLink], "https://example.org/news?a=1&b=2");
    EXPECT_EQ(notice[kNoticeLinkType], "1");
    EXPECT_EQ(notice[kNoticeScroll], "1");
    EXPECT_EQ(notice[kNoticeStyle], "Gulim;12;0000ff");
    ASSERT_EQ(server.Requests().size(), 1u);
    // rfind with position 0 can match only at the start, which makes this a prefix test: the
    // request line must come first, and the headers after it are left open.
    EXPECT_EQ(server.Requests()[0].rfind("GET /mavrin/notice HTTP/1.1\r\n", 0), 0u) << server.Requests()[0];
}

TEST(NoticeClient, AnythingButAGoodAnswerIsNoNotice) {
    // A complete record with id 7. The 404 and trailing-fragment cases reuse it, so a client that
    // ignored the status or kept what it had parsed before the error would return "7" and fail.
    const std::string good = NoticeServer::NoticeXml("7", "0", "u", "text", "http://x.org/", "1", "0", "");
    const struct {
        const char* name;
        std::string response;
    } cases[] = {
        {"garbage body", NoticeServer::Response("this is not xml <<<")},
        {"not found", NoticeServer::Response(good, 404)},
        {"no Notice element", NoticeServer::Response("<Notices><Other id=\"3\"/></Notices>")},
        {"empty id", NoticeServer::Response(NoticeServer::NoticeXml("", "0", "u", "t", "", "1", "0", ""))},
        {"broken after the record", NoticeServer::Response(good + "<Notice id=")},
        {"too big", NoticeServer::Response("<Notices>" + std::string(kMaxNoticeBody, ' ') + "</Notices>")},
        {"not http at all", "SSH-2.0-OpenSSH\r\n"},
    };
    for (const auto& test : cases) {
        NoticeServer server;
        ASSERT_TRUE(server.Start(test.response));
        EXPECT_EQ(FetchFrom(server.Url())[kNoticeId], "") << test.name;
    }
    // Nothing listening.
    EXPECT_EQ(FetchFrom(base::Format("http://127.0.0.1:%d/notice", NoticeServer::ClosedPort()))[kNoticeId], "");
}

TEST(NoticeClient, OnlyWebAddressesAreUsedAndTheSettingNamesTheService) {
    for (const char* url : {"file:///c:/windows/win.ini", "ftp://127.0.0.1/notice", "not a url", "http://"}) {
        CMVsoap client;
        EXPECT_FALSE(client.Initialize(url)) << url;
        EXPECT_FALSE(client.IsInitialized());
        // Asking after a refused Initialize must stay harmless and give an empty id.
        EXPECT_EQ(client.GetNotice()[kNoticeId], "") << url;
    }

    NoticeServer server;
    ASSERT_TRUE(server.Start(NoticeServer::Response(NoticeServer::NoticeXml("5", "0", "u", "t", "", "1", "0", ""))));
    // Must precede the Initialize call without an argument, which takes its address from this
    // setting.
    notice_test::SetNoticeService(server.Url());
    CMVsoap client;
    ASSERT_TRUE(client.Initialize());
    EXPECT_EQ(client.GetNotice()[kNoticeId], "5");
    EXPECT_EQ(server.answers(), 1);

    // Without the setting: the built-in loopback address, where nothing answers.
    notice_test::SetNoticeService("");
    CMVsoap fallback;
    // Succeeds although nothing answers there: Initialize accepts the address, and the failure
    // shows only as an empty id from GetNotice.
    EXPECT_TRUE(fallback.Initialize());
    EXPECT_EQ(fallback.GetNotice()[kNoticeId], "");
}

TEST(NoticeClient, CopiesShareTheSessionAndOutliveTheOriginal) {
    NoticeServer server;
    // The 2 matches the two fetches below, one by the copy and one by the assigned client; the
    // original makes none.
    ASSERT_TRUE(server.Start(NoticeServer::Response(NoticeServer::NoticeXml("9", "0", "u", "t", "", "1", "0", "")), 2));
    auto original = std::make_unique<CMVsoap>();
    ASSERT_TRUE(original->Initialize(server.Url().c_str()));
    CMVsoap copy(*original);
    // Starts uninitialised, so the later true can only come from the assignment.
    CMVsoap assigned;
    EXPECT_FALSE(assigned.IsInitialized());
    assigned = *original;
    EXPECT_TRUE(copy.IsInitialized());
    EXPECT_TRUE(assigned.IsInitialized());
    // Ends the original both ways, by Finalize and then by destruction; neither may close the
    // session that the copies still hold.
    original->Finalize();
    original.reset();
    EXPECT_EQ(copy.GetNotice()[kNoticeId], "9");
    EXPECT_EQ(assigned.GetNotice()[kNoticeId], "9");
}

TEST(NoticeClient, TheLibraryExportsTheCopyTheAssignmentAndTheInitialisedTest) {
    // Finds the module only if it is already loaded and adds no reference, so there is nothing to
    // free.
    HMODULE library = ::GetModuleHandleW(L"mvSOAP.dll");
    ASSERT_NE(library, nullptr);
    // Itanium-mangled names of the copy constructor, the copy assignment and the const
    // IsInitialized. The lookup is by exact name, so changing a signature or dropping the const
    // breaks it.
    for (const char* name : {"_ZN7CMVsoapC1ERKS_", "_ZN7CMVsoapaSERKS_", "_ZNK7CMVsoap13IsInitializedEv"})
        EXPECT_NE(reinterpret_cast<void*>(::GetProcAddress(library, name)), nullptr) << name;
}

}  // namespace
