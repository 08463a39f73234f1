// ScrivaneStartup_test.cpp - the start-up handshake on the test clock: the "initialize" pulses
// until the page answers or the count runs out, "ready" raised once when configuration, editing
// component and pending document are ready, and a document set before ready inserted then.
#include <gtest/gtest.h>

#include "editor/control/tests/ScrivaneFixture.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"

using namespace scrivane;
using namespace scrivane::testing;

namespace {

// The ticks of "initialize" and the tick of "ready" (0 when none) as the page sees them.
struct Handshake {
    long initialize = 0;
    long ready = 0;
    long newLoad = 0;
};

Handshake Observe(ScrivanePage& page, int runMs) {
    Scrivane& c = *page.control;
    c.Show();
    Handshake h;
    page.control->onexeccommand.connect([&](const std::string& cmd, const std::string& text, std::int32_t data) {
        if (cmd == "ready") {
            EXPECT_EQ(text, "Content Ready");
            EXPECT_EQ(data, 0);
            h.ready = c.PulseCount();
        }
    });
    page.loop.Advance(platform::ui::Millis(runMs));
    h.initialize = page.count("initialize");
    h.newLoad = page.count("toolbarreset");
    return h;
}

}  // namespace

TEST(ScrivaneStartup, HandshakeTable) {
    struct Case {
        const char* name;
        bool pageAnswers;
        std::vector<std::pair<const char*, const char*>> client;
        long initialize;      // "initialize" events the page gets
        bool ready;           // "ready" raised (once)
        long readyNotBefore;  // the earliest tick of "ready"
    };
    const Case cases[] = {
        // A silent page: 19 pulses, then "ready" once the configuration (applied after 1000 ms)
        // and the document are in.
        {"silent page", false, {}, 19, true, 20},
        // A page that answers the first pulse: configuration 10 ms later, "ready" on a next tick.
        {"answering page", true, {}, 1, true, 2},
        {"pulsecount 5 at 200 ms", false, {{"pulsecount", "5"}, {"initpulsems", "200"}}, 4, true, 5},
        // Without the editing component no document completes: the handshake gives up at tick 40.
        {"no editing component", true, {{"dhtml", "0"}}, 1, false, 0},
        {"initsignals off", true, {{"initsignals", "0"}}, 0, false, 0},
        // A text is read for its leading number.
        {"leading number", false, {{"pulsecount", "7abc"}}, 6, true, 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ScrivanePage page(k.pageAnswers);
        for (auto& [value, text] : k.client) page.client(value, text);
        page.create();
        const Handshake h = Observe(page, 20000);
        EXPECT_EQ(h.initialize, k.initialize);
        EXPECT_EQ(page.count("ready"), k.ready ? 1 : 0);
        if (k.ready) {
            EXPECT_GE(h.ready, k.readyNotBefore);
        }
        EXPECT_EQ(page.control->ReadySignalled(), k.ready);
        // "toolbarreset"/"NewLoad" once per control, after the configuration is applied.
        EXPECT_EQ(h.newLoad, 1);
        EXPECT_FALSE(page.control->InitTimer()->Enabled());
    }
}

TEST(ScrivaneStartup, ACountStoredAsANumberCountsAsAbsent) {
    ScrivanePage page(false);
    page.env.registry->setDword(platform::win32::HKEY_LOCAL_MACHINE, kClientKey, "pulsecount", 5);
    page.create();
    page.control->Show();
    page.loop.Advance(platform::ui::Millis(5000));
    EXPECT_EQ(page.count("initialize"), 19);
}

TEST(ScrivaneStartup, AnAnswerShortensTheWaitForTheConfiguration) {
    ScrivanePage answering(true), silent(false);
    for (ScrivanePage* page : {&answering, &silent}) {
        page->create();
        page->control->Show();
    }
    answering.loop.Advance(platform::ui::Millis(200));
    silent.loop.Advance(platform::ui::Millis(200));
    EXPECT_TRUE(answering.control->ConfigApplied());
    EXPECT_FALSE(silent.control->ConfigApplied());
    silent.loop.Advance(platform::ui::Millis(900));
    EXPECT_TRUE(silent.control->ConfigApplied());
}

TEST(ScrivaneStartup, ADocumentSetBeforeReadyIsInsertedWhenReady) {
    ScrivanePage page(true);
    Scrivane& c = page.create();
    const std::string doc = "<html><head><title>T</title></head><body><p>Pending text</p></body></html>";
    c.setDocument("<p>first</p>");
    c.setDocument(doc);
    // Before start-up the page gets back exactly what it gave.
    EXPECT_EQ(c.getDocument(), doc);
    EXPECT_EQ(c.getBodyHTML(), doc);
    c.Show();
    bool insertedBeforeReady = false;
    c.onexeccommand.connect([&](const std::string& cmd, const std::string&, std::int32_t) {
        if (cmd == "ready") insertedBeforeReady = c.DocumentLoaded();
    });
    ASSERT_TRUE(page.run([&] { return c.ReadySignalled(); }));
    EXPECT_TRUE(insertedBeforeReady);
    auto dom = c.EditingHost()->Component()->DOM();
    EXPECT_EQ(dom->body()->innerText(), "Pending text");
    EXPECT_NE(c.getBodyHTML().find("Pending text"), std::string::npos);
    EXPECT_NE(c.getBodyHTML(), doc);
    EXPECT_FALSE(c.IsDirty());
    // After ready every document goes in at once.
    c.setDocument("<html><body><p>Second</p></body></html>");
    EXPECT_EQ(dom->body()->innerText(), "Second");
}

TEST(ScrivaneStartup, NotShownOrTooNarrowTheConfigurationWaits) {
    ScrivanePage page(false);
    // The handshake gives up later (tick 120), so its give-up does not count the configuration
    // as applied meanwhile.
    page.client("pulsecount", "100");
    Scrivane& c = page.create();
    c.Move(0, 0, 30, 6000);
    c.Show();
    page.loop.Advance(platform::ui::Millis(4500));
    EXPECT_EQ(c.ToolbarControl(), nullptr);
    EXPECT_FALSE(c.ConfigApplied());
    EXPECT_TRUE(c.DefaultToolbarTimer()->Enabled());
    c.Move(0, 0, 9000, 6000);
    page.loop.Advance(platform::ui::Millis(1000));
    EXPECT_NE(c.ToolbarControl(), nullptr);
    EXPECT_TRUE(c.ConfigApplied());
}

TEST(ScrivaneStartup, ACommandBeforeTheFeaturesExistIsDropped) {
    ScrivanePage page(false);
    Scrivane& c = page.create();
    // Not shown: nothing is routed, not even "ready".
    EXPECT_EQ(c.ExecCommand("ready", "", 0), 0);
    c.Show();
    page.loop.Advance(platform::ui::Millis(100));
    EXPECT_FALSE(c.ConfigApplied());
}

TEST(ScrivaneEvents, KeysDoubleClicksAndTearDown) {
    ScrivanePage page(true);
    Scrivane& c = page.ready("<html><body><p>Text <img src=\"a.gif\"> and <span>span</span></p></body></html>");
    auto component = c.EditingHost()->Component();
    // Ctrl+Tab tells the page to move the focus on; Ctrl+Alt+H does nothing.
    page.raised.clear();
    component->pressKey({.keyCode = 9, .ctrlKey = true});
    component->pressKey({.keyCode = 72, .altKey = true, .ctrlKey = true});
    ASSERT_EQ(page.commands(), std::vector<std::string>{"blur"});
    // A double click on a picture names the picture; on a SPAN without a custom tag nothing.
    std::vector<std::string> clicked;
    c.ondblclickelement.connect([&](const platform::dom::ElementPtr& e) { clicked.push_back(e->tagName()); });
    auto dom = component->DOM();
    component->click(dom->getElementsByTagName("span").front(), true);
    component->click(dom->getElementsByTagName("img").front(), true);
    EXPECT_EQ(clicked, std::vector<std::string>{"IMG"});
    // A command no feature claims reaches the page unchanged; the control's own are consumed.
    page.raised.clear();
    EXPECT_EQ(c.ExecCommand("cmdnosuch", "t", 7), 0);
    EXPECT_EQ(c.ExecCommand("__cmdbold", "", 0), -1);
    ASSERT_EQ(page.raised.size(), 1u);
    EXPECT_EQ(page.raised[0].cmd, "cmdnosuch");
    EXPECT_EQ(page.raised[0].text, "t");
    EXPECT_EQ(page.raised[0].data, 7);
    // "terminate" with a force removes the hosted controls; afterwards every member is inert.
    EXPECT_EQ(c.ExecCommand("terminate", "", 1), 0);
    EXPECT_FALSE(c.Initialized());
    EXPECT_EQ(page.host->Find("mytoolbarctl1"), nullptr);
    EXPECT_EQ(page.host->Find("mydhtmlctl1"), nullptr);
    EXPECT_EQ(c.ExecCommand("cmdbold", "", 0), 0);
    c.Show();
    EXPECT_FALSE(c.InitTimer()->Enabled());
}

TEST(ScrivaneEvents, AConfigurationThatCannotBeOpenedFallsBackToTheBuiltInOne) {
    ScrivanePage page(true);
    platform::ui::PropertyBag bag;
    bag.WriteProperty("Config", std::string(VORPIX_TEST_DATA) + "/no-such-file.xml");
    Scrivane& c = page.create(&bag);
    c.Show();
    ASSERT_TRUE(page.run([&] { return c.ReadySignalled(); }));
    // Reported once by the configuration step; the custom-tag set-up that opens it again is not
    // part of this control, so there is no second box.
    ASSERT_GE(page.prompt->shown().size(), 1u);
    EXPECT_EQ(page.prompt->shown()[0].title, "Error");
    EXPECT_EQ(page.prompt->shown()[0].style, 48 | 4096);
    // The built-in configuration's toolbar.
    EXPECT_TRUE(c.ToolbarControl()->Engine()->findTool("cmdclientinstall"));
}

// The control's window destroyed before the control was ended (the page closed or replaced): the
// window hook ends it with the force that also takes its hosted controls off the form. With the
// client switch hook "0" nothing ends it then. Taken off the form, or with the form object going,
// the control leaves no hook.
TEST(ScrivaneTearDown, TheWindowsDestructionEndsTheControlThroughTheHook) {
    for (bool hook : {true, false}) {
        SCOPED_TRACE(hook ? "hooked" : "hook 0");
        ScrivanePage page(true);
        if (!hook) page.client("hook", "0");
        Scrivane& c = page.ready();
        ASSERT_TRUE(c.ReadySignalled());
        EXPECT_EQ(modTrapMsg::HookedCount(), hook ? 1 : 0);
        const WindowHandle window = c.Framework()->hWnd;
        ASSERT_TRUE(ThreadControlWindows().IsWindow(window));
        ThreadControlWindows().SendMessage(window, WM_DESTROY);
        EXPECT_EQ(c.Initialized(), !hook);
        EXPECT_EQ(page.form->Find("mytoolbarctl1") == nullptr, hook);
        EXPECT_EQ(modTrapMsg::HookedCount(), 0);
        page.form->Remove(c);
        EXPECT_FALSE(ThreadControlWindows().IsWindow(window));
    }
    // Ended first, the control leaves the hook at once.
    ScrivanePage page(true);
    Scrivane& c = page.ready();
    c.Terminate();
    EXPECT_EQ(modTrapMsg::HookedCount(), 0);
    ScrivanePage other(true);
    other.ready();
    EXPECT_EQ(modTrapMsg::HookedCount(), 1);
    other.form.reset();  // the form object goes: the control is let go of, unhooked
    EXPECT_EQ(modTrapMsg::HookedCount(), 0);
}

// The standard feature's switch defaultdivonenter sets the component's Enter to start a DIV after a
// heading's end; without it a P.
TEST(ScrivaneStartup, DefaultDivOnEnterMakesEnterStartADiv) {
    for (const char* config : {"editor.xml", "editor-divonenter.xml"}) {
        SCOPED_TRACE(config);
        const bool div = std::string(config) != "editor.xml";
        ScrivanePage page(true);
        Scrivane& c = page.ready("", config);
        ASSERT_TRUE(c.ReadySignalled());
        auto& component = *c.EditingHost()->Component();
        EXPECT_EQ(component.DivOnEnter(), div);
        component.setDocumentHTML("<html><body><h2>Title</h2></body></html>");
        auto& dom = *component.DOM();
        auto text = dom.body()->firstChild()->firstChild()->self();
        dom.selection().setRange({text, 5}, {text, 5});
        component.pressKey({13});
        component.typeText("x");
        EXPECT_EQ(dom.body()->innerHTML(), div ? "<H2>Title</H2><DIV>x</DIV>" : "<H2>Title</H2><P>x</P>");
    }
}
