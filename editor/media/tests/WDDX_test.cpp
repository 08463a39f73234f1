// WDDX_test.cpp - the page's WDDX packet read into the picture, link and font lists: numbers
// rounded as the runtime rounds them, fields of unequal length, names matched exactly, and
// packets cut off or holding numbers beyond 32 bits.
#include <gtest/gtest.h>

#include "editor/foundation/EditorClasses.h"
#include "editor/media/CMediaUpload.h"
#include "editor/media/WDDX.h"
#include "platform/com/ComError.h"

using namespace scrivane;

namespace {

// The length is written as 0 whatever the items are, so every test built on this also checks that
// the reader counts the items themselves and not the attribute.
std::string field(const std::string& name, const std::string& items) {
    return "<field name='" + name + "'><array length='0'>" + items + "</array></field>";
}
std::string strings(std::initializer_list<const char*> values) {
    std::string s;
    for (const char* v : values) s += std::string("<string>") + v + "</string>";
    return s;
}
std::string packet(const std::string& fields) {
    return "<wddxPacket version='1.0'><header/><data><struct>" + fields + "</struct></data></wddxPacket>";
}

}  // namespace

// Halves go to the even neighbour: 12.5 gives 12, 13.5 gives 14 and -3.5 gives -4. Text after the
// leading digits is ignored, as in "7px", and text without a number counts as 0. The last row is
// the largest value that 32 bits hold.
TEST(WDDX, NumbersAreRoundedAsTheRuntimeRoundsThem) {
    struct Case {
        const char* text;
        std::int32_t value;
    } cases[] = {{"12.5", 12}, {"13.5", 14}, {"7px", 7}, {"abc", 0}, {"", 0}, {"-3.5", -4}, {" 40", 40}, {"2147483647", 2147483647}};
    for (const auto& c : cases) {
        modWDDX::ParseWDDX(packet(field("IMAGE_WIDTH", std::string("<number>") + c.text + "</number>")));
        // A width alone, even an empty one, is enough to make an entry. The count is asserted
        // first because the next line reads that entry; the list is indexed from 1.
        ASSERT_EQ(modWDDX::ImageCount(), 1) << c.text;
        EXPECT_EQ(modWDDX::ImageList()[1].width, c.value) << c.text;
    }
}

TEST(WDDX, EachFieldFillsItsEntriesInOrderAndUnknownFieldsAreSkipped) {
    // The longest field decides how many entries there are: three titles against two locations and
    // one height make three pictures. If "image_title" were matched without regard to case, its
    // text would show up among the titles.
    modWDDX::ParseWDDX(packet(field("IMAGE_TITLE", strings({"Sea", "Hills", "a &amp; b"})) +
                              field("image_title", strings({"lower case is another name"})) +
                              field("IMAGE_LOCATION", strings({"/i/sea.jpg", "/i/hills.jpg"})) +
                              "<field name=\"IMAGE_HEIGHT\"><number>5</number></field>" +
                              field("IMAGE_HEIGHT", "") + field("IMAGE_HEIGHT", "<number>80</number>") +
                              field("HYPERLINK_TITLE", strings({"Home"})) +
                              field("HYPERLINK_LOCATION", strings({"/index.html"})) +
                              field("FONT_FACE", strings({"Arial", "Verdana"})) + field("OTHER", strings({"x"}))));
    ASSERT_EQ(modWDDX::ImageCount(), 3);
    const auto& images = modWDDX::ImageList();
    EXPECT_EQ(images[1].title, "Sea");
    EXPECT_EQ(images[1].location, "/i/sea.jpg");
    EXPECT_EQ(images[1].height, 80);  // the field in double quotes and the empty one added nothing
    EXPECT_EQ(images[2].location, "/i/hills.jpg");
    EXPECT_EQ(images[3].title, "a & b");
    // The third picture has a title and nothing else. Fields that ran out before it leave an empty
    // text or 0, not the value of the entry before.
    EXPECT_EQ(images[3].location, "");
    EXPECT_EQ(images[3].width, 0);
    EXPECT_EQ(images[3].height, 0);
    ASSERT_EQ(modWDDX::HyperlinkCount(), 1);
    EXPECT_EQ(modWDDX::HyperlinkList()[1].location, "/index.html");
    EXPECT_EQ(modWDDX::FontFaceCount(), 2);

    // A second packet replaces everything: no links in it, no links afterwards.
    modWDDX::ParseWDDX(packet(field("IMAGE_TITLE", strings({"Only"}))));
    EXPECT_EQ(modWDDX::ImageCount(), 1);
    EXPECT_EQ(modWDDX::HyperlinkCount(), 0);
    EXPECT_EQ(modWDDX::FontFaceCount(), 0);
    // An empty packet is no error; it clears the lists like any other packet.
    modWDDX::ParseWDDX("");
    EXPECT_EQ(modWDDX::ImageCount(), 0);
}

TEST(WDDX, AMalformedPacketSaysWhatIsWrongAndKeepsWhatWasRead) {
    namespace err = platform::com::err;
    // The error is raised where reading stops, so the count says how far it came. In the 32-bit
    // case both titles were stored before the width failed, hence two pictures beside an error.
    struct Case {
        const char* what;
        std::string packet;
        std::int32_t images;
        std::int32_t error;  // 0: read without complaint
        const char* says;
    } cases[] = {
        {"no closing of the field start", "<field name='IMAGE_TITLE", 0, err::InvalidProcedureCall, "no \"'>\" closes the field name"},
        {"no end of the field", packet(field("IMAGE_TITLE", strings({"A"}))) + "<field name='IMAGE_LOCATION'><string>x", 1,
         err::InvalidProcedureCall, "no \"</field>\" ends the field IMAGE_LOCATION"},
        {"an item never closed", packet(field("IMAGE_TITLE", strings({"A"})) + "<field name='IMAGE_TITLE'><string>B</field>"), 1,
         err::InvalidProcedureCall, "no \"</string>\" closes an item of the field IMAGE_TITLE"},
        {"a number beyond 32 bits", packet(field("IMAGE_TITLE", strings({"A", "B"})) + field("IMAGE_WIDTH", "<number>9e99</number>")), 2,
         err::Overflow, "\"9e99\" in the field IMAGE_WIDTH is beyond the 32-bit range"},
        {"no field at all", "<wddxPacket><data/></wddxPacket>", 0, 0, ""},
    };
    for (const auto& c : cases) {
        // Stays 0 when nothing is thrown, which is how the row without fields is told from the
        // failing ones. That row follows one that left two pictures, so its count of 0 shows that
        // a packet without fields still clears the lists.
        std::int32_t raised = 0;
        try {
            modWDDX::ParseWDDX(c.packet);
        } catch (const platform::com::ComError& e) {
            raised = e.number();
            EXPECT_NE(e.description().find(c.says), std::string::npos) << c.what << ": " << e.description();
        }
        EXPECT_EQ(raised, c.error) << c.what;
        EXPECT_EQ(modWDDX::ImageCount(), c.images) << c.what;
        // With no pictures there is no entry 1 to read, so the title is checked only when
        // something was kept.
        if (c.images > 0) {
            EXPECT_EQ(modWDDX::ImageList()[1].title, "A") << c.what;
        }
    }
}

// A packet is XML: its writer writes "&", "<" and ">" as references, and its strings read back as
// the text that was written.
TEST(WDDX, StringItemsReadBackAsTheTextTheWriterWasGiven) {
    // The first text goes into the packet exactly as it stands, already with its references;
    // nothing in this test escapes it.
    struct Case {
        const char* written;
        const char* read;
    } cases[] = {
        {"Tom &amp; Jerry &lt;at&gt; sea", "Tom & Jerry <at> sea"},
        {"&quot;Quay&quot; &apos;n&apos; pier", "\"Quay\" 'n' pier"},
        {"Caf&#233; &#x2014; bar", "Caf\xC3\xA9 \xE2\x80\x94 bar"},
        {"&amp;lt; stays one step", "&lt; stays one step"},
        {"a lone & and &unknown; stay", "a lone & and &unknown; stay"},
        {"/images/01/a%20b.png?x=1&amp;y=2", "/images/01/a%20b.png?x=1&y=2"},
    };
    for (const auto& c : cases) {
        // Each reference is replaced once: "&amp;lt;" becomes "&lt;" and is not read again as "<".
        // The percent sign in "a%20b" is left alone, since that belongs to the address and not to
        // XML. The width reads as 1 because the number ends at the first character that is not a
        // digit.
        modWDDX::ParseWDDX(packet(field("IMAGE_TITLE", strings({c.written})) + field("HYPERLINK_LOCATION", strings({c.written})) +
                                  field("IMAGE_WIDTH", "<number>1&amp;2</number>")));
        ASSERT_EQ(modWDDX::ImageCount(), 1) << c.written;
        EXPECT_EQ(modWDDX::ImageList()[1].title, c.read);
        EXPECT_EQ(modWDDX::HyperlinkList()[1].location, c.read);
        EXPECT_EQ(modWDDX::ImageList()[1].width, 1);
    }
}

// The hyperlink dialog's quick links from the packet: a title without its location still counts.
TEST(WDDX, TheHyperlinkDialogIsOfferedThePacketsLinks) {
    CEditorClasses classes;
    registerMediaFeatures(classes);
    // Registering is what fills in this callback. It is asserted because calling an empty one
    // below would end the test with an exception.
    ASSERT_TRUE(classes.PageHyperlinks);
    // Parsed after registering, so the callback must look the links up when it is called. One that
    // kept the list from registration time would return nothing here.
    modWDDX::ParseWDDX(packet(field("HYPERLINK_TITLE", strings({"Home", "News"})) +
                              field("HYPERLINK_LOCATION", strings({"/index.html"}))));
    const auto links = classes.PageHyperlinks();
    ASSERT_EQ(links.size(), 2u);
    // This vector starts at 0, unlike the lists of modWDDX, which start at 1.
    EXPECT_EQ(links[0].title, "Home");
    EXPECT_EQ(links[0].location, "/index.html");
    EXPECT_EQ(links[1].title, "News");
    EXPECT_EQ(links[1].location, "");
    modWDDX::ParseWDDX("");
    EXPECT_TRUE(classes.PageHyperlinks().empty());
}
