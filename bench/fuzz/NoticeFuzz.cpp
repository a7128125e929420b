// notice_fuzz --seconds N --seed S: notice bodies, mutated from a sound answer or made of XML
// fragments, read by the client's body reader; one case in eight goes the whole way, as an
// HTTP answer (its head mutated too) from a loopback service through the client. Every case
// must end within its deadline; a record read must hold no more than the body did.
#include <cstdio>

#include "FuzzDriver.h"
#include "NoticeRecord.h"
#include "NoticeServer.h"

using notice_test::NoticeServer;

namespace {

const std::vector<const char*> kFragments = {
    "<Notices>", "</Notices>", "<Notice id=\"1\" rule=\"0\" update=\"u\">", "</Notice>", "<Text>", "</Text>",
    "<Link type=\"1\">", "</Link>", "<Scroll>1</Scroll>", "<Style>Gulim;12;0000ff</Style>", "<!--", "-->",
    "<![CDATA[", "]]>", "<?xml version=\"1.0\" encoding=\"euc-kr\"?>", "<", ">", "/>", "&amp;", "&#0;",
    "&#x10FFFF;", "" /* a NUL */, "\xEF\xBB\xBF", "\xB0\xA1", "<!DOCTYPE n [<!ENTITY a \"aaaa\">]>", "&a;", "x", " "};

}  // namespace

int main(int argc, char** argv) {
    fuzz::Options options;
    if (!fuzz::ParseOptions(argc, argv, "notice_fuzz", options)) return 2;
    const std::string sound =
        NoticeServer::NoticeXml("12", "1", "2026-12-01", "the line shown", "https://example.org/n", "1", "1",
                                "Gulim;12;0000ff");
    fuzz::Driver driver("notice_fuzz", options);
    return driver.Run([&](std::mt19937& random, int64_t number) -> fuzz::Verdict {
        const std::string body = random() % 2 ? fuzz::Mutate(random, sound, std::string_view("<>/=\"!-[]?&#\0", 14))
                                              : fuzz::Fragments(random, kFragments, 60);
        if (number % 8 == 7) {
            std::string response = NoticeServer::Response(body);
            if (random() % 2) response = fuzz::Mutate(random, response, "\r\n: 0123456789");
            fuzz::Driver::Keep(response, "http");
            NoticeServer server;
            if (!server.Start(response, 1, 30000)) return "the loopback service did not start";
            CMVsoap client;
            GET_NOTICE notice;
            if (client.Initialize(server.Url().c_str())) notice = client.GetNotice();
            client.Finalize();
            driver.Count("fetched");
            if (!notice[kNoticeId].empty()) driver.Count("notices");
            return {};
        }
        fuzz::Driver::Keep(body, "xml");
        std::vector<GET_NOTICE> records;
        if (!mvsoap::ParseNoticeBody(body, records)) return {};
        driver.Count("read");
        size_t total = 0;
        for (const GET_NOTICE& record : records)
            for (const std::string& field : record.field) total += field.size();
        // Texts come from the body; a field can only be as long as the body in UTF-16 widened
        // back to the code page (two bytes a character at most) .
        if (total > 2 * body.size()) return "the records hold more text than the body";
        return {};
    });
}
