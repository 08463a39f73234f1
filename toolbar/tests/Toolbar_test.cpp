// Toolbar_test.cpp - the toolbar control without a screen: its members by dispatch id, ready and
// not ready, busy; the events raised by clicks, picks and typing on the engine; popup choices
// reported by timer; customization saved and restored, damaged and foreign files refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/com/ComError.h"
#include "platform/ui/MessageLoop.h"
#include "platform/vb/Conversions.h"
#include "toolbar/eToolbarCtl.h"

using namespace scrivane;
using platform::com::Variant;
using platform::com::VarType;
namespace vb = platform::vb;
namespace fs = std::filesystem;

namespace {

// Every test gets a temporary folder of its own for the customization files.
class TempFolder {
public:
    // Points TEMP at a new folder for as long as the object lives, so the files a control saves
    // land where file() looks for them. The name joins the process id and a counter, so neither
    // two test processes running at once nor two tests in one process share a folder.
    TempFolder() {
        dir_ = fs::temp_directory_path() / ("toolbar_test_" + std::to_string(::getpid()) + "_" + std::to_string(++n_));
        fs::create_directories(dir_);
        // The old value is copied into old_ before setenv runs, because the pointer from getenv
        // may no longer be valid once the environment changes.
        const char* old = std::getenv("TEMP");
        if (old) old_ = old;
        // Tells an unset TEMP from an empty one: old_ is empty in both cases, but the destructor
        // must remove the variable in the first and set it to "" in the second.
        had_ = old != nullptr;
        ::setenv("TEMP", dir_.c_str(), 1);
    }
    // Puts the environment back first, then deletes the folder with whatever the test left in it.
    ~TempFolder() {
        if (had_)
            ::setenv("TEMP", old_.c_str(), 1);
        else
            ::unsetenv("TEMP");
        // The error_code overload keeps a failed removal from throwing, which would end the
        // program when it leaves a destructor.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path file(const std::string& name) const { return dir_ / name; }

private:
    fs::path dir_;
    std::string old_;
    bool had_ = false;
    // Shared by all objects of the process and raised before use, so the first folder ends in _1.
    // It is not synchronized: create these objects on one thread.
    static inline int n_ = 0;
};

// Binary mode keeps "\r\n" as written, which the exact comparisons of file contents need. A file
// that can't be opened gives "", the same as an empty one, so check existence separately where
// that matters.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The editor's usual bars: a formatting bar with a toggle, a list, a text box, a separator, a
// space and a command with a popup; a menu bar; a context popup.
void buildBars(eToolbarCtl& c) {
    // Other tests count on exactly this set: 2 bars, and 7 commands here plus 2 in the popup make
    // the CommandCount of 9. The order matters as well, since drags and walks address commands by
    // their place. Adding a command here means going through those numbers.
    c.ToolbarAdd("format", "Formatting", etbCaptionAlignBottom, etbMenuStyleIcon, etbMenuOptionNewRow | etbMenuOptionToolTips,
                 etbLocationTop);
    c.CommandAdd("cmdbold", "Bold", "Bold text", "BOLD", 0, etbStyleToggle, "format");
    c.CommandAdd("cmditalic", "Italic", "Italic text", "ITALIC", 0, etbStyleToggle, "format");
    c.CommandAdd("_SepBar_1", "", "", "", 0, etbStyleSeparator, "format");
    // The last argument comes back as MaxListboxWidth, 10 for this list.
    c.CommandAdd("cmdfontname", "Font", "Font name", "", 0, etbStyleListBox, "format", "", 10);
    c.CommandAdd("cmdfind", "Find", "Find text", "", 0, etbStyleTextEdit, "format");
    c.CommandAdd("_Space_1", "", "", "", 0, etbStylePlaceholder, "format");
    // Names its popup before that band exists; the next call creates it, and the name is what ties
    // the two together.
    c.CommandAdd("cmdtable", "Table", "Table menu", "TABLE", 0, etbStyleDefault, "format", "tablemenu");
    c.ToolbarAdd("tablemenu", "Table", etbCaptionAlignNone, etbMenuStylePopup, 0, etbLocationNone);
    c.CommandAdd("cmdinsrow", "Insert row", "", "INSROW", 0, etbStyleDefault, "tablemenu");
    c.CommandAdd("cmdcopy", "Copy", "", "COPY", 0, etbStyleDefault, "tablemenu");
    // Gives the list two entries: index 0, Arial, has data 7 and no command of its own; index 1,
    // Times, has data 8 and reports as cmdfonttimes. The event tests rely on that difference.
    auto fonts = c.CommandItem(Variant("cmdfontname"));
    fonts->AddItem("Arial", 7);
    fonts->AddItem("Times", 8, "cmdfonttimes");
}

// Turns the control's events into text, so that a test can compare names, arguments and order as
// one string. The connected handlers hold a pointer to this object: after watch it must not be
// moved, and it must be alive whenever the control raises an event.
struct Raised {
    std::vector<std::string> log;
    void watch(eToolbarCtl& c) {
        c.ToolbarCommand.connect([this](std::string& n, std::string& t, std::int32_t& d) {
            log.push_back("ToolbarCommand(" + n + "," + t + "," + std::to_string(d) + ")");
        });
        c.ToolbarTextChange.connect([this](std::string& n, std::string& t, std::int32_t& d) {
            log.push_back("ToolbarTextChange(" + n + "," + t + "," + std::to_string(d) + ")");
        });
        c.UserCustomizeRequest.connect([this](bool& a) { log.push_back(std::string("UserCustomizeRequest(") + (a ? "True" : "False") + ")"); });
        c.UserCustomizeAction.connect([this](std::int32_t& a, std::string& b, std::string& cmd) {
            log.push_back("UserCustomizeAction(" + std::to_string(a) + "," + b + "," + cmd + ")");
        });
        c.ToolbarSelected.connect([this](std::string& b) { log.push_back("ToolbarSelected(" + b + ")"); });
        c.Resize.connect([this] { log.push_back("Resize"); });
        c.Reset.connect([this] { log.push_back("Reset"); });
    }
    // Joins the entries with single blanks and empties the log, so the next call reports just what
    // was raised since this one. An empty string means that nothing was raised.
    std::string take() {
        std::string all;
        for (const auto& l : log) all += (all.empty() ? "" : " ") + l;
        log.clear();
        return all;
    }
};

// A dump of the engine's bands and tools, to compare layouts.
std::string dump(BarEngine& e) {
    // Writes one line per band, as name[caption,kind,dockLine,v or h]: followed by its tools as
    // name(caption,kind,style,picture,item count). List entries are counted and not spelled out,
    // so two layouts that differ just in the text of an entry compare equal, and so do layouts
    // that differ in band width or offset.
    std::string out;
    for (const auto& b : e.bands()) {
        out += b->name + "[" + b->caption + "," + std::to_string(static_cast<int>(b->kind)) + "," +
               std::to_string(b->dockLine) + "," + (b->visible ? "v" : "h") + "]:";
        for (const auto& t : b->tools)
            out += " " + t->name + "(" + t->caption + "," + std::to_string(static_cast<int>(t->kind)) + "," +
                   std::to_string(t->style) + "," + t->picture[0] + "," + std::to_string(t->items.size()) + ")";
        out += "\n";
    }
    return out;
}

// Passed to a control as its engine factory; with the null it returns, the control stays
// uninitialized.
std::unique_ptr<BarEngine> noEngine() { return nullptr; }

}  // namespace

// ---- members by dispatch id

struct MemberCase {
    const char* name;
    // Members are reached by this number, the name above being just for the trace. A property's
    // get and put share one id, as AutoSize does with 0x68030002, and kind tells them apart.
    std::int32_t id;
    CallKind kind;
    // By position, as the member takes them; trailing arguments may be left out, as the CommandAdd
    // row does after the bar's name.
    std::vector<Variant> args;
    bool busy;        // sets IsBusy while it runs (seen through the engine's repaint)
    std::string ready;  // the result on a ready control with the usual bars, as text ("" for Empty)
};

// Runs each member on three controls: one with the usual bars, one that has no engine and one that
// was cleared. The first must give the tabled result and busy state, the other two a harmless
// default.
TEST(ToolbarControl, EveryMemberByDispatchIdReadyNotReadyAndBusy) {
    TempFolder temp;
    // Each row gets a fresh control, so rows may change it freely and their order doesn't matter.
    // Some expected values are error codes from bad arguments: adding a command to "nosuchbar"
    // gives 6, modifying an unnamed command gives 3. The same property also reads differently by
    // type: AutoSize is "true" as a string, 1 as an integer and True as a Boolean.
    const std::vector<MemberCase> cases = {
        {"setProperty", 0x60030003, CallKind::Method, {Variant("AutoSize"), Variant(true)}, false, ""},
        {"getProperty", 0x60030004, CallKind::Method, {Variant("ToolbarCount")}, false, "2"},
        {"getPropertyString", 0x60030005, CallKind::Method, {Variant("AutoSize")}, false, "true"},
        {"getPropertyInteger", 0x60030006, CallKind::Method, {Variant("AutoSize")}, false, "1"},
        {"getPropertyBoolean", 0x60030007, CallKind::Method, {Variant("AutoSize")}, false, "True"},
        {"Refresh", 0x60030009, CallKind::Method, {}, false, ""},
        {"RefreshMenu", 0x6003000A, CallKind::Method, {Variant("format")}, false, ""},
        {"PopupMenu", 0x6003000B, CallKind::Method, {Variant("tablemenu")}, true, "0"},
        {"ToolbarAdd", 0x6003000C, CallKind::Method,
         {Variant("extra"), Variant("Extra"), Variant(0), Variant(0), Variant(0), Variant(1)}, true, "0"},
        {"ToolbarModify", 0x6003000D, CallKind::Method, {Variant("nosuchbar"), Variant(etbToolbarModifyHide)}, true, "2"},
        {"CommandAdd", 0x6003000E, CallKind::Method,
         {Variant("cmdnew"), Variant("New"), Variant(""), Variant("NEW"), Variant(0), Variant(0), Variant("nosuchbar")},
         true, "6"},
        {"CommandModify", 0x6003000F, CallKind::Method, {Variant(""), Variant(etbCmdModifyHide)}, true, "3"},
        {"ShowToolbarPopup", 0x60030010, CallKind::Method, {Variant(true)}, false, ""},
        {"UserCustomize", 0x60030011, CallKind::Method, {}, true, "0"},
        {"AutoSize", 0x68030002, CallKind::PropertyGet, {}, false, "True"},
        {"AutoSize", 0x68030002, CallKind::PropertyPut, {Variant(true)}, false, ""},
        {"CommandItem", 0x60030012, CallKind::Method, {Variant("cmdbold")}, false, "CCommandItem"},
        {"Toolbars", 0x60030013, CallKind::Method, {Variant("format")}, false, "CToolbarItem"},
        {"SaveCustomize", 0x60030014, CallKind::Method, {Variant("mine")}, false, "0"},
        {"RestoreCustomize", 0x60030015, CallKind::Method, {Variant("never saved")}, true, "2"},
        {"ToolbarCount", 0x68030001, CallKind::PropertyGet, {}, false, "2"},
        {"CommandCount", 0x68030000, CallKind::PropertyGet, {}, false, "9"},
        {"AffectGroupControl", 0x60030016, CallKind::Method, {Variant(etbControlMaster)}, false, "0"},
        {"LocalizeItem", 0x60030017, CallKind::Method, {Variant("Customize"), Variant("x")}, false, ""},
        {"Font", -512, CallKind::PropertyGet, {}, false, "Variant()"},
        {"AdjustSize", 0x60030036, CallKind::Method, {}, false, ""},
        {"MenuFont", 0x60030048, CallKind::Method, {Variant("Arial"), Variant(8), Variant(false), Variant(0)}, false, ""},
        {"Clear", 0x60030008, CallKind::Method, {}, true, ""},
    };
    // Objects and arrays are sorted out first, since they are compared by kind rather than by
    // content: an object gives its type name, a null one Nothing.
    auto text = [](const Variant& v) {
        if (v.isObject()) return v.asObject() ? v.asObject()->typeName() : std::string("Nothing");
        if (v.isArray()) return std::string("Variant()");
        return vb::TextOf(v);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ready: a control with the usual bars.
        platform::ui::TestMessageLoop loop;
        platform::ui::ScriptedPrompt prompt;
        eToolbarCtl ready("tb", &loop, {}, &prompt);
        buildBars(ready);
        bool sawBusy = false;
        // The busy flag can only be seen from inside the member, so three callbacks sample it:
        // repaint, popup and Resize. The or keeps a True once found, even if a later callback runs
        // with the flag down.
        ready.Engine()->OnRepaint.connect([&] { sawBusy = sawBusy || ready.IsBusy(); });
        // Takes the place of a popup on screen, so PopupMenu returns without waiting for a choice,
        // and its busy state can still be sampled while the popup is up.
        ready.Engine()->popupPresenter = [&](Band&, auto, auto) { sawBusy = sawBusy || ready.IsBusy(); };
        // A size the bars do not need, so that a sizing pass inside the member raises Resize.
        ready.Resize.connect([&] { sawBusy = sawBusy || ready.IsBusy(); });
        // The qualified call runs the base class's Move itself and bypasses a Move of
        // eToolbarCtl's own, so the odd height is still in place when the member under test
        // starts.
        ready.Control::Move(0, 0, 9600, 1234);
        // Invoke takes the arguments by non-const reference and could write to them, so it gets a
        // copy and the table row stays intact for the second half.
        auto args = c.args;
        // The cast is unchecked; it relies on the control's Object() being an Automation.
        auto& face = static_cast<Automation&>(*ready.Object());
        EXPECT_EQ(text(face.Invoke(c.id, c.kind, args)), c.ready);
        EXPECT_EQ(sawBusy, c.busy);
        // Busy must be down again on return, also for members that ended with an error code.
        EXPECT_FALSE(ready.IsBusy());

        // Not ready: no engine, and after Clear; every member answers its default and raises nothing.
        eToolbarCtl none("tb", &loop, noEngine, &prompt);
        // Had an engine and bars before; Clear must bring it to the same state as the control that
        // got no engine at all.
        eToolbarCtl cleared("tb", &loop, {}, &prompt);
        buildBars(cleared);
        cleared.Clear();
        for (eToolbarCtl* c2 : {&none, &cleared}) {
            EXPECT_FALSE(c2->IsInitialized());
            auto a = c.args;
            Variant v = static_cast<Automation&>(*c2->Object()).Invoke(c.id, c.kind, a);
            const std::string got = text(v);
            // Lists the defaults that are accepted, whatever the member's type. An error code is
            // not among them: ToolbarModify answers 2 for a missing bar on the ready control, but
            // that 2 would fail here.
            const bool inert = got.empty() || got == "0" || got == "False" || got == "Nothing" || got == "Variant()" || got == "false" ||
                               (std::string(c.name) == "Toolbars" && got == "Nothing");
            EXPECT_TRUE(inert) << got;
        }
    }
    platform::ui::TestMessageLoop loop;
    eToolbarCtl c("tb", &loop);
    std::vector<Variant> none;
    // An id that belongs to no member is an error to the caller and is not answered with an Empty
    // value.
    EXPECT_THROW(c.Invoke(0x600300FF, CallKind::Method, none), platform::com::ComError);
}

TEST(ToolbarControl, PropertiesByNameAndGroupControl) {
    platform::ui::TestMessageLoop loop;
    eToolbarCtl c("tb", &loop);
    buildBars(c);
    EXPECT_EQ(c.getPropertyString("AutoSize"), "true");
    EXPECT_EQ(c.getPropertyInteger("CommandCount"), 9);
    // Unknown names don't throw: reading gives the default of the type asked for, "" or 0, and
    // setting has no effect.
    EXPECT_EQ(c.getPropertyString("NoSuchProperty"), "");
    EXPECT_EQ(c.getPropertyInteger("NoSuchProperty"), 0);
    c.setProperty("AutoSize", Variant(false));
    EXPECT_EQ(c.getPropertyString("AutoSize"), "false");
    c.setProperty("NoSuchProperty", Variant(1));  // ignored
    // The result is the state before the call: the first call sets master and reports normal, the
    // second sets slave and reports the master just set.
    EXPECT_EQ(c.AffectGroupControl(etbControlMaster), etbControlNormal);
    EXPECT_EQ(c.AffectGroupControl(etbControlSlave), etbControlMaster);
    // One toolbar item for every caller; a key that names no bar gives null.
    EXPECT_EQ(c.Toolbars(Variant(-1)), c.Toolbars(Variant("format")));
    // The key fails here without an item, unlike AssignToolbar on an existing item, which answers
    // False.
    EXPECT_EQ(c.Toolbars(Variant("nosuchbar")), nullptr);
    // The comparison is of pointers: two calls with one key give two separate objects, where
    // Toolbars hands out the same one.
    EXPECT_NE(c.CommandItem(Variant(-1)), c.CommandItem(Variant(-1)));
}

// The rows run on one item and build on each other, so their order is part of the test: a put is
// followed by a get that reads it back, and the walks depend on where the row before left the
// cursor.
TEST(ToolbarItem, EveryMemberByDispatchId) {
    platform::ui::TestMessageLoop loop;
    platform::ui::ScriptedPrompt prompt;
    eToolbarCtl c("tb", &loop, {}, &prompt);
    buildBars(c);
    // A third band, needed for the walk: the bars that count are format as 1 and floater as 2,
    // with the popup between them skipped.
    c.ToolbarAdd("floater", "Floating", 0, etbMenuStyleIcon, kOptionFloating, etbLocationNone);
    auto item = c.Toolbars(Variant("format"));
    struct Case {
        const char* name;
        std::int32_t id;
        CallKind kind;
        std::vector<Variant> args;
        // The result as text; a put or a method without a result gives Empty, which reads as "".
        std::string expected;
    };
    // The height is 0 because an earlier row hid the bar. CmdNext passes the seven commands of
    // format and then answers "". Setting ToolbarIndex to 2 moves the item to floater;
    // FirstToolbar goes back to format, the first NextToolbar reaches index 2, and the second
    // answers False and leaves the index at 3, one past the end. After the failed AssignToolbar,
    // DockLine reads 0.
    const std::vector<Case> cases = {
        {"DockLine let", 0x68030008, CallKind::PropertyPut, {Variant(3)}, ""},
        {"DockLine", 0x68030008, CallKind::PropertyGet, {}, "3"},
        {"setProperty", 0x60030009, CallKind::Method, {Variant("ToolbarCaption"), Variant("Format")}, ""},
        {"getProperty", 0x6003000A, CallKind::Method, {Variant("ToolbarCaption")}, "Format"},
        {"getPropertyString", 0x6003000B, CallKind::Method, {Variant("ToolbarVisible")}, "true"},
        {"getPropertyInteger", 0x6003000C, CallKind::Method, {Variant("ToolbarVisible")}, "1"},
        {"getPropertyBoolean", 0x6003000D, CallKind::Method, {Variant("Docked")}, "True"},
        {"FirstCommand", 0x60030011, CallKind::Method, {Variant(""), Variant("")}, "False"},
        {"NextCommand", 0x60030012, CallKind::Method, {Variant(""), Variant("")}, "False"},
        {"ShowToolTips", 0x68030007, CallKind::PropertyGet, {}, "False"},  // the floating bar asked for none
        {"ShowToolTips let", 0x68030007, CallKind::PropertyPut, {Variant(true)}, ""},
        {"ToolbarCaption", 0x68030006, CallKind::PropertyGet, {}, "Format"},
        {"ToolbarVisible let", 0x68030005, CallKind::PropertyPut, {Variant(false)}, ""},
        {"ToolbarVisible", 0x68030005, CallKind::PropertyGet, {}, "False"},
        {"ToolbarName", 0x68030000, CallKind::PropertyGet, {}, "format"},
        {"ToolbarName let", 0x68030000, CallKind::PropertyPut, {Variant("other")}, ""},
        {"ToolbarWidth let", 0x68030001, CallKind::PropertyPut, {Variant(1)}, ""},
        {"ToolbarHeight", 0x68030002, CallKind::PropertyGet, {}, "0"},  // hidden
        {"CmdFirst", 0x6003001A, CallKind::Method, {}, "cmdbold"},
        {"CmdNext", 0x6003001B, CallKind::Method, {}, "cmditalic"},
        {"CmdNext", 0x6003001B, CallKind::Method, {}, "_SepBar_1"},
        {"CmdNext", 0x6003001B, CallKind::Method, {}, "cmdfontname"},
        {"CmdNext", 0x6003001B, CallKind::Method, {}, "cmdfind"},
        {"CmdNext", 0x6003001B, CallKind::Method, {}, "_Space_1"},
        {"CmdNext", 0x6003001B, CallKind::Method, {}, "cmdtable"},
        {"CmdNext", 0x6003001B, CallKind::Method, {}, ""},
        {"ToolbarIndex let", 0x68030004, CallKind::PropertyPut, {Variant(2)}, ""},
        {"ToolbarName", 0x68030000, CallKind::PropertyGet, {}, "floater"},
        {"Docked", 0x68030003, CallKind::PropertyGet, {}, "False"},
        {"ToolbarIndex", 0x68030004, CallKind::PropertyGet, {}, "2"},
        {"FirstToolbar", 0x60030015, CallKind::Method, {}, "True"},
        {"NextToolbar", 0x60030016, CallKind::Method, {}, "True"},   // the popup is passed over
        {"ToolbarIndex", 0x68030004, CallKind::PropertyGet, {}, "2"},
        {"NextToolbar", 0x60030016, CallKind::Method, {}, "False"},
        {"ToolbarIndex", 0x68030004, CallKind::PropertyGet, {}, "3"},
        {"AssignToolbar", 0x60030014, CallKind::Method, {Variant("nosuchbar")}, "False"},
        {"DockLine", 0x68030008, CallKind::PropertyGet, {}, "0"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Copied because Invoke may write to its arguments, while the table is const.
        auto args = k.args;
        EXPECT_EQ(vb::TextOf(item->Invoke(k.id, k.kind, args)), k.expected);
    }
    // The bar under a key that names none fails to its caller.
    std::vector<Variant> none;
    // The item still stands on the key that AssignToolbar refused. DockLine answered 0 in that
    // state, but ToolbarName throws, so callers can't expect one behavior from all members.
    EXPECT_THROW(item->Invoke(0x68030000, CallKind::PropertyGet, none), platform::com::ComError);
    // The whole table shows two messages, and the first names FirstCommand; the other rows must
    // not put up a prompt, not even the failing AssignToolbar.
    ASSERT_EQ(prompt.shown().size(), 2u);
    EXPECT_NE(prompt.shown()[0].prompt.find("CToolbarItem::FirstCommand"), std::string::npos);
}

// The one bar cursor every caller shares: key 0 starts a walk over every bar again, however far
// an earlier walk went.
TEST(ToolbarItem, KeyZeroRestartsTheWalk) {
    platform::ui::TestMessageLoop loop;
    eToolbarCtl c("tb", &loop);
    buildBars(c);
    c.ToolbarAdd("floater", "Floating", 0, etbMenuStyleIcon, kOptionFloating, etbLocationNone);
    // Toolbars(0) already stands on the first bar, so the name is taken before NextToolbar is
    // asked; a loop that tested first would lose "format". The item is null if there is no bar to
    // start from.
    auto walk = [&] {
        std::string names;
        auto item = c.Toolbars(Variant(0));
        if (!item) return names;
        do names += item->ToolbarName() + " ";
        while (item->NextToolbar());
        return names;
    };
    EXPECT_EQ(walk(), "format floater ");
    // Moves the shared cursor to the last bar on purpose. Without the restart by key 0, the next
    // walk would begin at floater and miss format.
    c.Toolbars(Variant("floater"));
    EXPECT_EQ(walk(), "format floater ");  // again after the walk ran to its end and a bar by name
    // A number past the last bar gives null, like an unknown name.
    EXPECT_EQ(c.Toolbars(Variant(9)), nullptr);
}

// Each row fetches a new item by name, but what a row sets stays in the control's tool, so later
// rows see it and the order counts.
TEST(CommandItem, EveryMemberByDispatchId) {
    platform::ui::TestMessageLoop loop;
    platform::ui::ScriptedPrompt prompt;
    eToolbarCtl c("tb", &loop, {}, &prompt);
    buildBars(c);
    struct Case {
        // Key handed to CommandItem for the row. With "nosuch" an item still comes back; it says
        // IsValid False and reads as "" or 0.
        const char* command;
        const char* member;
        std::int32_t id;
        CallKind kind;
        std::vector<Variant> args;
        std::string expected;
    };
    // The list rows, traced: Verdana is added with data 9 and becomes index 2. Setting index 3,
    // past the end, changes nothing, so the text is still Verdana and the data 9. Setting the data
    // to 7 selects the entry that has it, Arial, index 0. ListCommandName(1) names the command of
    // Times without moving the selection. Setting the text to "ime" finds it inside Times and
    // selects index 1.
    const std::vector<Case> cases = {
        {"cmdbold", "CmdName", 0, CallKind::PropertyGet, {}, "cmdbold"},
        {"cmdbold", "IsValid", 0x60030016, CallKind::Method, {}, "True"},
        {"cmdbold", "CmdType", 0x68030007, CallKind::PropertyGet, {}, "1"},
        {"cmdbold", "CmdType let", 0x68030007, CallKind::PropertyPut, {Variant(5)}, ""},
        {"cmdbold", "CmdStyle", 0x68030001, CallKind::PropertyGet, {}, "1"},
        {"cmdbold", "CmdToggledOn let", 0x68030006, CallKind::PropertyPut, {Variant(true)}, ""},
        {"cmdbold", "CmdToggledOn", 0x68030006, CallKind::PropertyGet, {}, "True"},
        {"cmdbold", "CmdData", 0x68030005, CallKind::PropertyGet, {}, "1"},
        {"cmdbold", "CmdGray let", 0x68030002, CallKind::PropertyPut, {Variant(true)}, ""},
        {"cmdbold", "getPropertyString", 0x6003000F, CallKind::Method, {Variant("CmdGray")}, "true"},
        {"cmdbold", "getPropertyInteger", 0x60030010, CallKind::Method, {Variant("CmdGray")}, "1"},
        {"cmdbold", "getPropertyBoolean", 0x60030011, CallKind::Method, {Variant("CmdGray")}, "True"},
        {"cmdbold", "getProperty", 0x6003000E, CallKind::Method, {Variant("NoSuch")}, ""},
        {"cmdbold", "setProperty", 0x6003000D, CallKind::Method, {Variant("CmdCaption"), Variant("Heavy")}, ""},
        {"cmdbold", "CmdCaption", 0x68030009, CallKind::PropertyGet, {}, "Heavy"},
        {"cmdbold", "CmdText", 0x68030000, CallKind::PropertyGet, {}, "Heavy"},  // a button's text is its caption
        {"cmdbold", "CmdToolTipText let", 0x6803000A, CallKind::PropertyPut, {Variant("Make it bold")}, ""},
        {"cmdbold", "CmdToolTipText", 0x6803000A, CallKind::PropertyGet, {}, "Make it bold"},
        {"cmdbold", "Picture", 0x6803000B, CallKind::PropertyGet, {}, "BOLD"},
        {"cmdbold", "Picture set", 0x6803000B, CallKind::PropertyPut, {Variant("ITALIC")}, ""},
        {"cmdbold", "CmdVisible let", 0x68030003, CallKind::PropertyPut, {Variant(false)}, ""},
        {"cmdbold", "CmdVisible", 0x68030003, CallKind::PropertyGet, {}, "False"},
        {"cmdbold", "Clear", 0x60030017, CallKind::Method, {}, ""},
        {"cmdbold", "FirstCommand", 0x60030014, CallKind::Method, {Variant(""), Variant("")}, "False"},
        {"cmdbold", "NextCommand", 0x60030015, CallKind::Method, {Variant(""), Variant("")}, "False"},
        {"cmdfontname", "CmdCaption", 0x68030009, CallKind::PropertyGet, {}, "Font name"},
        {"cmdfontname", "Picture", 0x6803000B, CallKind::PropertyGet, {}, "_combo"},
        {"cmdfontname", "CmdType", 0x68030007, CallKind::PropertyGet, {}, "5"},
        {"cmdfontname", "MaxListboxWidth", 0x68030008, CallKind::PropertyGet, {}, "10"},
        {"cmdfontname", "MaxListboxWidth let", 0x68030008, CallKind::PropertyPut, {Variant(20)}, ""},
        {"cmdfontname", "AddItem", 0x60030018, CallKind::Method, {Variant("Verdana"), Variant(9)}, ""},
        {"cmdfontname", "CmdIndex let", 0x68030004, CallKind::PropertyPut, {Variant(2)}, ""},
        {"cmdfontname", "CmdIndex", 0x68030004, CallKind::PropertyGet, {}, "2"},
        {"cmdfontname", "CmdIndex let", 0x68030004, CallKind::PropertyPut, {Variant(3)}, ""},  // past the end
        {"cmdfontname", "CmdText", 0x68030000, CallKind::PropertyGet, {}, "Verdana"},
        {"cmdfontname", "CmdData", 0x68030005, CallKind::PropertyGet, {}, "9"},
        {"cmdfontname", "CmdData let", 0x68030005, CallKind::PropertyPut, {Variant(7)}, ""},
        {"cmdfontname", "CmdIndex", 0x68030004, CallKind::PropertyGet, {}, "0"},
        {"cmdfontname", "ListCommandName", 0x60030019, CallKind::Method, {Variant(1)}, "cmdfonttimes"},
        {"cmdfontname", "CmdIndex", 0x68030004, CallKind::PropertyGet, {}, "0"},
        {"cmdfontname", "CmdText let", 0x68030000, CallKind::PropertyPut, {Variant("ime")}, ""},
        {"cmdfontname", "CmdIndex", 0x68030004, CallKind::PropertyGet, {}, "1"},
        {"cmdfontname", "CmdSorted let", 0x6803000C, CallKind::PropertyPut, {Variant(true)}, ""},
        {"cmdfontname", "CmdSorted", 0x6803000C, CallKind::PropertyGet, {}, "True"},
        {"cmdfind", "CmdText let", 0x68030000, CallKind::PropertyPut, {Variant("needle")}, ""},
        {"cmdfind", "CmdData", 0x68030005, CallKind::PropertyGet, {}, "6"},
        {"cmdfind", "Picture", 0x6803000B, CallKind::PropertyGet, {}, "_editbox"},
        {"_SepBar_1", "CmdCaption", 0x68030009, CallKind::PropertyGet, {}, "Bar"},
        {"_Space_1", "CmdCaption", 0x68030009, CallKind::PropertyGet, {}, "Space"},
        {"_Space_1", "Picture", 0x6803000B, CallKind::PropertyGet, {}, "space"},
        {"nosuch", "IsValid", 0x60030016, CallKind::Method, {}, "False"},
        {"nosuch", "CmdName", 0, CallKind::PropertyGet, {}, ""},
        {"nosuch", "CmdCaption", 0x68030009, CallKind::PropertyGet, {}, ""},
        {"nosuch", "CmdData", 0x68030005, CallKind::PropertyGet, {}, "0"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.command) + " " + k.member);
        auto item = c.CommandItem(Variant(k.command));
        auto args = k.args;
        // The comparison is of text, so numbers, Booleans and strings fit one table: a Boolean
        // reads True, while the property asked for as a string reads "true".
        EXPECT_EQ(vb::TextOf(item->Invoke(k.id, k.kind, args)), k.expected);
    }
    // The walk: every command once, one Bar and one Space entry, no "$$" copies.
    auto walker = c.CommandItem(Variant(-1));
    std::vector<std::string> names;
    std::vector<Variant> none;
    // The item stands on a command from the start, so IsValid decides about the first one, and the
    // result of Invoke says whether there is another. Going through the dispatch id tests the step
    // as an outside caller would make it.
    for (bool more = walker->IsValid(); more; more = vb::CBool(walker->Invoke(0x60030013, CallKind::Method, none)))
        names.push_back(walker->CmdName());
    // The walk ends after the seven commands of format; cmdinsrow and cmdcopy, which stand only in
    // the popup, don't appear although CommandCount includes them.
    EXPECT_EQ(names, (std::vector<std::string>{"cmdbold", "cmditalic", "_SepBar_1", "cmdfontname", "cmdfind",
                                               "_Space_1", "cmdtable"}));
    // Two messages for the whole table, as with the toolbar item; setting an index past the end or
    // asking for an unknown command shows none.
    EXPECT_EQ(prompt.shown().size(), 2u);
}

TEST(CommandItem, OutlivesItsToolAndTheControl) {
    platform::ui::TestMessageLoop loop;
    // Declared outside the block so that the items live on after the control is destroyed at its
    // end.
    std::shared_ptr<CCommandItem> bold, fonts;
    std::shared_ptr<CToolbarItem> bars;
    {
        eToolbarCtl c("tb", &loop);
        buildBars(c);
        bold = c.CommandItem(Variant("cmdbold"));
        fonts = c.CommandItem(Variant("cmdfontname"));
        bars = c.Toolbars(Variant(-1));
        // Deletes the command while fonts still refers to it; the tool has to live as long as the
        // item holds it.
        c.CommandModify("cmdfontname", etbCmdModifyDelete, "format");
        c.ToolbarModify("", etbToolbarModifyDelete);  // every band and tool goes
        fonts->AddItem("Verdana", 3);                 // acts on the tool it holds
        // The two entries from buildBars are still there and the new one follows, so the item kept
        // its tool and did not get an empty one.
        EXPECT_EQ(fonts->AllListEntries("|"), "Arial|Times|Verdana");
        c.Clear();
        // Clear leaves the control without an engine, and a walk then ends at once with False
        // instead of failing.
        EXPECT_EQ(bars->FirstToolbar(), false);
    }
    // The control is gone by now. The gray state lives in the tool that bold holds, so it can
    // still be set and read back.
    bold->CmdGray(true);
    EXPECT_TRUE(bold->CmdGray());
    EXPECT_EQ(bold->CmdCaption(), "");  // looked up again by name: the engine no longer has it
    EXPECT_EQ(bars->CmdFirst(), "");
}

// Positions of CommandAdd and of CommandModify's delete count alike, from 1; without one (0, -1,
// or past the end) a command goes to the end and is deleted by its name.
TEST(ToolbarControl, CommandAddAndDeletePositionsCountAlike) {
    struct Case {
        // Place asked of CommandAdd; the delete place below is passed separately so that the two
        // can disagree, as in the last row.
        std::int16_t addAt;
        std::int16_t deleteAt;
        // Names of the bar's tools, left to right, after the add and again after the delete.
        std::vector<std::string> afterAdd, afterDelete;
    };
    // In the last row cmdnew goes to place 2, between the other two. The delete then asks for
    // cmdnew at place 1, where cmdbold stands, and it is cmdbold that goes.
    const Case cases[] = {
        {1, 1, {"cmdnew", "cmdbold", "cmditalic"}, {"cmdbold", "cmditalic"}},
        {2, 2, {"cmdbold", "cmdnew", "cmditalic"}, {"cmdbold", "cmditalic"}},
        {3, 3, {"cmdbold", "cmditalic", "cmdnew"}, {"cmdbold", "cmditalic"}},
        {0, 0, {"cmdbold", "cmditalic", "cmdnew"}, {"cmdbold", "cmditalic"}},
        {-1, -1, {"cmdbold", "cmditalic", "cmdnew"}, {"cmdbold", "cmditalic"}},
        {9, 9, {"cmdbold", "cmditalic", "cmdnew"}, {"cmdbold", "cmditalic"}},
        // The position wins over the name: the dialog deletes the entry it shows at that place.
        {2, 1, {"cmdbold", "cmdnew", "cmditalic"}, {"cmdnew", "cmditalic"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.addAt) + " " + std::to_string(k.deleteAt));
        platform::ui::TestMessageLoop loop;
        eToolbarCtl c("tb", &loop);
        c.ToolbarAdd("bar", "Bar", etbCaptionAlignBottom, etbMenuStyleIcon, 0, etbLocationTop);
        c.CommandAdd("cmdbold", "Bold", "", "BOLD", 0, etbStyleDefault, "bar");
        c.CommandAdd("cmditalic", "Italic", "", "ITALIC", 0, etbStyleDefault, "bar");
        // The popup name and the list width are spelled out just to reach the position, which
        // comes last. ASSERT stops the row here, because without the new command the comparisons
        // below would tell nothing.
        ASSERT_EQ(c.CommandAdd("cmdnew", "New", "", "NEW", 0, etbStyleDefault, "bar", "", 0, k.addAt), 0);
        // Reads the order from the engine's band itself and so doesn't depend on the item walk,
        // which has tests of its own.
        auto names = [&] {
            std::vector<std::string> n;
            for (const auto& t : c.Engine()->band("bar").tools) n.push_back(t->name);
            return n;
        };
        EXPECT_EQ(names(), k.afterAdd);
        c.CommandModify("cmdnew", etbCmdModifyDelete, "bar", k.deleteAt);
        EXPECT_EQ(names(), k.afterDelete);
    }
}

// ---- events

TEST(ToolbarEvents, ClicksPicksAndTypingRaiseTheirEventsInOrder) {
    platform::ui::TestMessageLoop loop;
    eToolbarCtl c("tb", &loop);
    buildBars(c);
    // Connected after the bars are built, so nothing raised while building gets into the first
    // comparison.
    Raised r;
    r.watch(c);
    // This reference, and the one to the band below, are good as long as the control keeps its
    // engine; a Clear in one of the cases would leave them dangling.
    BarEngine& e = *c.Engine();
    Band& format = e.band("format");
    struct Case {
        const char* what;
        // The actions hold references to the locals above and run inside this test, while those
        // are still alive.
        std::function<void()> act;
        std::string events;
    };
    // The rows share one control, and each starts where the one before ended. ToolbarSelected
    // comes with the first click alone, because the later clicks stay in the same band. The toggle
    // reports 1 when it goes on and 0 when it goes off. Hiding a bar raises a customize action
    // when it is done through the engine, as a user does it, but not when ToolbarModify does it.
    const std::vector<Case> cases = {
        {"toggle on", [&] { e.clickTool(e.tool("cmdbold"), &format); },
         "ToolbarSelected(format) ToolbarCommand(cmdbold,,1)"},
        {"toggle off", [&] { e.clickTool(e.tool("cmdbold"), &format); }, "ToolbarCommand(cmdbold,,0)"},
        {"list item of its own", [&] {
             // Plays the part of the user: the selection and the text are set first, then the
             // change and the click are reported. Arial has no command of its own, so the event
             // carries the list's name, the text and the entry's data 7.
             auto& t = e.tool("cmdfontname");
             t.listIndex = 0, t.text = "Arial";
             e.changeTool(t, &format);
             e.clickTool(t, &format);
         },
         "ToolbarTextChange(cmdfontname,Arial,5) ToolbarCommand(cmdfontname,Arial,7)"},
        {"list item for another command", [&] {
             // Times was added with its own command, so the change is still reported for the list,
             // but the command event names cmdfonttimes, with no text and the data 8.
             auto& t = e.tool("cmdfontname");
             t.listIndex = 1, t.text = "Times";
             e.changeTool(t, &format);
             e.clickTool(t, &format);
         },
         "ToolbarTextChange(cmdfontname,Times,5) ToolbarCommand(cmdfonttimes,,8)"},
        {"typing", [&] {
             // A text box needs no click: the one change raises both the text event and the
             // command, and the command carries the caption Find, not the typed text.
             auto& t = e.tool("cmdfind");
             t.text = "needle";
             e.changeTool(t, &format);
         },
         "ToolbarTextChange(cmdfind,needle,6) ToolbarCommand(cmdfind,Find,6)"},
        {"disabled button", [&] { e.clickTool(e.tool("_Space_1"), &format); }, ""},
        {"command with a popup shows it", [&] { e.clickTool(e.tool("cmdtable"), &format); }, ""},
        {"the user hides a bar", [&] { e.setBandVisible(format, false); },
         "UserCustomizeAction(5,format,) Resize"},
        {"the user shows it again", [&] { e.setBandVisible(format, true); },
         "UserCustomizeAction(7,format,) Resize"},
        {"the control hides it: no action", [&] { c.ToolbarModify("format", etbToolbarModifyHide); }, "Resize"},
        {"right button on the surface", [&] { c.OnMouseUp.raise(2, 0, 10, 10); }, "UserCustomizeRequest(True)"},
        {"left button on the surface", [&] { c.OnMouseUp.raise(1, 0, 10, 10); }, ""},
        {"the engine's reset", [&] { c.EngineReset(); }, "Reset"},
        {"customizing ends", [&] { c.EngineCustomizeEnded(); }, "UserCustomizeRequest(False) UserCustomizeAction(1,,)"},
    };
    std::vector<std::string> popups;
    // Records popups apart from the events, since showing one raises no command. It is set before
    // the first action runs, so a popup opened by the wrong row would be noticed too.
    e.popupPresenter = [&](Band& b, auto, auto) { popups.push_back(b.name); };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        k.act();
        EXPECT_EQ(r.take(), k.events);
    }
    // One popup in all, from cmdtable; the right click on the surface asks for customizing and
    // opens none by itself.
    EXPECT_EQ(popups, std::vector<std::string>{"tablemenu"});
}

TEST(ToolbarEvents, TheUsersRearrangingInCustomizeModeRaisesItsEventsInOrder) {
    platform::ui::TestMessageLoop loop;
    eToolbarCtl c("tb", &loop);
    buildBars(c);
    // A second docked bar gives the drags somewhere to go. It starts as cmdcut, cmdpaste, and the
    // places in the rows below count from there.
    c.ToolbarAdd("edit", "Edit", etbCaptionAlignBottom, etbMenuStyleIcon, 0, etbLocationTop);
    c.CommandAdd("cmdcut", "Cut", "", "CUT", 0, etbStyleDefault, "edit");
    c.CommandAdd("cmdpaste", "Paste", "", "PASTE", 0, etbStyleDefault, "edit");
    Raised r;
    r.watch(c);
    BarEngine& e = *c.Engine();
    Band& format = e.band("format");
    Band& edit = e.band("edit");
    // Lists a band's tools left to right, for checking where the drags left them.
    auto tools = [&](const Band& b) {
        std::string out;
        for (const auto& t : b.tools) out += (out.empty() ? "" : " ") + t->name;
        return out;
    };
    // The event texts show which bands a step touched: a drop on another band reports an action
    // for both, the source first; a move inside one band reports it once. A drop that changes
    // nothing raises nothing. Floating and docking report the band twice, and docking adds a
    // Resize because the docked area has changed.
    struct Case {
        const char* what;
        std::function<void()> act;
        std::string events;
    };
    // Places count from 1, and 0 means the end. Edit, traced: cmdbold dropped at 2 gives cmdcut
    // cmdbold cmdpaste; moving place 1 to the end gives cmdbold cmdpaste cmdcut; dropping place 3
    // before place 4 leaves it as it is. The drops of cmdpaste onto format and onto the popup are
    // refused, and dragging place 3 off the bars takes cmdcut away. What is left is cmdbold
    // cmdpaste.
    const std::vector<Case> cases = {
        {"the mode begins with no band acted in yet", [&] { e.beginCustomize(); }, ""},
        {"a click picks the tool and runs nothing", [&] { e.clickTool(e.tool("cmdbold"), &format); },
         "ToolbarSelected(format) UserCustomizeAction(2,format,cmdbold)"},
        {"a drag begins", [&] { e.beginToolDrag(format, 1); }, "ToolbarSelected(format)"},
        {"dropped on another band", [&] { e.dropTool(format, 1, &edit, 2); },
         "UserCustomizeAction(7,format,) ToolbarSelected(edit) UserCustomizeAction(7,edit,) ToolbarSelected(edit)"},
        {"moved within its band to the end", [&] { e.dropTool(edit, 1, &edit, 0); },
         "UserCustomizeAction(7,edit,) ToolbarSelected(edit)"},
        {"dropped where it stands", [&] { e.dropTool(edit, 3, &edit, 4); }, ""},
        {"onto a band that holds it already", [&] {
             // Puts the tool into the band directly, without an event, to set up the duplicate
             // that the drop must refuse. It stays there and is the cmdpaste at the end of format
             // in the final check.
             format.tools.push_back(e.findTool("cmdpaste"));
             e.dropTool(edit, 2, &format, 1);
         },
         ""},
        {"onto a popup", [&] { e.dropTool(edit, 2, &e.band("tablemenu"), 1); }, ""},
        {"dragged off the bars", [&] { e.dropTool(edit, 3, nullptr, 0); },
         "UserCustomizeAction(7,edit,) ToolbarSelected(edit)"},
        {"the band floats", [&] { e.moveBand(edit, 4, 0, 0); },
         "UserCustomizeAction(7,edit,) UserCustomizeAction(7,edit,)"},
        {"and docks again", [&] { e.moveBand(edit, 0, 2, 0); },
         "UserCustomizeAction(7,edit,) UserCustomizeAction(7,edit,) Resize"},
        {"a band picked", [&] { e.pickBand(format); }, "ToolbarSelected(format) ToolbarSelected(format)"},
        {"a double click asks for the dialog", [&] { e.openTool(e.tool("cmditalic"), &format); },
         "UserCustomizeRequest(True)"},
        {"so does the bars' customize entry", [&] { e.requestCustomize(); }, "UserCustomizeRequest(True)"},
        {"reset", [&] { e.resetLayout(); }, "Reset"},
        {"the mode ends", [&] { e.endCustomize(); }, "UserCustomizeRequest(False) UserCustomizeAction(1,,)"},
        {"a click runs the tool again", [&] { e.clickTool(e.tool("cmditalic"), &format); },
         "ToolbarCommand(cmditalic,,1)"},
        {"outside the mode nothing moves", [&] { e.dropTool(format, 1, &edit, 1); }, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        k.act();
        EXPECT_EQ(r.take(), k.events);
    }
    // Checks the sum of the drags, which the events alone don't show: a refused drop that still
    // moved a tool would be caught here.
    EXPECT_EQ(tools(format), "cmditalic _SepBar_1 cmdfontname cmdfind _Space_1 cmdtable cmdpaste");
    EXPECT_EQ(tools(edit), "cmdbold cmdpaste");
    // Looked at after the band has floated and docked again, so it covers the way back and not
    // just the first state.
    EXPECT_EQ(edit.flags & 0x80, 0);
    // A tool off every bar stays defined: the customization dialog can put it back.
    EXPECT_NE(e.findTool("cmdcut"), nullptr);

    // With customizing switched off, the bars offer no customize mode and no request.
    c.LocalizeItem("customize", "");
    e.beginCustomize();
    e.requestCustomize();
    // Both requests above came after the caption was emptied; the mode must be off, and the empty
    // log shows that neither of them raised an event.
    EXPECT_FALSE(e.customizing());
    EXPECT_EQ(r.take(), "");
}

TEST(ToolbarEvents, ArgumentsAreByReference) {
    platform::ui::TestMessageLoop loop;
    eToolbarCtl c("tb", &loop);
    buildBars(c);
    // Keeps the address of the handler's argument. It may be compared with null afterwards but not
    // followed, since the string belongs to the event and can be gone by then.
    std::string* seen = nullptr;
    c.ToolbarCommand.connect([&](std::string& n, std::string&, std::int32_t& d) {
        seen = &n;
        n = "changed", d = 99;  // the control reads nothing back
    });
    std::string after;
    // Handlers run in the order they were connected, so this one comes second and sees "changed"
    // and 99 in place of cmdbold and 1.
    c.ToolbarCommand.connect([&](std::string& n, std::string&, std::int32_t& d) { after = n + std::to_string(d); });
    c.Engine()->clickTool(c.Engine()->tool("cmdbold"));
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(after, "changed99");  // a later handler sees the earlier one's writes: one and the same value
}

TEST(ToolbarEvents, PopupChoiceIsReportedByTimerAfterPopupMenuReturned) {
    platform::ui::TestMessageLoop loop;
    eToolbarCtl c("tb", &loop);
    buildBars(c);
    Raised r;
    r.watch(c);
    BarEngine& e = *c.Engine();
    // The choice is made while PopupMenu is still running, as with a real popup. The tool in the
    // popup is a copy whose name starts with "$$"; the event later carries the plain name.
    e.popupPresenter = [&](Band& b, auto, auto) { e.clickTool(*b.tool("$$cmdcopy"), &b); };
    EXPECT_EQ(c.PopupMenu("tablemenu"), 0);
    // Only the band's selection has been reported when PopupMenu returns; the command is still
    // waiting for the timer.
    EXPECT_EQ(r.take(), "ToolbarSelected(tablemenu)");
    // Brackets the delay: nothing after 99 ms, the command with one more, at 100 ms.
    loop.Advance(platform::ui::Millis(99));
    EXPECT_EQ(r.take(), "");
    loop.Advance(platform::ui::Millis(1));
    EXPECT_EQ(r.take(), "ToolbarCommand(cmdcopy,,0)");
    // Moves on well past another period, to show that the timer fires once and doesn't repeat the
    // command.
    loop.Advance(platform::ui::Millis(500));
    EXPECT_EQ(r.take(), "");
    // An empty popup name is not an error; the call answers 0.
    EXPECT_EQ(c.PopupMenu(""), 0);
}

TEST(ToolbarEvents, ToolbarPopupListsBarsAndAsksForCustomizing) {
    platform::ui::TestMessageLoop loop;
    eToolbarCtl c("tb", &loop);
    buildBars(c);
    c.ToolbarAdd("edit", "Editing", 0, etbMenuStyleIcon, 0, etbLocationTop);
    c.CommandAdd("cmdcut", "Cut", "Cut it", "CUT", 0, etbStyleDefault, "edit");
    c.LocalizeItem("customize", "Customize...");
    Raised r;
    r.watch(c);
    BarEngine& e = *c.Engine();
    std::vector<std::string> shown;
    // What the next popup should do, set anew for each part of the test; while it is empty, popups
    // are recorded and nothing is chosen.
    std::function<void(Band&)> choose;
    // Writes each popup as its name and its entries. An entry without a caption appears under its
    // tool name, which is how the separator comes to read "$$_SepBar_TBCtx_" in the expected text.
    e.popupPresenter = [&](Band& b, auto, auto) {
        std::string entries;
        for (const auto& t : b.tools) entries += (entries.empty() ? "" : ",") + (t->caption.empty() ? t->name : t->caption);
        shown.push_back(b.name + ":" + entries);
        if (choose) choose(b);
    };
    // Toolbar popup, then the command popup of "edit", then its command.
    choose = [&](Band& b) {
        if (b.name == kToolbarPopup) choose = nullptr, e.clickTool(*b.tool("$$_zTBBar_edit"), &b);
    };
    c.ShowToolbarPopup(true);
    // Both popups come from the one call above: choosing a bar in the first opens the second from
    // inside it. ASSERT guards the two indexed reads that follow.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "ToolbarPopupMenuTBCtx:Formatting,Editing,$$_SepBar_TBCtx_,Customize...");
    EXPECT_EQ(shown[1], "CommandPopupMenuTBCtx:Cut");
    // Drops what opening the two popups raised, so that the next comparison holds just the
    // command.
    r.take();
    // Clicked after ShowToolbarPopup has returned, so the command is raised at once and no timer
    // has to run. The prefix of the copy is gone in the event, which names cmdcut.
    e.clickTool(*e.band(kCommandPopup).tool("$$_zTBCtx_cmdcut"));
    EXPECT_EQ(r.take(), "ToolbarCommand(cmdcut,,0)");
    EXPECT_EQ(e.findBand(kCommandPopup), nullptr);  // context popups go once a command was chosen
    // The customize entry asks for customizing and reports no command; not once it is switched off.
    shown.clear();
    choose = [&](Band& b) { choose = nullptr, e.clickTool(*b.tool(std::string("$$") + kCustomizeCommand), &b); };
    c.ShowToolbarPopup(true);
    EXPECT_EQ(r.take(), "UserCustomizeRequest(True)");
    c.LocalizeItem("customize", "");
    // With customizing switched off, a right click raises no request either; the empty log at the
    // end covers this click and the popup after it.
    c.OnMouseUp.raise(2, 0, 0, 0);
    shown.clear();
    c.ShowToolbarPopup(true);
    // The separator goes together with the customize entry, so no divider is left hanging under
    // the bars.
    EXPECT_EQ(shown, std::vector<std::string>{"ToolbarPopupMenuTBCtx:Formatting,Editing"});
    EXPECT_EQ(r.take(), "");
}

TEST(ToolbarSizing, NarrowControlCompactsAndRaisesResizeFifteenTimes) {
    platform::ui::TestMessageLoop loop;
    eToolbarCtl c("tb", &loop);
    buildBars(c);
    // Counts over the whole test, so the limit applies to the moves and the AdjustSize calls
    // together.
    int resizes = 0;
    c.Resize.connect([&] { ++resizes; });
    // At a width of 30 the bars have no room, and the move passes without a Resize; the wide move
    // after it brings the first.
    c.Move(0, 0, 30, c.Height());
    EXPECT_EQ(resizes, 0);
    c.Move(0, 0, 6000, c.Height());
    const int afterCompact = resizes;
    EXPECT_GE(afterCompact, 1);
    // More rounds than the limit needs: even with a single Resize so far, twenty more would make
    // 21 if nothing stopped them at 15.
    for (int i = 0; i < 20; ++i) c.AdjustSize();
    EXPECT_EQ(resizes, 15);  // the compacting pass and the passes after it, fifteen in all
    EXPECT_EQ(c.Height(), 390);  // the docked bar's height
    // With AutoSize off, AdjustSize leaves the height alone, so the 3000 set by hand stays and
    // doesn't fall back to 390.
    c.AutoSize(false);
    c.Move(0, 0, 6000, 3000);
    c.AdjustSize();
    EXPECT_EQ(c.Height(), 3000);
}

// ---- customization files

TEST(ToolbarCustomize, SavedLayoutComesBackInAFreshControl) {
    TempFolder temp;
    platform::ui::TestMessageLoop loop;
    // Outlives the first control, so that the layout can be compared once that control is gone.
    std::string before;
    {
        eToolbarCtl c("tb", &loop);
        buildBars(c);
        c.ToolbarAdd("status", "Status", 0, etbMenuStyleStatus, 0, etbLocationBottom);
        c.CommandAdd("cmdready", "Ready", "", "", 0, etbStyleDefault, "status");
        // Taken before saving; the comparison after the restore therefore also fails if saving
        // itself altered the bars.
        before = dump(*c.Engine());
        EXPECT_EQ(c.SaveCustomize("user1"), etbErrorNone);
    }
    // The exact bytes are checked: the .tgl file lists the two toggle commands and ends with an
    // empty entry, each quoted on a line of its own with "\r\n".
    EXPECT_EQ(slurp(temp.file("user1.tgl")), "\"cmdbold\"\r\n\"cmditalic\"\r\n\"\"\r\n");
    // One record for the one command that has a popup: the command, its popup, the bar it stands
    // in, and a Boolean.
    EXPECT_EQ(slurp(temp.file("user1.pp2")), "\"cmdtable\"\r\n\"tablemenu\"\r\n\"format\"\r\n#FALSE#\r\n");
    eToolbarCtl fresh("tb", &loop);
    // A bar the saved layout doesn't know. It has to be gone after the restore, or the dumps would
    // differ.
    fresh.ToolbarAdd("builtin", "Built in", 0, 0, 0, 1);
    EXPECT_EQ(fresh.RestoreCustomize("user1"), etbErrorNone);
    EXPECT_EQ(dump(*fresh.Engine()), before);
    EXPECT_EQ(fresh.CommandItem(Variant("cmdbold"))->CmdType(), etbStyleToggle);
    auto fonts = fresh.CommandItem(Variant("cmdfontname"));
    // In the first control this entry answered cmdfonttimes. The entries themselves come back, as
    // the item counts in the dump show, but without their commands the list's own name is given.
    EXPECT_EQ(fonts->ListCommandName(1), "cmdfontname");  // list data records are not part of a layout
    // The popup table came back: a click on cmdtable shows its popup.
    std::vector<std::string> popups;
    fresh.Engine()->popupPresenter = [&](Band& b, auto, auto) { popups.push_back(b.name); };
    fresh.Engine()->clickTool(fresh.Engine()->tool("cmdtable"));
    EXPECT_EQ(popups, std::vector<std::string>{"tablemenu"});
}

TEST(ToolbarCustomize, DamagedForeignOrMissingFilesAreRefusedAndTheBarsStay) {
    TempFolder temp;
    platform::ui::TestMessageLoop loop;
    {
        // This control just writes the intact file and is gone before the damaged ones are tried.
        eToolbarCtl c("tb", &loop);
        buildBars(c);
        c.SaveCustomize("good");
    }
    const std::string good = slurp(temp.file("good.skv"));
    struct Case {
        const char* what;
        std::string content;
    };
    // Most rows damage the intact file in one spot, so the refusal can be traced to that spot. The
    // "no end mark" row cuts at the last "end"; the "place" row puts a line for an unknown tool
    // before a new end mark, so that line is the fault and not a missing end.
    const std::vector<Case> cases = {
        {"cut off", good.substr(0, good.size() / 2)},
        {"no end mark", good.substr(0, good.rfind("end"))},
        {"foreign", "[Toolbars]\r\nformat=1\r\n"},
        {"empty", ""},
        {"bad number", [&] {
             // The text searched for is 10 characters long with its two tabs, so the character
             // replaced is the first of the field after it, and a number there becomes unreadable.
             std::string s = good;
             s.replace(s.find("\tScrivane\t") + 10, 1, "x");
             return s;
         }()},
        {"tool placed that no list has", good.substr(0, good.rfind("end")) + "place\tnosuchtool\nend\n"},
        {"text after the end", good + "tool\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The temporary stream is closed at the end of this statement, so the content is on disk
        // before RestoreCustomize reads it. Truncating clears away the row before.
        std::ofstream(temp.file("bad.skv"), std::ios::binary | std::ios::trunc) << k.content;
        eToolbarCtl c("tb", &loop);
        c.ToolbarAdd("builtin", "Built in", 0, 0, etbMenuOptionNewRow, 1);
        c.CommandAdd("cmdsave", "Save", "", "SAVE", 0, 0, "builtin");
        // The state to hold on to: a refused file must leave the bars exactly so, with no
        // half-applied layout.
        const std::string builtIn = dump(*c.Engine());
        EXPECT_EQ(c.RestoreCustomize("bad"), etbErrorNoToolbars);
        EXPECT_EQ(dump(*c.Engine()), builtIn);
        // The name is taken over even though the file was refused, so a later save or reset that
        // goes by the current name means "bad".
        EXPECT_EQ(c.CustomizationName(), "bad");
    }
    eToolbarCtl c("tb", &loop);
    c.ToolbarAdd("builtin", "Built in", 0, 0, 0, 1);
    // A file that doesn't exist gives the same code as a damaged one; callers can't tell the two
    // apart by the result.
    EXPECT_EQ(c.RestoreCustomize("never saved"), etbErrorNoToolbars);
    EXPECT_EQ(c.ToolbarCount(), 1);
    // Names that are no plain file name are refused by save, restore and delete alike.
    for (const char* name : {"../escape", "a\\b", "c:d", "star*", "what?"}) {
        SCOPED_TRACE(name);
        // Refused before a file is written: "../escape" would otherwise end up beside the
        // temporary folder, which the check after the loop looks for.
        EXPECT_EQ(c.SaveCustomize(name), etbErrorNoToolbars);
        EXPECT_EQ(c.RestoreCustomize(name), etbErrorNoToolbars);
        EXPECT_EQ(c.ToolbarCount(), 1);
    }
    EXPECT_FALSE(fs::exists(temp.file("../escape.skv")));
}

TEST(ToolbarCustomize, TheEnginesResetDeletesTheSavedFiles) {
    TempFolder temp;
    platform::ui::TestMessageLoop loop;
    eToolbarCtl c("tb", &loop);
    buildBars(c);
    // The name given here is what the control remembers; EngineReset below takes no name and
    // deletes the files that go with this one.
    c.SaveCustomize("mine");
    // Without this the checks below would also pass if saving had written nothing.
    ASSERT_TRUE(fs::exists(temp.file("mine.skv")));
    c.EngineReset();
    EXPECT_FALSE(fs::exists(temp.file("mine.skv")));
    EXPECT_FALSE(fs::exists(temp.file("mine.tgl")));
    EXPECT_FALSE(fs::exists(temp.file("mine.pp2")));
}

// ---- the tool manager's rules

TEST(ToolManager, BandsAndMeasures) {
    // Here the manager works on a bare engine, without a control, so its return codes and measures
    // are seen directly.
    BarEngine e;
    CToolManager m;
    struct Case {
        const char* name;
        std::int32_t options;
        std::int32_t style;
        std::int16_t line;
        std::int16_t area;
    };
    EXPECT_EQ(m.CreateToolBar(e, "first", "", 0, 0, etbMenuOptionNewRow, 0, ""), 0);
    EXPECT_EQ(m.CreateToolBar(e, "second", "", 0, 0, 0, 0, ""), 0);
    EXPECT_EQ(m.CreateToolBar(e, "third", "", 0, 0, etbMenuOptionNewRow, 0, ""), 0);
    EXPECT_EQ(m.CreateToolBar(e, "floating", "", 0, 0, kOptionFloating, 0, ""), 0);
    // A name that is already taken reports success and creates nothing, so LastBand below still
    // names floating.
    EXPECT_EQ(m.CreateToolBar(e, "first", "", 0, 0, 0, 0, ""), 0);  // exists: nothing changes
    EXPECT_EQ(m.LastBand(), "floating");
    EXPECT_EQ(e.band("first").dockLine, 1);
    EXPECT_EQ(e.band("second").dockLine, 1);
    EXPECT_EQ(e.band("second").dockOffset, e.band("first").width);
    EXPECT_EQ(e.band("third").dockLine, 2);
    EXPECT_EQ(e.band("floating").dockingArea, 4);
    std::int16_t h = 0;
    // The height comes back through the argument, which is why h is set to 0 again before the
    // second call.
    m.CalculateArea(e, h);
    EXPECT_EQ(h, 780);  // two lines of 390; the floating bar does not count
    EXPECT_EQ(m.ShowToolBar(e, "nosuch", true), etbErrorNoToolbars);
    EXPECT_EQ(m.DisplayCommand(e, "", etbCmdModifyHide, ""), etbErrorInvalidID);
    EXPECT_EQ(m.DisplayCommand(e, "x", etbCmdModifyHide, "nosuch"), etbErrorNoToolbar);
    // Deleting a bar that doesn't exist counts as done, whereas showing one is an error.
    EXPECT_EQ(m.DeleteToolBar(e, "nosuch"), 0);
    // An empty name means every bar. With none visible the height is 100, not 0, so something of
    // the control remains.
    m.ShowToolBar(e, "", false);
    h = 0;
    m.CalculateArea(e, h);
    EXPECT_EQ(h, 100);
}

TEST(ToolManager, ListsTextsAndToggles) {
    BarEngine e;
    CToolManager m;
    m.CreateToolBar(e, "bar", "", 0, 0, 0, 0, "");
    std::string cap, tip;
    std::int32_t options = 0;
    // The caption and the tooltip are passed as variables, emptied in the same expression, so each
    // call starts from "" whatever an earlier one left in them.
    m.AddCommand(e, "fonts", cap = "", tip = "", "", options, etbStyleListBox, "bar", false, 0, -1);
    BarTool& fonts = e.tool("fonts");
    m.InsertCommandData(fonts, "Arial", 1, "");
    m.InsertCommandData(fonts, "Times", 2, "");
    struct Find {
        const char* text;
        std::int16_t index;
    };
    // A match of the whole text ignores case, so "arial" finds Arial. A match inside the text
    // minds it: "ime" finds Times at index 1, but "IME" finds nothing and gives -1.
    for (const auto& f : {Find{"arial", 0}, Find{"ime", 1}, Find{"IME", -1}}) EXPECT_EQ(m.TextItemIndex(fonts, f.text), f.index) << f.text;
    // The width doesn't grow in proportion to the text: 4 characters give 720 and 20 give 2240, or
    // 1360 with the flag set.
    EXPECT_EQ(m.ListTextWidth("abcd", false), 720);
    EXPECT_EQ(m.ListTextWidth(std::string(20, 'x'), false), 2240);
    EXPECT_EQ(m.ListTextWidth(std::string(20, 'x'), true), 1360);
    // Makes 22 entries with the two above; the drop-down stops at 9 lines and the rest has to be
    // scrolled to.
    for (int i = 0; i < 20; ++i) m.InsertCommandData(fonts, "more", i, "");
    EXPECT_EQ(fonts.dropDownLines, 9);
    // Added to the engine directly and not through the manager, to get a list that has had no
    // entry. The answer for it is an Empty value.
    BarTool& empty = e.addTool(99, "emptylist");
    empty.kind = platform::ui::ToolKind::ListBox;
    EXPECT_TRUE(m.RetrieveAllListItems(empty, "|").isEmpty());
    // Two lists with the same item text keep their records apart.
    m.AddCommand(e, "sizes", cap = "", tip = "", "", options, etbStyleListBox, "bar", false, 0, -1);
    BarTool& sizes = e.tool("sizes");
    m.InsertCommandData(fonts, "Same", 5, "cmdfromfonts");
    m.InsertCommandData(sizes, "Same", 6, "cmdfromsizes");
    std::string command, caption;
    // Nothing but the text is set here, so the entry is found by its text within this list.
    // Records kept by text alone would mix it up with the same entry in fonts, whose data is 5.
    sizes.text = "Same";
    EXPECT_EQ(m.AffectCommandSelection(e, sizes, command, caption), 6);
    EXPECT_EQ(command, "cmdfromsizes");
    // A list was added under this name, so it is known to the engine but must not be taken for a
    // toggle.
    EXPECT_FALSE(m.IsToggleButton("fonts"));
}
