// Standard.cpp - the standard feature's life cycle, its command table and the lists the table
// build loads (paragraph formats, heading captions, fonts, font sizes, colours).
#include "editor/commands/Standard.h"

#include <exception>

#include "editor/control/DhtmlEdit.h"
#include "editor/control/StepRunner.h"
#include "editor/commands/DhtmlSel.h"
#include "editor/commands/DhtmlTable.h"
#include "editor/commands/EditHtml.h"
#include "editor/commands/frmHyperlink.h"
#include "editor/commands/frmFindReplace.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/EditorClasses.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Html.h"
#include "editor/foundation/StylesheetFace.h"
#include "editor/foundation/TBCreator.h"
#include "platform/com/ComError.h"
#include "platform/com/PassedOver.h"
#include "platform/dom/EditingComponent.h"
#include "platform/dom/TextRange.h"
#include "platform/vb/Conversions.h"
#include "toolbar/CommandItem.h"

namespace scrivane {

namespace decmd = platform::dom::decmd;
using steps::Try;

namespace {

// The fixed rows in the order they are added: name, component command, document command, added
// whatever the configuration says, available while the document is read-only.
struct FixedRow {
    const char* name;
    // A row with id 0 and an empty doc gets bIsDECommand false in AddCommand, as cmdpastetext
    // does; either one being set makes it true, as with cmdsub, which has id 0 and the document
    // command "Subscript".
    std::int32_t id;
    const char* doc;
    // Skips only the availability check inside AddCommand. Extra conditions, such as those of
    // cmdselectall and cmdproperties2, are tested by name in BuildCommandTable, so renaming those
    // rows means changing the tests there too.
    bool force;
    bool readOnly;
};

// AddCommand keeps the first row of a name and drops later ones, so a name listed twice here would
// have no effect the second time. The order also decides each command's index in the table.
constexpr FixedRow kRows[] = {
    {"cmdbold", decmd::Bold, "", false, false},
    {"cmdcopy", decmd::Copy, "", false, true},
    {"cmdcut", decmd::Cut, "", false, false},
    {"cmdpaste", decmd::Paste, "", false, false},
    {"cmdpastetext", 0, "", false, false},
    {"cmddelete", decmd::Delete, "", false, false},
    {"cmdselectall", decmd::SelectAll, "", true, true},  // only when a clipboard command is there
    {"cmdfind", decmd::FindText, "", false, true},
    {"cmdindentright", decmd::Indent, "", false, false},
    {"cmditalic", decmd::Italic, "", false, false},
    {"cmdcenter", decmd::JustifyCenter, "", false, false},
    {"cmdleft", decmd::JustifyLeft, "", false, false},
    {"cmdright", decmd::JustifyRight, "", false, false},
    {"cmdnumbered", decmd::OrderList, "", false, false},
    {"cmdindentleft", decmd::Outdent, "", false, false},
    {"cmdredo", decmd::Redo, "", false, false},
    {"cmdremoveformat", decmd::RemoveFormat, "", false, false},
    {"cmdunderline", decmd::Underline, "", false, false},
    {"cmdundo", decmd::Undo, "", false, false},
    {"cmdunlink", decmd::Unlink, "", false, false},
    {"cmdbullets", decmd::UnorderList, "", false, false},
    {"cmdheaderlevel", decmd::SetBlockFmt, "", false, false},
    {"cmdprop", decmd::Properties, "", false, false},
    {"cmdzabovetext", decmd::BringAboveText, "", false, false},
    {"cmdzforward", decmd::BringForward, "", false, false},
    {"cmdzfront", decmd::BringToFront, "", false, false},
    {"cmdlock", decmd::LockElement, "", false, false},
    {"cmdabspos", decmd::MakeAbsolute, "", false, false},
    {"cmdzbackward", decmd::SendBackward, "", false, false},
    {"cmdzbelowtext", decmd::SendBelowText, "", false, false},
    {"cmdzback", decmd::SendToBack, "", false, false},
    {"cmdabsolutedropmode", 0, "", false, false},
    {"cmdshowborders", 0, "", false, false},
    {"cmdshowdetails", 0, "", false, false},
    {"cmdsnaptogridx", 0, "", false, false},
    {"cmdsnaptogridy", 0, "", false, false},
    {"cmdsnaptogrid", 0, "", false, false},
    {"cmdselstyle", 0, "", false, false},
    {"cmdfindreplace", 0, "", false, true},
    {"cmdfindnext", 0, "", false, true},
    {"cmdbookmark", 0, "", false, false},
    {"cmdhyperlink", decmd::Hyperlink, "", false, false},
    {"cmdimage2", decmd::Image, "", false, false},
    {"cmdproperties2", decmd::Properties, "", true, false},  // only when cmdimage2 is there
    {"cmdfont", decmd::Font, "", false, false},
    {"cmdbackcolor", decmd::SetBackColor, "", false, false},
    {"cmdbackcolorvalue", decmd::SetBackColor, "", false, false},
    {"cmdblockfmt", decmd::SetBlockFmt, "", false, false},
    {"cmdfontsize", decmd::SetFontSize, "", false, false},
    {"cmdfontname", decmd::SetFontName, "", false, false},
    {"cmdfontcolor", decmd::SetForeColor, "", false, false},
    {"cmdfontcolorvalue", decmd::SetForeColor, "", false, false},
    {"cmdclean", 0, "", false, false},
    {"cmdrefreshdoc", 0, "", false, false},
    {"cmdheading1", 0, "", true, false},
    {"cmdheading2", 0, "", true, false},
    {"cmdheading3", 0, "", true, false},
    {"cmdheading4", 0, "", true, false},
    {"cmdheading5", 0, "", true, false},
    {"cmdheading6", 0, "", true, false},
    {"cmdheadingstd", 0, "", true, false},
    {"cmdaddress", 0, "", true, false},
    {"cmdfontsize1", 0, "", true, false},
    {"cmdfontsize2", 0, "", true, false},
    {"cmdfontsize3", 0, "", true, false},
    {"cmdfontsize4", 0, "", true, false},
    {"cmdfontsize5", 0, "", true, false},
    {"cmdfontsize6", 0, "", true, false},
    {"cmdfontsize7", 0, "", true, false},
    {"cmdsub", 0, "Subscript", false, false},
    {"cmdsup", 0, "Superscript", false, false},
    {"cmdstrike", 0, "StrikeThrough", false, false},
    {"cmdhr", 0, "InsertHorizontalRule", false, false},
    {"cmdjustify", 0, "JustifyFull", false, false},
    {"cmdnojustify", 0, "JustifyNone", false, false},
    {"cmdprint", 0, "Print", false, true},
    {"cmdselectnone", 0, "Unselect", false, true},
    {"cmdltrblk", 0, "BlockDirLTR", false, false},
    {"cmdrtlblk", 0, "BlockDirRTL", false, false},
    {"cmdltredit", 0, "DirLTR", false, false},
    {"cmdrtledit", 0, "DirRTL", false, false},
    {"cmdunstyle", 0, "", false, false},
    {"cmdopen", 0, "", false, false},
    {"cmdsaveas", 0, "", false, true},
};

// The 16 paragraph formats: the fixed key and the heading command of each position.
constexpr std::pair<const char*, const char*> kBlockFormats[16] = {
    {"normal", "cmdheadingstd"}, {"formatted", ""},     {"address", "cmdaddress"},   {"heading1", "cmdheading1"},
    {"heading2", "cmdheading2"}, {"heading3", "cmdheading3"}, {"heading4", "cmdheading4"}, {"heading5", "cmdheading5"},
    {"heading6", "cmdheading6"}, {"numberedlist", ""},  {"bulletedlist", ""},        {"directorylist", ""},
    {"menulist", ""},            {"definitionterm", ""}, {"definition", ""},         {"paragraph", ""},
};

// The configuration may spell a command element either way.
bool IsCommandElement(const std::string& node) { return node == "command" || node == "cmd"; }

// False without a toolbar creator, an item or a valid item. The item is handed out through found
// only on success, so on false the caller's pointer keeps what it held.
bool OnToolbar(CTBCreator* menus, const std::string& name, std::shared_ptr<CCommandItem>* found = nullptr) {
    if (!menus) return false;
    auto item = menus->CommandItem(name);
    if (!item || !item->IsValid()) return false;
    if (found) *found = item;
    return true;
}

// Walks the options of the standard feature's element.
template <typename F>
void WalkStandardOptions(CConfigStore& config, F&& visit) {
    // The call selects the feature and the next line reads back which one is current; a mismatch
    // means there is nothing to walk. The walk moves the configuration's own position, so a
    // visitor must not start another walk over the same object.
    config.Feature("features/standard");
    if (config.Feature() != "standard") return;
    std::string node;
    if (!config.FirstOption(node)) return;
    do {
        // The visitor answers false to end the walk early and true to go on to the next option.
        if (!visit(node)) return;
    } while (config.NextOption(node));
}

}  // namespace

// ReleaseReferences finds null pointers and a zero token here, so its guarded steps do nothing.
// The stylesheet is optional: with no factory set, or one that fails, m_objStylesheet stays null
// and the later steps test for that.
CStandard::CStandard() {
    ReleaseReferences();
    if (CEditorClasses::Instance().Stylesheet) Try([&] { m_objStylesheet = CEditorClasses::Instance().Stylesheet(); });
    InitColorList(m_fontColors, "cmdfontcolorvalue");
    InitColorList(m_backColors, "cmdbackcolorvalue");
}

CStandard::~CStandard() { ReleaseReferences(); }

// The status subscription captures this, so its token must be kept until ReleaseReferences
// disconnects it. A null framework leaves the feature detached, without editor or subscription.
// The stylesheet made in the constructor gets its framework only here.
void CStandard::AttachFramework(CFramework* framework) {
    m_fw = framework;
    if (!m_fw) return;
    m_objEdit = m_fw->Editor();
    statusToken_ = m_fw->StatusChanged.connect([this] { OnStatusChanged(); });
    if (m_objStylesheet) Try([&] { m_objStylesheet->Init(*m_fw); });
}

void CStandard::TerminateReferences() { ReleaseReferences(); }

// Runs from the constructor, from TerminateReferences and from the destructor, so it must bear
// being repeated: each pointer and the token are cleared once used, and a second run skips their
// steps. The steps that need the framework or the editor come before m_fw and m_objEdit are set to
// null at the end.
void CStandard::ReleaseReferences() {
    m_bCommandsBuilt = false;
    if (m_fw && statusToken_) Try([&] { m_fw->StatusChanged.disconnect(statusToken_); });
    // Zero stands for no subscription; cleared even when the disconnect failed, so that it is not
    // tried again.
    statusToken_ = 0;
    if (m_objStylesheet) {
        Try([&] { m_objStylesheet->TerminateReferences(); });
        m_objStylesheet.reset();
    }
    ResetFind();
    // The dialog speaks through the hub's prompt: it goes with the hub.
    if (m_frmFR) Try([&] { m_frmFR->Unload(); });
    m_frmFR.reset();
    // The editor came from the framework and is not owned here: it is told to let go, then the
    // pointer is dropped without a delete.
    if (m_objEdit) Try([&] { m_objEdit->ReleaseEditor(); });
    m_objEdit = nullptr;
    m_fw = nullptr;
}

// The pointer goes into m_aCommands, so a later AddCommand may move the rows and make it invalid.
// Don't hold it across additions.
StandardCommandInfo* CStandard::Row(const std::string& name) {
    const std::int32_t index = CommandIndex(name);
    return index > 0 ? &m_aCommands[static_cast<std::size_t>(index - 1)] : nullptr;
}

// The index counts from 1 so that 0 can mean not found: the first row of the table answers 1, and
// Row and CommandId subtract 1 again. The comparison is exact, including case.
std::int32_t CStandard::CommandIndex(const std::string& name) const {
    for (std::size_t i = 0; i < m_aCommands.size(); ++i)
        if (m_aCommands[i].strMenuCommand == name) return static_cast<std::int32_t>(i + 1);
    return 0;
}

// 0 means either that the name has no row or that its row has no component number; CommandIndex
// tells the two apart.
std::int32_t CStandard::CommandId(const std::string& name) const {
    const std::int32_t index = CommandIndex(name);
    return index > 0 ? m_aCommands[static_cast<std::size_t>(index - 1)].strDECommand : 0;
}

// Two tests follow each other: the read-only state of the document, for names that have a row,
// then the first configuration element with this name. A command the configuration does not
// mention is available. The call walks the configuration, so it must not be made from inside
// another walk.
bool CStandard::IsCommandAvailable(const std::string& name) {
    bool available = true;
    try {
        const StandardCommandInfo* row = Row(name);
        // Applies only once the name is in the table. When AddCommand asks about a name not yet
        // listed, the row is null and the configuration alone decides, so a read-only document
        // does not keep that row out.
        if (row && m_objEdit && m_objEdit->ReadOnly() && !row->bReadOnlyCommand) return false;
        CConfigStore* config = m_fw ? m_fw->Config() : nullptr;
        if (!config) return true;
        WalkStandardOptions(*config, [&](const std::string& node) {
            if (!IsCommandElement(node) || config->OptionAttribute("name") != name) return true;
            available = config->OptionSwitch("enabled", true);
            // The first element with the name decides; later ones with the same name are not
            // looked at.
            return false;
        });
    } catch (const std::exception&) {
        // An exception raised before the switch was read leaves available at its initial true, so
        // a configuration that cannot be read does not take commands away.
        platform::com::passOver("the command is taken as available");
    }
    return available;
}

// Adds one row unless the command is unavailable or already listed. A failure on the way loses
// this one row only, since the exception is caught here and the caller goes on with the next.
void CStandard::AddCommand(CTBCreator* menus, const std::string& name, std::int32_t id, const std::string& docCommand,
                           bool force, bool readOnlyCommand) {
    try {
        if (!force && !IsCommandAvailable(name)) return;
        if (CommandIndex(name) != 0) return;
        StandardCommandInfo row;
        row.strMenuCommand = name;
        row.bIsDECommand = id != 0 || !docCommand.empty();
        row.strDECommand = id;
        row.strDocCommand = docCommand;
        row.bReadOnlyCommand = readOnlyCommand;
        std::shared_ptr<CCommandItem> item;
        // A command that is not on the toolbar still gets its row; its eCmdType then stays 0.
        if (OnToolbar(menus, name, &item)) row.eCmdType = item->CmdType();
        m_aCommands.push_back(std::move(row));
    } catch (const std::exception&) {
        platform::com::passOver("the command is not listed");
    }
}

// The fixed rows come first, then the configured "xcmd" commands, so a fixed row wins over a
// configured one of the same name. Rows already present are kept, and a repeated call adds only
// names still missing. The lists are loaded last, through the framework's own menus rather than
// the argument.
void CStandard::BuildCommandTable(CTBCreator* menus) {
    for (const FixedRow& r : kRows) {
        const std::string name = r.name;
        if (name == "cmdselectall") {
            bool any = false;
            // Select all is a forced row, so its own switch is not consulted; it depends on these
            // five. With cmdcopy available and the other four switched off, any becomes true and
            // the row is added.
            for (const char* c : {"cmdcut", "cmdcopy", "cmdpaste", "cmdpastetext", "cmddelete"})
                any = any || IsCommandAvailable(c);
            if (!any) continue;
        } else if (name == "cmdproperties2" && !IsCommandAvailable("cmdimage2")) {
            // The row of cmdproperties2 is forced too, so this test on cmdimage2 is the only thing
            // that can leave it out.
            continue;
        }
        AddCommand(menus, name, r.id, r.doc, r.force, r.readOnly);
    }
    AddConfiguredXCommands(menus);
    RefreshLists();
}

void CStandard::AddConfiguredXCommands(CTBCreator* menus) {
    CConfigStore* config = m_fw ? m_fw->Config() : nullptr;
    if (!config) return;
    std::vector<std::string> names;
    Try([&] {
        WalkStandardOptions(*config, [&](const std::string& node) {
            if (!IsCommandElement(node)) return true;
            const std::string name = config->OptionAttribute("name");
            // Comparing the first four characters is also correct for shorter names: "xc" is
            // simply unequal. If the walk fails part way, the names gathered until then are still
            // added below.
            if (name.compare(0, 4, "xcmd") == 0) names.push_back(name);
            return true;
        });
    });
    // Added after the walk: the availability check walks the same options.
    for (const auto& name : names) AddCommand(menus, name, 0, "", false, false);
}

// ---- the lists

void CStandard::RefreshLists() {
    CTBCreator* menus = m_fw ? m_fw->Menus() : nullptr;
    // Each list is loaded only if its command is on the toolbar. The formats must come before the
    // captions: LoadBlockFormats sets every caption to the component's name, and
    // LoadHeadingCaptions then replaces those the configuration gives, so the reverse order would
    // lose them.
    if (OnToolbar(menus, "cmdheaderlevel")) {
        LoadBlockFormats();
        LoadHeadingCaptions();
    }
    if (OnToolbar(menus, "cmdselstyle") && m_objStylesheet && m_objEdit)
        Try([&] {
            CDhtmlSel* sel = m_objEdit->Selection();
            // Without a selection object the style list is refreshed for no element.
            m_objStylesheet->RefreshStyleList(sel ? sel->Element() : nullptr);
        });
    if (OnToolbar(menus, "cmdfontname")) LoadFontLists();
    if (OnToolbar(menus, "cmdfontcolorvalue")) LoadColorList(m_fontColors);
    if (OnToolbar(menus, "cmdbackcolorvalue")) LoadColorList(m_backColors);
}

// Pairs the component's names with kBlockFormats purely by position: the third name returned
// belongs to the key "address" and the command cmdaddress. Without an editor the slots stay as
// they are.
void CStandard::LoadBlockFormats() {
    if (!m_objEdit) return;
    std::vector<std::string> names;
    Try([&] {
        platform::com::Variant result = m_objEdit->ExecEditorCommand(decmd::GetBlockFmtNames, 0);
        if (!result.isArray()) return;
        for (const auto& name : result.asArray()) {
            // There are 16 slots, so further names are ignored.
            if (names.size() >= 16) break;
            names.push_back(platform::vb::CStr(name));
        }
    });
    for (std::size_t i = 0; i < 16; ++i) {
        BlockFormatInfo& slot = m_aBlockFormats[i];
        slot.bValid = true;
        slot.strKey = kBlockFormats[i].first;
        slot.strCommand = kBlockFormats[i].second;
        // If the component returned fewer names, or the call failed, the remaining slots are still
        // valid but have an empty name and caption. The lookups below therefore treat empty text
        // separately.
        slot.strFormatName = slot.strCaption = i < names.size() ? names[i] : std::string();
    }
}

// Goes down two levels, from the cmdheaderlevel element into its "headinglist" selections, and
// replaces captions by heading command. Any missing piece on the way ends the work and leaves the
// component's names as captions.
void CStandard::LoadHeadingCaptions() {
    CConfigStore* config = m_fw ? m_fw->Config() : nullptr;
    CLocale* locale = m_fw ? m_fw->Locale() : nullptr;
    if (!config) return;
    Try([&] {
        config->Feature("features/standard");
        if (config->Feature() != "standard") return;
        if (!config->FindOptionEx("command", "name", "cmdheaderlevel")) return;
        ConfigLevelRef command, selections;
        if (!config->EnterCurrentOption(command, true)) return;
        if (config->FindOptionEx("selections", "name", "headinglist") && config->EnterCurrentOption(selections, true)) {
            std::string node;
            if (config->FirstOption(node)) do {
                    // In a do loop, continue jumps to the condition, so NextOption still moves on
                    // and the loop cannot hang on this node.
                    if (node != "listchoice") continue;
                    const std::string cmd = config->OptionAttribute("command");
                    const std::string key = config->OptionAttribute("localeref", "", "", true);
                    const std::string text = config->OptionText();
                    // Without a locale the element's own text is the caption.
                    const std::string caption = locale ? locale->LocalizeString(key, text, false) : text;
                    // An empty caption is not stored, so the slot keeps the component's name. The
                    // answer is ignored: a command that no slot has changes nothing.
                    if (!caption.empty()) SetBlockFormatCaption(cmd, caption);
                } while (config->NextOption(node));
            // Levels are left in the reverse of the order they were entered, the inner one first.
            config->LeaveOption(selections);
        }
        config->LeaveOption(command);
    });
}

// Case is ignored and the first matching slot is changed; false when none matches.
bool CStandard::SetBlockFormatCaption(const std::string& command, const std::string& caption) {
    for (auto& slot : m_aBlockFormats)
        if (slot.bValid && platform::com::iequals(slot.strCommand, command)) {
            slot.strCaption = caption;
            return true;
        }
    return false;
}

// From the component's format name to the caption shown, ignoring case. The empty test comes first
// because slots without a component name hold an empty strFormatName and would otherwise match.
std::string CStandard::BlockFormatCaption(const std::string& formatName) const {
    if (formatName.empty()) return "Standard";
    for (const auto& slot : m_aBlockFormats)
        if (slot.bValid && platform::com::iequals(slot.strFormatName, formatName)) return slot.strCaption;
    return "Standard";
}

// The way back, from a caption to a format name, with an exact comparison. The fallback is the
// format name "Normal", where BlockFormatCaption falls back to the caption "Standard". If two
// slots share a caption, the lower position wins.
std::string CStandard::BlockFormatFromCaption(const std::string& caption) const {
    if (caption.empty()) return "Normal";
    for (const auto& slot : m_aBlockFormats)
        if (slot.bValid && slot.strCaption == caption) return slot.strFormatName;
    return "Normal";
}

std::string CStandard::BlockFormatFromCommand(const std::string& command) const {
    // Slots such as "formatted" have an empty strCommand, so without this test an empty command
    // would find the first of them.
    if (command.empty()) return "Normal";
    for (const auto& slot : m_aBlockFormats)
        if (slot.bValid && slot.strCommand == command) return slot.strFormatName;
    return "Normal";
}

// The array has nine entries, hence the range. LoadFontLists writes only entries 1 to 7; an entry
// of 0 means that no list position was recorded, since positions count from 1.
std::int32_t CStandard::FontSizePosition(std::int32_t size) const {
    if (size < 0 || size > 8) platform::com::raise(platform::com::err::SubscriptOutOfRange);
    return m_aFontSizePos[static_cast<std::size_t>(size)];
}

// Fills the font name and font size lists from the "fonts" element and notes at which position
// each size stands. If the configuration yields no size, for whatever reason, the positions are
// read from the entries already in the toolbar's size list.
void CStandard::LoadFontLists() {
    CConfigStore* config = m_fw ? m_fw->Config() : nullptr;
    CTBCreator* menus = m_fw ? m_fw->Menus() : nullptr;
    if (!config || !menus) return;
    std::int32_t sizes = 0;
    Try([&] {
        config->Feature("features/standard");
        if (config->Feature() != "standard") return;
        ConfigLevelRef fonts;
        if (!config->OptionSwitch("enabled", true, "fonts") || !config->EnterOption(fonts, "fonts")) return;
        bool namesCleared = false, sizesCleared = false;
        std::shared_ptr<CCommandItem> nameList = menus->CommandItem("cmdfontname");
        std::shared_ptr<CCommandItem> sizeList = menus->CommandItem("cmdfontsize");
        std::string node;
        if (config->FirstOption(node)) do {
                // Each entry has its own Try, so one that fails does not stop the rest. A return
                // inside it only ends this entry, and the loop goes on with NextOption.
                Try([&] {
                    if (node != "font" && node != "fontname" && node != "fntsize" && node != "fontsize") return;
                    if (!config->OptionSwitch("enabled", true)) return;
                    const std::string text = config->OptionText();
                    if (node == "font" || node == "fontname") {
                        if (!nameList) return;
                        // Cleared at the first accepted entry rather than up front, so a
                        // configuration without usable fonts leaves the existing list alone. The
                        // size list below works the same way.
                        if (!namesCleared) nameList->Clear(), namesCleared = true;
                        nameList->AddItem(text, 0, "");
                        return;
                    }
                    const auto size = static_cast<std::int32_t>(
                        platform::vb::Round(platform::vb::Val(config->OptionAttribute("name", "0"))));
                    // Keeps the index inside m_aFontSizePos and drops a missing or unreadable
                    // size, which the default "0" and Val turn into 0.
                    if (size < 1 || size > 7 || !sizeList) return;
                    if (!sizesCleared) sizeList->Clear(), sizesCleared = true;
                    // Indexed by size, valued by order: if size 3 is listed first and size 5
                    // second, entry 3 becomes 1 and entry 5 becomes 2. A size listed twice keeps
                    // its later position.
                    m_aFontSizePos[static_cast<std::size_t>(size)] = ++sizes;
                    sizeList->AddItem(text, size, "");
                });
            } while (config->NextOption(node));
        config->LeaveOption(fonts);
    });
    // Also reached when the lambda returned early because the feature or the "fonts" element is
    // absent or switched off; sizes is then 0 and the toolbar's entries are used.
    if (sizes > 0) return;
    std::shared_ptr<CCommandItem> sizeList;
    if (!OnToolbar(menus, "cmdfontsize", &sizeList)) return;
    for (std::int16_t i = 0; i <= 6; ++i)
        Try([&] {
            const std::string name = sizeList->ListCommandName(i);
            // "cmdfontsize" has 11 characters, so a match is that plus one digit from 1 to 7. The
            // entry index counts from 0 and positions from 1: "cmdfontsize3" at index 2 sets entry
            // 3 to 3.
            if (name.size() == 12 && name.compare(0, 11, "cmdfontsize") == 0 && name[11] >= '1' && name[11] <= '7')
                m_aFontSizePos[static_cast<std::size_t>(name[11] - '0')] = i + 1;
        });
}

// The four entries are only spare room. iCount says how many are in use, so readers must go by it
// and not by the size of aChoices.
void CStandard::InitColorList(FontColorSelectList& list, const std::string& command) {
    list.strCommand = command;
    list.iDefaultIdx = 0;
    list.iCount = 0;
    list.aChoices.assign(4, {});
}

// Looks for the command element with the list's name and the style "list", and adds the colours
// among its selections. The visitor enters deeper levels during the walk, so it leaves both again
// before returning, and the walk can go on with the next option.
void CStandard::LoadColorList(FontColorSelectList& list) {
    CConfigStore* config = m_fw ? m_fw->Config() : nullptr;
    if (!config) return;
    Try([&] {
        WalkStandardOptions(*config, [&](const std::string& node) {
            if (node != "command" || config->OptionAttribute("name") != list.strCommand ||
                config->OptionAttribute("style") != "list")
                return true;
            ConfigLevelRef command, selections;
            if (!config->EnterOption(command)) return true;
            if (config->OptionSwitch("enabled", true, "selections") && config->EnterOption(selections, "selections")) {
                std::int16_t position = 0;
                std::string child;
                if (config->FirstOption(child)) do {
                        // A choice with a command of its own is not a colour entry and is skipped
                        // here.
                        if (child == "listchoice" && config->OptionAttribute("command").empty())
                            AddColorChoice(list, config->OptionAttribute("data", "0"), position);
                        // Counts every child, including those not added, so the stored position is
                        // the place among all children. With a colour, a command entry and another
                        // colour, the two colours get positions 0 and 2.
                        ++position;
                    } while (config->NextOption(child));
                config->LeaveOption(selections);
            }
            config->LeaveOption(command);
            return true;
        });
    });
}

// Answers the new number of colours, or -1 when the text gives a negative number, in which case
// the list is unchanged.
std::int16_t CStandard::AddColorChoice(FontColorSelectList& list, const std::string& dataText, std::int16_t position) {
    const std::int32_t colour = modHtml::ParseNumericValue(dataText);
    if (colour < 0) return -1;
    // Colour 0 is stored like the others, and its position is also kept as the default, which
    // ColorListPosition answers for colour 0 without a search.
    if (colour == 0 && list.iDefaultIdx == 0) list.iDefaultIdx = position;
    ++list.iCount;
    // Grows with four entries to spare: the fifth colour makes the size 9, the tenth makes it 14.
    if (static_cast<std::size_t>(list.iCount) > list.aChoices.size()) list.aChoices.resize(list.iCount + 4);
    list.aChoices[static_cast<std::size_t>(list.iCount - 1)] = {colour, position};
    return list.iCount;
}

// Answers the position stored with the first entry of this colour. 0 is also the answer for a
// colour that is not in the list, and for colour 0 when the list has no such entry.
std::int16_t CStandard::ColorListPosition(const FontColorSelectList& list, const std::string& colourText) {
    const std::int32_t colour = modHtml::ParseNumericValue(colourText);
    if (colour == 0) return list.iDefaultIdx;
    for (std::int16_t i = 0; i < list.iCount; ++i)
        if (list.aChoices[static_cast<std::size_t>(i)].lColor == colour) return list.aChoices[static_cast<std::size_t>(i)].iCmdIdx;
    return 0;
}

// Registers factories; no feature is created here. The CStandard constructor reads the Stylesheet
// factory from the same classes object's type when it runs, so that one has to be set before the
// feature is created, not before this call.
void registerCommandFeatures(CEditorClasses& classes) {
    classes.AddFeature("standard", [] { return std::make_shared<CStandard>(); });
    classes.AddFeature("edithtml", [] { return std::make_shared<CEditHtml>(); });
    classes.AddFeature("table", [] { return std::make_shared<CDhtmlTable>(); });
    classes.HyperlinkDialog = [](CFramework& framework) { return LoadHyperlinkDialog(framework); };
}

}  // namespace scrivane
