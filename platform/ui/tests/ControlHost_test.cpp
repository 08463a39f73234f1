// ControlHost_test.cpp - hosted controls: the property bag, container events, ambient font and
// property-changed notices; the common dialog through its scripted chooser.
#include <gtest/gtest.h>

#include "platform/com/ComError.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/ControlHost.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/TextBox.h"

using namespace platform::ui;
using platform::com::Variant;

namespace {

// A wrapper control in the way the rich-text control wraps its box.
struct Wrapper : UserControl {
    using UserControl::UserControl;
    // Not owned here. Null until Sited runs; ReadProperties, WriteProperties and Resized use it
    // unchecked, so siting has to come first.
    TextBox* box = nullptr;
    std::vector<std::string> events;
    // Filled by InitProperties alone, so a control loaded from a bag leaves it null.
    std::shared_ptr<platform::ui::Font> font;
    bool locked = false;

    void Sited() override { box = &Constituent<TextBox>("RichTextBox1"); }
    void InitProperties() override {
        events.push_back("init");
        font = Ambient().Font;
    }
    void ReadProperties(PropertyBag& bag) override {
        events.push_back("read");
        // The default has to match the one in WriteProperties: a value equal to its default is
        // left out of the bag, and reading it back relies on this argument.
        box->Text(bag.ReadProperty("Text", "RichTextBox1").asString());
        locked = bag.ReadProperty("Locked", false).asBool();
    }
    void WriteProperties(PropertyBag& bag) override {
        bag.WriteProperty("Text", box->Text(), "RichTextBox1");
        bag.WriteProperty("Locked", locked, false);
    }
    void Resized() override { box->Move(0, 0, Width(), Height()); }
    void EnterFocus() override { events.push_back("enter"); }
    // The notice comes from the PropertyChanged call, not from the field. ReadProperties assigns
    // locked directly and so announces nothing.
    void SetLocked(bool on) {
        locked = on;
        PropertyChanged("Locked");
    }
};

}  // namespace

TEST(ControlHost, CreatesByProgIdAndRunsTheContainerEvents) {
    TestMessageLoop loop;
    Form form(loop);
    ControlHost host(form);
    host.Register("ScrivaRTF3.ScrivaRTFCtl", [](std::string name) { return std::make_shared<Wrapper>(name); });
    std::vector<std::string> notices;
    host.OnPropertyChanged.connect([&](Control& c, std::string_view p) { notices.push_back(c.Name() + ":" + std::string(p)); });

    // The ProgId is found whatever its case. The cast holds because the factory registered above
    // makes a Wrapper.
    auto& fresh = static_cast<Wrapper&>(host.Add("scrivartf3.scrivartfctl", "myrtfctl1"));
    EXPECT_EQ(fresh.events, std::vector<std::string>{"init"});
    EXPECT_EQ(fresh.font, host.Ambient().Font);
    // A constituent is found on the form under its wrapper's name, a dot and its own name, so two
    // wrappers can both hold a RichTextBox1.
    EXPECT_EQ(form.Find("myrtfctl1.RichTextBox1"), fresh.box);
    fresh.Extender().Move(0, 0, 3000, 2000);
    EXPECT_EQ(fresh.box->Width(), 3000);
    // Focusing the inner box counts as entering the wrapper around it.
    fresh.box->SetFocus();
    EXPECT_EQ(fresh.events.back(), "enter");

    fresh.box->Text("<p>x</p>");
    fresh.SetLocked(true);
    EXPECT_EQ(notices, std::vector<std::string>{"myrtfctl1:Locked"});
    PropertyBag saved = host.Save(fresh);
    // Both values differ from their defaults, so both are stored, in the order WriteProperties
    // wrote them.
    EXPECT_EQ(saved.Names(), (std::vector<std::string>{"Text", "Locked"}));

    // With a bag given, ReadProperties runs in place of InitProperties, hence a lone "read" in the
    // events.
    auto& loaded = static_cast<Wrapper&>(host.Add("ScrivaRTF3.ScrivaRTFCtl", "second", nullptr, &saved));
    EXPECT_EQ(loaded.events, std::vector<std::string>{"read"});
    EXPECT_EQ(loaded.box->Text(), "<p>x</p>");
    EXPECT_TRUE(loaded.locked);

    PropertyBag defaults;
    defaults.WriteProperty("Locked", false, false);  // a default value is not stored
    EXPECT_FALSE(defaults.Contains("locked"));
    EXPECT_EQ(defaults.ReadProperty("Text", "RichTextBox1").asString(), "RichTextBox1");

    // Removing the wrapper takes its box off the form too, so loaded is not used after this.
    host.Remove(loaded);
    EXPECT_EQ(form.Find("second.RichTextBox1"), nullptr);
    EXPECT_THROW(host.Add("No.Such", "x"), platform::com::ComError);
}

// The focus asked for a hosted control goes where its EnterFocus puts it, and stays there when
// the control is asked again while its box has the focus: the control itself takes no keys.
TEST(ControlHost, TheFocusOfAWrapperStaysOnItsBox) {
    struct Passing : Wrapper {
        using Wrapper::Wrapper;
        void EnterFocus() override { box->SetFocus(); }
    };
    TestMessageLoop loop;
    Form form(loop);
    ControlHost host(form);
    host.Register("Passing", [](std::string name) { return std::make_shared<Passing>(name); });
    auto& other = form.Add<TextBox>("txtOther");
    auto& wrapper = static_cast<Passing&>(host.Add("Passing", "myrtfctl1"));
    // Starting outside the wrapper makes the first request a real entry; the second then finds the
    // box already active.
    other.SetFocus();
    wrapper.Extender().SetFocus();
    EXPECT_EQ(form.ActiveControl(), wrapper.box);
    wrapper.Extender().SetFocus();
    EXPECT_EQ(form.ActiveControl(), wrapper.box);
    other.SetFocus();
    EXPECT_EQ(form.ActiveControl(), &other);
}

TEST(CommonDialog, ScriptedChoicesCancelAndDefaultExtension) {
    auto chooser = std::make_shared<ScriptedFileChooser>();
    CommonDialog dlg("StandardCommonDialog");
    dlg.Chooser(chooser);
    dlg.CancelError = true;
    dlg.DefaultExt = "htm";
    dlg.Filter = "All Files (*.*)|*.*|HTML Documents (*.htm*)|*.htm*";
    dlg.FilterIndex = 2;
    dlg.InitDir = "/srv/site";
    // Answers are used up in the order queued: this one by ShowSave, the cancel by the first
    // ShowOpen.
    chooser->answer("/srv/site/page", 2);
    chooser->cancel();
    EXPECT_TRUE(dlg.ShowSave());
    // The chosen name has no extension, so DefaultExt is added after a dot: "page" becomes
    // "page.htm".
    EXPECT_EQ(dlg.FileName, "/srv/site/page.htm");
    EXPECT_EQ(dlg.FileTitle, "page.htm");
    try {
        dlg.ShowOpen();
        FAIL() << "a cancel with CancelError raises";
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.number(), cdl::CancelErrorNumber);
    }
    EXPECT_EQ(dlg.FileName, "/srv/site/page.htm");  // kept on cancel
    // ASSERT stops the test here on a wrong count, since the next lines index into the list.
    ASSERT_EQ(chooser->shown().size(), 2u);
    EXPECT_EQ(chooser->shown()[1].kind, FileDialogRequest::Kind::Open);
    // Descriptions and patterns alternate between the bars, so four parts make two filters.
    EXPECT_EQ(splitFilter(chooser->shown()[0].filter).size(), 2u);
    dlg.CancelError = false;
    // No answer is left in the queue, which counts as a cancel; with CancelError off it is
    // returned as false instead of raised.
    EXPECT_FALSE(dlg.ShowOpen());
}
