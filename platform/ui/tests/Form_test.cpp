// Form_test.cpp - a form's life: Load, modal and modeless Show, refused unloads, control
// arrays, default and cancel buttons, key preview.
#include <gtest/gtest.h>

#include "platform/com/ComError.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Timer.h"

using namespace platform::ui;

namespace {

// Drives forms through simulated user input on a TestMessageLoop and checks the resulting state
// and events. Dialog is the shared fixture, with a text box, a default button, a cancel button and
// an array of three frames. Handlers capture locals of the test and record what fired, and the
// expectations then read those records. Work that has to happen during a modal Show is posted to
// the loop beforehand.
struct Dialog : Form {
    explicit Dialog(MessageLoop& loop) : Form(loop) {
        cmdOK.Default(true);
        cmdCancel.Cancel(true);
        for (int i = 0; i < 3; ++i) AddAt<Frame>("Frame", i);
    }
    // These initialisers run after the Form base is built and before the constructor body, so both
    // buttons are bound when the body sets them up.
    TextBox& txt = Add<TextBox>("txt");
    CommandButton& cmdOK = Add<CommandButton>("cmdOK");
    CommandButton& cmdCancel = Add<CommandButton>("cmdCancel");
};

}  // namespace

TEST(Form, ModalShowReturnsAfterHide) {
    TestMessageLoop loop;
    Dialog dlg(loop);
    int loads = 0;
    dlg.OnLoad.connect([&] { ++loads; });
    dlg.cmdOK.OnClick.connect([&] { dlg.Hide(); });
    // Queued before the modal Show, which does not return until the form is hidden, so the closure
    // runs inside that call.
    loop.Post([&] {
        EXPECT_TRUE(dlg.Visible());
        EXPECT_TRUE(dlg.IsModal());
        dlg.txt.UserKeyDown(key::Return);  // Enter presses the default button
    });
    dlg.Show(Modality::Modal);
    EXPECT_FALSE(dlg.Visible());
    EXPECT_TRUE(dlg.Loaded());
    EXPECT_FALSE(dlg.IsModal());
    // Hide left the form loaded, so this Show raises no second Load event and the count stays 1.
    dlg.Show();
    EXPECT_EQ(loads, 1);
    EXPECT_THROW(dlg.Show(Modality::Modal), platform::com::ComError);  // already shown
}

TEST(Form, QueryUnloadRefusalKeepsTheForm) {
    TestMessageLoop loop;
    Dialog dlg(loop);
    std::vector<std::int16_t> modes;
    bool refuse = true;
    dlg.OnQueryUnload.connect([&](std::int16_t& cancel, std::int16_t mode) {
        modes.push_back(mode);
        // Refuses only a close from the control menu, so the later Unload in code passes through
        // the same handler and succeeds.
        if (refuse && mode == unloadmode::FormControlMenu) cancel = 1;
    });
    dlg.Show();
    EXPECT_FALSE(dlg.UserClose());
    EXPECT_TRUE(dlg.Loaded());
    EXPECT_TRUE(dlg.Visible());
    EXPECT_TRUE(dlg.Unload());  // unloading in code is allowed
    EXPECT_FALSE(dlg.Loaded());
    EXPECT_FALSE(dlg.Visible());
    EXPECT_EQ(modes, (std::vector<std::int16_t>{unloadmode::FormControlMenu, unloadmode::FormCode}));
}

TEST(Form, ControlArraysFocusAndKeys) {
    TestMessageLoop loop;
    Dialog dlg(loop);
    // ASSERT rather than EXPECT, because the next line indexes element 2.
    ASSERT_EQ(dlg.ControlArray("Frame").size(), 3u);
    EXPECT_EQ(dlg.ControlArray("Frame")[2]->Index(), 2);
    EXPECT_EQ(&dlg.Get<TextBox>("txt"), &dlg.txt);
    EXPECT_EQ(dlg.Find("Frame"), nullptr);  // an array member needs its index

    int cancels = 0;
    dlg.cmdCancel.OnClick.connect([&] { ++cancels; });
    dlg.txt.UserKeyDown(key::Escape);
    EXPECT_EQ(cancels, 1);

    std::vector<std::int16_t> seen;
    dlg.KeyPreview(true);
    dlg.OnKeyPress.connect([&](std::int16_t& k) {
        seen.push_back(k);
        if (k == 'x') k = 0;  // the form cancels the key before the control sees it
    });
    // The handler sees a, x and b but zeroes the x, so three keys are recorded and two reach the
    // text.
    dlg.txt.UserType("axb");
    EXPECT_EQ(dlg.txt.Text(), "ab");
    EXPECT_EQ(seen.size(), 3u);

    dlg.txt.Enabled(false);
    EXPECT_THROW(dlg.txt.SetFocus(), platform::com::ComError);
    dlg.cmdOK.SetFocus();
    EXPECT_TRUE(dlg.cmdOK.HasFocus());
}

// Tab moves the focus in TabIndex order, not in the order the controls were added; a control
// without a TabIndex counts at its place, one that cannot take the focus is passed over.
TEST(Form, TabFollowsTabIndex) {
    TestMessageLoop loop;
    Form form(loop);
    auto& a = form.Add<TextBox>("txtA");
    auto& b = form.Add<TextBox>("txtB");
    auto& c = form.Add<TextBox>("txtC");
    auto& ok = form.Add<CommandButton>("cmdOK");
    auto& label = form.Add<Label>("lblNote");  // no TabIndex: its place, 4
    c.TabIndex(0), a.TabIndex(1), ok.TabIndex(2), b.TabIndex(3);
    form.Show();
    EXPECT_EQ(form.TabOrder(), (std::vector<Control*>{&c, &a, &ok, &b, &label}));
    // Collects the name of the active control after each Tab, or a dash when there is none.
    auto walk = [&](int steps, bool backwards) {
        std::vector<std::string> names;
        for (int i = 0; i < steps; ++i) {
            form.UserTab(backwards);
            names.push_back(form.ActiveControl() ? form.ActiveControl()->Name() : "-");
        }
        return names;
    };
    // The fifth step passes over the label and wraps to txtC.
    EXPECT_EQ(walk(5, false), (std::vector<std::string>{"txtC", "txtA", "cmdOK", "txtB", "txtC"}));
    // Starting on txtC, the first step back wraps to txtB, skipping the label again.
    EXPECT_EQ(walk(2, true), (std::vector<std::string>{"txtB", "cmdOK"}));
    a.Enabled(false);
    // Going back from cmdOK, the disabled txtA is skipped, which gives txtC and then the wrap to
    // txtB.
    EXPECT_EQ(walk(2, true), (std::vector<std::string>{"txtC", "txtB"}));
    for (Control* each : {static_cast<Control*>(&b), static_cast<Control*>(&c), static_cast<Control*>(&ok)})
        each->Enabled(false);
    // The label is the one control still enabled and it cannot take the focus, so UserTab reports
    // false.
    EXPECT_FALSE(form.UserTab());
}

TEST(GridLayout, RowsDoNotOverlapAndFieldsShareOneColumn) {
    Label a("a"), b("b"), wide("w");
    TextBox x("x"), y("y");
    GridLayout grid;
    grid.Row(a, x);
    grid.Row(b, y, 600);
    grid.Row(wide, 900);
    EXPECT_EQ(x.Left(), y.Left());
    EXPECT_GT(x.Left(), a.Left() + a.Width());
    EXPECT_GE(y.Top(), x.Top() + x.Height());
    EXPECT_GE(wide.Top(), y.Top() + y.Height());
    EXPECT_EQ(wide.Left() + wide.Width(), grid.Right());
    EXPECT_EQ(grid.Bottom(), wide.Top() + wide.Height() + 105);
}

TEST(Form, ControlsReportTheirWindowsDestroyedOnceChildrenFirst) {
    TestMessageLoop loop;
    // Declared outside the block so that it outlives the form, whose destruction still appends to
    // it.
    std::vector<std::string> log;
    {
        Dialog dlg(loop);
        Frame& box = dlg.Add<Frame>("box");
        TextBox& inner = dlg.Add<TextBox>("inner", &box);
        for (Control* c : {static_cast<Control*>(&dlg), static_cast<Control*>(&box), static_cast<Control*>(&inner),
                           static_cast<Control*>(&dlg.txt)})
            c->OnDestroy.connect([&log, name = c->Name().empty() ? std::string("form") : c->Name()] { log.push_back(name); });
        // Removing the frame destroys its child first, then the frame itself.
        dlg.Remove(box);
        EXPECT_EQ(log, (std::vector<std::string>{"inner", "box"}));
    }
    // The two controls already removed are not logged again when the form goes.
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "box", "txt", "form"}));
}
