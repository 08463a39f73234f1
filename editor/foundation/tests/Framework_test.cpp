// Framework_test.cpp - the hub: its shared objects and view state, the events raised by name, the
// status refresh, the source view, forms, services through the hub and the tear-down.
#include <gtest/gtest.h>

#include "editor/control/DhtmlEdit.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/FrameworkForm.h"
#include "editor/foundation/ToolbarControl.h"
#include "editor/foundation/tests/RecordedLog.h"
#include "platform/com/ComError.h"
#include "platform/ui/Form.h"
#include "platform/ui/RichTextBox.h"
#include "richtext/ScrivaRTFCtl.h"

using namespace scrivane;

namespace {

using scrivane::testing::Log;

// Records every framework event as "<event>(<arguments>)".
struct EventLog {
    Log log;
    // The handlers hold a pointer to this log, so it must stay in place while the hub can still
    // raise events. The tests declare it after the hub and do not move it.
    explicit EventLog(CFramework& fw) {
        fw.NamedFeatureEvent.connect([this](const std::string& c, const std::string& e, std::string& d) {
            log.push_back("Named(" + c + "," + e + "," + d + ")");
        });
        fw.DocWash.connect([this](const std::string& c) { log.push_back("DocWash(" + c + ")"); });
        // This handler replaces the text and the insert handler below appends to it, so a test can
        // tell from the result which of the two ran.
        fw.DocWashString.connect([this](const std::string& c, std::string& d) {
            log.push_back("DocWashString(" + c + "," + d + ")");
            d = "washed";
        });
        fw.DocWashInsert.connect([this](const std::string& c, std::string& d) {
            log.push_back("DocWashInsert(" + c + "," + d + ")");
            d += "!";
        });
        fw.DocRestore.connect([this](const std::string& c) { log.push_back("DocRestore(" + c + ")"); });
        fw.TimersOff.connect([this](const std::string& c) { log.push_back("TimersOff(" + c + ")"); });
        fw.TimersOn.connect([this](const std::string& c) { log.push_back("TimersOn(" + c + ")"); });
        fw.ClientNotify.connect([this](const std::string& n, const std::string& t, std::int32_t d) {
            log.push_back("ClientNotify(" + n + "," + t + "," + std::to_string(d) + ")");
        });
    }
};

}  // namespace

TEST(Framework, StartsWysiwygWholeDocumentWithItsSharedObjectsAndNoSurface) {
    CFramework fw;
    EXPECT_TRUE(fw.IsStateWYSIWYG());
    EXPECT_TRUE(fw.IsStateWhole());
    EXPECT_FALSE(fw.IsStateBody());
    EXPECT_FALSE(fw.IsStateQuick());
    ASSERT_NE(fw.Config(), nullptr);
    ASSERT_NE(fw.Locale(), nullptr);
    ASSERT_NE(fw.Menus(), nullptr);
    // The store and the hub share one path qualifier.
    EXPECT_EQ(fw.Config()->Path().get(), fw.Path());
    // HasEditor only looks, while Editor creates the surface on its first call and returns the
    // same one afterwards. The order matters: asked after Editor, this check would fail.
    EXPECT_FALSE(fw.HasEditor());
    CDhtmlEdit* editor = fw.Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(fw.Editor(), editor);
}

// Quality 1 is WYSIWYG and 2 is quick; quantity 1 is body and 2 is whole. Other values set no
// flag, so the flags are not opposites: a false IsStateWYSIWYG does not imply IsStateQuick.
TEST(Framework, ViewStateFlagsFollowQualityAndQuantity) {
    struct Case {
        std::int32_t quality, quantity;
        bool wysiwyg, quick, body, whole;
    };
    const Case cases[] = {
        {1, 2, true, false, false, true},
        {2, 1, false, true, true, false},
        {4, 1, false, false, true, false},  // a cleaned source view is neither
        {0, 0, false, false, false, false},
    };
    CFramework fw;
    for (const auto& c : cases) {
        fw.ViewQuality(c.quality);
        fw.ViewQuantity(c.quantity);
        SCOPED_TRACE(std::to_string(c.quality) + "/" + std::to_string(c.quantity));
        EXPECT_EQ(fw.IsStateWYSIWYG(), c.wysiwyg);
        EXPECT_EQ(fw.IsStateQuick(), c.quick);
        EXPECT_EQ(fw.IsStateBody(), c.body);
        EXPECT_EQ(fw.IsStateWhole(), c.whole);
    }
    // The last case left both values at 0, so the 1 and 2 read below can only come from the reset.
    // The reset also arms the menus' one-time skip of a restore.
    fw.ResetInterface();
    EXPECT_EQ(fw.ViewQuality(), 1);
    EXPECT_EQ(fw.ViewQuantity(), 2);
    EXPECT_TRUE(fw.Menus()->SkipRestoreOnce);
}

// Names are case-sensitive, and one that matches no dedicated event is passed on through
// NamedFeatureEvent with its name as an argument. That is why "docwash" arrives there instead of
// at DocWash, and why even "NamedFeatureEvent" shows up as its own argument.
TEST(Framework, EventsRaisedByNameComparedExactly) {
    struct Case {
        std::string event;
        Log expected;
    };
    const Case cases[] = {
        {"DocWash", {"DocWash(Standard)"}},
        {"docwash", {"Named(Standard,docwash,data)"}},
        {"NamedFeatureEvent", {"Named(Standard,NamedFeatureEvent,data)"}},
        {"DocWashString", {"DocWashString(Standard,data)"}},
        {"DocWashInsert", {"DocWashInsert(Standard,data)"}},
        {"DocRestore", {"DocRestore(Standard)"}},
        {"TimersOff", {"TimersOff(Standard)"}},
        {"TimersOn", {"TimersOn(Standard)"}},
        // The calling feature is not passed on; data, text and number are.
        {"ClientNotify", {"ClientNotify(data,T,1)"}},
        {"Whatever", {"Named(Standard,Whatever,data)"}},
    };
    for (const auto& c : cases) {
        // A fresh hub and log for each case, so the comparison also proves that no second event
        // was raised.
        CFramework fw;
        EventLog events(fw);
        // A variable and not a literal, because listeners may write to the text.
        std::string data = "data";
        fw.RaiseFeatureEvent("Standard", c.event, data, "T", 1);
        EXPECT_EQ(events.log, c.expected) << c.event;
    }
}

TEST(Framework, ListenersRewriteTheCallersText) {
    CFramework fw;
    EventLog events(fw);
    std::string html = "<b>x</b>";
    // The text travels by reference through the event and back, so what the listener assigns is
    // what the caller reads afterwards.
    fw.RaiseFeatureEvent("Standard", "DocWashString", html);
    EXPECT_EQ(html, "washed");
    // The surface's face raises the same events.
    std::string insert = "<i>y</i>";
    // The order differs from the hub's own method: here the event name comes first and the feature
    // second, and the text goes in by pointer. Swapped names would end up in NamedFeatureEvent.
    fw.SurfaceFace().RaiseFeatureEvent("DocWashInsert", "Standard", &insert);
    EXPECT_EQ(insert, "<i>y</i>!");
}

TEST(Framework, ExecCommandCarriesTheThreeValuesUnchanged) {
    CFramework fw;
    Log seen;
    // The command name is not interpreted on the way; a single entry also shows that the event is
    // raised once.
    fw.ExecCommand.connect([&](const std::string& c, const std::string& t, std::int32_t n) {
        seen.push_back(c + "|" + t + "|" + std::to_string(n));
    });
    fw.RaiseExecCommand("cmdmfuimage", "a.gif", 7);
    EXPECT_EQ(seen, (Log{"cmdmfuimage|a.gif|7"}));
}

TEST(Framework, RefreshNeedsASurfaceAndDoesNotRunInsideItself) {
    CFramework fw;
    int refreshes = 0;
    // The listener asks for a refresh while one is running. Without the guard this would recurse
    // until the stack ran out; with it the count stays at 1.
    fw.StatusChanged.connect([&] {
        ++refreshes;
        fw.RefreshCommandStatus();  // returns at once
    });
    fw.RefreshCommandStatus();
    EXPECT_EQ(refreshes, 0);  // no editing surface yet
    // Called only for its side effect of creating the surface that a refresh requires.
    fw.Editor();
    fw.RefreshCommandStatus();
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(fw.Refreshing());
}

// The refresh guard must be released when a listener throws. If it stayed set, the second refresh
// would return at once and the count would remain 1. The exception itself still reaches the
// caller.
TEST(Framework, AFailingStatusListenerDoesNotStopLaterRefreshes) {
    CFramework fw;
    fw.Editor();
    bool fail = true;
    int refreshes = 0;
    fw.StatusChanged.connect([&] {
        // Counted before the throw, so the failed run is included: one failed and one good refresh
        // make 2.
        ++refreshes;
        if (fail) throw platform::com::ComError(5, "Invalid procedure call or argument");
    });
    EXPECT_THROW(fw.RefreshCommandStatus(), platform::com::ComError);
    fail = false;
    fw.RefreshCommandStatus();
    EXPECT_EQ(refreshes, 2);
}

TEST(Framework, SelectionBeforeAnySurfaceIsEmptyAndCreatesNone) {
    CFramework fw;
    EXPECT_EQ(fw.SelectionHTML(), "");
    // Checked through HasEditor because calling Editor here would create the very surface the test
    // says is absent.
    EXPECT_FALSE(fw.HasEditor());
}

TEST(Framework, SourceViewKeepsBothKindsAndRefusesOtherObjects) {
    CFramework fw;
    auto system = std::make_shared<platform::ui::RichTextBox>("rtf");
    auto own = std::make_shared<ScrivaRTFCtl>();
    fw.SourceView(system);
    EXPECT_EQ(fw.SourceView(), system);
    fw.SourceView(own);
    EXPECT_EQ(fw.SourceView(), own);
    // A label is neither of the two accepted text controls. The refusal comes before the stored
    // view is touched, so the previous one is still in place afterwards.
    EXPECT_THROW(fw.SourceView(std::make_shared<platform::ui::Label>("lbl")), platform::com::ComError);
    EXPECT_EQ(fw.SourceView(), own);
    fw.SourceView(nullptr);
    EXPECT_EQ(fw.SourceView(), nullptr);
    std::string text;
    // With no view set the text query reports failure through its result and does not throw.
    EXPECT_FALSE(fw.SourceViewText(text));
}

TEST(Framework, SelectionComesFromTheSourceViewOnlyOutsideWysiwyg) {
    CFramework fw;
    fw.Editor();
    auto system = std::make_shared<platform::ui::RichTextBox>("rtf");
    system->Text("<p>abc</p>");
    // The start is zero-based: "<p>" takes positions 0 to 2, so start 3 with length 3 covers
    // "abc".
    system->SelStart(3);
    system->SelLength(3);
    fw.SourceView(system);
    // Quality alone decides where the selection is read and written. The source view stays
    // attached throughout, and going back to 1 below takes it out of use.
    fw.ViewQuality(2);
    EXPECT_EQ(fw.SelectionHTML(), "abc");
    fw.ReplaceSelection("xyz");
    EXPECT_EQ(system->Text(), "<p>xyz</p>");
    fw.ViewQuality(1);
    // The surface has no component: its fragment is empty, not the source view's text.
    EXPECT_EQ(fw.SelectionHTML(), "");
    fw.ReplaceSelection("ignored");
    EXPECT_EQ(system->Text(), "<p>xyz</p>");
}

namespace {

class LocalizedForm : public platform::ui::Form, public IFrameworkForm {
public:
    // Must be set before the form is loaded, since both the load handler and Localize write
    // through it.
    Log* log = nullptr;
    LocalizedForm() {
        // Connected in the constructor so that the handler is in place before LoadForm triggers
        // the load.
        OnLoad.connect([this] { log->push_back("load"); });
    }
    void Localize(CFramework&) override { log->push_back("localize"); }
};

}  // namespace

TEST(Framework, LoadFormLoadsThenLocalizes) {
    CFramework fw;
    Log log;
    LocalizedForm form;
    form.log = &log;
    fw.LoadForm(form);
    // The order is part of the contract: a form's load handler has finished before Localize is
    // called.
    EXPECT_EQ(log, (Log{"load", "localize"}));
    platform::ui::Form plain;
    // A form without the framework interface is refused before it is loaded, so a rejected form is
    // left as it was.
    EXPECT_THROW(fw.LoadForm(plain), platform::com::ComError);
    EXPECT_FALSE(plain.Loaded());
}

namespace {

// Records what the hub passes at registration. The pointers belong to the hub and are only
// compared here, not followed, so they do no harm once the hub has been torn down.
class CArgsService : public CServiceBase {
public:
    CConfigStore* config = nullptr;
    CLocale* locale = nullptr;
    CPath* path = nullptr;
    bool unregistered = false;
    void Registration(CConfigStore* c, CLocale* l, CPath* p) override {
        config = c;
        locale = l;
        path = p;
    }
    void Unregistration() override { unregistered = true; }
};

}  // namespace

TEST(Framework, ServicesRegisterWithTheHubsObjectsAndLeaveAtTearDown) {
    CFramework fw;
    auto service = std::make_shared<CArgsService>();
    std::shared_ptr<IService> as = service;
    ASSERT_TRUE(fw.RegisterService(as, "", false));
    EXPECT_EQ(service->config, fw.Config());
    EXPECT_EQ(service->locale, fw.Locale());
    EXPECT_EQ(service->path, fw.Path());
    // Registered with an empty name, the service is found under its class name, and the lookup
    // ignores case.
    EXPECT_EQ(fw.ServiceClass("cargsservice"), service);
    fw.Terminate();
    // The test's own shared pointer keeps the service alive past the tear-down, so the flag can
    // still be read.
    EXPECT_TRUE(service->unregistered);
    EXPECT_EQ(fw.ServiceClass("CArgsService"), nullptr);
    // The tear-down is final: the same service is refused, and Editor returns null where it would
    // earlier have created a surface.
    EXPECT_FALSE(fw.RegisterService(as, "", false));
    EXPECT_EQ(fw.Config(), nullptr);
    EXPECT_EQ(fw.Editor(), nullptr);
    EXPECT_EQ(fw.Hostname(), "");
}

TEST(Framework, TheSurfaceFindsTheDomFilterByName) {
    CFramework fw;
    // Asked once before registration to show that a miss is not remembered: the same call finds
    // the filter as soon as it is registered.
    EXPECT_EQ(fw.SurfaceFace().DOMFilter(), nullptr);
    auto filter = std::make_shared<CDOMFilterService>();
    std::shared_ptr<IService> as = filter;
    ASSERT_TRUE(fw.RegisterService(as, "", true));
    EXPECT_EQ(fw.SurfaceFace().DOMFilter(), filter.get());
    // The lookup is separate for each kind of service, so a registered DOM filter does not answer
    // for the XML one.
    EXPECT_EQ(fw.SurfaceFace().XMLService(), nullptr);
}
