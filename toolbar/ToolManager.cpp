// ToolManager.cpp - bands, tools, pictures, toggles, list data and the layout files.
#include "toolbar/ToolManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/com/NoCase.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "toolbar/CustomizationFiles.h"
#include "toolbar/ToolbarTypes.h"

namespace scrivane {

using platform::ui::BandKind;
using platform::ui::ToolKind;

namespace {

// The transparent colour given to a tool along with its picture, both for pictures taken by name
// or file and for the check picture of popup commands.
constexpr std::int32_t kSilver = 0x00C0C0C0;
// IsBitmapResource scans this list from the start and ignores case, so the order of the names does
// not matter. A built-in picture missing from the list is replaced by DEFAULT in
// AttemptLoadItemImage.
constexpr const char* kResources[] = {
    "ABOUT", "ABOVETEXT", "ABSMODE", "ABSPOS", "ADDITEM", "ALERT", "AUDIO", "BACK", "BACKWARD", "BALLOON", "BAR",
    "BBTN", "BELOWTEXT", "BGCOLOR", "BLANK", "BOLD", "BOOKMARK", "BOOKS1", "BOOKS2", "BOOKS3", "BORDERS", "BORDERS2",
    "BROWSE", "BULL", "BULLETS", "CAMERA", "CELLPROP", "CENTER", "CHARSMENU", "CHECK1", "CHECKBOX", "CHOICE", "CLEAN",
    "CLOSE", "COMMENT", "COPY", "CUT", "DAGGER", "DDAGGER", "DEFAULT", "DEL", "DELCELL", "DELCOL", "DELETE", "DELROW",
    "DETAILS", "DNLOAD", "DROPLIST", "ERASE", "EURO", "EYEGLASSES", "FACEPLAIN", "FACESAD", "FACESMILE", "FGCOLOR",
    "FILEUP", "FIND", "FINDNEXT", "FLOPPY", "FNOF", "FONTCOLOR", "FONTCOLOR2", "FONTCOLPAL", "FONTFACE", "FONTSIZE",
    "FORM", "FORWARD", "FRONT", "GLYPHS", "HELLIP", "HELP", "HELPWHAT", "HIDDENFLD", "HILITER", "HILITER1", "HILITER2",
    "HORZRULE", "HYPERLINK", "IMAGE", "INDENTLEFT", "INDENTRIGHT", "INFO", "INS", "INSCELL", "INSCOL", "INSROW",
    "INSTABLE", "ITALIC", "JUSTIFY", "KEY", "LDQUO", "LDQUOR", "LEFT", "LINK", "LOCK", "LSAQUO", "LSQUO", "LSQUOR",
    "LTRBLOCK", "LTREDIT", "MAIL", "MDASH", "MERGECELL", "MSWORD", "NDASH", "NEW", "NEWWIN", "NOJUSTIFY", "NOTE",
    "NUMBERED", "OELIG", "OEOELIG", "ONE", "OPEN", "OPTIONBOX", "PAGE", "PAGETAG", "PAPERCLIP", "PASTE", "PASTETEXT",
    "PENCIL", "PENCIL1", "PENCIL2", "PERMIL", "PICTURE", "PLAIN", "PRINT", "PROPERTIES", "PWDFLD", "QUESTION", "RBTN",
    "RDQUO", "REDO", "REMOVELINK", "REMOVESTYLE", "RIGHT", "RSAQUO", "RSQUO", "RTLBLOCK", "RTLEDIT", "SAVE", "SAVEALL",
    "SBTN", "SCARON", "SELECTALL", "SELECTNONE", "SETUP", "SNAPGRID", "SPACE", "SPELLAYT", "SPELLCHECK", "SPLITCELL",
    "SSCARON", "STRIKETHROUGH", "SUBSCRIPT", "SUPERSCRIPT", "TABLE", "TABLEMENU", "TABLEPROP", "TEXTBOX", "TEXTFLD",
    "THREE", "TIMER", "TRADE", "TWO", "UNDERLINE", "UNDO", "UP1LVL", "UPLOAD", "VIDCAM", "VIEWPROP", "WAND", "WARNING",
    "WORLD", "WORLD2", "YYUML", "ZCARON", "ZORDERMENU", "ZZCARON", "_COMBO", "_EDITBOX"};

// Strips spaces only; tabs and line ends stay. A string of nothing but spaces returns early as
// empty, because substr would throw on the npos start. For "  a b " the first kept position is 2
// and the last is 4, so three characters remain: "a b".
std::string trimSpaces(const std::string& s) {
    auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

bool isToolbarKind(const Band& b) { return b.kind == BandKind::Toolbar; }

}  // namespace

bool IsBitmapResource(const std::string& name) {
    return std::any_of(std::begin(kResources), std::end(kResources),
                       [&](const char* r) { return platform::com::iequals(r, name); });
}

// Two blank records mark the table as not yet in use: StoreCommandData enlarges it at the first
// store, when NextDataIndex is 0 and the size is at most 2.
CToolManager::CToolManager() : CommandData(2) {}

// Gives a plain pointer, null when there is no such band. It does not keep the band alive, so it
// must not be used after the band has been removed from the engine.
Band* CToolManager::FindBand(BarEngine& e, const std::string& name) {
    auto b = e.findBand(name);
    return b.get();
}

void CToolManager::RefreshEngine(BarEngine& e) { e.refresh(); }

// ---- bands

std::int16_t CToolManager::CreateToolBar(BarEngine& e, const std::string& name, const std::string& caption,
                                         std::int32_t captionAlignment, std::int32_t style, std::int32_t options,
                                         std::int32_t /*position*/, const std::string& parent) {
    // A known parent gets a new child band on each call, with no check for a band of the same
    // name. An empty or unknown parent leads to a band of the engine itself.
    try {
        Band* b = nullptr;
        Band* parentBand = parent.empty() ? nullptr : FindBand(e, parent);
        if (parentBand) {
            parentBand->children.push_back(std::make_shared<Band>());
            parentBand->children.back()->name = name;
            b = parentBand->children.back().get();
        } else {
            // An existing band counts as success and keeps its settings. Returning here also
            // leaves LineOffset, LastBandName and the caption settings as they were.
            if (FindBand(e, name)) return etbErrorNone;
            b = &e.addBand(name);
        }
        if (!b) return etbErrorInvalidID;
        switch (style) {
        case etbMenuStylePulldown: b->kind = BandKind::MenuBar; break;
        case etbMenuStyleTab: b->kind = BandKind::Toolbar, b->tabSetting = 4; break;
        case etbMenuStylePopup: b->kind = BandKind::Popup; break;
        case etbMenuStyleStatus: b->kind = BandKind::StatusBar; break;
        default: b->kind = BandKind::Toolbar;
        }
        if ((options & etbMenuOptionNewRow) && b->kind == BandKind::Toolbar) {
            LineOffset = 0;
            LastBandName.clear();
            if (BandCount == 0)
                CurrentDockLine = 1;
            else
                ++CurrentDockLine;
        }
        b->dockLine = CurrentDockLine;
        if (options & kOptionFloating) b->dockingArea = 4;
        // LineOffset is the running sum of the widths already placed on the row. With toolbars 200
        // and 150 wide, the first sits at 0, the second at 200 and a third at 350. The layout is
        // recalculated before the width is read; hidden bands, bands that are not toolbars and
        // names starting with "__" add nothing.
        if (!LastBandName.empty() && LastBandName.rfind("__", 0) != 0) {
            e.recalcLayout();
            Band* last = FindBand(e, LastBandName);
            if (last && last->visible && isToolbarKind(*last)) LineOffset = std::max(0, LineOffset + last->width);
        }
        // Besides the offset of the next toolbar, this name decides where AddCommand puts a
        // command that names no toolbar.
        LastBandName = name;
        b->dockOffset = LineOffset;
        // Tool tips and captions are settings of the whole manager, so the toolbar created last
        // decides. ShowCaptions then chooses the style of the commands AddCommand creates, which
        // means a toolbar's commands should be added before the next toolbar is created.
        ToolTipsOn = (options & etbMenuOptionToolTips) != 0;
        e.showToolTips = ToolTipsOn;
        ShowCaptions = (options & etbMenuOptionShowCaption) != 0;
        b->visible = (options & etbMenuOptionHidden) == 0;
        b->allowCustomize = (options & etbMenuOptionAllowCustomize) != 0;
        b->wrapTools = (options & etbMenuOptionWrapIcons) != 0;
        std::int16_t code;
        switch (captionAlignment) {
        case etbCaptionAlignTop: code = 3; break;
        case etbCaptionAlignBottom: code = 4; break;
        case etbCaptionAlignLeft: code = 1; break;
        case etbCaptionAlignRight: code = 2; break;
        case etbCaptionAlignCenter: code = 5; break;
        // An unlisted alignment repeats the one used last. AddCommand copies the resulting code
        // into each tool it adds.
        default: code = LastCaptionAlignment;
        }
        CaptionAlignment = LastCaptionAlignment = code;
        b->caption = caption;
        RefreshEngine(e);
        BandCount = static_cast<std::int16_t>(e.bandCount());
        return etbErrorNone;
    } catch (...) {
        return etbErrorProgramatic;
    }
}

// An empty name removes all bands and tools; an unknown name changes nothing. Both return
// etbErrorNone, as does a removal that throws halfway.
std::int16_t CToolManager::DeleteToolBar(BarEngine& e, const std::string& name) {
    try {
        if (!name.empty()) {
            if (FindBand(e, name)) {
                e.removeBand(name);
                BandCount = static_cast<std::int16_t>(e.bandCount());
            }
        } else {
            RemoveAll(e);
            BandCount = 0;
            // ResetState, called through RemoveAll, does not touch these two. Without clearing
            // them the next toolbar would start from the offset and name of a band that is gone.
            LineOffset = 0;
            LastBandName.clear();
        }
        RefreshEngine(e);
    } catch (...) {
        platform::com::passOver("the toolbars are changed as far as it went");
    }
    return etbErrorNone;
}

// Also resets the toggle names and command data, since both are matched by tool name and would
// otherwise apply to later tools of the same name.
void CToolManager::RemoveAll(BarEngine& e) {
    for (const auto& b : e.bands()) b->visible = false;
    e.removeAllBands();
    e.removeAllTools();
    ResetState();
    RefreshEngine(e);
}

void CToolManager::ResetState() {
    CommandData.assign(1, {});
    NextDataIndex = 0;
    ToggleNames.assign(1, {});
    ToggleCount = 0;
    BandCount = 0;
    CurrentDockLine = 0;
}

std::int16_t CToolManager::ShowToolBar(BarEngine& e, const std::string& name, bool state) {
    try {
        // An empty name switches the whole bar. AllHidden is remembered because FixToolbarDisplay
        // then does nothing and CalculateArea answers 100 without measuring. Of the bands, only
        // those with flag 0x80 have their own visible state changed.
        if (name.empty()) {
            e.visible = state;
            AllHidden = !state;
            for (const auto& b : e.bands())
                if (b->flags & 0x80) b->visible = state;
            RefreshEngine(e);
            return etbErrorNone;
        }
        Band* b = FindBand(e, name);
        if (!b) return etbErrorNoToolbars;
        b->visible = state;
        RefreshEngine(e);
        return etbErrorNone;
    } catch (...) {
        return etbErrorProgramatic;
    }
}

// ---- commands

std::int16_t CToolManager::AddCommand(BarEngine& e, const std::string& command, std::string& caption, std::string& tip,
                                      const std::string& image, std::int32_t& options, std::int32_t itemType,
                                      const std::string& toolbar, bool internalBitmap, std::int32_t listWidth,
                                      std::int16_t position) {
    try {
        // With no toolbar given, the command goes to the band created last. The two failures
        // differ: a missing last band is etbErrorProgramatic, an unknown named toolbar is
        // etbErrorNoToolbar.
        Band* band = toolbar.empty() ? FindBand(e, LastBandName) : FindBand(e, toolbar);
        if (!band) return toolbar.empty() ? etbErrorProgramatic : etbErrorNoToolbar;
        // Every kind but Toolbar counts here, so menu bars and status bars do too. The prefix
        // makes a separate tool: "Copy" on a toolbar and "$$Copy" in a menu can have their own
        // style, caption and picture.
        const bool popupCommand = band->kind != BandKind::Toolbar;
        const std::string toolName = popupCommand ? FixPopupCmdName(command, true) : command;
        // A tool that already exists keeps its kind and style, and itemType is ignored. Its
        // caption, tip and picture are still replaced below, and it is inserted into the band.
        auto existing = e.findTool(toolName);
        BarTool* t = existing.get();
        if (!t) {
            std::int32_t highest = 0;
            // The new number is one above the highest in use, not the count of tools, so gaps
            // cause no duplicates: with 1, 2 and 7 present the new tool gets 8.
            for (const auto& d : e.tools()) highest = std::max(highest, d->number);
            t = &e.addTool(highest + 1, toolName);
            switch (itemType) {
            case etbStyleDefault:
                t->kind = ToolKind::Button;
                // A menu bar entry or a command without a picture gets style 1. With a picture it
                // is 4 on popups and status bars, and on toolbars 3 when captions are shown,
                // otherwise 2.
                t->style = band->kind == BandKind::MenuBar || image.empty() ? 1 : popupCommand ? 4 : ShowCaptions ? 3 : 2;
                break;
            case etbStyleToggle:
            case etbStyleButtonGroup:
                t->kind = ToolKind::Button;
                // The name is registered with its "$$" prefix, if it has one, so the toolbar and
                // the menu form of a command are separate toggles. The check keeps a name from
                // being listed twice.
                if (!IsToggleButton(toolName)) AddToggleName(toolName);
                // Toolbars and status bars without captions use style 2 even when no picture is
                // given. Elsewhere the picture decides: 4 with one, 1 without.
                t->style = (band->kind == BandKind::Toolbar || band->kind == BandKind::StatusBar) && !ShowCaptions ? 2
                           : !image.empty()                                                                   ? 4
                                                                                                              : 1;
                break;
            case etbStyleSeparator: t->kind = ToolKind::Separator; break;
            case etbStylePlaceholder:
                t->kind = ToolKind::Button;
                t->style = 2;
                // options, caption and tip are references, so the caller sees these changes too.
                // The assignment drops all other options, such as hidden, and the disabled bit
                // takes effect further down.
                options = etbCommandOptionDisabled;
                caption.clear();
                tip.clear();
                break;
            case etbStyleListBox:
                // A width of 0 gives a limit of 12 and a width of 20 gives 25. The limit belongs
                // to the manager, not to the tool: the list box created last sets it for the box
                // widths FitListBox works out from then on.
                ListWidthLimit = static_cast<std::int16_t>(listWidth == 0 ? 12 : listWidth + 5);
                t->kind = ToolKind::ListBox;
                if (options & etbCommandOptionSorted) t->sorted = 2;
                t->style = ShowCaptions ? 3 : 2;
                break;
            case etbStyleTextEdit:
                t->kind = ToolKind::TextBox;
                t->style = ShowCaptions ? 3 : 2;
                break;
            default: break;
            }
        }
        if (!t) return etbErrorCmdCreationError;
        t->category = "Scrivane";
        t->caption = caption;
        t->toolTip = tip;
        AttemptLoadItemImage(*t, image, internalBitmap);
        if (popupCommand) {
            // The second picture is set for each command outside a toolbar. The colour is set
            // again because AttemptLoadItemImage leaves it alone when there is no picture.
            t->picture[1] = "CHECK1";
            t->transparentColor = kSilver;
        }
        t->description = tip;
        t->captionAlignment = CaptionAlignment;
        band->insert(e.toolRef(*t), position);
        // These options only switch off. Adding an existing tool again without them does not show
        // or enable it; DisplayCommand does that.
        if (options & etbCommandOptionHidden) t->visible = false;
        if (options & etbCommandOptionDisabled) t->enabled = false;
        RefreshEngine(e);
        return etbErrorNone;
    } catch (...) {
        return etbErrorProgramatic;
    }
}

std::int16_t CToolManager::DeleteCommand(BarEngine& e, const std::string& command, const std::string& toolbar,
                                         std::int16_t index) {
    std::int16_t result = etbErrorNone;
    try {
        // Which arguments are empty selects the scope: both given means one band, only the command
        // means every band, only the toolbar empties that band, and neither removes all tools from
        // the engine.
        if (!command.empty() && !toolbar.empty()) {
            Band* b = FindBand(e, toolbar);
            if (!b) {
                result = etbErrorNoToolbar;
            } else {
                // Positions count from 1, as CommandAdd's do; 0, -1 or past the end: by name.
                if (index >= 1 && index <= static_cast<int>(b->tools.size()))
                    b->tools.erase(b->tools.begin() + (index - 1));
                else
                    b->remove(command);
                // A band that is not a toolbar holds the command under its "$$" name, which the
                // removal by plain name does not ask for.
                b->remove(FixPopupCmdName(command, true));
            }
        } else if (!command.empty()) {
            for (const auto& b : e.bands()) {
                // remove is repeated until it reports nothing more to take, so a command placed
                // several times in one band goes completely.
                while (b->remove(command)) {
                }
                while (b->remove(FixPopupCmdName(command, true))) {
                }
            }
        } else if (toolbar.empty()) {
            e.removeAllTools();
        } else if (Band* b = FindBand(e, toolbar)) {
            b->tools.clear();
        }
        RefreshEngine(e);
    } catch (...) {
        platform::com::passOver("the tools are changed as far as it went");
    }
    return result;
}

std::int16_t CToolManager::DisplayCommand(BarEngine& e, const std::string& command, std::int32_t modification,
                                          const std::string& toolbar) {
    // The command name is used as given, without adding "$$". Bands that lack the tool are passed
    // over, and an unknown modification changes nothing; both still return etbErrorNone.
    if (command.empty()) return etbErrorInvalidID;
    std::vector<Band*> bands;
    if (!toolbar.empty()) {
        Band* b = FindBand(e, toolbar);
        if (!b) return etbErrorNoToolbar;
        bands.push_back(b);
    } else {
        for (const auto& b : e.bands()) bands.push_back(b.get());
    }
    for (Band* b : bands) {
        auto t = b->tool(command);
        if (!t) continue;
        switch (modification) {
        case etbCmdModifyHide: t->visible = false; break;
        case etbCmdModifyShow: t->visible = true; break;
        case etbCmdModifyStatePressed: t->checked = true; break;
        case etbCmdModifyStateUnpressed: t->checked = false; break;
        case etbCmdModifyDisable: t->enabled = false; break;
        case etbCmdModifyEnable: t->enabled = true; break;
        default: break;
        }
    }
    RefreshEngine(e);
    return etbErrorNone;
}

std::int16_t CToolManager::ShowPopup(BarEngine& e, const std::string& bandName, const std::string& relative) {
    try {
        Band* b = FindBand(e, bandName);
        if (!b) return etbErrorInvalidID;
        platform::ui::ToolRef anchor;
        // The relative tool is looked for in the active band only. If there is no such band or
        // tool, the popup is shown without a position.
        if (!relative.empty())
            if (auto active = e.findBand(e.activeBand)) anchor = active->tool(relative);
        if (anchor)
            e.showPopup(*b, anchor->left, anchor->top + anchor->height + 100);
        else
            e.showPopup(*b);
        return etbErrorNone;
    } catch (...) {
        // A failure with the anchor leads to one more try without it. The error code is returned
        // even if that second try shows the popup.
        try {
            if (Band* b = FindBand(e, bandName)) e.showPopup(*b);
        } catch (...) {
            platform::com::passOver("the popup is not shown");
        }
        return etbErrorProgramatic;
    }
}

void CToolManager::DisplayChanges(BarEngine& e, BarTool* tool, bool redraw) {
    try {
        if (redraw && tool) e.redrawTool(*tool);
        RefreshEngine(e);
    } catch (...) {
        platform::com::passOver("the display is refreshed at the next change");
    }
}

// Stacks the visible bands again in engine order. Each is docked in area 0, which also ends
// floating, and the layout is recalculated at once because it may move bands to other lines. The
// next band starts from the highest line any handled band now has, so the line never goes down.
// Bands with flag 0x80 and those after the first hundred are left out.
void CToolManager::FixToolbarDisplay(BarEngine& e) {
    if (AllHidden) return;
    std::int16_t line = 0;
    std::vector<Band*> seen;
    for (const auto& b : e.bands()) {
        if (!b->visible || (b->flags & 0x80) || seen.size() >= 100) continue;
        seen.push_back(b.get());
        b->dockLine = line;
        b->dockingArea = 0;
        e.recalcLayout();
        for (Band* s : seen) line = std::max(line, s->dockLine);
    }
}

void CToolManager::CompactDisplay(BarEngine& e) {
    try {
        FixToolbarDisplay(e);
    } catch (...) {
        platform::com::passOver("the toolbars keep their layout");
    }
}

void CToolManager::CalculateArea(BarEngine& e, std::int16_t& height) {
    if (AllHidden) {
        height = 100;
        return;
    }
    // height is written only after the loop, so a failure leaves the caller's value in place.
    try {
        e.recalcLayout();
        std::int32_t h = 0, v = 0;
        std::int32_t lines[64] = {};
        for (const auto& b : e.bands()) {
            // Floating, hidden and flat bands take no room. The range check on dockLine also
            // guards the index into the 64 entries of lines.
            if (!b->visible || b->dockingArea == 4 || b->dockLine < 0 || b->dockLine > 63 || b->height <= 0) continue;
            auto& line = lines[b->dockLine];
            switch (b->dockingArea) {
            case 0:
            case 1:
                // Bands sharing a line count once, with the tallest height: 300 followed by 420
                // adds 300 and then 120, so the line takes 420. Areas 0 and 1 use the same line
                // entries.
                if (line == 0) {
                    h += b->height;
                    line = b->height;
                } else if (b->height > line) {
                    h += b->height - line;
                    line = b->height;
                }
                break;
            case 2:
            case 3: v += b->height; break;
            case 5:
                if (!(b->flags & 0x80)) h += b->height;
                break;
            default: break;
            }
        }
        // No measured band gives 100, the same as when everything is hidden. The sum is capped at
        // 32767 so that it fits the 16-bit result.
        if (h == 0 && v == 0) h = 100;
        height = static_cast<std::int16_t>(std::min(h + v, 32767));
    } catch (...) {
        platform::com::passOver("the toolbars' height is taken as measured so far");
    }
}

std::int16_t CToolManager::ToolbarCount(BarEngine& e) { return static_cast<std::int16_t>(e.bandCount()); }
std::int16_t CToolManager::CommandCount(BarEngine& e) { return static_cast<std::int16_t>(e.toolCount()); }

// Only a null engine or an empty name gives null here. There is no handler as in ToolByName, so an
// exception from the lookup reaches the caller.
BarTool* CToolManager::CommandReference(BarEngine* e, const std::string& name) {
    if (!e || name.empty()) return nullptr;
    return &e->tool(name);
}

// A number is looked up through the engine's numeric access, anything else as a name after
// conversion to text. Empty keys and all failures, including a failed conversion, come back as
// null, so callers need only one test.
platform::ui::ToolRef CToolManager::ToolByName(BarEngine& e, const platform::com::Variant& key) {
    try {
        if (key.isEmpty()) return nullptr;
        if (key.isNumber()) return e.toolRef(e.tool(platform::vb::CLng(key)));
        std::string name = platform::vb::CStr(key);
        if (name.empty()) return nullptr;
        return e.findTool(name);
    } catch (...) {
        return nullptr;
    }
}

// Follows the same key rules as ToolByName. The pointer does not own the band and is valid only
// while the band exists.
Band* CToolManager::BandByName(BarEngine& e, const platform::com::Variant& key) {
    try {
        if (key.isEmpty()) return nullptr;
        if (key.isNumber()) return &e.band(platform::vb::CLng(key));
        std::string name = platform::vb::CStr(key);
        if (name.empty()) return nullptr;
        return e.findBand(name).get();
    } catch (...) {
        return nullptr;
    }
}

void CToolManager::AttemptLoadItemImage(BarTool& tool, const std::string& image, bool internalBitmap) {
    // A picture that cannot be had becomes the DEFAULT bitmap.
    bool loads = internalBitmap ? IsBitmapResource(image) : FileExists(image);
    // No picture asked for means none is shown, and the transparent colour stays as it was. An
    // empty name with internalBitmap set goes on and becomes DEFAULT.
    if (image.empty() && !internalBitmap) {
        tool.picture[0].clear();
        return;
    }
    tool.picture[0] = loads ? image : "DEFAULT";
    tool.transparentColor = kSilver;
}

// ---- toggles, lists, text boxes

bool CToolManager::IsToggleButton(const std::string& name) const {
    // The comparison is exact, including case and any "$$" prefix. With no toggles registered the
    // blank entry in the list must not count, hence the early return.
    if (ToggleCount <= 0) return false;
    return std::find(ToggleNames.begin(), ToggleNames.end(), name) != ToggleNames.end();
}

// Keeps one blank entry behind the last name: the first call makes the size 2 and writes to
// position 0. Duplicates are not checked here; AddCommand tests for them before calling.
void CToolManager::AddToggleName(const std::string& name) {
    ++ToggleCount;
    ToggleNames.resize(static_cast<std::size_t>(ToggleCount) + 1);
    ToggleNames[static_cast<std::size_t>(ToggleCount) - 1] = name;
}

// Adding is unconditional, so a name that already has the prefix gets a second one. Removing takes
// off one "$$" at most and returns other names unchanged.
std::string CToolManager::FixPopupCmdName(const std::string& name, bool wantPopupName) {
    if (wantPopupName) return "$$" + name;
    if (name.rfind("$$", 0) == 0) return name.substr(2);
    return name;
}

// A list item's data can be a plain value or an index into CommandData, and the number alone does
// not tell which. Only a record whose tool name and item text both match is accepted, so a plain
// value of 3 is not mistaken for another tool's record 3.
const CommandDataRecord* CToolManager::RecordOf(const BarTool& tool, std::int32_t index, const std::string& text) const {
    if (index < 0 || index >= static_cast<std::int32_t>(CommandData.size())) return nullptr;
    const auto& r = CommandData[static_cast<std::size_t>(index)];
    if (r.ToolName != tool.name || r.ItemText != text) return nullptr;
    return &r;
}

std::int32_t CToolManager::AffectCommandSelection(BarEngine& e, BarTool& tool, std::string& command,
                                                  std::string& caption) {
    std::int32_t data = 0;
    command = FixPopupCmdName(tool.name, false);
    caption.clear();
    try {
        if (IsToggleButton(tool.name)) {
            // The state is flipped before it is read, so data reports the new state: 1 when the
            // click switched it on.
            tool.checked = !tool.checked;
            data = RetrieveCommandData(tool, caption);
            RefreshEngine(e);
        } else if (tool.kind == ToolKind::ListBox) {
            caption = trimSpaces(tool.text);
            data = RetrieveCommandData(tool, caption);
            DisplayChanges(e, &tool, true);
            // If the item has its own command, data held a record index until now. The stored
            // command and value replace it, and the caption is cleared. Without a record, the
            // tool's own name, the item's data and its text are reported.
            if (const auto* r = RecordOf(tool, data, caption)) {
                command = r->CommandName;
                data = r->ItemValue;
                caption.clear();
            }
        } else if (tool.kind == ToolKind::TextBox) {
            std::string ignored;
            // For a text box data is the length of the typed text. The text itself goes into the
            // throwaway string, because the caption reported is the tool's own.
            data = RetrieveCommandData(tool, ignored);
            caption = tool.caption;
        } else {
            data = RetrieveCommandData(tool, caption);
        }
    } catch (...) {
        platform::com::passOver("the command's data is taken as empty");
    }
    return data;
}

// For a list box caption works both ways: a given text selects the item to look up, an empty one
// is filled with the trimmed text of the tool. A text that matches no item gives 0, the same as an
// item whose data is 0.
std::int32_t CToolManager::RetrieveCommandData(BarTool& tool, std::string& caption) {
    if (IsToggleButton(tool.name)) return tool.checked ? 1 : 0;
    if (tool.kind == ToolKind::ListBox) {
        if (caption.empty()) caption = trimSpaces(tool.text);
        auto index = TextItemIndex(tool, caption);
        if (index >= 0 && index < static_cast<std::int32_t>(tool.items.size())) {
            // When the list is more than 400 wider than the box, the text may be cut off, so the
            // tip shows it in full: 1500 against 1000 leaves 1100 and sets the tip.
            if (tool.listWidth - 400 > tool.boxWidth) tool.toolTip = caption;
            return tool.items[static_cast<std::size_t>(index)].data;
        }
        return 0;
    }
    if (tool.kind == ToolKind::TextBox) {
        caption = tool.text;
        return static_cast<std::int32_t>(platform::vb::Len(tool.text));
    }
    return 0;
}

// Whole matches, ignoring case, are tried over all items before partial ones, so "Arial" finds its
// own item even if "Arial Black" comes first. The partial search respects case, and an empty text
// matches the first item there. The result is -1 when nothing fits.
std::int16_t CToolManager::TextItemIndex(const BarTool& tool, const std::string& text) const {
    if (tool.kind != ToolKind::ListBox) return -1;
    for (std::size_t i = 0; i < tool.items.size(); ++i)
        if (platform::com::iequals(tool.items[i].text, text)) return static_cast<std::int16_t>(i);
    for (std::size_t i = 0; i < tool.items.size(); ++i)
        if (tool.items[i].text.find(text) != std::string::npos) return static_cast<std::int16_t>(i);
    return -1;
}

void CToolManager::InsertCommandData(BarTool& tool, const std::string& text, std::int32_t value,
                                     const std::string& command) {
    if (tool.kind == ToolKind::ListBox) {
        tool.addItem(trimSpaces(text));
        // This value stays only for items without a command; StoreCommandData replaces it with the
        // index of the record that holds it.
        tool.items[static_cast<std::size_t>(tool.lastAdded)].data = value;
        tool.listIndex = 0;
        FitListBox(tool, text);
    } else if (tool.kind == ToolKind::TextBox) {
        tool.text = text;
    }
    StoreCommandData(tool, command, text, value);
}

void CToolManager::StoreCommandData(BarTool& tool, const std::string& command, const std::string& text,
                                    std::int32_t value) {
    if (command.empty()) return;
    // The first store makes 17 records. After that the table grows by one whenever the last record
    // would be used, so index 16 enlarges it to 18 and a blank record always remains at the end.
    if (NextDataIndex == 0 && CommandData.size() <= 2)
        CommandData.assign(17, {});
    else if (NextDataIndex >= static_cast<std::int32_t>(CommandData.size()) - 1)
        CommandData.resize(CommandData.size() + 1);
    CommandData[static_cast<std::size_t>(NextDataIndex)] = {tool.name, command, text, value};
    // Links the item to its record: AffectCommandSelection reads this index back and hands it to
    // RecordOf.
    if (tool.lastAdded >= 0 && tool.lastAdded < static_cast<std::int32_t>(tool.items.size()))
        tool.items[static_cast<std::size_t>(tool.lastAdded)].data = NextDataIndex;
    ++NextDataIndex;
}

// Clears what the tool shows, not its records in CommandData. Those stay until ResetState, and
// NextDataIndex goes on counting.
void CToolManager::ClearCommandData(BarTool& tool) {
    if (IsToggleButton(tool.name))
        tool.checked = false;
    else if (tool.kind == ToolKind::ListBox)
        tool.items.clear(), tool.listIndex = -1, tool.lastAdded = -1;
    else if (tool.kind == ToolKind::TextBox)
        tool.text.clear();
}

platform::com::Variant CToolManager::RetrieveAllListItems(const BarTool& tool, const std::string& delimiter) const {
    // An empty list gives an empty Variant rather than an empty string, so a caller can tell it
    // from a list with one blank item. Items "a" and "b" with ";" give "a;b".
    if (tool.items.empty()) return {};
    std::string all;
    for (std::size_t i = 0; i < tool.items.size(); ++i) all += (i ? delimiter : "") + tool.items[i].text;
    return platform::com::Variant(all);
}

// Gives the command stored for the item now shown, or the tool's own name, prefix included, when
// there is no matching record.
std::string CToolManager::ItemCommandName(BarTool& tool) {
    std::string caption;
    auto data = RetrieveCommandData(tool, caption);
    if (const auto* r = RecordOf(tool, data, trimSpaces(tool.text))) return r->CommandName;
    return tool.name;
}

// Texts over five characters get three extra, then five are added and each counts 80. Four
// characters give 9 * 80 = 720 and ten give 18 * 80 = 1440; with a limit of 12 those ten give 17 *
// 80 = 1360.
std::int16_t CToolManager::ListTextWidth(const std::string& text, bool limited) const {
    auto c = static_cast<std::int32_t>(platform::vb::Len(text));
    if (c > 5) c += 3;
    if (limited && c > ListWidthLimit) c = ListWidthLimit;
    return static_cast<std::int16_t>((c + 5) * 80);
}

// Sizes only grow, so the widest item so far decides. The open list takes the full text width
// while the box obeys ListWidthLimit; that difference is what makes RetrieveCommandData set a tip.
// The number of lines stops growing at 9.
void CToolManager::FitListBox(BarTool& tool, const std::string& text) {
    auto w1 = ListTextWidth(text, false);
    if (tool.listWidth < w1) tool.listWidth = w1;
    auto w2 = ListTextWidth(text, true);
    if (tool.boxWidth < w2) tool.boxWidth = w2;
    auto lines = tool.dropDownLines + 1;
    if (lines <= 9) tool.dropDownLines = lines;
}

// ---- customization files

bool CToolManager::GetToolbarDirectory(std::string& directory) {
    // Without TEMP the result is false and the caller's string stays unchanged.
    if (const char* temp = std::getenv("TEMP")) {
        directory = temp;
        return true;
    }
    return false;
}

bool CToolManager::SaveCustomize(BarEngine& e, const std::string& name) {
    auto layout = CustomizationPath(name, ".skv");
    auto toggles = CustomizationPath(name, ".tgl");
    // False means that no path could be made from the name. A layout that fails to save is passed
    // over, so true does not prove that it was written.
    if (!layout || !toggles) return false;
    try {
        std::string directory;
        GetToolbarDirectory(directory);
        // The error code form does not throw, so the save is still tried when the directory cannot
        // be created.
        std::error_code ec;
        if (!directory.empty()) std::filesystem::create_directories(directory, ec);
        e.saveLayout(*layout);
    } catch (...) {
        platform::com::passOver("the toolbars' layout is not saved");
    }
    if (ToggleCount > 0) SaveToggleList(*toggles);
    return true;
}

bool CToolManager::RestoreCustomize(BarEngine& e, const std::string& name, const std::function<void()>& clearFirst) {
    auto layout = CustomizationPath(name, ".skv");
    auto toggles = CustomizationPath(name, ".tgl");
    if (!layout || !toggles || !FileExists(*layout)) return false;
    // A file that is not a layout is refused before anything is taken down.
    if (!BarEngine::isLayoutFile(*layout)) return false;
    // Runs only after the file has passed its checks, and before loading, so the old bars do not
    // mix with the new ones. If loading then fails, the old bars are already down.
    if (clearFirst) clearFirst();
    try {
        e.loadLayout(*layout);
    } catch (...) {
        return false;
    }
    // The loaded bands did not go through CreateToolBar, so the count it uses to number rows is
    // taken from the engine again.
    BandCount = static_cast<std::int16_t>(e.bandCount());
    LoadToggleList(*toggles);
    for (const auto& t : e.tools()) t->enabled = true;
    RefreshEngine(e);
    return true;
}

bool CToolManager::DeleteCustomize(BarEngine& /*e*/, const std::string& name) {
    auto layout = CustomizationPath(name, ".skv");
    auto toggles = CustomizationPath(name, ".tgl");
    if (!layout || !toggles) return false;
    // A missing layout still counts as deleted. The toggle file is removed only together with its
    // layout.
    if (FileExists(*layout)) {
        std::remove(layout->c_str());
        std::remove(toggles->c_str());
    }
    return true;
}

void CToolManager::SaveToggleList(const std::string& path) const {
    std::vector<QuotedValue> values;
    // The blank entry at the end is written too; LoadToggleList skips it when reading.
    for (const auto& n : ToggleNames) values.push_back({n});
    WriteQuotedValues(path, values);
}

void CToolManager::LoadToggleList(const std::string& path) {
    // The old names go before the file is read, so a missing or unreadable file leaves no toggles
    // rather than those of the previous layout. AddToggleName rebuilds the count and the blank
    // entry at the end.
    ToggleNames.assign(1, {});
    ToggleCount = 0;
    auto values = ReadQuotedValues(path);
    if (!values) return;
    for (const auto& v : *values)
        if (!v.isBoolean && !v.text.empty()) AddToggleName(v.text);
}

}  // namespace scrivane
