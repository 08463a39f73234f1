// FieldHelpers_test.cpp - the numeric text box and the combo box wrapper as dialogs bind them:
// the number rule with its limits and "%", the four ways of matching an entry, the hidden values,
// and the list read from the configuration.
#include <gtest/gtest.h>

#include "editor/commands/NumBox.h"
#include "editor/commands/OptionBox.h"
#include "editor/foundation/Framework.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/TextBox.h"

using namespace scrivane;
namespace ui = platform::ui;
using platform::com::Variant;

TEST(NumBox, TheTextBecomesANumberWithinTheLimits) {
    ui::Form form;
    auto& box = form.Add<ui::TextBox>("txtRows");
    CNumBox num;
    num.Init(box, 99);
    EXPECT_EQ(box.MaxLength(), 2);
    num.SetLimits(1, 99);
    struct Case {
        const char* typed;
        const char* shown;
    } cases[] = {{"0", "1"}, {"150", "99"}, {"-5", "5"}, {"12abc", "12"}, {" 7 ", "7"}, {"50%", "50%"},
                 {"2.5", "2.5"}, {"", ""}, {"x", "1"}};
    for (const auto& c : cases) {
        box.Text(c.typed);
        EXPECT_EQ(box.Text(), c.shown) << c.typed;
        num.Text(c.typed);
        EXPECT_EQ(num.Text(), c.shown) << c.typed;
    }
    EXPECT_EQ(num.Name(), "txtRows");
    // Without a maximum the largest single value bounds it, and the designed length stays.
    auto& free = form.Add<ui::TextBox>("txtWidth");
    free.MaxLength(6);
    CNumBox wide;
    wide.Init(free);
    EXPECT_EQ(free.MaxLength(), 6);
    free.Text("1e39");
    EXPECT_EQ(free.Text(), "3.402823E+38");
    // The user types into the box: each character is checked as it comes.
    free.Text("");
    free.SetFocus();
    free.UserType("4a0%");
    EXPECT_EQ(free.Text(), "40%");
    box.UserFocus();
    free.UserFocus();
    EXPECT_EQ(free.SelStart(), 0);
    EXPECT_EQ(free.SelLength(), 3);
}

TEST(OptionBox, EntriesAreMatchedByTheModeOfTheBox) {
    ui::Form form;
    auto& combo = form.Add<ui::ComboBox>("cboType");
    auto& label = form.Add<ui::Label>("lblType");
    COptionBox box;
    EXPECT_EQ(box.Text(), "");  // unbound
    box.Text("x");
    combo.Style(ui::ComboStyle::DropdownList);
    combo.AddItem("kept until bound");
    box.Init(combo, 0, &label);
    EXPECT_EQ(combo.ListCount(), 0);
    for (const char* e : {"(other)", "http://", "mailto:"}) box.AddListValue(e, Variant());
    box.Text("mailto:someone");
    EXPECT_EQ(box.ListIndex(), 2);
    EXPECT_EQ(box.Text(), "mailto:");
    box.Text("ftp://x");
    EXPECT_EQ(box.ListIndex(), 0);
    EXPECT_EQ(box.Text(), "");
    box.Visible(false);
    EXPECT_FALSE(label.Visible());

    COptionBox values;
    auto& align = form.Add<ui::ComboBox>("cboAlign");
    align.Style(ui::ComboStyle::DropdownList);
    values.Init(align, 3);
    values.AddListValue("", Variant(""));
    values.AddListValue("Left", Variant("left"));
    values.AddListValue("Centre", Variant("center"));
    values.AddListValue("Middle", Variant("center"));
    values.Text("CENTER");
    EXPECT_EQ(values.ListIndex(), 2);
    EXPECT_EQ(values.Text(), "center");

    COptionBox editable;
    auto& edit = form.Add<ui::ComboBox>("cboEdit");
    editable.Init(edit, 1);
    editable.AddListValue("x", Variant());
    editable.AddListValue("abc", Variant(std::int32_t(7)));
    EXPECT_EQ(edit.ItemData(1), 7);
    editable.Text("ab");
    EXPECT_EQ(editable.ListIndex(), 1);
    editable.Text("zz");
    EXPECT_EQ(editable.ListIndex(), -1);
    EXPECT_EQ(editable.Text(), "zz");
}

TEST(OptionBox, TheListComesFromTheConfiguredChoices) {
    CFramework fw;
    fw.Config()->OpenConfiguration(
        "<editor><features><table><selections name='align' visible='yes'>"
        "<listchoice value='Left'>Left</listchoice><other value='x'>skipped</other>"
        "<listchoice value='center' default='true'>Centre</listchoice><listchoice data='3.6' value='right'>Right</listchoice>"
        "</selections></table></features></editor>");
    ui::Form form;
    auto& combo = form.Add<ui::ComboBox>("cboAlign");
    combo.Style(ui::ComboStyle::DropdownList);
    COptionBox box;
    box.Init(combo, 3);
    CConfigStore& store = *fw.Config();
    store.Feature("table");
    ASSERT_TRUE(store.FindOptionEx("selections", "name", "align"));
    box.AddListChoices(&fw, "value");
    ASSERT_EQ(combo.ListCount(), 3);
    EXPECT_EQ(combo.List(1), "Centre");
    EXPECT_EQ(box.DefaultText(), "center");
    box.Text(box.DefaultText());
    EXPECT_EQ(box.ListIndex(), 1);
    EXPECT_EQ(box.Text(), "center");

    COptionBox numbers;
    auto& other = form.Add<ui::ComboBox>("cboData");
    numbers.Init(other, 0);
    store.Feature("table");
    ASSERT_TRUE(store.FindOptionEx("selections", "name", "align"));
    numbers.AddListChoices(&fw, "data");
    EXPECT_EQ(other.ItemData(2), 4);
    EXPECT_EQ(numbers.DefaultText(), "Centre");
}
