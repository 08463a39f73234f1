// Response_test.cpp - captured output, code pages, End and Redirect, header safety; Server and context.
#include "platform/asp/Response.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/asp/ObjectContext.h"
#include "platform/asp/UrlCoding.h"
#include "platform/com/ComError.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/vb/Dates.h"

using namespace platform::asp;
using platform::com::ComError;
using platform::com::ResponseEnd;
using platform::com::Variant;

// Checks what a page's output, cookies, encoders, path mapping and thread-bound objects give, byte
// for byte where it matters. Each test builds its own in-memory objects, so none depends on
// another having run. Within a test the order counts: output accumulates in one response, and
// later checks read what earlier calls, the refused ones included, left behind. Ending a page
// shows up as a thrown ResponseEnd, and refused input as a ComError.
TEST(Response, CapturesOutputInTheSessionsCodePage) {
    auto session = std::make_shared<MemorySession>("s1");
    MemoryResponse r(session);
    r.Write("caf\u00E9 ");
    // The code page applies from the next Write on: the first "é" stays the two bytes C3 A9, the
    // second becomes the single byte E9, and the character that 1252 lacks becomes "?".
    session->SetCodePage(1252);  // set by the page server before it writes
    r.Write("caf\u00E9 \u65E5");
    r.BinaryWrite(platform::com::Bytes{0x00, 0xFF});
    // The length 14 is given because the expected bytes include a zero, where a plain literal
    // would end.
    EXPECT_EQ(r.Body(), std::string("caf\xC3\xA9 caf\xE9 ?\x00\xFF", 14));
    r.SetContentType("image/gif");
    r.SetCharSet("windows-1252");
    EXPECT_EQ(r.ContentTypeHeader(), "image/gif; charset=windows-1252");
    r.Clear();
    EXPECT_EQ(r.Body(), "");
}

// What a UTF-8 page writes goes out as it is; a malformed byte as U+FFFD.
TEST(Response, AUtf8PageWritesWellFormedTextAsItIsAndMendsTheRest) {
    MemoryResponse r;
    r.Write("caf\u00E9 \u65E5 ");
    // FF can't begin a character and C3 lacks its second byte, so each becomes its own U+FFFD (EF
    // BF BD). The cut-off C3 is not held back for the next Write.
    r.Write("a\xFF\xC3");
    r.Write("");
    r.Write(std::string_view("z\0", 2));
    EXPECT_EQ(r.Body(), std::string("caf\xC3\xA9 \xE6\x97\xA5 a\xEF\xBF\xBD\xEF\xBF\xBDz\0", 19));
}

TEST(Response, EndThrowsAndLaterOutputIsIgnored) {
    MemoryResponse r;
    r.Write("page");
    EXPECT_THROW(r.End(), ResponseEnd);
    EXPECT_TRUE(r.IsEnded());
    r.Write("more");
    EXPECT_EQ(r.Body(), "page");
    // The member wrapper lets it pass.
    EXPECT_THROW(platform::com::guarded("Error in function x !", [&]() -> int {
        // End throws again on a response that has already ended. The return is never reached; it
        // only matches the declared int.
        r.End();
        return 0;
    }), ResponseEnd);
}

TEST(Response, RedirectAndHeadersRefuseLineBreaks) {
    MemoryResponse r;
    r.AddHeader("Content-Disposition", "inline; filename=a.pdf");
    EXPECT_THROW(r.AddHeader("X", "a\r\nSet-Cookie: evil=1"), ComError);
    EXPECT_THROW(r.AddHeader("Bad:Name", "v"), ComError);
    EXPECT_THROW(r.SetStatus("200 OK\r\nX: y"), ComError);
    EXPECT_THROW(r.SetStatus("OK"), ComError);
    // A status needs its number in front: "OK" alone was refused above, while here 404 is read
    // from the text.
    r.SetStatus("404 Not Found");
    EXPECT_EQ(r.StatusCode(), 404);
    EXPECT_THROW(r.Redirect("/a\nb"), ComError);
    EXPECT_THROW(r.Redirect("/vrx.asp?pageId=1&x=<"), ResponseEnd);
    EXPECT_EQ(r.StatusCode(), 302);
    // Only Content-Disposition and Location are there, so the refused headers and the refused
    // redirect added nothing. ASSERT stops the test before index 1 could be read from a shorter
    // list.
    ASSERT_EQ(r.Headers().size(), 2u);
    EXPECT_EQ(r.Headers()[1], (std::pair<std::string, std::string>{"Location", "/vrx.asp?pageId=1&x=<"}));
    // The address stands raw in the Location header but HTML-escaped in the body.
    EXPECT_NE(r.Body().find("pageId=1&amp;x=&lt;"), std::string::npos);
}

// A file that is the whole body stays a file for the host to send in pieces; written beside other
// bytes it takes its place among them, in the order written.
TEST(Response, AFileIsTheBodyOrTakesItsPlaceInIt) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("response-file-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string file = (folder / "a.bin").string();
    { std::ofstream(file, std::ios::binary) << std::string("\0bytes", 6); }
    // Opening a pipe for reading normally blocks until a writer comes, and none ever does here.
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(ResponseFile::open((folder / "pipe").string()), nullptr);  // refused at once, never waited on
    EXPECT_EQ(ResponseFile::open(folder.string()), nullptr);
    EXPECT_EQ(ResponseFile::open((folder / "missing").string()), nullptr);

    struct Case {
        const char* what;
        std::function<void(MemoryResponse&, std::shared_ptr<const ResponseFile>)> write;
        // True when the response still holds the file itself at the end, false when its bytes were
        // merged into the body or cleared.
        bool staysAFile;
        std::string body;
    } cases[] = {
        {"alone", [](MemoryResponse& r, auto f) { r.TransmitFile(f); }, true, std::string("\0bytes", 6)},
        {"after text", [](MemoryResponse& r, auto f) { r.Write("<"); r.TransmitFile(f); }, false, std::string("<\0bytes", 7)},
        {"before text", [](MemoryResponse& r, auto f) { r.TransmitFile(f); r.BinaryWrite(std::string_view(">")); }, false,
         std::string("\0bytes>", 7)},
        {"twice", [](MemoryResponse& r, auto f) { r.TransmitFile(f); r.TransmitFile(f); }, false,
         std::string("\0bytes\0bytes", 12)},
        {"cleared", [](MemoryResponse& r, auto f) { r.TransmitFile(f); r.Clear(); r.Write("x"); }, false, "x"},
    };
    for (const auto& c : cases) {
        // A fresh response and a newly opened file for each case, so that no output carries over.
        MemoryResponse r;
        auto opened = ResponseFile::open(file);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->size(), 6u);
        c.write(r, opened);
        EXPECT_EQ(r.File() != nullptr, c.staysAFile) << c.what;
        // The body is read from wherever it ended up. For "after text" that is "<" plus the file's
        // 6 bytes, 7 in all; for "cleared" the file is gone and only "x" remains.
        EXPECT_EQ(r.File() ? r.File()->readAll() : r.Body(), c.body) << c.what;
    }
    fs::remove_all(folder);
}

TEST(Response, CookiesBecomeSetCookieHeaders) {
    MemoryResponse r;
    auto& c = r.Cookies("vrx_lang");
    c.value = "de en";
    c.expires = platform::vb::DateSerial(2030, 1, 1);
    c.httpOnly = true;
    // A name in other capitals finds the same cookie object rather than adding a second one.
    EXPECT_EQ(&r.Cookies("VRX_LANG"), &c);
    std::string header = setCookieHeader(c);
    // The first 26 characters end just inside "expires", so the exact form of the date is left to
    // the looser checks below.
    EXPECT_EQ(header.substr(0, 26), "vrx_lang=de+en; path=/; ex");
    EXPECT_NE(header.find("2030 "), std::string::npos) << header;
    EXPECT_NE(header.find("GMT; HttpOnly"), std::string::npos);
    // A semicolon would end the path and start a further cookie attribute, so it is refused when
    // the header is built, not when the path is set.
    c.path = "/;secure";
    EXPECT_THROW(setCookieHeader(c), ComError);
}

TEST(Server, EncodersAsTheWebServer) {
    EXPECT_EQ(urlEncode("a b&c=d/\u00E9~_.-"), "a+b%26c%3Dd%2F%C3%A9~_.-");
    EXPECT_EQ(urlEncode(""), "");
    // The apostrophe stays as it is, U+00E9 and U+00A0 become numeric references, and U+65E5 goes
    // through as UTF-8.
    EXPECT_EQ(htmlEncode("<a href=\"x\">&'\u00E9\u00A0\u65E5</a>"),
              "&lt;a href=&quot;x&quot;&gt;&amp;'&#233;&#160;\u65E5&lt;/a&gt;");
    EXPECT_EQ(htmlEncode("plain text"), "plain text");
    // The malformed FF is passed on untouched, while the well-formed pair C3 BF is read as one
    // character, number 255.
    EXPECT_EQ(htmlEncode("x\xFF<\xC3\xBF\"y"), "x\xFF&lt;&#255;&quot;y");
    EXPECT_EQ(urlDecode(urlEncode("x = \u65E5 & y")), "x = \u65E5 & y");
}

// Plain ASCII and escapes of ASCII read the same in every code page the sites use; other bytes by
// the code page, malformed UTF-8 as "?".
TEST(Server, UrlDecodingReadsTheBytesInTheCodePage) {
    struct Case {
        const char* text;
        int codePage;
        const char* decoded;
    } cases[] = {
        {"pageId", 65001, "pageId"},
        {"a+b%41%2b%25", 65001, "a bA+%"},
        {"100%", 65001, "100%"},
        {"%zz%4", 65001, "%zz%4"},
        {"caf%C3%A9", 65001, "caf\u00E9"},
        {"caf%C3", 65001, "caf?"},
        {"caf\xC3\xA9", 65001, "caf\u00E9"},
        {"caf%E9", 1252, "caf\u00E9"},
        {"a+b%41", 1252, "a bA"},
        {"", 65001, ""},
    };
    // The result is UTF-8 whatever the code page: %E9 under 1252 gives the bytes C3 A9. A percent
    // sign without two hex digits after it stays as text.
    for (const auto& c : cases) EXPECT_EQ(urlDecode(c.text, c.codePage), c.decoded) << c.text << " in " << c.codePage;
}

TEST(Server, MapPathStaysBelowTheRoot) {
    // The second argument is the running page; relative paths start from its folder,
    // /vorpix/admin.
    MemoryServer s("/srv/site/wwwroot", "/vorpix/admin/page.asp");
    EXPECT_EQ(s.MapPath("/images/a.gif"), "/srv/site/wwwroot/images/a.gif");
    EXPECT_EQ(s.MapPath("\\docs\\b.pdf"), "/srv/site/wwwroot/docs/b.pdf");
    EXPECT_EQ(s.MapPath("logo.gif"), "/srv/site/wwwroot/vorpix/admin/logo.gif");
    // Two steps up from /vorpix/admin reach the root exactly, which is still allowed; the third
    // step below goes beyond it and raises.
    EXPECT_EQ(s.MapPath("../../x.txt"), "/srv/site/wwwroot/x.txt");
    EXPECT_EQ(s.MapPath("/"), "/srv/site/wwwroot");
    EXPECT_THROW(s.MapPath("../../../etc/passwd"), ComError);
    EXPECT_THROW(s.MapPath("/a/../../etc"), ComError);
}

namespace {
// The least an object needs to be created by name: typeName is the one member Dispatch leaves
// pure.
class Thing : public platform::com::Dispatch {
public:
    std::string typeName() const override { return "Thing"; }
};
}  // namespace

TEST(ObjectContext, BindsTheIntrinsicObjectsToTheThread) {
    EXPECT_EQ(GetObjectContext(), nullptr);
    platform::com::ObjectRegistry registry;
    registry.add("lib.Thing", [] { return std::make_shared<Thing>(); });
    auto session = std::make_shared<MemorySession>("id");
    auto response = std::make_shared<MemoryResponse>(session);
    // The server gets a plain pointer to the registry, which is declared earlier and so outlives
    // it.
    auto server = std::make_shared<MemoryServer>("/srv", "/", &registry);
    auto context = std::make_shared<ObjectContext>(session, std::make_shared<MemoryApplication>(),
                                                   std::make_shared<MemoryRequest>(RequestData{}), response, server);
    {
        // The binding lasts as long as this Scope; the check after the block finds none again.
        ObjectContext::Scope scope(context);
        auto bound = GetObjectContext();
        ASSERT_EQ(bound, context);
        EXPECT_EQ(bound->Item("session").asObject(), session);
        EXPECT_EQ(bound->Item("RESPONSE").typeName(), "IResponse");
        // An unknown name answers an Empty value instead of raising.
        EXPECT_TRUE(bound->Item("Other").isEmpty());
        EXPECT_EQ(bound->server()->CreateObject("LIB.THING")->typeName(), "Thing");
        EXPECT_THROW(bound->server()->CreateObject("lib.None"), ComError);
        std::thread other([] { EXPECT_EQ(GetObjectContext(), nullptr); });
        // Joined inside the block, so the other thread looks while this one is bound, which shows
        // that the binding belongs to one thread.
        other.join();
    }
    EXPECT_EQ(GetObjectContext(), nullptr);
}
