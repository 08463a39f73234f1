// PropertyPage_test.cpp - the toolbar control's property page over the controls it is shown for,
// and the control's reference-count diagnostics.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/MessageLoop.h"
#include "platform/ui/Prompt.h"
#include "toolbar/ToolBarOptions.h"
#include "toolbar/ToolbarPropertyPage.h"
#include "toolbar/eToolbarCtl.h"

using namespace scrivane;
using platform::com::Variant;
namespace check = platform::ui::check;

namespace {

// A control as the page sees it: what is asked of it by name, in order.
class RecordingControl : public platform::com::Dispatch {
public:
    // Entries read "get NAME", "put NAME=True" or "call NAME/2", the number being the argument
    // count, so one comparison covers the kind, the name and the order.
    std::vector<std::string> asked;
    bool autoSize = false;

    std::string typeName() const override { return "RecordingControl"; }
    // The flag is the answer whatever name is asked for; a wrong name therefore shows up in the
    // log and not in the value.
    Variant get(std::string_view name) override {
        asked.push_back("get " + std::string(name));
        return Variant(autoSize);
    }
    void put(std::string_view name, const Variant& value) override {
        asked.push_back("put " + std::string(name) + "=" + (value.asBool() ? "True" : "False"));
        autoSize = value.asBool();
    }
    Variant call(std::string_view name, std::vector<Variant>& args) override {
        asked.push_back("call " + std::string(name) + "/" + std::to_string(args.size()));
        return Variant(std::int16_t(0));
    }
};

TEST(ToolbarPropertyPage, TheBoxShowsAndSetsTheFirstControlsAutoSize) {
    // The control is handed the address of the loop, so the loop is declared first and destroyed
    // last.
    platform::ui::TestMessageLoop loop;
    eToolbarCtl control("tb", &loop);
    control.ToolbarAdd("format", "Formatting", etbCaptionAlignNone, etbMenuStyleIcon, 0, etbLocationTop);
    ToolbarPropertyPage page;
    EXPECT_EQ(page.Caption(), "ToolbarPropertyPage");
    EXPECT_EQ(page.chkAutoSize.Caption(), "AutoSize");
    EXPECT_EQ(page.Customize.Caption(), "Customize");

    auto other = std::make_shared<RecordingControl>();
    // On comes before off, so the box has to be set and then cleared again; the loop leaves
    // AutoSize False, which the click below turns to True.
    for (const bool on : {true, false}) {
        control.AutoSize(on);
        page.SelectionChanged({control.Object(), other});
        EXPECT_EQ(page.chkAutoSize.Value(), on ? check::Checked : check::Unchecked) << on;
        EXPECT_FALSE(page.Changed()) << "showing the selection changes nothing";
    }
    page.chkAutoSize.UserClick();
    EXPECT_TRUE(page.Changed());
    EXPECT_FALSE(control.AutoSize()) << "nothing is set before the page is applied";
    page.ApplyChanges();
    EXPECT_TRUE(control.AutoSize());
    EXPECT_FALSE(page.Changed());
    EXPECT_TRUE(other->asked.empty()) << "only the first control is acted on";

    // The button asks the first control to customize, with no arguments.
    auto first = std::make_shared<RecordingControl>();
    first->autoSize = true;
    page.SelectionChanged({first, other});
    page.Customize.UserClick();
    // The log is compared whole: one read from SelectionChanged, then the call, so an extra read
    // or a put would fail here.
    EXPECT_EQ(first->asked, (std::vector<std::string>{"get AutoSize", "call UserCustomize/0"}));
    // The box was checked from first's True, so this click clears it and applying writes False.
    page.chkAutoSize.UserClick();
    page.ApplyChanges();
    EXPECT_EQ(first->asked.back(), "put AutoSize=False");

    // Shown for nothing: an unchecked box, and the controls act on nothing.
    page.SelectionChanged({});
    EXPECT_EQ(page.chkAutoSize.Value(), check::Unchecked);
    // With an empty selection there is no first element, so clicking and applying must get by
    // without one.
    page.chkAutoSize.UserClick();
    page.ApplyChanges();
    page.Customize.UserClick();
    EXPECT_TRUE(other->asked.empty());
}

TEST(ToolBarOptions, ReferenceCountAndItsMessage) {
    EXPECT_EQ(ToolBarOptions::ReferenceCount(nullptr), 0);
    auto object = std::make_shared<RecordingControl>();
    // The answer matches the owners held in this test: 1 for object alone, 2 once second shares
    // it.
    EXPECT_EQ(ToolBarOptions::ReferenceCount(object), 1);
    std::shared_ptr<platform::com::Dispatch> second = object;
    EXPECT_EQ(ToolBarOptions::ReferenceCount(object), 2);

    platform::ui::ScriptedPrompt prompt;
    platform::ui::TestMessageLoop loop;
    eToolbarCtl control("tb", &loop, {}, &prompt);
    // Both object and second are still alive here, hence the 2 in the message, which the prompt
    // records for shown() to give back.
    control.ShowReferenceCount(second);
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(prompt.shown()[0].prompt, "The reference count on the control is 2");
}

}  // namespace
