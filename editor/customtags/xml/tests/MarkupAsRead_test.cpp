// MarkupAsRead_test.cpp - an XML document written back: what the writer did not touch as it was
// read, the edited stretch as written.
#include <gtest/gtest.h>

#include "editor/customtags/xml/MarkupAsRead.h"

using scrivane::MarkupAsRead;

// Checks that a document written back keeps the layout it was read with wherever its markup is
// unchanged, and takes only the edited stretch from the written text. One read text is compared
// with several written versions, each with its exact expected result, so blanks, quotes and
// attribute order count as much as content. A last check covers an empty read text.
TEST(MarkupAsRead, TheUntouchedMarkupIsWrittenAsItWasRead) {
    // The two-space indent, the single quotes around the title's id and the final line break do
    // not occur in the written versions, so finding them in a result shows that the part came from
    // here.
    const std::string read =
        "<?xml version=\"1.0\"?>\n<article xmlns=\"urn:article\" lang=\"en\">\n  <title id='t'>Spring</title>\n"
        "  <para kind=\"a\">One &amp; two</para>\n  <para kind=\"b\">Three</para>\n</article>\n";
    // In the case with one text edited, both texts have 12 pieces: the first 3 and the last 8
    // match, so only the title's text is taken from the written side. With an element added, 8
    // pieces match at the start and 4 at the end, and the 3 new ones go between them with the read
    // indent around them. A changed attribute brings the whole written tag, including its
    // attribute order.
    const struct {
        const char* what;
        std::string written;
        std::string expected;
    } cases[] = {
        {"untouched, in the page's layout: attributes reordered, empty lines, no final line break",
         "<?xml version=\"1.0\"?>\r\n<article lang=\"en\" xmlns=\"urn:article\">\r\n<title id=\"t\">Spring</title>\r\n\r\n"
         "<para kind=\"a\">One &amp; two</para>\r\n\r\n<para kind=\"b\">Three</para>\r\n</article>",
         read},
        {"one text edited", "<?xml version=\"1.0\"?>\r\n<article lang=\"en\" xmlns=\"urn:article\">\r\n<title id=\"t\">Spring rain</title>\r\n\r\n"
         "<para kind=\"a\">One &amp; two</para>\r\n\r\n<para kind=\"b\">Three</para>\r\n</article>",
         "<?xml version=\"1.0\"?>\n<article xmlns=\"urn:article\" lang=\"en\">\n  <title id='t'>Spring rain</title>\n"
         "  <para kind=\"a\">One &amp; two</para>\n  <para kind=\"b\">Three</para>\n</article>\n"},
        {"an attribute's value changed", "<?xml version=\"1.0\"?>\n<article lang=\"de\" xmlns=\"urn:article\">\n<title id=\"t\">Spring</title>\n\n"
         "<para kind=\"a\">One &amp; two</para>\n\n<para kind=\"b\">Three</para>\n</article>",
         "<?xml version=\"1.0\"?>\n<article lang=\"de\" xmlns=\"urn:article\">\n  <title id='t'>Spring</title>\n"
         "  <para kind=\"a\">One &amp; two</para>\n  <para kind=\"b\">Three</para>\n</article>\n"},
        {"an element added between two", "<?xml version=\"1.0\"?>\n<article xmlns=\"urn:article\" lang=\"en\">\n<title id=\"t\">Spring</title>\n\n"
         "<para kind=\"a\">One &amp; two</para>\n\n<para kind=\"n\">New</para>\n\n<para kind=\"b\">Three</para>\n</article>",
         "<?xml version=\"1.0\"?>\n<article xmlns=\"urn:article\" lang=\"en\">\n  <title id='t'>Spring</title>\n"
         "  <para kind=\"a\">One &amp; two</para>\n  <para kind=\"n\">New</para>\n  <para kind=\"b\">Three</para>\n</article>\n"},
        {"an element taken out", "<?xml version=\"1.0\"?>\n<article xmlns=\"urn:article\" lang=\"en\">\n<title id=\"t\">Spring</title>\n\n"
         "<para kind=\"b\">Three</para>\n</article>",
         "<?xml version=\"1.0\"?>\n<article xmlns=\"urn:article\" lang=\"en\">\n  <title id='t'>Spring</title>\n"
         "  <para kind=\"b\">Three</para>\n</article>\n"},
        {"the last element's text edited", "<?xml version=\"1.0\"?>\n<article xmlns=\"urn:article\" lang=\"en\"><title id=\"t\">Spring</title>"
         "<para kind=\"a\">One &amp; two</para><para kind=\"b\">Three and four</para></article>",
         "<?xml version=\"1.0\"?>\n<article xmlns=\"urn:article\" lang=\"en\">\n  <title id='t'>Spring</title>\n"
         "  <para kind=\"a\">One &amp; two</para>\n  <para kind=\"b\">Three and four</para>\n</article>\n"},
        {"nothing the same but the prolog", "<?xml version=\"1.0\"?>\n<note>x</note>", "<?xml version=\"1.0\"?>\n<note>x</note>\n"},
    };
    for (const auto& c : cases) {
        // Adds the case's description to a failure message, since every case fails at the same
        // line.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MarkupAsRead(read, c.written), c.expected);
    }
    // Nothing read: the text written as it stands.
    EXPECT_EQ(MarkupAsRead("", "<a>x</a>"), "<a>x</a>");
}
