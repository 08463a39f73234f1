// ToolbarItem.cpp - the bar cursor: the bar's properties, the bar walk and the command walk.
#include "toolbar/ToolbarItem.h"

#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Conversions.h"

namespace scrivane {

using platform::com::Variant;
using platform::ui::Band;
using platform::ui::BandKind;
using platform::ui::ToolKind;
namespace vb = platform::vb;

namespace {

// The names are the ones member() compares. setProperty, getProperty and the typed getters have no
// branch there, because member() offers each name to accessor() first.
const platform::com::DispatchIds kToolbarItemIds = {
    {"DockLine", 0x68030008},        {"setProperty", 0x60030009},   {"getProperty", 0x6003000A},
    {"getPropertyString", 0x6003000B}, {"getPropertyInteger", 0x6003000C}, {"getPropertyBoolean", 0x6003000D},
    {"FirstCommand", 0x60030011},    {"NextCommand", 0x60030012},   {"ShowToolTips", 0x68030007},
    {"ToolbarCaption", 0x68030006},  {"ToolbarVisible", 0x68030005}, {"ToolbarIndex", 0x68030004},
    {"AssignToolbar", 0x60030014},   {"FirstToolbar", 0x60030015},  {"NextToolbar", 0x60030016},
    {"Docked", 0x68030003},          {"ToolbarHeight", 0x68030002}, {"ToolbarWidth", 0x68030001},
    {"ToolbarName", 0x68030000},     {"CmdFirst", 0x6003001A},      {"CmdNext", 0x6003001B}};

// A cursor built without a prompt shares one headless prompt, so callers can show a message
// without testing for null.
platform::ui::Prompt& itemPrompt(platform::ui::Prompt* p) {
    static platform::ui::HeadlessPrompt headless;
    return p ? *p : headless;
}

}  // namespace

const platform::com::DispatchIds& CToolbarItem::ids() const { return kToolbarItemIds; }

// Looks the bar up anew on every call, so the cursor holds no reference to a band that may since
// have been removed. A numeric key is a position among all the engine's bands; anything else is
// turned into text and taken as a name. Without an engine it raises, which is why the callers test
// Engine first.
Band& CToolbarItem::bar() const {
    if (!Engine) platform::com::raise(platform::com::err::InvalidProcedureCall);
    if (ToolbarKey.isNumber()) return Engine->band(vb::CLng(ToolbarKey));
    return Engine->band(vb::CStr(ToolbarKey));
}

void CToolbarItem::refreshEngine() {
    if (Engine) Engine->refresh();
}

// A key that names no bar gives 0 here instead of an error, unlike the caption and visibility
// properties, which let the error from bar() through. The engine is refreshed after a read as well
// as after a write.
std::int16_t CToolbarItem::DockLine() {
    std::int16_t line = 0;
    try {
        if (Engine) line = bar().dockLine;
    } catch (...) {
        platform::com::passOver("the dock line is taken as the first");
    }
    refreshEngine();
    return line;
}

void CToolbarItem::DockLine(std::int16_t line) {
    try {
        if (Engine) bar().dockLine = line;
    } catch (...) {
        platform::com::passOver("the toolbar keeps its dock line");
    }
    refreshEngine();
}

// Kept so that old callers still bind. It shows the message and returns False without moving the
// cursor or touching its arguments.
bool CToolbarItem::FirstCommand(const std::string&, const std::string&) {
    itemPrompt(prompt_).messageBox(
        "Do not use CToolbarItem::FirstCommand.  It is obsolete and maintained only for binary compatibility.  Use "
        "CmdFirst [CmdFirst() As String] instead.",
        platform::ui::mb::OK, "");
    return false;
}

bool CToolbarItem::NextCommand(const std::string&, const std::string&) {
    itemPrompt(prompt_).messageBox(
        "Do not use CToolbarItem::NextCommand.  It is obsolete and maintained only for binary compatibility.  Use "
        "CmdNext [CmdNext() As String] instead.",
        platform::ui::mb::OK, "");
    return false;
}

bool CToolbarItem::ShowToolTips() const {
    if (!Engine) return false;
    return Engine->showToolTips;
}

void CToolbarItem::ShowToolTips(bool on) {
    if (Engine) Engine->showToolTips = on;
}

std::string CToolbarItem::ToolbarCaption() const { return Engine ? bar().caption : std::string(); }

void CToolbarItem::ToolbarCaption(const std::string& caption) {
    if (!Engine) return;
    bar().caption = caption;
    refreshEngine();
}

bool CToolbarItem::ToolbarVisible() const { return Engine ? bar().visible : false; }

void CToolbarItem::ToolbarVisible(bool visible) {
    if (!Engine) return;
    bar().visible = visible;
    refreshEngine();
}

// Sets the walk position and the key together, so NextToolbar() goes on from this bar. The index
// is not checked here; a bad one shows up when bar() looks the key up.
void CToolbarItem::ToolbarIndex(std::int16_t index) {
    ToolbarIndex_ = index;
    ToolbarKey = Variant(index);
}

// Changes the key but leaves ToolbarIndex_ alone, so a later NextToolbar() goes on from the last
// walk position, not from this bar. The key is not checked, and the result is False whatever it
// is.
bool CToolbarItem::AssignToolbar(const Variant& key) {
    ToolbarKey = key;
    return false;
}

// Searches from ToolbarIndex_ upward for a band of kind Toolbar and leaves index and key on it.
// With four bands of which 1 and 3 are toolbars, FirstToolbar() stops at 1, NextToolbar() at 3,
// and the next call reaches 4, the band count, and returns False.
bool CToolbarItem::walkStep() {
    if (!Engine) return false;
    try {
        for (;;) {
            // The key follows the index before the end test, so after a finished walk it stands
            // one past the last band and no longer on the bar found last.
            ToolbarKey = Variant(ToolbarIndex_);
            if (ToolbarIndex_ >= Engine->bandCount()) return false;
            if (Engine->band(ToolbarIndex_).kind == BandKind::Toolbar) return true;
            ++ToolbarIndex_;
        }
    } catch (...) {
        return false;
    }
}

bool CToolbarItem::FirstToolbar() {
    ToolbarIndex_ = 0;
    return walkStep();
}

bool CToolbarItem::NextToolbar() {
    ++ToolbarIndex_;
    return walkStep();
}

bool CToolbarItem::Docked() const { return Engine ? bar().dockingArea != 4 : false; }
std::int16_t CToolbarItem::ToolbarHeight() const {
    if (!Engine) return 0;
    // The layout is worked out again first, so that the size read is that of the bar as it now
    // stands.
    Engine->recalcLayout();
    return static_cast<std::int16_t>(bar().height);
}
std::int16_t CToolbarItem::ToolbarWidth() const {
    if (!Engine) return 0;
    Engine->recalcLayout();
    return static_cast<std::int16_t>(bar().width);
}
std::string CToolbarItem::ToolbarName() const { return Engine ? bar().name : std::string(); }

// Reads the tool at CommandIndex, moving on past tools that have nothing to show. The text is the
// caption, or the tooltip when there is no caption. For the tools Save (captioned), a separator,
// an enabled button without texts and Open (tooltip alone), the walk stops at 0, 1 and 3. When it
// returns False, name and text may hold what was read from a skipped tool.
bool CToolbarItem::readCommand(std::string& name, std::string& text) {
    if (!Engine) return false;
    try {
        auto& tools = bar().tools;
        for (;;) {
            if (CommandIndex < 0 || CommandIndex >= static_cast<std::int32_t>(tools.size())) return false;
            const auto& t = *tools[static_cast<std::size_t>(CommandIndex)];
            name = t.name;
            text = t.caption;
            if (t.kind == ToolKind::Separator) {
                // A separator is reported as "Bar" even if it has a caption.
                text = "Bar";
            } else if (t.toolTip.empty() && t.caption.empty() && t.kind == ToolKind::Button && !t.enabled) {
                // A disabled button with neither caption nor tooltip counts as a gap between
                // tools, so it is reported; the same button enabled is skipped below.
                text = "Space";
            } else if (t.caption.empty()) {
                text = t.toolTip;
                if (text.empty()) {
                    // CommandIndex itself moves, so the next CmdNextEx() starts after the tool
                    // that is finally returned and does not meet the skipped ones again.
                    ++CommandIndex;
                    continue;
                }
            }
            return true;
        }
    } catch (...) {
        // A key that names no bar ends the walk like the end of the tools does.
        return false;
    }
}

bool CToolbarItem::CmdFirstEx(std::string& name, std::string& text) {
    CommandIndex = 0;
    return readCommand(name, text);
}

bool CToolbarItem::CmdNextEx(std::string& name, std::string& text) {
    ++CommandIndex;
    return readCommand(name, text);
}

std::string CToolbarItem::CmdFirst() {
    std::string name, text;
    return CmdFirstEx(name, text) ? name : std::string();
}

std::string CToolbarItem::CmdNext() {
    std::string name, text;
    return CmdNextEx(name, text) ? name : std::string();
}

// Finds the member by name in any case. Properties look at kind to tell a put from a get; methods
// run whatever the kind.
Variant CToolbarItem::member(std::string_view name, CallKind kind, std::vector<Variant>& args) {
    using platform::com::iequals;
    const bool put = kind == CallKind::PropertyPut;
    const Variant& a0 = Arg(args, 0);
    Variant result;
    if (accessor(name, args, result)) return result;
    if (iequals(name, "DockLine")) {
        // The comma runs the setter and then yields an empty Variant, since a put has no result.
        // The other writable properties below do the same.
        if (put) return DockLine(vb::CInt(a0)), Variant();
        return Variant(DockLine());
    }
    if (iequals(name, "FirstCommand")) return Variant(FirstCommand(vb::CStr(a0), vb::CStr(Arg(args, 1))));
    if (iequals(name, "NextCommand")) return Variant(NextCommand(vb::CStr(a0), vb::CStr(Arg(args, 1))));
    if (iequals(name, "ShowToolTips")) {
        if (put) return ShowToolTips(vb::CBool(a0)), Variant();
        return Variant(ShowToolTips());
    }
    if (iequals(name, "ToolbarCaption")) {
        if (put) return ToolbarCaption(vb::CStr(a0)), Variant();
        return Variant(ToolbarCaption());
    }
    if (iequals(name, "ToolbarVisible")) {
        if (put) return ToolbarVisible(vb::CBool(a0)), Variant();
        return Variant(ToolbarVisible());
    }
    if (iequals(name, "ToolbarIndex")) {
        if (put) return ToolbarIndex(vb::CInt(a0)), Variant();
        return Variant(ToolbarIndex());
    }
    if (iequals(name, "AssignToolbar")) return Variant(AssignToolbar(a0));
    if (iequals(name, "FirstToolbar")) return Variant(FirstToolbar());
    if (iequals(name, "NextToolbar")) return Variant(NextToolbar());
    // Docked, ToolbarHeight, ToolbarWidth and ToolbarName take no value.
    if (iequals(name, "Docked")) return put ? Variant() : Variant(Docked());
    if (iequals(name, "ToolbarHeight")) return put ? Variant() : Variant(ToolbarHeight());
    if (iequals(name, "ToolbarWidth")) return put ? Variant() : Variant(ToolbarWidth());
    if (iequals(name, "ToolbarName")) return put ? Variant() : Variant(ToolbarName());
    if (iequals(name, "CmdFirst")) return Variant(CmdFirst());
    if (iequals(name, "CmdNext")) return Variant(CmdNext());
    platform::com::raise(platform::com::err::NotSupported);
}

}  // namespace scrivane
