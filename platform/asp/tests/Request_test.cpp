// Request_test.cpp - server variables, malformed query texts, form, cookies and the combined lookup.
#include "platform/asp/Request.h"

#include <gtest/gtest.h>

#include "platform/asp/UrlCoding.h"

using platform::asp::MemoryRequest;
using platform::asp::Request;
using platform::asp::RequestData;
using platform::com::Variant;

namespace {

// Builds requests from literal queries, headers and bodies and compares what MemoryRequest answers
// with fixed expectations. Most tests go through make, which chooses the method by whether there
// is a body; those needing extra server variables or another code page fill RequestData
// themselves. Single sources are checked first, then the combined lookup over them, and last the
// calls by member name.
MemoryRequest make(std::string query, RequestData::Pairs headers = {}, std::string body = "") {
    RequestData d;
    d.method = body.empty() ? "GET" : "POST";
    d.path = "/vrx.asp";
    d.query = std::move(query);
    d.headers = std::move(headers);
    d.body = std::move(body);
    d.remoteAddress = "10.0.0.7";
    return MemoryRequest(std::move(d));
}

// Keeps a missing key apart from an empty value: "flag" without "=" must give "", while an unknown
// key must give the marker.
std::string text(const Variant& v) { return v.isEmpty() ? "<empty>" : v.asString(); }

}  // namespace

// The rows cover stray percent signs, empty pieces, a missing name, an escaped "=" and a repeated
// key. "k=1&K=2" must give "1, 2", so values join across letter case.
TEST(Request, QueryParsingSurvivesMalformedText) {
    struct Case {
        const char* query;
        const char* key;
        const char* value;
    } cases[] = {
        {"pageId=12", "PAGEID", "12"},
        {"a=1&&b=2&", "b", "2"},
        {"=x&a=1", "a", "1"},
        {"flag", "flag", ""},
        {"a=1=2", "a", "1=2"},
        {"q=a+b%20c", "q", "a b c"},
        {"q=100%", "q", "100%"},
        {"q=%zz%4", "q", "%zz%4"},
        {"q=%C3%A9%E6%97%A5", "q", "\u00E9\u65E5"},
        {"q=%FF%FE", "q", "??"},  // bytes that are no UTF-8 text
        {"a%3Db=c", "a=b", "c"},
        {"k=1&K=2", "k", "1, 2"},
        {"k=1", "missing", "<empty>"},
        {"", "k", "<empty>"},
        {"&&&", "k", "<empty>"},
    };
    // The query is printed on failure, since every row shares this one line.
    for (auto& c : cases) EXPECT_EQ(text(make(c.query).QueryString(c.key)), c.value) << c.query;
    // "b" and "B" are one key, listed once in the first spelling and at its first place; without a
    // key the raw query text comes back undecoded.
    auto r = make("b=1&a=2&B=3&x");
    EXPECT_EQ(r.QueryStringKeys(), (std::vector<std::string>{"b", "a", "x"}));
    EXPECT_EQ(r.QueryString(), "b=1&a=2&B=3&x");
}

TEST(Request, ServerVariablesIgnoreCase) {
    auto r = make("pageId=3", {{"Host", "www.example.org:8080"}, {"Referer", "http://a/b"}, {"User-Agent", "UA"},
                               {"X-Multi", "1"}, {"x-multi", "2"}});
    EXPECT_EQ(r.ServerVariables("HTTP_HOST"), "www.example.org:8080");
    // The port belongs to HTTP_HOST but must be cut from the server name.
    EXPECT_EQ(r.ServerVariables("server_name"), "www.example.org");
    EXPECT_EQ(r.ServerVariables("HTTP_Referer"), "http://a/b");
    EXPECT_EQ(r.ServerVariables("http_user_agent"), "UA");
    // Two headers that differ only in case make one variable, their values joined in order of
    // arrival.
    EXPECT_EQ(r.ServerVariables("HTTP_X_MULTI"), "1, 2");
    EXPECT_EQ(r.ServerVariables("script_name"), "/vrx.asp");
    EXPECT_EQ(r.ServerVariables("remote_addr"), "10.0.0.7");
    EXPECT_EQ(r.ServerVariables("HTTPS"), "off");
    EXPECT_EQ(r.ServerVariables("QUERY_STRING"), "pageId=3");
    EXPECT_EQ(r.ServerVariables("NO_SUCH_VARIABLE"), "");
}

TEST(Request, ServerVariablesMadeWhenAskedAnswerAsTheWholeTableDid) {
    // Further variables replace the derived ones of their name (the last of a name holds) and add
    // names of their own; headers whose names differ in case or "-" and "_" make one variable.
    RequestData d;
    d.method = "GET";
    d.path = "/vrx.asp";
    // The two Host headers tell joining from choosing: HTTP_HOST must show both, while SERVER_NAME
    // must come from "h:1" alone.
    d.headers = {{"Host", "[::1]:8080"}, {"X-Trace", "a"}, {"x_trace", "b"}, {"Accept", "text/html"}, {"Host", "h:1"}};
    // "http_accept" collides with the Accept header on purpose. Asked by name it must give "x/y",
    // yet ALL_HTTP must still list the header's own "text/html".
    d.serverVariables = {{"server_port", "9"}, {"SERVER_PORT", "10"}, {"LOGON_USER", "ann"}, {"http_accept", "x/y"}};
    MemoryRequest r(std::move(d));
    struct Case {
        const char* name;
        const char* value;
    } cases[] = {
        {"SERVER_NAME", "h"},  // the last Host header
        {"HTTP_HOST", "[::1]:8080, h:1"},
        {"HTTP_X_TRACE", "a, b"},
        {"http_accept", "x/y"},
        {"SERVER_PORT", "10"},
        {"logon_user", "ann"},
        {"CONTENT_TYPE", ""},
        {"CONTENT_LENGTH", "0"},
        {"SERVER_PROTOCOL", "HTTP/1.1"},
        {"ALL_HTTP", "HTTP_HOST:[::1]:8080, h:1\nHTTP_X_TRACE:a, b\nHTTP_ACCEPT:text/html\n"},
        {"HTTP_", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(r.ServerVariables(c.name), c.value) << c.name;
    // The combined lookup tells a variable that is empty from one that does not exist.
    EXPECT_EQ(text(r.Item("CONTENT_TYPE")), "");
    // ServerVariables answers "" for an unknown name as well, so only Item can show this
    // difference.
    EXPECT_EQ(text(r.Item("HTTP_NOTHING")), "<empty>");
    EXPECT_EQ(text(r.Item("LOGON_USER")), "ann");
    RequestData bare;
    bare.headers = {{"Host", "[::1]:8080"}};
    // The colons inside the brackets are part of the address, so only ":8080" may be removed.
    EXPECT_EQ(MemoryRequest(std::move(bare)).ServerVariables("SERVER_NAME"), "[::1]");
    // With no Host header at all, the name falls back to "localhost".
    EXPECT_EQ(make("").ServerVariables("SERVER_NAME"), "localhost");
}

TEST(Request, FormCookiesAndCombinedLookupOrder) {
    // "name" stands in the query, the cookie and the form, each with a different value, so the
    // combined lookup reveals which source it asks first.
    auto r = make("name=fromQuery",
                  {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"},
                   {"Cookie", "name=fromCookie; vrx_lang=de; bad; =x;  spaced = a%20b "}},
                  "name=fromForm&vorpix_username=ann+lee&vorpix_password=p%26w");
    EXPECT_EQ(text(r.Form("VORPIX_USERNAME")), "ann lee");
    EXPECT_EQ(text(r.Form("vorpix_password")), "p&w");
    EXPECT_EQ(r.Cookies("VRX_LANG"), "de");
    // The cookie is sent as "  spaced = a%20b ": the blanks around name and value must go, while
    // the escaped one inside must be decoded and kept.
    EXPECT_EQ(r.Cookies("spaced"), "a b");
    // A cookie piece without "=" reads as "", the same answer as for a cookie that was not sent.
    EXPECT_EQ(r.Cookies("bad"), "");
    EXPECT_EQ(r.Cookies("missing"), "");
    EXPECT_EQ(text(r.Item("name")), "fromQuery");
    // This name and the next two each stand in a single source, the form, the cookies and the
    // server variables, so the lookup must reach every one of them.
    EXPECT_EQ(text(r.Item("vorpix_username")), "ann lee");
    EXPECT_EQ(text(r.Item("vrx_lang")), "de");
    EXPECT_EQ(text(r.Item("REMOTE_ADDR")), "10.0.0.7");
    EXPECT_EQ(text(r.Item("nothing")), "<empty>");
    // The count is of the raw body, before decoding: "p%26w" counts as five bytes, not three.
    EXPECT_EQ(r.TotalBytes(), 59);
    EXPECT_EQ(r.BinaryRead(4).size(), 4u);
    // Reading continues where the last read stopped and is cut at the end: 59 - 4 = 55. The form
    // lookups above must not have used up any of the body.
    EXPECT_EQ(r.BinaryRead(1000).size(), 55u);

    // A body of another kind is no form.
    auto multipart = make("", {{"Content-Type", "multipart/form-data; boundary=x"}}, "name=1");
    // The body would parse as a pair, so an empty answer shows that the content type decides.
    EXPECT_TRUE(multipart.Form("name").isEmpty());
}

TEST(Request, ReadsQueryBytesInTheRequestsCodePage) {
    RequestData d;
    // E9 alone is not valid UTF-8 and would read as "?" in code page 65001; in 1252 it is U+00E9.
    d.query = "q=caf%E9";
    d.codePage = 1252;
    EXPECT_EQ(MemoryRequest(d).QueryString("q").asString(), "caf\u00E9");
}

TEST(Request, LateBoundMembers) {
    auto r = std::make_shared<MemoryRequest>(make("pageId=7"));
    std::vector<Variant> args{Variant("pageid")};
    EXPECT_EQ(r->call("QueryString", args).asString(), "7");
    // The empty name stands for the default member, which must find the key in the query too.
    EXPECT_EQ(r->call("", args).asString(), "7");
    std::vector<Variant> none;
    // Without arguments the same member gives the whole query text, not a single value.
    EXPECT_EQ(r->call("QueryString", none).asString(), "pageId=7");
}
