// ScrivaneScript_test.cpp - every member of the script interface called by name, as a page's
// script calls it: on a ready control, on one not yet started and on one torn down.
#include <gtest/gtest.h>

#include "editor/control/tests/ScrivaneFixture.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"

using namespace scrivane;
using namespace scrivane::testing;
using platform::com::Variant;
using platform::com::VarType;

namespace {

const char* kScriptDoc = "<html><head><title>Doc</title><meta name=\"author\" content=\"Ann\"></head>"
                   "<body><p>Hello <b>world</b></p></body></html>";

// A result as the table writes it: (Empty), (Nothing), True/False, numbers, "text".
std::string Show(const Variant& v) {
    switch (v.type()) {
    case VarType::Empty: return "(Empty)";
    case VarType::Boolean: return v.asBool() ? "True" : "False";
    case VarType::Object: return v.asObject() ? "(Object)" : "(Nothing)";
    case VarType::String: return "\"" + v.asString() + "\"";
    default: return platform::vb::CStr(v);
    }
}

struct Call {
    const char* member;
    bool property;  // read as a property (get) rather than called
    std::vector<Variant> args;
    // The answer when ready, before start-up and after tear-down; "~x" means "holds x".
    const char* ready;
    const char* before;
    const char* after;
};

const Call kCalls[] = {
    {"XmlInfo", true, {}, "\"\"", "\"\"", "\"\""},
    {"XMLProcessor", false, {}, "(Nothing)", "(Nothing)", "(Nothing)"},
    {"isEditorReady", false, {}, "True", "False", "False"},
    // The name is trimmed: the one B of the body counts.
    {"TagCount", false, {"  b "}, "1", "0", "0"},
    {"IsTagApplied", false, {"b"}, "False", "False", "False"},
    {"EstimateContentSize", false, {"text"}, "11", "0", "0"},
    {"version", true, {}, "\"3,1,0,13\"", "\"3,1,0,13\"", "\"3,1,0,13\""},
    {"getDocument", false, {}, "~<B>world</B></P>", "\"<p>pending</p>\"", "~<b>world</b>"},
    {"getBodyHTML", false, {}, "~<P>Hello <B>world</B></P>", "\"<p>pending</p>\"", "~<head>"},
    {"getBodyText", false, {}, "\"Hello world\"", "\"\"", "\"\""},
    {"getSelectedHTML", false, {}, "\"\"", "\"\"", "\"\""},
    {"getSelectedText", false, {}, "\"\"", "\"\"", "\"\""},
    {"getProperty", false, {"Title"}, "\"Doc\"", "\"\"", "(Empty)"},
    {"getPropertyString", false, {"ReadOnly"}, "\"false\"", "\"false\"", "\"false\""},
    {"getPropertyInteger", false, {"readonly"}, "0", "0", "0"},
    {"getPropertyBoolean", false, {"IsDirty"}, "False", "False", "False"},
    {"getProperty", false, {"NoSuchProperty"}, "(Empty)", "(Empty)", "(Empty)"},
    {"BaseURL", true, {}, "\"\"", "\"\"", "\"\""},
    {"Menus", true, {}, "(Object)", "(Nothing)", "(Nothing)"},
    {"Toolbars", false, {}, "(Object)", "(Nothing)", "(Nothing)"},
    {"SrcPath", true, {}, "\"\"", "\"\"", "\"\""},
    {"Locale", true, {}, "\"\"", "\"\"", "\"\""},
    {"Name", true, {}, "\"\"", "\"\"", "\"\""},
    {"Config", true, {}, "~editor.xml", "~editor.xml", "\"\""},
    {"ExecCommand", false, {"cmdbold", "", 0}, "-1", "0", "0"},
    {"ExecCommand", false, {"  ready  ", "", 0}, "0", "0", "0"},
    {"ExecCommand", false, {"", "", 0}, "3", "0", "0"},
    {"CharSet", true, {}, "\"\"", "\"\"", "\"\""},
    {"Title", true, {}, "\"Doc\"", "\"\"", "\"\""},
    {"StyleSheet", true, {}, "\"\"", "\"\"", "\"\""},
    {"BodyStyle", true, {}, "\"\"", "\"\"", "\"\""},
    {"ReadOnly", true, {}, "False", "False", "False"},
    // getDocument and getBodyHTML above marked the document unmodified.
    {"IsDirty", true, {}, "False", "False", "False"},
    {"WDDX", true, {}, "\"\"", "\"\"", "\"\""},
    {"HideAboutButton", true, {}, "False", "False", "False"},
    {"addInlineStyle", false, {"P", "color:red"}, "\"\"", "\"\"", "\"\""},
    {"getHeadHTML", false, {}, "~<TITLE>Doc</TITLE>", "\"\"", "\"\""},
    {"populateTagsWithStyles", false, {}, "True", "False", "False"},
    // The sheet addInlineStyle made above, titled by its selector.
    {"getActiveStyleSheetTitles", false, {}, "\"P\"", "\"\"", "\"\""},
    {"getAttributeMeta", false, {"content"}, "\"Ann\"", "(Empty)", "(Empty)"},
    // A value that is no text is written as its text.
    {"setAttributeMeta", false, {"content", std::int16_t(5)}, "(Empty)", "(Empty)", "(Empty)"},
    {"getAttributeMeta", false, {"content"}, "\"5\"", "(Empty)", "(Empty)"},
    {"showStylesBySelectors", false, {}, "~cssText: P { COLOR: red }", "\"\"", "\"\""},
    {"PreventFocusCapture", false, {}, "(Empty)", "(Empty)", "(Empty)"},
    {"MediaFile", false, {}, "(Nothing)", "(Nothing)", "(Nothing)"},
    {"getRawDoc", false, {}, "\"This feature is disabled.\"", "\"\"", "\"\""},
    // Without a container page events wait for "ready".
    {"RaiseNewToolbarEvent", false, {false}, "True", "False", "True"},
    {"CurrentLocationChanged", false, {}, "True", "False", "False"},
    // The members without an answer last: they change the document or end the control.
    {"setDocument", false, {kScriptDoc}, "(Empty)", "(Empty)", "(Empty)"},
    {"pasteText", false, {"typed"}, "(Empty)", "(Empty)", "(Empty)"},
    {"pasteHTML", false, {"<i>it</i>"}, "(Empty)", "(Empty)", "(Empty)"},
    {"setProperty", false, {"Name", "page"}, "(Empty)", "(Empty)", "(Empty)"},
    {"disableStyleSheet", false, {"x", true}, "(Empty)", "(Empty)", "(Empty)"},
    {"disableAllStyleSheets", false, {}, "(Empty)", "(Empty)", "(Empty)"},
    {"setHeadHTML", false, {"<TITLE>New</TITLE>"}, "(Empty)", "(Empty)", "(Empty)"},
    {"setAttributeMeta", false, {"content", "Bob"}, "(Empty)", "(Empty)", "(Empty)"},
    {"clearStylesFromTags", false, {}, "(Empty)", "(Empty)", "(Empty)"},
    {"focus", false, {}, "(Empty)", "(Empty)", "(Empty)"},
    {"Clear", false, {}, "(Empty)", "(Empty)", "(Empty)"},
};

std::string Invoke(Scrivane& c, const Call& call) {
    try {
        auto object = c.Object();
        std::vector<Variant> args = call.args;
        return Show(call.property ? object->get(call.member) : object->call(call.member, args));
    } catch (const platform::com::ComError& e) {
        return "(error " + std::to_string(e.number()) + ")";
    }
}

void ExpectAnswer(const std::string& got, const char* expected) {
    if (expected[0] == '~')
        EXPECT_NE(got.find(expected + 1), std::string::npos) << got;
    else
        EXPECT_EQ(got, expected);
}

}  // namespace

TEST(ScrivaneScript, EveryMemberByNameReadyBeforeStartUpAndAfterTearDown) {
    for (int state = 0; state < 3; ++state) {
        ScrivanePage page(true);
        Scrivane* c = nullptr;
        if (state == 0) {
            c = &page.ready(kScriptDoc);
            ASSERT_TRUE(c->ReadySignalled());
        } else {
            platform::ui::PropertyBag bag;
            bag.WriteProperty("Config", std::string(VORPIX_TEST_DATA) + "/editor.xml");
            c = &page.create(&bag);
            c->setDocument(state == 1 ? "<p>pending</p>" : kScriptDoc);
            if (state == 2) {
                c->Show();
                page.run([&] { return c->ReadySignalled(); });
                c->Clear();
                ASSERT_FALSE(c->Initialized());
            }
        }
        for (const Call& call : kCalls) {
            SCOPED_TRACE(std::string(call.member) + " in state " + std::to_string(state));
            ExpectAnswer(Invoke(*c, call), state == 0 ? call.ready : state == 1 ? call.before : call.after);
        }
    }
}

TEST(ScrivaneScript, PropertiesByNameFollowTheirMembers) {
    ScrivanePage page(true);
    Scrivane& c = page.ready(kScriptDoc);
    c.setProperty("srcpath", Variant("C:\\editor\\files"));
    EXPECT_EQ(c.SrcPath(), "C:/editor/files");
    c.setProperty("IsDirty", Variant(true));  // read-only: nothing happens
    c.setProperty("ReadOnly", Variant(true));
    EXPECT_EQ(c.getPropertyString("ReadOnly"), "true");
    EXPECT_EQ(c.getPropertyInteger("ReadOnly"), 1);
    EXPECT_TRUE(c.EditingHost()->Component()->BrowseMode());
    // Every toolbar command is disabled with the document.
    EXPECT_TRUE(c.ToolbarControl()->CommandItem(Variant("cmdbold"))->CmdGray());
    // The menus object by name is the one script reaches as Menus and Toolbars: a command added
    // through it stands on the control's toolbar.
    EXPECT_EQ(c.getPropertyString("Menus"), "");
    Variant menus = c.getProperty("menus");
    ASSERT_EQ(menus.type(), VarType::Object);
    ASSERT_NE(menus.asObject(), nullptr);
    std::vector<Variant> none;
    EXPECT_EQ(c.Object()->call("Toolbars", none), menus);
    std::vector<Variant> add{"cmdscripted", "Scripted", "", "", 0, 0, "__SystemCommandBar__"};
    auto toolbar = c.ToolbarControl()->Toolbars(Variant(-1));
    ASSERT_NE(toolbar, nullptr);
    add[6] = Variant(toolbar->ToolbarName());
    Variant item = menus.asObject()->call("CommandAdd", add);
    ASSERT_EQ(item.type(), VarType::Object);
    ASSERT_NE(item.asObject(), nullptr);
    EXPECT_TRUE(c.ToolbarControl()->CommandItem(Variant("cmdscripted"))->IsValid());
    c.setProperty("Title", Variant("Renamed"));
    EXPECT_EQ(c.getProperty("Title"), Variant("Renamed"));
}
