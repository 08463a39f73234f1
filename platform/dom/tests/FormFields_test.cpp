// FormFields_test.cpp - what the user does in a form control of the page reaches its markup.
#include <gtest/gtest.h>

#include "platform/dom/Document.h"
#include "platform/dom/EditingComponent.h"
#include "platform/dom/Element.h"

using namespace platform::dom;

// Drives form controls as a user would and checks three results: the markup, one onfieldinput
// signal and the dirty flag. Each case loads its body into a new EditingComponent, finds the
// control by id and hands fieldInput the new state. No case sees what another changed.
TEST(FormFields, TheControlsMarkupTakesWhatTheUserDidAndTheDocumentCountsAsChanged) {
    const struct {
        const char* what;
        const char* body;
        const char* field;  // the id of the control changed
        // By position: the text, whether it is ticked, the chosen option's index. The index counts
        // through groups: 1 picks "b" although it is the first option inside its OPTGROUP. Cases
        // without a list pass -1.
        FieldState state;
        const char* after;
    } cases[] = {
        {"a text field", "<input id=f type=text value=\"old\">", "f", {"new \"one\"", false, -1},
         "<INPUT id=f type=text value='new \"one\"'>"},
        {"a box ticked", "<input id=f type=checkbox>", "f", {"", true, -1}, "<INPUT id=f type=checkbox checked>"},
        {"a box unticked", "<input id=f type=checkbox checked>", "f", {"", false, -1}, "<INPUT id=f type=checkbox>"},
        {"an option button of a group", "<input id=a type=radio name=g checked><input id=f type=radio name=g>", "f",
         {"", true, -1}, "<INPUT id=a type=radio name=g><INPUT id=f type=radio name=g checked>"},
        {"an option of a list, in a group", "<select id=f><option selected>a</option><optgroup><option>b</option></optgroup></select>",
         "f", {"", false, 1}, "<SELECT id=f><OPTION>a</OPTION><OPTGROUP><OPTION selected>b</OPTION></OPTGROUP></SELECT>"},
        {"a text area", "<textarea id=f>old</textarea>", "f", {"two\nlines", false, -1}, "<TEXTAREA id=f>two\nlines</TEXTAREA>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditingComponent component;
        component.setDocumentHTML(std::string("<html><body>") + c.body + "</body></html>");
        int heard = 0;
        // Connected after the load, so only what fieldInput causes is counted.
        component.onfieldinput.connect([&](const ElementPtr&) { ++heard; });
        ElementPtr field = component.DOM()->getElementById(c.field);
        ASSERT_TRUE(field);
        component.fieldInput(field, c.state);
        EXPECT_EQ(component.DOM()->body()->innerHTML(), c.after);
        // One signal per input, even for the option button, where two controls change: "a" loses
        // checked as "f" gains it.
        EXPECT_EQ(heard, 1);
        EXPECT_TRUE(component.IsDirty());
    }
}
