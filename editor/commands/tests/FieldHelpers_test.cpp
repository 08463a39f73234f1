// FieldHelpers_test.cpp - the dialog field helpers on a form of their own: the number box's rule,
// the option box's four compare modes and its configured choices, the colour field's two faces
// with its validation control and colour dialog, and an attribute bound to each kind of field.
#include <gtest/gtest.h>

#include "editor/commands/ColorBox.h"
#include "editor/commands/NumBox.h"
#include "editor/commands/OptionBox.h"
#include "editor/commands/VisualAttribute.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/Framework.h"
#include "platform/com/ComError.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/Form.h"
#include "platform/ui/MessageLoop.h"

namespace scrivane {
namespace {

namespace ui = platform::ui;
using platform::com::Variant;

struct Fields : ui::Form {
    ui::TextBox& txt = Add<ui::TextBox>("txtRows");
    ui::TextBox& other = Add<ui::TextBox>("txtOther");
    ui::ComboBox& list = Add<ui::ComboBox>("cboList");
    ui::ComboBox& edit = Add<ui::ComboBox>("cboEdit");
    ui::Label& label = Add<ui::Label>("lblList");
    ui::CheckBox& check = Add<ui::CheckBox>("chkNoWrap");
    ui::PictureBox& swatch = Add<ui::PictureBox>("picColor");
    ui::PictureBox& none = Add<ui::PictureBox>("picNone");
    Fields() {
        list.Style(ui::ComboStyle::DropdownList);
        swatch.Move(0, 0, 600, 360);
        swatch.BackColor(0x00FF00);
        none.Picture(std::make_shared<ui::Picture>(ui::Picture{"none.bmp", {}}));
    }
};

TEST(NumBox, TheTextIsBroughtIntoItsLimits) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    Fields f;
    CNumBox box;
    box.Init(f.txt);
    box.SetLimits(1, 99);
    for (const Case& c : {Case{"0", "1"}, Case{"150", "99"}, Case{"-5", "5"}, Case{"12abc", "12"}, Case{" 7 ", "7"},
                          Case{"50%", "50%"}, Case{"12.5", "12.5"}, Case{"abc", "1"}, Case{"", ""}, Case{"1e400", "99"}}) {
        SCOPED_TRACE(c.typed);
        box.Text(c.typed);
        EXPECT_EQ(box.Text(), c.shown);
        EXPECT_EQ(f.txt.Text(), c.shown);
    }
    // Typed one key at a time, as the user does: each change is ruled at once, the caret stays
    // at the end, and the length of the upper limit holds.
    f.txt.Text("");
    f.txt.SetFocus();
    f.txt.UserType("0");
    EXPECT_EQ(f.txt.Text(), "1");
    f.txt.UserType("50");
    EXPECT_EQ(f.txt.Text(), "15");
    // Taking the focus selects the whole text.
    f.other.SetFocus();
    f.txt.SetFocus();
    EXPECT_EQ(f.txt.SelStart(), 0);
    EXPECT_EQ(f.txt.SelLength(), 2);
    EXPECT_EQ(box.Name(), "txtRows");
}

TEST(NumBox, TheUpperLimitSetsTheLengthOfTheBox) {
    Fields f;
    f.txt.MaxLength(7);
    CNumBox box;
    box.Init(f.txt);
    EXPECT_EQ(f.txt.MaxLength(), 7);  // without a maximum as designed
    box.Text("1e39");
    EXPECT_EQ(box.Text(), "3.402823E+38");
    box.Init(f.txt, 999);
    EXPECT_EQ(f.txt.MaxLength(), 3);
    EXPECT_EQ(box.UpperLimit(), 999);
    EXPECT_EQ(box.LowerLimit(), 0);
    box.Init(f.txt, 9999);
    EXPECT_EQ(f.txt.MaxLength(), 4);
    box.SetLimits(1, 25);
    EXPECT_EQ(f.txt.MaxLength(), 2);
    // Unbound: nothing.
    CNumBox unbound;
    unbound.Text("5");
    EXPECT_EQ(unbound.Text(), "");
    EXPECT_EQ(unbound.Name(), "");
}

TEST(OptionBox, EachCompareModeChoosesItsEntry) {
    struct Case {
        int mode;
        bool dropDown;
        std::vector<const char*> entries;  // in mode 3 the values, with captions "c0", "c1", ...
        const char* text;
        int index;
        const char* readBack;
    };
    const Case cases[] = {
        {0, true, {"(other)", "http://", "mailto:"}, "mailto:someone", 2, "mailto:"},
        {0, true, {"(other)", "http://", "mailto:"}, "MAILTO:x", 2, "mailto:"},
        {0, true, {"(other)", "http://", "mailto:"}, "ftp://x", 0, ""},
        {0, true, {"(other)", "http://", "mailto:"}, "", 0, ""},
        {0, true, {}, "http://x", -1, ""},
        {1, false, {"x", "abc"}, "ab", 1, "abc"},
        {1, false, {"x", "abc"}, "zz", -1, "zz"},
        {2, true, {"", "Left", "Right"}, "right", 2, "Right"},
        {2, true, {"", "Left", "Right"}, "Rig", 0, ""},
        {3, true, {"", "left", "center"}, "CENTER", 2, "center"},
        {3, true, {"", "left", "left"}, "left", 1, "left"},  // a value stored twice: its first entry
        {3, false, {"_blank", "_self"}, "_TOP", -1, "_TOP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.text);
        Fields f;
        ui::ComboBox& combo = c.dropDown ? f.list : f.edit;
        COptionBox box;
        box.Init(combo, c.mode, &f.label);
        int n = 0;
        for (const char* e : c.entries) {
            if (c.mode == 3) box.AddListValue("c" + std::to_string(n++), Variant(e));
            else box.AddListValue(e, Variant(std::int32_t{7}));
        }
        box.Text(c.text);
        EXPECT_EQ(box.ListIndex(), c.index);
        EXPECT_EQ(box.Text(), c.readBack);
        if (c.mode != 3 && combo.ListCount() > 0) {
            EXPECT_EQ(combo.ItemData(0), 7);
        }
    }
}

TEST(OptionBox, ShowsAndEnablesItsLabelAndIsInertUnbound) {
    Fields f;
    COptionBox box;
    EXPECT_EQ(box.Text(), "");
    EXPECT_EQ(box.ListCount(), 0);
    EXPECT_FALSE(box.Visible());
    box.Text("x");
    box.AddListValue("x", Variant("y"));
    box.Init(f.list, 0, &f.label);
    box.Visible(false);
    box.Enabled(false);
    EXPECT_FALSE(f.list.Visible());
    EXPECT_FALSE(f.label.Visible());
    EXPECT_FALSE(f.label.Enabled());
    // A text value in modes 0-2 is not ItemData.
    box.AddListValue("one", Variant("5"));
    EXPECT_EQ(f.list.ItemData(0), 0);
    box.Clear();
    EXPECT_EQ(box.ListCount(), 0);
    EXPECT_EQ(box.Name(), "cboList");
}

constexpr const char* kChoices = R"(<config><features><standard>
  <command name="cmdx">
    <selections name="type" visible="false">
      <listchoice data="1" localeref="hypMail">mailto:</listchoice>
      <comment>not a choice</comment>
      <ListChoice>wrong case</ListChoice>
      <listchoice data="2.5" default="yes">news:</listchoice>
      <listchoice>http:</listchoice>
    </selections>
    <selections name="target" enabled="0">
      <listchoice value="_Blank" localeref="hypTargB">New Window</listchoice>
      <listchoice value="_self" default="true">Same Window</listchoice>
    </selections>
  </command>
</standard></features></config>)";

TEST(OptionBox, FillsItselfFromTheConfiguredChoices) {
    Fields f;
    CFramework fw;
    ASSERT_TRUE(fw.Config()->OpenConfiguration(kChoices));
    fw.Locale()->AddEntry("hypMail", "E-Mail:");
    fw.Locale()->AddEntry("hypTargB", "Neues Fenster");
    auto enter = [&](const char* name) {
        fw.Config()->Feature("standard");
        ConfigLevelRef command;
        EXPECT_TRUE(fw.Config()->EnterOptionEx(command, "command", "name", "cmdx"));
        EXPECT_TRUE(fw.Config()->FindOptionEx("selections", "name", name));
    };
    COptionBox type;
    type.Init(f.list, 0, &f.label);
    enter("type");
    type.AddListChoices(&fw, "DATA");
    ASSERT_EQ(f.list.ListCount(), 3);
    EXPECT_EQ(f.list.List(0), "E-Mail:");
    EXPECT_EQ(f.list.ItemData(0), 1);
    EXPECT_EQ(f.list.ItemData(1), 2);  // 2.5 rounds to even
    EXPECT_EQ(f.list.ItemData(2), 0);
    EXPECT_EQ(type.DefaultText(), "news:");
    EXPECT_FALSE(f.list.Visible());
    EXPECT_FALSE(f.label.Visible());
    EXPECT_TRUE(f.list.Enabled());

    COptionBox target;
    target.Init(f.edit, 3);
    enter("target");
    target.AddListChoices(&fw, "value");
    ASSERT_EQ(f.edit.ListCount(), 2);
    EXPECT_EQ(f.edit.List(0), "Neues Fenster");
    EXPECT_EQ(target.DefaultText(), "_self");
    EXPECT_FALSE(f.edit.Enabled());
    target.Text("_BLANK");
    EXPECT_EQ(target.ListIndex(), 0);
    EXPECT_EQ(target.Text(), "_blank");  // values come back as the store gives them, lower case
    // Without a framework nothing happens.
    target.AddListChoices(nullptr, "value");
    EXPECT_EQ(f.edit.ListCount(), 2);
}

TEST(ColorBox, TextsGiveColoursAndTheEmptyTextUnassigns) {
    struct Case {
        const char* text;
        const char* readBack;
    };
    Fields f;
    CColorBox box;
    box.Init(f.swatch);
    EXPECT_EQ(box.Text(), "#00FF00");  // the designed colour
    for (const Case& c : {Case{"Red", "#FF0000"}, Case{"fuchia", "#FF00FF"}, Case{"#ff0000", "#FF0000"},
                          Case{"#F00", "#000000"}, Case{"nonsense", "#000000"}}) {
        SCOPED_TRACE(c.text);
        box.Text(c.text);
        EXPECT_EQ(box.Text(), c.readBack);
    }
    // Without a validation control the last colour reads back after the empty text; the swatch
    // shows the no-colour symbol on button face.
    box.Text("#123456");
    box.Text("");
    EXPECT_EQ(box.Text(), "#123456");
    EXPECT_FALSE(box.ColourShown());
    EXPECT_EQ(f.swatch.BackColor(), ui::color::ButtonFace);
    ASSERT_EQ(f.swatch.Drawing().size(), 3u);
    const float h = f.swatch.ScaleHeight(), cx = f.swatch.ScaleWidth() / 2, d = 0.225f * h;
    EXPECT_EQ(f.swatch.Drawing()[0].kind, ui::Figure::Kind::Circle);
    EXPECT_FLOAT_EQ(f.swatch.Drawing()[0].r, 0.2f * h);
    EXPECT_FLOAT_EQ(f.swatch.Drawing()[1].x1, cx + d);
    EXPECT_FLOAT_EQ(f.swatch.Drawing()[2].x1, cx - d);
    box.Text("Blue");
    EXPECT_TRUE(f.swatch.Drawing().empty());
    EXPECT_EQ(f.swatch.BackColor(), 0xFF0000);
    // With the unassigned picture the swatch shows it instead of the symbol.
    CColorBox pictured;
    pictured.Init(f.swatch, &f.none);
    pictured.Text("");
    EXPECT_EQ(f.swatch.Picture(), f.none.Picture());
    EXPECT_TRUE(f.swatch.Drawing().empty());
    pictured.Text("Red");
    EXPECT_EQ(f.swatch.Picture(), nullptr);
}

TEST(ColorBox, TheValidationControlSaysWhetherAColourIsAssigned) {
    Fields f;
    CColorBox box;
    box.Init(f.swatch);
    box.AssignValidationObject(&f.check, Variant(std::int32_t{0}));  // assigned while unchecked
    box.Text("Red");
    EXPECT_EQ(f.check.Value(), 0);
    box.Text("");
    EXPECT_EQ(f.check.Value(), 1);
    EXPECT_EQ(box.Text(), "");
    // The user unticks the box: the stored colour comes back.
    f.check.UserClick();
    EXPECT_EQ(box.Text(), "#FF0000");
    EXPECT_EQ(f.swatch.BackColor(), 0x0000FF);
    f.check.UserClick();
    EXPECT_EQ(box.Text(), "");
    EXPECT_EQ(f.swatch.BackColor(), ui::color::ButtonFace);

    // A text box: assigned while it holds text; assigning fills an empty one with the valid value.
    box.AssignValidationObject(&f.other, Variant("yes"));
    box.Text("Blue");
    EXPECT_EQ(f.other.Text(), "yes");
    f.other.Text("");
    EXPECT_EQ(box.Text(), "");
    f.other.Text("x");
    EXPECT_EQ(box.Text(), "#0000FF");
    // Another kind of control is never read: always assigned.
    box.AssignValidationObject(&f.label, Variant(std::int32_t{1}));
    box.Text("");
    EXPECT_EQ(box.Text(), "#0000FF");
}

TEST(ColorBox, AClickOrTheSpaceKeyAsksTheColourDialog) {
    Fields f;
    ui::ScriptedColorChooser chooser;
    CColorBox box;
    box.Init(f.swatch);
    box.AssignValidationObject(&f.check, Variant(std::int32_t{1}));  // assigned while checked
    box.ColorDialog(&chooser, nullptr);
    box.Text("");
    chooser.answer(0x00A5FF);
    f.swatch.UserClick();
    EXPECT_EQ(box.Text(), "#FFA500");
    EXPECT_EQ(f.check.Value(), 1);
    chooser.cancel();
    f.swatch.UserKeyPress(32);
    EXPECT_EQ(chooser.shown().size(), 2u);
    EXPECT_EQ(box.Text(), "#FFA500");  // cancelled: nothing changes
    f.swatch.UserKeyPress('a');
    EXPECT_EQ(chooser.shown().size(), 2u);
    // The focus makes the swatch flat and keeps its colour.
    f.swatch.SetFocus();
    EXPECT_EQ(f.swatch.Appearance(), 0);
    f.other.SetFocus();
    EXPECT_EQ(f.swatch.Appearance(), 1);
    EXPECT_EQ(f.swatch.BackColor(), 0x00A5FF);
}

TEST(VisualAttribute, ABareAttributeInACheckBox) {
    struct Case {
        std::int32_t enabledValue;
        const char* value;
        int checkValue;
        const char* readBack;
    };
    for (const Case& c : {Case{1, "", 2, ""}, Case{1, "False", 0, "False"}, Case{1, "false", 1, "True"},
                          Case{1, "True", 1, "True"}, Case{0, "False", 1, "False"}, Case{0, "True", 0, "True"}}) {
        SCOPED_TRACE(std::to_string(c.enabledValue) + c.value);
        Fields f;
        CVisualAttribute attr;
        attr.Init(&f.check, "nowrap", c.value, false, c.enabledValue);
        EXPECT_EQ(f.check.Value(), c.checkValue);
        EXPECT_EQ(attr.Value(), c.readBack);
        EXPECT_EQ(attr.Attr().nodeValue(), c.readBack);
        EXPECT_EQ(attr.IsIndeterminate(), *c.readBack == '\0');
    }
}

TEST(VisualAttribute, AValuedAttributeInATextFieldAComboOrAHelper) {
    Fields f;
    CVisualAttribute width;
    width.Init(&f.txt, "width", "", true);
    EXPECT_TRUE(width.IsIndeterminate());
    f.txt.Text("50%");
    EXPECT_FALSE(width.IsIndeterminate());
    EXPECT_EQ(width.Attr().toHtml(), " width=\"50%\"");
    EXPECT_EQ(&width.Attr(), &width.Attr());
    width.IsIndeterminate(true);
    EXPECT_EQ(f.txt.Text(), "");
    EXPECT_TRUE(width.IsIndeterminate());
    f.txt.Text("");
    width.IsIndeterminate(false);
    EXPECT_FALSE(width.IsIndeterminate());
    EXPECT_EQ(width.Name(), "width");

    // A combo box is bound through an option box of its own (which empties it, so the dialog
    // fills it afterwards): entries beginning with the text.
    CVisualAttribute valign;
    valign.Init(&f.edit, "valign", "", true);
    f.edit.AddItem("");
    f.edit.AddItem("middle");
    f.edit.AddItem("bottom");
    valign.Value("mid");
    EXPECT_EQ(f.edit.ListIndex(), 1);
    EXPECT_EQ(valign.Value(), "middle");

    // A number box stands where a text box could.
    CNumBox rows;
    rows.Init(f.other, 99);
    CVisualAttribute border;
    border.Init(rows, "border", "150", true);
    EXPECT_EQ(border.Value(), "99");

    // A colour field.
    CColorBox colour;
    colour.Init(f.swatch);
    CVisualAttribute bg;
    bg.Init(colour, "bgcolor", "red", true);
    EXPECT_EQ(bg.Attr().nodeValue(), "#FF0000");
}

TEST(VisualAttribute, AValuedAttributeWithoutATextReportsAnObjectError) {
    Fields f;
    CVisualAttribute none;
    try {
        none.Init(nullptr, "width", "5", true);
        FAIL();
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.number(), platform::com::err::ObjectNotSet);
    }
    CVisualAttribute onCheck;
    try {
        onCheck.Init(&f.check, "width", "5", true);
        FAIL();
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.number(), platform::com::err::NotSupported);
    }
    // A bare attribute without a check box is simply not shown.
    CVisualAttribute bare;
    bare.Init(&f.txt, "nowrap", "True", false);
    EXPECT_EQ(bare.Value(), "");
}

}  // namespace
}  // namespace scrivane
