// ScrivaRTFCtl_test.cpp - the rich-text control headless: members by name and by dispatch id,
// selection in multi-byte text, Find, lines, Locked, events by reference, the property bag.
#include <gtest/gtest.h>

#include "platform/com/ComError.h"
#include "platform/ui/MessageLoop.h"
#include "platform/vb/Conversions.h"
#include "richtext/ScrivaRTFCtl.h"

using namespace platform::ui;
using platform::com::Variant;
using scrivane::InvokeKind;
using scrivane::ScrivaRTFCtl;

namespace {

// Runs the rich-text control in a form on a test message loop and checks what a host would see.
// Each hosted test builds its own fixture, adds a control through the registered ProgID and then
// acts either as the host, through members, names and ids, or as the user, through the box's User
// calls. The fixture's members depend on their order, since the form is built from the loop and
// the container from the form. Notices gathers the names of changed properties in the order they
// arrive.
struct Hosted {
    TestMessageLoop loop;
    Form form{loop};
    ControlHost host{form};
    std::vector<std::string> notices;
    Hosted() {
        scrivane::registerRichText(host);
        host.OnPropertyChanged.connect([this](Control&, std::string_view p) { notices.emplace_back(p); });
    }
    ScrivaRTFCtl& add(PropertyBag* saved = nullptr) {
        // Without a bag the control starts as a new instance; with one it loads its properties
        // from it. The cast relies on the ProgID being registered with a factory that makes this
        // type.
        return static_cast<ScrivaRTFCtl&>(host.Add(scrivane::kRichTextProgId, "myrtfctl1", nullptr, saved));
    }
};

}  // namespace

TEST(ScrivaRTFCtl, ANewInstanceShowsItsFormText) {
    Hosted h;
    auto& c = h.add();
    EXPECT_EQ(c.Text(), "RichTextBox1\r\n");
    EXPECT_EQ(c.box()->Font()->name, "MS Sans Serif");
    EXPECT_EQ(c.box()->Font()->size, 8.5);
    // Compares shared pointers, so it checks that the control holds the container's own Font
    // object and not an equal copy. The box has a separate font.
    EXPECT_EQ(c.FontCopy(), h.host.Ambient().Font);
    c.Extender().Move(100, 200, 4000, 3000);
    EXPECT_EQ(c.box()->Left(), 0);
    EXPECT_EQ(c.box()->Top(), 0);
    EXPECT_EQ(c.box()->Width(), 4000);
    EXPECT_EQ(c.box()->Height(), 3000);
}

TEST(ScrivaRTFCtl, SelectionCountsCharactersOfMultiByteText) {
    Hosted h;
    auto& c = h.add();
    // Positions count Unicode characters; a line break (CR LF) counts two.
    c.Text("<p>Grüße</p>\r\n<b>€ x</b>");
    // The tag <p> takes positions 0 to 2, so the five letters of the word are 3 to 8, end
    // excluded, though two of them need more than one byte. The replacement is also five long, so
    // the later positions stay: CR and LF are 12 and 13, <b> is 14 to 16 and the euro sign is 17.
    c.SelStart(3);
    c.SelLength(5);
    EXPECT_EQ(c.SelText(), "Grüße");
    c.SelText("Hallo");
    EXPECT_EQ(c.Text(), "<p>Hallo</p>\r\n<b>€ x</b>");
    c.SelStart(17);
    c.SelLength(1);
    EXPECT_EQ(c.SelText(), "€");
    c.SelStart(1000);  // clamped to the end
    EXPECT_EQ(c.SelStart(), 24);
    EXPECT_EQ(h.notices, (std::vector<std::string>{"Text", "SelStart", "SelLength", "SelText", "SelStart",
                                                   "SelLength", "SelStart"}));
}

TEST(ScrivaRTFCtl, FindWithItsOptions) {
    Hosted h;
    auto& c = h.add();
    c.Text("Table table TABLE tables");
    struct Case {
        const char* what;
        Variant start, end, options;
        Variant found;
    } cases[] = {
        {"table", {}, {}, {}, Variant(std::int32_t(0))},                                  // case ignored
        {"table", {}, {}, Variant(std::int32_t(4)), Variant(std::int32_t(6))},             // match case
        {"table", Variant(std::int32_t(7)), {}, {}, Variant(std::int32_t(12))},
        {"table", Variant(std::int32_t(13)), {}, Variant(std::int32_t(2)), Variant(std::int32_t(-1))},  // whole word
        {"tables", {}, Variant(std::int32_t(20)), {}, Variant(std::int32_t(-1))},          // past the end
        {"chair", {}, {}, {}, Variant(std::int32_t(-1))},
        {"", {}, {}, {}, Variant(std::int32_t(-1))},
    };
    // The words start at 0, 6, 12 and 18. From 13 on only "tables" is left, so a whole-word search
    // for "table" fails; with an end of 20 the match from 18 to 24 does not fit.
    for (const auto& k : cases) {
        // A match gets selected, so the selection is reset to keep each row independent of the one
        // before.
        c.SelStart(0);
        c.SelLength(0);
        EXPECT_EQ(c.Find(k.what, k.start, k.end, k.options), k.found) << k.what;
    }
    // What is found is selected, unless told not to.
    c.SelStart(0);
    EXPECT_EQ(c.Find("TABLE", {}, {}, Variant(std::int32_t(4))), Variant(std::int32_t(12)));
    EXPECT_EQ(c.SelStart(), 12);
    EXPECT_EQ(c.SelLength(), 5);
    c.SelStart(0);
    EXPECT_EQ(c.Find("tables", {}, {}, Variant(std::int32_t(8))), Variant(std::int32_t(18)));
    EXPECT_EQ(c.SelStart(), 0);
}

TEST(ScrivaRTFCtl, LinesLockedAndKeysByReference) {
    Hosted h;
    auto& c = h.add();
    c.Text("one\r\ntwo\r\n\r\n" + std::string(5000, 'x'));
    // The first line holds positions 0 to 4 with its break and the second 5 to 9. The empty line
    // is just its break, 10 and 11, so the long line starts at 12. Positions outside the text
    // count as its nearest end.
    EXPECT_EQ(c.GetLineFromChar(0), 0);
    EXPECT_EQ(c.GetLineFromChar(5), 1);
    EXPECT_EQ(c.GetLineFromChar(11), 2);  // the empty line
    EXPECT_EQ(c.GetLineFromChar(12), 3);
    EXPECT_EQ(c.GetLineFromChar(4000), 3);  // a long line without a view wraps nowhere
    EXPECT_EQ(c.GetLineFromChar(-5), 0);
    EXPECT_EQ(c.GetLineFromChar(999999), 3);

    int changes = 0;
    c.Change.connect([&] { ++changes; });
    c.KeyPress.connect([](std::int16_t& key) {
        if (key == 'q') key = 0;  // the host cancels this key
    });
    std::vector<std::int16_t> ups;
    c.KeyUp.connect([&](std::int16_t& code, std::int16_t&) { ups.push_back(code); });
    c.Text("");
    // Emptying the text raises Change as well, so the count starts again here. Of the three keys
    // typed next, the cancelled q changes nothing, which leaves two changes.
    changes = 0;
    c.box()->UserType("aqb");
    EXPECT_EQ(c.Text(), "ab");
    EXPECT_EQ(changes, 2);  // once per change
    c.box()->UserKeyUp('B');
    EXPECT_EQ(ups, std::vector<std::int16_t>{'B'});

    c.Locked(true);
    c.box()->UserType("zz");
    EXPECT_EQ(c.Text(), "ab");
    EXPECT_EQ(changes, 2);
    c.Text("set in code");  // code still writes a locked box
    EXPECT_EQ(changes, 3);
}

TEST(ScrivaRTFCtl, PropertyBagRoundTrip) {
    Hosted h;
    auto& c = h.add();
    c.Text("<p>saved</p>");
    // No length is set, so the text is inserted at 3, right after <p>, and nothing is replaced.
    c.SelStart(3);
    c.SelText("set ");  // the copy is what a save writes, not the box's later selection
    c.SelStart(0);
    c.Locked(true);
    c.BackColorCopy(0x123456);
    c.hWnd(77);
    EXPECT_NE(c.hWnd(), 77);  // the box's own handle stays
    PropertyBag saved = h.host.Save(c);
    EXPECT_EQ(platform::vb::TextOf(saved.ReadProperty("SelText")), "set ");
    EXPECT_EQ(platform::vb::CLng(saved.ReadProperty("SelStart")), 0);
    EXPECT_EQ(platform::vb::CLng(saved.ReadProperty("hWnd")), 77);

    auto& loaded = static_cast<ScrivaRTFCtl&>(h.host.Add(scrivane::kRichTextProgId, "again", nullptr, &saved));
    EXPECT_EQ(loaded.Text(), "<p>set saved</p>");
    EXPECT_TRUE(loaded.Locked());
    EXPECT_FALSE(loaded.box()->Locked());  // only Text reaches the box on load
    // The new character lands in front, which shows that the box's caret is at the start after
    // loading and that the box takes typing.
    loaded.box()->UserType("!");
    EXPECT_EQ(loaded.Text(), "!<p>set saved</p>");
    EXPECT_EQ(loaded.BackColorCopy(), 0x123456);

    PropertyBag empty;
    auto& bare = static_cast<ScrivaRTFCtl&>(h.host.Add(scrivane::kRichTextProgId, "bare", nullptr, &empty));
    EXPECT_EQ(bare.Text(), "RichTextBox1");
}

TEST(ScrivaRTFCtl, MembersByNameAndDispatchId) {
    Hosted h;
    auto& c = h.add();
    auto object = c.Object();
    object->put("Text", Variant("<b>x</b>"));
    // The lower-case name must find the same member as "Text" in the line above.
    EXPECT_EQ(object->get("text"), Variant("<b>x</b>"));
    std::vector<Variant> on{Variant(true)};
    c.Invoke(0x68030008, InvokeKind::PropertyPut, on);  // Locked, as the editor sets it
    EXPECT_TRUE(c.box()->Locked());
    std::vector<Variant> none;
    c.Invoke(0x60030018, InvokeKind::Method, none);  // Refresh
    std::vector<Variant> find{Variant("x")};
    EXPECT_EQ(object->call("Find", find), Variant(std::int32_t(3)));
    std::vector<Variant> line{Variant(std::int32_t(2))};
    EXPECT_EQ(c.Invoke(0x60030017, InvokeKind::Method, line), Variant(std::int32_t(0)));
    struct Member {
        std::int32_t id;
        const char* name;
    } members[] = {{0x6803000e, "BackColor"}, {0x68030007, "SelStart"}, {0x68030002, "Text"}, {0x68030000, "SelColor"}};
    // The same member must give the same answer by raw id and by name, which ties the ids written
    // out here to the control's table.
    for (const auto& m : members) EXPECT_EQ(c.Invoke(m.id, InvokeKind::PropertyGet, none), object->get(m.name)) << m.name;
    EXPECT_THROW(c.Invoke(0x12345, InvokeKind::Method, none), platform::com::ComError);
    EXPECT_THROW(object->get("NoSuchMember"), platform::com::ComError);
}

TEST(ScrivaRTFCtl, TheBoxsClicksAreTheControlsAndTheFontIsSetByName) {
    Hosted h;
    auto& c = h.add();
    std::vector<std::string> events;
    c.Click.connect([&] { events.push_back("Click"); });
    c.DblClick.connect([&] { events.push_back("DblClick"); });
    c.box()->UserClick();
    c.box()->UserDblClick();
    EXPECT_EQ(events, (std::vector<std::string>{"Click", "DblClick"}));

    // The value the Font get answers sets it again, by name and by dispatch id.
    auto object = c.Object();
    Variant font = object->get("Font");
    ASSERT_TRUE(font.isArray());
    // This is a copy of the array, so the value in font stays as it was and can restore the first
    // font below.
    auto courier = font.asArray();
    courier[0] = Variant("Courier New");
    courier[1] = Variant(10.0);
    courier[2] = Variant(true);
    h.notices.clear();
    object->put("font", Variant(courier));
    EXPECT_EQ(c.FontCopy()->name, "Courier New");
    EXPECT_EQ(c.FontCopy()->size, 10.0);
    EXPECT_TRUE(c.FontCopy()->bold);
    EXPECT_EQ(h.notices, std::vector<std::string>{"Font"});
    std::vector<Variant> back{font};
    c.Invoke(0x6803000b, InvokeKind::PropertyPut, back);
    EXPECT_EQ(object->get("Font"), font);
    // Anything but a font is the host's type mismatch, and the font stays.
    for (const Variant& wrong : {Variant("Arial"), Variant(std::int32_t(3)), Variant()}) {
        // A put that does not throw must fail the test too, hence the explicit failure after it;
        // the catch alone would let it pass unnoticed.
        try {
            object->put("Font", wrong);
            ADD_FAILURE() << "a font set from " << platform::vb::CStr(wrong);
        } catch (const platform::com::ComError& e) {
            EXPECT_EQ(e.number(), 13);
        }
    }
    EXPECT_EQ(object->get("Font"), font);
}

TEST(ScrivaRTFCtl, BeforeItIsSitedTheCopiesAnswer) {
    ScrivaRTFCtl alone("loose");
    alone.InitProperties();
    // With no box the setter still stores its copy and the getter answers it; SelStart below
    // differs, as its copy waits for the box.
    alone.SelLength(4);
    alone.SelFontName("Courier");
    EXPECT_EQ(alone.SelLength(), 4);
    EXPECT_EQ(alone.SelFontName(), "Courier");
    alone.SelStart(9);
    EXPECT_EQ(alone.SelStart(), 0);  // the copy waits for a box that takes the value
    EXPECT_EQ(alone.Text(), "");
    EXPECT_EQ(alone.hWnd(), 0);
    EXPECT_EQ(alone.GetLineFromChar(3), 0);
    EXPECT_TRUE(alone.Find("x").isEmpty());
    auto object = alone.Object();
    {
        // Leaving the block destroys the control while its face is still held outside. The
        // destructor detaches the face, so the call after the block raises an error and does not
        // touch the dead control.
        ScrivaRTFCtl gone("gone");
        object = gone.Object();
    }
    EXPECT_THROW(object->get("Text"), platform::com::ComError);  // the face outlived its control
}
