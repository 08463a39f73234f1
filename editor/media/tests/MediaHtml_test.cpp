// MediaHtml_test.cpp - the media record written as a picture tag or a link and a picture tag read
// back: the round trip with its sizes, titles and further attributes, and the tag's quirks.
#include <gtest/gtest.h>

#include <memory>

#include "editor/media/CMediaFileInfo.h"

using namespace scrivane;

namespace {

// Makes a record of a file already on the web. With the HOST method and a base URL on the same
// host, its address is written from the root, so /i/a.gif stands in the tag where the location has
// scheme and host as well.
std::shared_ptr<CMediaFileInfo> webPicture(const std::string& location) {
    auto r = std::make_shared<CMediaFileInfo>();
    r->TransferMethod("FTP");
    r->BaseURL("http://www.site.com/pages/");
    r->ResolveMethod("HOST");
    r->SrcFileLocationName(location);
    return r;
}

}  // namespace

TEST(MediaHtml, APictureTagMakesTheRoundTripWithItsSizesAndFurtherAttributes) {
    // The starting location only has to be replaced: after the tag is read, the location is the
    // tag's own source.
    auto r = webPicture("http://www.site.com/x.gif");
    std::string tag =
        "<IMG src=\"http://www.site.com/images/a.gif\" alt=\"Caf&#233; &amp; more\" align=\"left\" width=\"50%\" "
        "height=\"80\" border=\"2\" hspace=\"4\" vspace=\"0\" style=\"height: 120px; color: red\" class=\"pic\" "
        "data-x='1 2' ID=\"p\">";
    r->UseHTMLString(tag);
    EXPECT_EQ(r->FileType(), "IMAGE");
    // One signed number holds both units: a percentage is stored as a negative value, so 50%
    // becomes -50 and is written back as "50%".
    EXPECT_EQ(r->ShowWidth(), -50);
    EXPECT_EQ(r->ShowHeight(), 120);  // the style's pixel height wins and moves into the tag
    EXPECT_EQ(r->BorderSize(), 2);
    EXPECT_EQ(r->HorizontalSpacing(), 4);
    EXPECT_EQ(r->VerticalSpacing(), 0);
    EXPECT_EQ(r->Alignment(), "left");
    EXPECT_EQ(r->FileTitle(), "Caf&#233; &amp; more");  // taken as written
    EXPECT_FALSE(r->IsLocal());
    EXPECT_EQ(r->SrcFileLocationName(), "http://www.site.com/images/a.gif");
    // Attributes without a field of their own are kept with their order, case and quotes, each
    // with a blank in front. The height is cut out of the style, since it now lives in the height
    // field and would otherwise be written twice.
    EXPECT_EQ(r->OtherAttributes(), " style=\" color: red\" class=\"pic\" data-x='1 2' ID=\"p\"");
    // The vspace of 0 is left out. Two blanks stand before style: one ends the hspace attribute
    // and one belongs to the kept attributes.
    EXPECT_EQ(r->RetrieveHTMLString(),
              "<img src=\"/images/a.gif\" border=\"2\" alt=\"Caf&#233; &amp; more\" align=\"left\" width=\"50%\" "
              "height=\"120\" hspace=\"4\"  style=\" color: red\" class=\"pic\" data-x='1 2' ID=\"p\">");
}

TEST(MediaHtml, WhatAPictureTagCarriesAndWhatItLeavesOut) {
    struct Case {
        const char* what;
        std::int16_t width, height, border;
        const char* align;
        const char* title;
        const char* html;
    } cases[] = {
        {"no size, no title", 0, 0, 0, "", "", "<img src=\"/i/a.gif\" border=\"0\" alt=\"\">"},
        {"align not set", 0, 0, 0, "Not set", "", "<img src=\"/i/a.gif\" border=\"0\" alt=\"\">"},
        {"percent width only", -50, 0, 0, "", "", "<img src=\"/i/a.gif\" border=\"0\" alt=\"\" width=\"50%\">"},
        {"pixel width only", 120, 0, 1, "right", "", "<img src=\"/i/a.gif\" border=\"1\" alt=\"\" align=\"right\" width=\"120\">"},
        {"a title with markup and accents", 0, 0, 0, "", "<b>Été \"x\"</b>",
         "<img src=\"/i/a.gif\" border=\"0\" alt=\"<b>&#201;t&#233; &#34;x&#34;<&#47;b>\">"},
        {"a character beyond 16 bits", 0, 0, 0, "", "a\xF0\x9F\x98\x80", "<img src=\"/i/a.gif\" border=\"0\" alt=\"a&#128512;\">"},
    };
    // Sizes of 0 and an alignment that is empty or "Not set" are left out, while border and alt
    // are written even when they are 0 or empty. In the title, accents, quotes and slashes become
    // numeric codes but "<" and ">" stay. The four bytes of the last title give one code, 128512,
    // not two halves.
    for (const auto& c : cases) {
        auto r = webPicture("http://www.site.com/i/a.gif");
        r->ShowWidth(c.width);
        r->ShowHeight(c.height);
        r->BorderSize(c.border);
        r->Alignment(c.align);
        r->FileTitle(c.title);
        EXPECT_EQ(r->RetrieveHTMLString(), c.html) << c.what;
    }
}

TEST(MediaHtml, OtherFilesBecomeLinksAndOddTextIsNoPicture) {
    // A type other than IMAGE is written as a link, with the encoded title as its text.
    auto video = webPicture("http://www.site.com/v/clip.mpg");
    video->FileType("VIDEO");
    video->FileTitle("A&B");
    EXPECT_EQ(video->RetrieveHTMLString(), "<a href=\"/v/clip.mpg\">A&#38;B</a>");

    auto empty = std::make_shared<CMediaFileInfo>();
    EXPECT_EQ(empty->RetrieveHTMLString(), "");

    // Spaces before the tag: classed as a picture, but the tag is looked for at the first position.
    auto r = webPicture("http://www.site.com/keep.gif");
    // The type and the border are set to values the tag does not have, to show how far reading
    // goes: the type changes to IMAGE, but border and file name stay as they were.
    r->FileType("AUDIO");
    r->BorderSize(3);
    std::string spaced = "  <img src=\"other.gif\">";
    r->UseHTMLString(spaced);
    EXPECT_EQ(r->FileType(), "IMAGE");
    EXPECT_EQ(r->BorderSize(), 3);
    EXPECT_EQ(r->FileProperName(), "keep.gif");

    std::string safe = "<img src=\"http://www.site.com/s.gif\" class=\"Safe Tag\" title=\"t\">";
    r->UseHTMLString(safe);
    // The class and title of a protected picture are not kept as further attributes, yet its
    // source is taken over, as the file name s.gif shows after the link has been ignored.
    EXPECT_EQ(r->OtherAttributes(), "");
    std::string link = "<a href=\"x.gif\">x</a>";
    r->UseHTMLString(link);
    EXPECT_EQ(r->FileProperName(), "s.gif");
    EXPECT_FALSE(CMediaFileInfo::IsMediaHTML("<p>"));
    EXPECT_TRUE(CMediaFileInfo::IsMediaHTML(" <img>"));
}

TEST(MediaHtml, FurtherAttributesAreReadByTheCharacterRules) {
    struct Case {
        const char* tag;
        const char* excluded;
        const char* other;
    } cases[] = {
        {"<img src=a.gif title = 'x y' onclick=\"go()\"/>", "src", " title='x y' onclick=\"go()\""},
        {"<img SRC=\"a.gif\" src=\"b.gif\" hidden>", "src", " SRC=\"a.gif\" hidden"},
        {"<img>", "src", ""},
        {"<img data-a=\"unclosed>", "", " data-a=\"unclosed"},
        {"<img a=1 b= c=3>", "", " a=1 b=c=3"},
    };
    // Excluded names are compared by exact case, so SRC stays while src goes. Blanks around "="
    // are skipped, which is why "b= c=3" gives b the value "c=3". An unclosed quote runs to the
    // end of the tag, without the final ">".
    for (const auto& c : cases) EXPECT_EQ(CMediaFileInfo::OtherTagAttributes(c.tag, c.excluded), c.other) << c.tag;
}
