// NotificationMail_test.cpp - the documents of the two mails: ASCII only, what HTML or ASCII cannot
// carry of the database's texts as character references, the pieces in their order.
#include <gtest/gtest.h>

#include "platform/com/ComError.h"
#include "tools/mailing/NotificationMail.h"

using namespace tools::mailing;
using platform::com::Variant;

namespace {

// Pins the mail documents by comparing whole strings, so a change to markup, styles or the order
// of the pieces fails a test. The page helper fills one list entry, wrapping a double id in a
// Variant; the digest tests add such entries to two lists and pass both to digestDocument.
// Expected digests are assembled from a head, up to two sections and a tail, with database texts
// spelled out as encodeText would write them.
PendingPage page(double id, const char* node, const char* title) {
    PendingPage p;
    p.pageId = Variant(id);
    p.nodeId = node;
    p.title = title;
    return p;
}

}  // namespace

// Even plain letters become decimal references, one per UTF-16 unit. The emoji U+1F600 leaves
// 0xF600 after subtracting 0x10000, giving the units 0xD83D and 0xDE00, hence 55357 and 56832. The
// byte FF is not valid UTF-8 and yields the replacement character, 65533.
TEST(NotificationMail, EncodeText) {
    struct Case {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"", ""},
        {"abc", "&#97;&#98;&#99;"},
        {" ", "&#32;"},
        {"01.en (3)", "&#48;&#49;&#46;&#101;&#110;&#32;&#40;&#51;&#41;"},
        {"<a&b>", "&#60;&#97;&#38;&#98;&#62;"},
        {"\"q\" 'x'", "&#34;&#113;&#34;&#32;&#39;&#120;&#39;"},
        {"\t\r\n\x7f", "&#9;&#13;&#10;&#127;"},
        {"V\xC3\xB6 \xE2\x82\xAC", "&#86;&#246;&#32;&#8364;"},
        {"\xF0\x9F\x98\x80", "&#55357;&#56832;"},  // beyond 16 bits: two units
        {"\xFF", "&#65533;"},
    };
    for (const auto& c : cases) EXPECT_EQ(encodeText(c.text), c.encoded) << c.text;
}

TEST(NotificationMail, DigestDocument) {
    // One-letter texts keep the expected references short: P becomes &#80; and A becomes &#65;.
    DigestTexts texts{"P", "A", "s1", "s2"};
    PageList publish, approve;
    // With both lists empty the result is an empty string, without even the head.
    EXPECT_EQ(digestDocument(texts, publish, approve), "");

    approve.add(page(12, "01.en.01", "<b>"));
    const std::string head =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"><style type=\"text/css\">"
        ".title {height:23px; font-size:12px; font-family:Verdana,Arial,Helvetica; background-color:#ffffff; "
        "color:#222222; text-decoration:underline}"
        ".item {height:23px; font-size:12px; font-family:Verdana,Arial,Helvetica; background-color:#ffffff; "
        "color:#222222}"
        ".light {font-size:11px; font-family:Verdana,Arial,Helvetica; background-color:#ffffff; color:#888888}"
        ".small {font-size:10px; font-family:Verdana,Arial,Helvetica; background-color:#ffffff; color:#888888}"
        "</style></head><body>";
    // The title is markup on purpose and must arrive as references. The id, a double 12, is
    // written as plain digits without a decimal point.
    const std::string approveSection =
        "<span class=\"title\">&#65;</span><br>"
        "<span class=\"item\">&#60;&#98;&#62;&nbsp;<span class=\"light\">-&nbsp;&#48;&#49;&#46;&#101;&#110;&#46;&#48;&#49;"
        "&nbsp;(12)</span></span><br><br><br>";
    const std::string tail = "<span class=\"small\">&#115;&#49;<br>&#115;&#50;</span></body></html>";
    EXPECT_EQ(digestDocument(texts, publish, approve), head + approveSection + tail);

    // Added after the approve entry, yet its section comes first: the order is fixed by the
    // document. An empty title leaves nothing before the &nbsp;.
    publish.add(page(7, "02", ""));
    const std::string publishSection =
        "<span class=\"title\">&#80;</span><br>"
        "<span class=\"item\">&nbsp;<span class=\"light\">-&nbsp;&#48;&#50;&nbsp;(7)</span></span><br><br><br>";
    EXPECT_EQ(digestDocument(texts, publish, approve), head + publishSection + approveSection + tail);

    // A Null id must throw, not print as empty or 0.
    PageList withNull;
    PendingPage p = page(0, "01.en", "x");
    p.pageId = Variant(platform::com::Null);
    withNull.add(p);
    EXPECT_THROW(digestDocument(texts, withNull, approve), platform::com::ComError);
}

// Unlike the digest, letters stay readable here and only the markup characters become named
// entities.
TEST(NotificationMail, ErrorDocumentShowsTheDescriptionAsWritten) {
    EXPECT_EQ(errorDocument("Fehler", "550 <eve@example.com>: refused & gone"),
              "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"
              "<style type=\"text/css\">.text {height:23px; font-size:12px; font-family:Verdana,Arial,Helvetica; "
              "background-color:#ffffff; color:#222222}</style></head><body><span class=\"text\">Fehler : "
              "550 &lt;eve@example.com&gt;: refused &amp; gone</span>");
}

TEST(NotificationMail, AListHoldsAtMost32767Pages) {
    PageList list;
    for (std::size_t i = 0; i < PageList::kMaxEntries; ++i) list.add(page(1, "01.en", ""));
    // The refused add must leave the list as it was, which the size check after it confirms.
    EXPECT_THROW(list.add(page(1, "01.en", "")), platform::com::ComError);
    EXPECT_EQ(list.size(), PageList::kMaxEntries);
}
