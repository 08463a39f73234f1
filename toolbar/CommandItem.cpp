// CommandItem.cpp - one command's tools, read and changed through the tool manager.
#include "toolbar/CommandItem.h"

#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Conversions.h"
#include "toolbar/ToolbarTypes.h"

namespace scrivane {

using platform::com::Variant;
using platform::ui::ToolKind;
namespace vb = platform::vb;

namespace {

// Properties count down from 0x68030000 and methods up from 0x6003000D, in the interface's
// order; CmdName is the default member.
const platform::com::DispatchIds kCommandItemIds = {
    {"CmdName", 0},                    {"CmdText", 0x68030000},          {"CmdStyle", 0x68030001},
    {"CmdGray", 0x68030002},           {"CmdVisible", 0x68030003},       {"CmdIndex", 0x68030004},
    {"CmdData", 0x68030005},           {"CmdToggledOn", 0x68030006},     {"CmdType", 0x68030007},
    {"MaxListboxWidth", 0x68030008},   {"CmdCaption", 0x68030009},       {"CmdToolTipText", 0x6803000A},
    {"Picture", 0x6803000B},           {"CmdSorted", 0x6803000C},        {"setProperty", 0x6003000D},
    {"getProperty", 0x6003000E},       {"getPropertyString", 0x6003000F}, {"getPropertyInteger", 0x60030010},
    {"getPropertyBoolean", 0x60030011}, {"CmdFirst", 0x60030012},        {"CmdNext", 0x60030013},
    {"FirstCommand", 0x60030014},      {"NextCommand", 0x60030015},      {"IsValid", 0x60030016},
    {"Clear", 0x60030017},             {"AddItem", 0x60030018},          {"ListCommandName", 0x60030019}};

// The fallback prompt is one static object shared by callers that have no prompt of their own.
platform::ui::Prompt& promptOr(platform::ui::Prompt* p) {
    static platform::ui::HeadlessPrompt headless;
    return p ? *p : headless;
}

// Only blanks are trimmed, not tabs or line ends. For "  ab " the first other character is at 2
// and the last at 3, so two characters are kept; a string of blanks alone gives an empty one.
std::string spacesTrimmed(const std::string& s) {
    auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

const platform::com::DispatchIds& CCommandItem::ids() const { return kCommandItemIds; }

// A space is recognised by its state, not by a kind of its own: giving such a button a caption or
// a tool tip, or enabling it, makes it an ordinary command again.
bool CCommandItem::isSpace(const BarTool& t) {
    return t.kind == ToolKind::Button && t.caption.empty() && t.toolTip.empty() && !t.enabled;
}

platform::ui::ToolRef CCommandItem::FindPopupTool(const std::string& key) {
    if (!engine_ || !manager_) return nullptr;
    return manager_->ToolByName(*engine_, Variant("$$" + key));
}

// The key is tried as given, then as the name of a popup tool. A number is a position in the tool
// collection, so it has no popup form, and a null for it tells ReadCommandAt that the walk is
// over.
platform::ui::ToolRef CCommandItem::FindTool(const Variant& key) {
    if (!engine_ || !manager_) return nullptr;
    if (auto t = manager_->ToolByName(*engine_, key)) return t;
    if (key.isNumber()) return nullptr;
    return FindPopupTool(vb::CStr(key));
}

// The old binding is dropped before the search, so a key that is not found leaves the item bound
// to nothing.
void CCommandItem::AssignCommand(const Variant& key) {
    if (!manager_) return;
    BoundName.clear();
    MainTool = PopupTool = nullptr;
    MainTool = FindTool(key);
    if (!MainTool) return;
    BoundName = CToolManager::FixPopupCmdName(MainTool->name, false);
    // When the fixed name differs from the tool's own, FindTool has come up with the popup tool
    // itself; PopupTool then stays null, so onTools does not change the same tool twice. A numeric
    // key cannot be put behind "$$", so the name found for it is used instead.
    if (BoundName == MainTool->name) PopupTool = FindPopupTool(key.isNumber() ? BoundName : vb::CStr(key));
}

// BoundName survives this. The members that test engine_ or manager_ give their empty defaults
// from here on.
void CCommandItem::ReleaseReferences() {
    engine_ = nullptr;
    manager_ = nullptr;
    MainTool = PopupTool = nullptr;
}

// manager_ is used without a test, so callers check it first; they also have to expect a null
// result.
BarTool* CCommandItem::Reference() { return manager_->CommandReference(engine_.get(), MainTool ? MainTool->name : BoundName); }

void CCommandItem::RefreshTool(BarTool& tool) {
    if (engine_ && manager_) manager_->DisplayChanges(*engine_, &tool, true);
}

// Applies one change to the main tool and then to its popup twin, refreshing each right after its
// change so that both stay alike. The try surrounds the whole loop: if the main tool's change
// throws, the popup tool is not touched.
template <typename F>
void CCommandItem::onTools(F&& f) {
    if (!GetTools()) return;
    try {
        for (const auto& t : {MainTool, PopupTool}) {
            if (!t) continue;
            f(*t);
            RefreshTool(*t);
        }
    } catch (...) {
        platform::com::passOver("the command's tools are changed as far as it went");
    }
}

std::string CCommandItem::CmdCaption() {
    if (!manager_ || !GetTools()) return {};
    try {
        BarTool* t = Reference();
        if (!t) return {};
        if (t->kind == ToolKind::Separator) return "Bar";
        if (isSpace(*t)) return "Space";
        // A list box is named by its tool tip, and by its caption only when the tip is empty.
        if (t->kind == ToolKind::ListBox) return t->toolTip.empty() ? t->caption : t->toolTip;
        return t->caption;
    } catch (...) {
        return {};
    }
}

// Unlike the setters built on onTools, this changes just the one tool that Reference returns.
void CCommandItem::CmdCaption(const std::string& caption) {
    if (!manager_ || !GetTools()) return;
    try {
        if (BarTool* t = Reference()) t->caption = caption, RefreshTool(*t);
    } catch (...) {
        platform::com::passOver("the command keeps its caption");
    }
}

std::string CCommandItem::CmdToolTipText() {
    if (!manager_ || !GetTools()) return {};
    try {
        BarTool* t = Reference();
        return t ? t->toolTip : std::string();
    } catch (...) {
        return {};
    }
}

void CCommandItem::CmdToolTipText(const std::string& tip) {
    if (!manager_ || !GetTools()) return;
    try {
        if (BarTool* t = Reference()) t->toolTip = tip;
    } catch (...) {
        platform::com::passOver("the command keeps its tool tip");
    }
}

std::string CCommandItem::Picture() {
    if (!engine_ || !manager_ || !GetTools()) return {};
    try {
        BarTool* t = Reference();
        if (!t) return {};
        if (t->kind == ToolKind::ListBox) return "_combo";
        if (t->kind == ToolKind::TextBox) return "_editbox";
        if (t->kind == ToolKind::Separator) return "bar";
        // This is the opposite of the test in isSpace: a disabled button with the caption "Save"
        // still reports its own picture, and only one with no caption, no tip and not enabled
        // falls through to "space".
        if (!t->caption.empty() || !t->toolTip.empty() || t->enabled) return t->picture[0];
        return "space";
    } catch (...) {
        return "default";
    }
}

void CCommandItem::Picture(const std::string& picture) {
    if (!manager_ || !GetTools()) return;
    try {
        // The transparent colour is set along with the picture and before the refresh, so the tool
        // is redrawn with both.
        if (BarTool* t = Reference()) t->picture[0] = picture, t->transparentColor = 0x00C0C0C0, RefreshTool(*t);
    } catch (...) {
        platform::com::passOver("the command keeps its picture");
    }
}

void CCommandItem::CmdSorted(bool sorted) { onTools([&](BarTool& t) { t.sorted = sorted ? 2 : 0; }); }
// The setter writes only 2 or 0, but a tool whose sorted value is 3 reads as sorted too.
bool CCommandItem::CmdSorted() { return GetTools() && (MainTool->sorted == 2 || MainTool->sorted == 3); }

std::int16_t CCommandItem::MaxListboxWidth() { return manager_ ? manager_->MaxListboxCharWidth() : 0; }

// The width is kept by the manager, not by this command, and it is stored even when the command
// has no tool; only this command's main tool is resized here.
void CCommandItem::MaxListboxWidth(std::int16_t width) {
    if (!manager_) return;
    manager_->MaxListboxCharWidth(width);
    if (GetTools()) manager_->UpdateListboxSize(*MainTool);
}

void CCommandItem::Clear() {
    if (!manager_) return;
    onTools([&](BarTool& t) {
        manager_->ClearCommandData(t);
        t.text.clear();
    });
}

std::int32_t CCommandItem::CmdType() {
    if (!manager_) return etbStyleDefault;
    // The toggle test comes before GetTools, so a bound name without a tool can still be reported
    // as a toggle, and a toggle is reported as such whatever the kind of its tool.
    if (manager_->IsToggleButton(MainTool ? MainTool->name : BoundName)) return etbStyleToggle;
    if (!GetTools()) return etbStyleDefault;
    switch (MainTool->kind) {
    case ToolKind::ListBox: return etbStyleListBox;
    case ToolKind::TextBox: return etbStyleTextEdit;
    case ToolKind::Separator: return etbStyleSeparator;
    default: return etbStyleDefault;
    }
}

// Same value as CmdType, except that a command without tools gives the default style even if its
// name is that of a toggle.
std::int16_t CCommandItem::CmdStyle() {
    if (!manager_ || !GetTools()) return etbStyleDefault;
    return static_cast<std::int16_t>(CmdType());
}

void CCommandItem::CmdToggledOn(bool on) { onTools([&](BarTool& t) { t.checked = on; }); }
bool CCommandItem::CmdToggledOn() {
    // The checked state counts only for names the manager knows as toggles; for another button
    // this reads false even after the setter has set checked.
    if (!manager_ || !GetTools() || !manager_->IsToggleButton(MainTool->name)) return false;
    return MainTool->checked;
}

void CCommandItem::CmdGray(bool gray) { onTools([&](BarTool& t) { t.enabled = !gray; }); }
bool CCommandItem::CmdGray() { return GetTools() && !MainTool->enabled; }

void CCommandItem::CmdVisible(bool visible) { onTools([&](BarTool& t) { t.visible = visible; }); }
bool CCommandItem::CmdVisible() { return GetTools() && MainTool->visible; }

void CCommandItem::CmdData(std::int32_t value) {
    onTools([&](BarTool& t) {
        if (t.kind != ToolKind::ListBox) return;
        // The first item with the value wins: with data 5, 7, 7 the value 7 selects index 1.
        // Without a match the selection and the text stay as they were.
        for (std::size_t i = 0; i < t.items.size(); ++i)
            if (t.items[i].data == value) {
                t.listIndex = static_cast<std::int32_t>(i);
                t.text = t.items[i].text;
                break;
            }
    });
}

std::int32_t CCommandItem::CmdData() {
    if (!manager_ || !GetTools()) return 0;
    try {
        std::string caption;
        // RetrieveCommandData needs somewhere to put a caption; only the number is used here.
        return manager_->RetrieveCommandData(*MainTool, caption);
    } catch (...) {
        return 0;
    }
}

void CCommandItem::CmdIndex(std::int16_t index) {
    onTools([&](BarTool& t) {
        if (t.kind != ToolKind::ListBox) return;
        // -1 means no selection and empties the text as well. Any other index outside the list is
        // ignored: with three items 2 selects the last one, while 3 and -2 change nothing.
        if (index == -1) {
            t.listIndex = -1;
            t.text.clear();
        } else if (index >= 0 && index < static_cast<std::int32_t>(t.items.size())) {
            t.listIndex = index;
            t.text = t.items[static_cast<std::size_t>(index)].text;
        }
    });
}

// A command that is not a list box gives 0, which is also the index of a list's first item, so
// callers who must tell them apart check CmdType.
std::int16_t CCommandItem::CmdIndex() {
    if (!GetTools() || MainTool->kind != ToolKind::ListBox) return 0;
    return static_cast<std::int16_t>(MainTool->listIndex);
}

void CCommandItem::AddItem(const std::string& text, std::int32_t data, const std::string& command) {
    if (!manager_) return;
    onTools([&](BarTool& t) { manager_->InsertCommandData(t, text, data, command); });
}

// The try stands inside the loop, so unlike in onTools a failure on the main tool does not keep
// the popup tool from being changed. Only list and text boxes react; buttons and separators ignore
// the text.
void CCommandItem::CmdText(const std::string& text) {
    if (!manager_ || !GetTools()) return;
    for (const auto& t : {MainTool, PopupTool}) {
        if (!t) continue;
        try {
            if (t->kind == ToolKind::ListBox) {
                // The list is searched for the trimmed text, and the tool then shows the matching
                // item's own text: " Bold " is looked up as "Bold". Text that matches no item is
                // not kept; the box goes blank.
                t->listIndex = manager_->TextItemIndex(*t, spacesTrimmed(text));
                t->text = t->listIndex >= 0 ? t->items[static_cast<std::size_t>(t->listIndex)].text : std::string();
                if (engine_) {
                    std::string command, caption;
                    // This runs after the index and text are set, because the manager works from
                    // the tool it is handed. The two strings are not read afterwards.
                    manager_->AffectCommandSelection(*engine_, *t, command, caption);
                }
                // With nothing selected the tip goes back to the tool's description, and the tool
                // is redrawn to match.
                if (t->listIndex == -1) {
                    t->toolTip = t->description;
                    if (engine_) engine_->redrawTool(*t);
                }
            } else if (t->kind == ToolKind::TextBox) {
                t->text = text;
                RefreshTool(*t);
            }
        } catch (...) {
            platform::com::passOver("the command keeps its text");
        }
    }
}

// A button holds no text of its own: the text it shows is its caption (the context menus show it).
std::string CCommandItem::CmdText() {
    if (!GetTools()) return {};
    const bool holdsText = MainTool->kind == ToolKind::ListBox || MainTool->kind == ToolKind::TextBox;
    return holdsText ? MainTool->text : MainTool->caption;
}

// For anything but a list box the index is ignored and the command's own name is returned.
std::string CCommandItem::ListCommandName(std::int16_t index) {
    if (!GetTools()) return {};
    if (MainTool->kind != ToolKind::ListBox || !manager_) return BoundName;
    try {
        auto remembered = CmdIndex();
        // ItemCommandName takes a tool and no index, so the wanted item is selected for the length
        // of the call. An index outside the list leaves the selection alone, and the name then
        // belongs to the item already selected.
        CmdIndex(index);
        std::string name = manager_->ItemCommandName(*MainTool);
        // A remembered -1 goes through the clearing case of the setter, so a list without a
        // selection ends up without one again.
        CmdIndex(remembered);
        return name;
    } catch (...) {
        return {};
    }
}

std::string CCommandItem::AllListEntries(const std::string& delimiter) {
    if (!GetTools() || !manager_ || MainTool->kind != ToolKind::ListBox) return {};
    return vb::TextOf(manager_->RetrieveAllListItems(*MainTool, delimiter));
}

// Moves WalkIndex forward to the next tool worth listing and binds the item to it; false means the
// end. For Save, $$Save, separator, separator, Open the walk stops at 0, 2 and 4: the popup name
// is passed over, and so is the second separator.
bool CCommandItem::ReadCommandAt() {
    for (;;) {
        // Unbinding in each round means that the item is bound to nothing once the positions run
        // out.
        BoundName.clear();
        MainTool = PopupTool = nullptr;
        auto t = FindTool(Variant(static_cast<std::int32_t>(WalkIndex)));
        if (!t) return false;
        MainTool = t;
        BoundName = t->name;
        // A name counts as automatic when it is "Tool" and exactly one more character: "Tool7" is
        // skipped, "Tool12" has six characters and is listed.
        const bool autoNamed = BoundName.size() == 5 && BoundName.rfind("Tool", 0) == 0;
        if (BoundName.rfind("$$", 0) == 0 || autoNamed) {
            ++WalkIndex;
            continue;
        }
        // One separator stands for all of them during a walk, and the same goes for spaces below.
        // Both tests come after the name test, so a separator with an automatic name is skipped
        // without using up the one listing.
        if (t->kind == ToolKind::Separator) {
            if (BarListed) {
                ++WalkIndex;
                continue;
            }
            BarListed = true;
            return true;
        }
        if (isSpace(*t)) {
            if (SpaceListed) {
                ++WalkIndex;
                continue;
            }
            SpaceListed = true;
            return true;
        }
        // An ordinary tool without a name ends the walk here, even if more tools follow.
        return !BoundName.empty();
    }
}

// Starts a walk, and has to come before CmdNext: it clears the two flags that would otherwise hide
// the separator and the space listed by the previous walk.
bool CCommandItem::CmdFirst() {
    SpaceListed = BarListed = false;
    WalkIndex = 0;
    return ReadCommandAt();
}

// Steps off the current tool first, because ReadCommandAt looks at the position it is given and
// would return the same tool again.
bool CCommandItem::CmdNext() {
    ++WalkIndex;
    return ReadCommandAt();
}

// Both arguments are ignored and the walk is left where it was; false makes a caller's loop end at
// once.
bool CCommandItem::FirstCommand(const std::string&, const std::string&) {
    promptOr(prompt_).messageBox(
        "Do not use CCommandItem::FirstCommand.  It is obsolete and maintained only for binary compatibility.  Use "
        "CmdFirst [CmdFirst() As Boolean] instead.",
        platform::ui::mb::OK, "");
    return false;
}

bool CCommandItem::NextCommand(const std::string&, const std::string&) {
    promptOr(prompt_).messageBox(
        "Do not use CCommandItem::NextCommand.  It is obsolete and maintained only for binary compatibility.  Use "
        "CmdNext [CmdNext() As Boolean] instead.",
        platform::ui::mb::OK, "");
    return false;
}

// Names are compared without regard to case. Failures of the VB conversions are not caught here,
// so they reach a direct caller, while the by-name accessors swallow them.
Variant CCommandItem::member(std::string_view name, CallKind kind, std::vector<Variant>& args) {
    using platform::com::iequals;
    const bool put = kind == CallKind::PropertyPut;
    const Variant& a0 = Arg(args, 0);
    Variant result;
    // The accessors are served first; the property they name comes back through this method in a
    // second call with its own arguments.
    if (accessor(name, args, result)) return result;
    // Only PropertyPut runs the setter; a Method call on a property reads it, just like
    // PropertyGet. The setter's lambda converts the argument, so a read never fails on one.
    auto prop = [&](auto getter, auto setter) -> Variant {
        if (put) return setter(), Variant();
        return getter();
    };
    if (iequals(name, "CmdName")) return Variant(CmdName());
    if (iequals(name, "IsValid")) return Variant(IsValid());
    if (iequals(name, "CmdCaption"))
        return prop([&] { return Variant(CmdCaption()); }, [&] { CmdCaption(vb::CStr(a0)); });
    if (iequals(name, "CmdToolTipText"))
        return prop([&] { return Variant(CmdToolTipText()); }, [&] { CmdToolTipText(vb::CStr(a0)); });
    if (iequals(name, "Picture")) return prop([&] { return Variant(Picture()); }, [&] { Picture(vb::CStr(a0)); });
    if (iequals(name, "CmdSorted")) return prop([&] { return Variant(CmdSorted()); }, [&] { CmdSorted(vb::CBool(a0)); });
    if (iequals(name, "MaxListboxWidth"))
        return prop([&] { return Variant(MaxListboxWidth()); }, [&] { MaxListboxWidth(vb::CInt(a0)); });
    // Writing CmdType is accepted and does nothing, so a script that assigns it raises no error.
    if (iequals(name, "CmdType")) return prop([&] { return Variant(CmdType()); }, [] {});
    if (iequals(name, "CmdStyle")) return Variant(CmdStyle());
    if (iequals(name, "CmdToggledOn"))
        return prop([&] { return Variant(CmdToggledOn()); }, [&] { CmdToggledOn(vb::CBool(a0)); });
    if (iequals(name, "CmdGray")) return prop([&] { return Variant(CmdGray()); }, [&] { CmdGray(vb::CBool(a0)); });
    if (iequals(name, "CmdVisible"))
        return prop([&] { return Variant(CmdVisible()); }, [&] { CmdVisible(vb::CBool(a0)); });
    if (iequals(name, "CmdData")) return prop([&] { return Variant(CmdData()); }, [&] { CmdData(vb::CLng(a0)); });
    if (iequals(name, "CmdIndex")) return prop([&] { return Variant(CmdIndex()); }, [&] { CmdIndex(vb::CInt(a0)); });
    if (iequals(name, "CmdText")) return prop([&] { return Variant(CmdText()); }, [&] { CmdText(vb::CStr(a0)); });
    if (iequals(name, "Clear")) return Clear(), Variant();
    // The data argument may be left out and then counts as 0; the test for Empty comes before
    // CLng.
    if (iequals(name, "AddItem"))
        return AddItem(vb::CStr(a0), Arg(args, 1).isEmpty() ? 0 : vb::CLng(Arg(args, 1)), vb::TextOf(Arg(args, 2))),
               Variant();
    if (iequals(name, "ListCommandName")) return Variant(ListCommandName(vb::CInt(a0)));
    if (iequals(name, "CmdFirst")) return Variant(CmdFirst());
    if (iequals(name, "CmdNext")) return Variant(CmdNext());
    if (iequals(name, "FirstCommand")) return Variant(FirstCommand(vb::CStr(a0), vb::CStr(Arg(args, 1))));
    if (iequals(name, "NextCommand")) return Variant(NextCommand(vb::CStr(a0), vb::CStr(Arg(args, 1))));
    platform::com::raise(platform::com::err::NotSupported);
}

}  // namespace scrivane
