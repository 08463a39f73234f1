// eToolbarCtl.cpp - the toolbar control: creation and shutdown, its members, its sizing, its
// font, popup choices reported by timer, and the engine's events turned into its own.
#include "toolbar/eToolbarCtl.h"

#include "platform/com/PassedOver.h"
#include "toolbar/ToolBarOptions.h"

#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/ui/Form.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace scrivane {

using platform::com::Variant;
using platform::ui::ToolKind;
namespace vb = platform::vb;

namespace {

// The handlers of the engine's events pass every failure over.
template <typename F>
void skipFailure(F&& step) {
    // Catches everything, so one failed step neither stops the rest of the handler nor reaches the
    // engine that raised the event.
    try {
        step();
    } catch (...) {
        platform::com::passOver("the engine's other events are still handled");
    }
}

// These are the numbers late-bound callers use, so an entry must keep its number. Font has -512,
// the standard dispatch id for a font property; the others are the control's own.
const platform::com::DispatchIds kControlIds = {
    {"setProperty", 0x60030003},       {"getProperty", 0x60030004},   {"getPropertyString", 0x60030005},
    {"getPropertyInteger", 0x60030006}, {"getPropertyBoolean", 0x60030007}, {"Clear", 0x60030008},
    {"Refresh", 0x60030009},           {"RefreshMenu", 0x6003000A},   {"PopupMenu", 0x6003000B},
    {"ToolbarAdd", 0x6003000C},        {"ToolbarModify", 0x6003000D}, {"CommandAdd", 0x6003000E},
    {"CommandModify", 0x6003000F},     {"ShowToolbarPopup", 0x60030010}, {"UserCustomize", 0x60030011},
    {"AutoSize", 0x68030002},          {"CommandItem", 0x60030012},   {"Toolbars", 0x60030013},
    {"SaveCustomize", 0x60030014},     {"RestoreCustomize", 0x60030015}, {"ToolbarCount", 0x68030001},
    {"CommandCount", 0x68030000},      {"AffectGroupControl", 0x60030016}, {"LocalizeItem", 0x60030017},
    {"Font", -512},                    {"AdjustSize", 0x60030036},    {"MenuFont", 0x60030048}};

// Milliseconds between a choice in a popup and the raising of its command by timerTick().
constexpr int kMenuDisplayInterval = 100;

// CommandItem() and Toolbars() take -1 as "start at the first". True counts as well, because True
// is -1 in Visual Basic; False does not.
bool isMinusOne(const Variant& v) {
    if (v.type() == platform::com::VarType::Boolean) return v.asBool();
    return v.isNumber() && vb::CDbl(v) == -1;
}

// The seven elements stand in the order in which member() reads them back on a Font put, so a
// value read can be assigned unchanged. Any change of order has to be made in both places.
// Strikethrough comes in separately because the control keeps it beside font_.
Variant fontValue(const platform::ui::Font& f, bool strike) {
    return Variant(platform::com::VariantArray{Variant(static_cast<std::int32_t>(f.charset)), Variant(f.name),
                                               Variant(f.size), Variant(f.bold), Variant(f.italic),
                                               Variant(f.underline), Variant(strike)});
}

// The control's late-bound face; it forgets the control when the control goes.
class ToolbarObject : public Automation {
public:
    explicit ToolbarObject(eToolbarCtl* control) : control_(control) {}
    std::string typeName() const override { return "eToolbarCtl"; }
    const platform::com::DispatchIds& ids() const override { return kControlIds; }
    // Called by the control's destructor. A client may hold this object longer than the control
    // lives, and from then on its calls raise NotSupported instead of using a dead pointer.
    void forget() { control_ = nullptr; }
    Variant member(std::string_view name, CallKind kind, std::vector<Variant>& args) override {
        if (!control_) platform::com::raise(platform::com::err::NotSupported);
        Variant result;
        // The by-name accessors are answered here; every other name goes on to the control.
        if (accessor(name, args, result)) return result;
        return control_->member(name, kind, args);
    }

private:
    eToolbarCtl* control_;
};

// The cast holds for object_, which Object() creates as a ToolbarObject; other objects must not be
// passed in.
ToolbarObject& face(const platform::com::ObjectRef& o) { return static_cast<ToolbarObject&>(*o); }

}  // namespace

// Sets IsBusy for one member's run and clears it at the end, also when the member fails.
class eToolbarCtl::Busy {
public:
    // While the flag is set, the handlers of the engine's band events do not report what happens
    // as the user's customizing, since it comes from a member's own run.
    explicit Busy(eToolbarCtl& c) : c_(c) { c_.IsBusy_ = true; }
    ~Busy() { c_.IsBusy_ = false; }

private:
    eToolbarCtl& c_;
};

// The starting size is the one create() gives the engine. The host may leave out the loop, which
// Sited() then supplies.
eToolbarCtl::eToolbarCtl(std::string name, platform::ui::MessageLoop* loop, EngineFactory factory,
                         platform::ui::Prompt* prompt)
    : UserControl(std::move(name)), loop_(loop), prompt_(prompt) {
    Control::Move(0, 0, 9600, 3825);
    OnMouseUp.connect([this](std::int16_t button, std::int16_t, float, float) {
        // The button is tested by bit, so other buttons in the same value do not matter. The click
        // just raises a request; the host decides whether to call UserCustomize().
        if (IsInitialized_ && (button & 2) && !CustomizeDisabled) {
            bool activate = true;
            UserCustomizeRequest.raise(activate);
        }
    });
    create(factory);
}

// The engine is let go first, then the late-bound object is cut off, since clients may still hold
// it.
eToolbarCtl::~eToolbarCtl() {
    shutdown();
    if (object_) face(object_).forget();
}

// Builds the control in stages: engine, event handlers, loader, font. IsInitialized_ means that
// the engine is there, IsCoreReady_ that the loader is there too. Members that need the loader
// test the second flag as well, so a failed loader still leaves a control with an engine.
void eToolbarCtl::create(EngineFactory& factory) {
    font_ = platform::ui::Font{};
    try {
        // An empty factory means the standard engine. A factory that raises leaves no engine, and
        // the control then stays inactive without failing its construction.
        engine_ = factory ? factory() : std::make_unique<BarEngine>();
    } catch (...) {
        engine_.reset();
    }
    if (!engine_) return;  // stays not ready for good
    engine_->showToolTips = false;
    engine_->visible = true;
    engine_->width = 9600;
    engine_->height = 3825;
    // Each handler captures this control, while the engine can outlive it in items handed out. So
    // every event connected here must also be cleared in shutdown().
    engine_->OnToolClick.connect([this](BarTool& t) { EngineToolSelected(t); });
    engine_->OnToolChange.connect([this](BarTool& t) { EngineToolChanged(t); });
    engine_->OnBandShown.connect([this](Band& b) { EngineBandShown(b); });
    engine_->OnBandHidden.connect([this](Band& b) { EngineBandHidden(b); });
    engine_->OnActiveBandChanged.connect([this] { EngineActiveBandChanged(); });
    // The engine's customize mode.
    engine_->OnResetLayout.connect([this] { EngineReset(); });
    engine_->OnBandToolsChanged.connect([this](Band& b) { EngineBandChanged(b); });
    engine_->OnBandMoved.connect([this](Band& b) { EngineBandMoved(b); });
    engine_->OnToolDragBegin.connect([this](BarTool&, Band&) { EngineActiveBandChanged(); });
    engine_->OnToolLeftBand.connect([this](Band& b) { EngineBandMoved(b); });
    engine_->OnCustomizeRequest.connect([this] { EngineCustomizeRequested(); });
    engine_->OnCustomizeEnd.connect([this] { EngineCustomizeEnded(); });
    engine_->OnDockChanged.connect([this] { AdjustSize(); });
    engine_->OnBandDocked.connect([this](Band& b) { EngineBandDocked(b); });
    engine_->OnBandFloated.connect([this](Band& b) { EngineBandFloated(b); });
    engine_->OnCustomizeBegin.connect([this] { EngineCustomizeBegun(); });
    engine_->OnBandPicked.connect([this](Band&) { EngineActiveBandChanged(); });
    engine_->OnCustomizeDialogRequest.connect([this] { EngineCustomizeDialogRequested(); });
    engine_->OnToolPicked.connect([this](BarTool& t) { EngineToolPicked(t); });
    engine_->OnToolDropped.connect([this](BarTool&, Band&) { EngineActiveBandChanged(); });
    IsInitialized_ = true;
    try {
        core_ = std::make_unique<CToolBarLoaderCore>();
        IsCoreReady_ = true;
        MinimumWidth = CToolBarLoaderCore::MinimumSizeThreashold();
    } catch (...) {
        platform::com::passOver("the toolbar runs without its loader");
    }
    // The field is set directly, not through AutoSize(true), so no sizing pass runs during
    // creation.
    AutoSize_ = true;
    Font(nullptr);
}

// A loop given to the constructor wins over the parent form's.
void eToolbarCtl::Sited() {
    if (!loop_ && Parent()) loop_ = Parent()->Loop();
}

// Made at the first request and then kept, so every caller gets the same object.
platform::com::ObjectRef eToolbarCtl::Object() {
    if (!object_) object_ = std::make_shared<ToolbarObject>(this);
    return object_;
}

// Also the work of Clear(). It runs once, because IsInitialized_ is cleared at the start and
// nothing but create() sets it again; a cleared control therefore stays inactive. The order
// matters: timer and cursor go first, then the bars and tools are removed through the loader, then
// the loader goes, and the engine is let go last.
void eToolbarCtl::shutdown() {
    if (!IsInitialized_) return;
    // Needed although IsInitialized_ is cleared next: EngineBandMoved() tests IsBusy_ alone, and
    // removing the bars may raise that event.
    Busy busy(*this);
    IsInitialized_ = false;
    IsCoreReady_ = false;
    // A pending popup command is dropped. Its held keys must be released with it, because
    // timerTick(), which would have done so, will not run.
    if (MenuDisplayTimer && loop_) {
        loop_->StopTimer(MenuDisplayTimer);
        loop_->HoldKeys(false);
    }
    MenuDisplayTimer = 0;
    // A client may still hold this cursor. Without an engine its properties give False, 0 or an
    // empty string.
    if (ToolbarItem) ToolbarItem->ReleaseEngine();
    ToolbarItem.reset();
    if (core_ && engine_) {
        try {
            core_->ToolbarModify(*engine_, "", etbToolbarModifyDelete);
            core_->ButtonModify(*engine_, "", etbCmdModifyDelete, "", -1);
        } catch (...) {
            platform::com::passOver("the toolbar's tools are left to go with the engine");
        }
    }
    // Done after the two deletions above, which still work through the loader.
    if (core_) core_->ReleaseToolManager();
    core_.reset();
    // Items handed out may keep the engine: it must not call back into this control.
    if (engine_) {
        engine_->OnToolClick.clear();
        engine_->OnToolChange.clear();
        engine_->OnBandShown.clear();
        engine_->OnBandHidden.clear();
        engine_->OnActiveBandChanged.clear();
        engine_->OnResetLayout.clear();
        engine_->OnBandToolsChanged.clear();
        engine_->OnBandMoved.clear();
        engine_->OnToolDragBegin.clear();
        engine_->OnToolLeftBand.clear();
        engine_->OnCustomizeRequest.clear();
        engine_->OnCustomizeEnd.clear();
        engine_->OnDockChanged.clear();
        engine_->OnBandDocked.clear();
        engine_->OnBandFloated.clear();
        engine_->OnCustomizeBegin.clear();
        engine_->OnBandPicked.clear();
        engine_->OnCustomizeDialogRequest.clear();
        engine_->OnToolPicked.clear();
        engine_->OnToolDropped.clear();
    }
    engine_.reset();
}

// ---- by-name properties (the face's accessors over this control's own properties)

void eToolbarCtl::setProperty(const std::string& name, const Variant& value) {
    // The by-name calls go through the face, whose accessors lead back to this control's member(),
    // so typed and late-bound callers see the same properties.
    static_cast<Automation&>(*Object()).setProperty(name, value);
}
Variant eToolbarCtl::getProperty(const std::string& name) { return static_cast<Automation&>(*Object()).getProperty(name); }
std::string eToolbarCtl::getPropertyString(const std::string& name) {
    return static_cast<Automation&>(*Object()).getPropertyString(name);
}
std::int32_t eToolbarCtl::getPropertyInteger(const std::string& name) {
    return static_cast<Automation&>(*Object()).getPropertyInteger(name);
}
bool eToolbarCtl::getPropertyBoolean(const std::string& name) {
    return static_cast<Automation&>(*Object()).getPropertyBoolean(name);
}

// ---- members

void eToolbarCtl::Clear() { shutdown(); }

void eToolbarCtl::Refresh() {
    if (!IsInitialized_) return;
    try {
        engine_->refresh();
    } catch (...) {
        platform::com::passOver("the toolbar is refreshed at the next change");
    }
}

// The name just decides whether to act: an unknown menu does nothing, a known one refreshes the
// whole engine.
void eToolbarCtl::RefreshMenu(const std::string& menu) {
    if (!IsInitialized_) return;
    if (!engine_->findBand(menu)) return;
    Refresh();
}

// Shows the menu and leaves the chosen command to a timer, so the command is raised after this
// call has ended and not from inside the popup. In popup mode selectTool() stores the choice in
// the Pending fields and sets PopupCommandChosen; about 100 ms later timerTick() raises it. The
// button and position arguments are ignored.
std::int16_t eToolbarCtl::PopupMenu(const std::string& menu, std::int16_t, float, float,
                                    const std::string& relativeCommand) {
    if (!IsInitialized_ || !IsCoreReady_) return etbErrorNone;
    try {
        Busy busy(*this);
        if (menu.empty()) return etbErrorNone;
        // Must be set before the popup opens, since the engine's click event arrives in
        // selectTool(), which looks at it to choose between storing and raising.
        core_->PopupProcessing(true);
        core_->QuickPopup(*engine_, menu, relativeCommand);
        // What is typed from the choice on is for what the command brings up.
        const bool holding = PopupCommandChosen && loop_ && !MenuDisplayTimer;
        // Happens before DoEvents(), which could otherwise hand waiting keys to the wrong window.
        // If a timer is still running, the keys are already held from the earlier choice and are
        // not held twice.
        if (holding) loop_->HoldKeys(true);
        // Queued events are handled while popup mode is still on, so a choice that arrives now is
        // also stored and not raised at once.
        if (loop_) loop_->DoEvents();
        // Tested after DoEvents(), so it covers a choice made during the popup and one that
        // arrived just now.
        if (PopupCommandChosen) {
            PopupCommandChosen = false;
            core_->PopupProcessing(false);
            if (loop_) {
                // One timer serves one pending command. A second choice before the tick stops the
                // old timer, takes over its held keys and replaces the stored command. With no
                // timer running, the keys are held here unless that was done before DoEvents().
                if (MenuDisplayTimer) loop_->StopTimer(MenuDisplayTimer);
                else if (!holding) loop_->HoldKeys(true);
                MenuDisplayTimer = loop_->StartTimer(platform::ui::Millis(kMenuDisplayInterval), [this] { timerTick(); });
            }
        } else if (holding) {
            loop_->HoldKeys(false);
        }
        core_->PopupProcessing(false);
    } catch (...) {
        // Popup mode must not outlast a failure, or later clicks on ordinary tools would be stored
        // instead of raised.
        if (core_) core_->PopupProcessing(false);
    }
    return etbErrorNone;
}

// Ends the wait begun by PopupMenu(). The timer is stopped and its id zeroed before the command is
// raised, because the host's handler may open another popup or run a message loop, and the same
// command must not come a second time.
void eToolbarCtl::timerTick() {
    if (!IsInitialized_) return;
    // Remembered now because MenuDisplayTimer is zeroed before the keys are released.
    const bool holding = loop_ && MenuDisplayTimer;
    if (holding) loop_->StopTimer(MenuDisplayTimer);
    MenuDisplayTimer = 0;
    try {
        raiseCommand(PendingCommandName, PendingCommandText, PendingCommandData);
    } catch (...) {
        platform::com::passOver("the pending command is dropped");
    }
    // The keys typed meanwhile go to what the command brought up, or into the dialog it shows.
    if (holding) loop_->HoldKeys(false);
}

// Like the other members that change bars or tools, it runs under Busy, then fits the control to
// the changed bars and returns the loader's result. It gives 0 when the control is not ready or a
// step raises.
std::int16_t eToolbarCtl::ToolbarAdd(const std::string& name, const std::string& caption, std::int32_t align,
                                     std::int32_t style, std::int32_t options, std::int32_t position,
                                     const std::string& parent) {
    if (!IsInitialized_ || !IsCoreReady_) return 0;
    try {
        // Covers AdjustSize() too, so band events raised by either step are not reported to the
        // host as the user's doing.
        Busy busy(*this);
        auto result = core_->ToolbarCreate(*engine_, name, caption, align, style, options, position, parent);
        AdjustSize();
        return result;
    } catch (...) {
        return 0;
    }
}

std::int16_t eToolbarCtl::ToolbarModify(const std::string& name, std::int32_t modification) {
    if (!IsInitialized_ || !IsCoreReady_) return 0;
    try {
        Busy busy(*this);
        auto result = core_->ToolbarModify(*engine_, name, modification);
        // Showing, hiding or deleting a bar changes the room the docked bars need, so the size is
        // worked out again whatever the modification was.
        AdjustSize();
        return result;
    } catch (...) {
        return 0;
    }
}

std::int16_t eToolbarCtl::CommandAdd(const std::string& name, const std::string& caption, const std::string& tip,
                                     const std::string& image, std::int32_t options, std::int32_t style,
                                     const std::string& toolbar, const std::string& popup, std::int32_t width,
                                     std::int16_t position) {
    if (!IsInitialized_ || !IsCoreReady_) return 0;
    try {
        Busy busy(*this);
        auto result =
            core_->AddButton(*engine_, name, caption, tip, image, options, style, toolbar, popup, width, position);
        AdjustSize();
        return result;
    } catch (...) {
        return 0;
    }
}

std::int16_t eToolbarCtl::CommandModify(const std::string& name, std::int32_t modification, const std::string& toolbar,
                                        std::int16_t index) {
    if (!IsInitialized_ || !IsCoreReady_) return 0;
    try {
        Busy busy(*this);
        auto result = core_->ButtonModify(*engine_, name, modification, toolbar, index);
        AdjustSize();
        return result;
    } catch (...) {
        return 0;
    }
}

// The list ends in the same path as any tool click: selectTool() recognizes kCustomizeCommand and
// turns it into a customize request. The argument is ignored.
void eToolbarCtl::ShowToolbarPopup(bool) {
    if (!IsInitialized_ || !IsCoreReady_) return;
    try {
        core_->ShowToolbarListPopup(*engine_, CustomizeCaption, kCustomizeCommand);
    } catch (...) {
        platform::com::passOver("the toolbar list popup is not shown");
    }
}

std::int16_t eToolbarCtl::UserCustomize(bool activate, bool showInterface) {
    if (!IsInitialized_ || !IsCoreReady_) return 0;
    try {
        Busy busy(*this);
        auto result = core_->UserCustomize(*engine_, activate, showInterface);
        AdjustSize();
        return result;
    } catch (...) {
        return 0;
    }
}

// Reads False once the control is shut down, whatever was set before.
bool eToolbarCtl::AutoSize() const { return IsInitialized_ && AutoSize_; }

// Switching it on fits the control at once. Switching it off keeps the present size, since
// AdjustSize() then returns without doing anything.
void eToolbarCtl::AutoSize(bool on) {
    if (!IsInitialized_) return;
    AutoSize_ = on;
    AdjustSize();
}

// Every call makes a new item, so items held by a client do not move each other. A failure gives a
// null pointer, which member() passes on as an empty object reference.
std::shared_ptr<CCommandItem> eToolbarCtl::CommandItem(const Variant& name) {
    if (!IsInitialized_ || !IsCoreReady_) return nullptr;
    try {
        auto item = std::make_shared<CCommandItem>(prompt_);
        // The item shares ownership of the engine, so it can keep the engine alive after the
        // control has let it go.
        item->ToolbarHost(engine_);
        item->ToolManager(core_->ToolManager());
        if (isMinusOne(name))
            item->CmdFirst();
        else
            item->AssignCommand(name);
        return item;
    } catch (...) {
        return nullptr;
    }
}

// Unlike CommandItem(), this hands out one shared cursor: a second call moves the object that the
// first call returned. With -1 the cursor is returned even when there is no toolbar to stand on.
std::shared_ptr<CToolbarItem> eToolbarCtl::Toolbars(const Variant& key) {
    try {
        if (!ToolbarItem) ToolbarItem = std::make_shared<CToolbarItem>(prompt_);
        ToolbarItem->AttachEngine(engine_);
        if (isMinusOne(key)) {
            ToolbarItem->FirstToolbar();
            return ToolbarItem;
        }
        if (!engine_) return nullptr;
        // The key is checked here because the cursor takes any key without complaint. A number
        // counts all bands, not just toolbars: with three bands 0 to 2 are accepted, and -1 has
        // been dealt with above.
        const bool found = key.isNumber() ? vb::CLng(key) >= 0 && vb::CLng(key) < engine_->bandCount()
                                          : engine_->findBand(vb::CStr(key)) != nullptr;
        if (!found) return nullptr;
        // By position the walk starts there too: NextToolbar goes on from this bar, not from
        // wherever the cursor's last walk ended.
        if (key.isNumber())
            ToolbarItem->ToolbarIndex(static_cast<std::int16_t>(vb::CLng(key)));
        else
            ToolbarItem->AssignToolbar(key);
        return ToolbarItem;
    } catch (...) {
        return nullptr;
    }
}

std::int16_t eToolbarCtl::SaveCustomize(const std::string& name) {
    if (!IsInitialized_) return 0;
    try {
        Busy busy(*this);
        if (!IsCoreReady_) return 0;
        // Remembered so that EngineReset() can delete this customization when the user resets the
        // layout. It is set before the save, so it also stands if the save fails.
        CustomizationName_ = name;
        return core_->SaveCustomize(*engine_, name);
    } catch (...) {
        return 0;
    }
}

std::int16_t eToolbarCtl::RestoreCustomize(const std::string& name) {
    if (!IsInitialized_) return 0;
    // Kept outside the try block, so the loader's result is still returned when applying the font
    // or the sizing fails afterwards.
    std::int16_t result = 0;
    try {
        Busy busy(*this);
        if (IsCoreReady_) {
            CustomizationName_ = name;
            // The bars go only once the saved layout has been read as one: a missing, damaged or
            // foreign file leaves the built-in bars standing.
            result = core_->RestoreCustomize(*engine_, name,
                                             [this] { core_->ToolbarModify(*engine_, "", etbToolbarModifyDelete); });
        }
        // The control's own font is put on the engine again after the restore, whether or not a
        // layout was taken.
        applyFont();
        AdjustSize();
    } catch (...) {
        platform::com::passOver("the toolbars are restored as far as it went");
    }
    return result;
}

// IsCoreReady_ is test enough: it is set when both engine and loader exist, and shutdown() clears
// it before letting either go.
std::int16_t eToolbarCtl::ToolbarCount() {
    if (!IsCoreReady_) return 0;
    try {
        return core_->ToolbarCount(*engine_);
    } catch (...) {
        return 0;
    }
}

std::int16_t eToolbarCtl::CommandCount() {
    if (!IsCoreReady_) return 0;
    try {
        return core_->CommandCount(*engine_);
    } catch (...) {
        return 0;
    }
}

// Returns the value it replaces, so a caller can put it back later. The number is stored
// unchecked.
std::int32_t eToolbarCtl::AffectGroupControl(std::int32_t group) {
    if (!IsInitialized_) return 0;
    std::int32_t previous = GroupControl;
    GroupControl = group;
    return previous;
}

// "customize", in exactly this spelling, is the one item that has a text to change. An empty text
// also turns customizing off: the right click, the customize command and the engine's dialog
// request then raise nothing. The result is an empty string in every case, and the refresh runs
// for any item.
std::string eToolbarCtl::LocalizeItem(const std::string& item, const std::string& text) {
    if (!IsInitialized_) return {};
    if (item == "customize") {
        engine_->customizeText = text;
        CustomizeDisabled = text.empty();
        CustomizeCaption = text;
    }
    Refresh();
    return {};
}

// A null pointer restores the default font and clears strikethrough. A given font leaves
// fontStrikethrough_ as it is, so a caller who wants to change that sets it beforehand, as
// member() does.
void eToolbarCtl::Font(const platform::ui::Font* font) {
    if (!font) {
        font_ = platform::ui::Font{};
        font_.charset = 1;
        font_.name = "MS Sans Serif";
        font_.size = 8;
        fontStrikethrough_ = false;
    } else {
        font_ = *font;
    }
    applyFont();
}

// Puts both font fields on the engine and asks for a repaint. Without an engine the fields just
// keep their values.
void eToolbarCtl::applyFont() {
    if (!engine_) return;
    engine_->font = font_;
    engine_->fontStrikethrough = fontStrikethrough_;
    engine_->OnRepaint.raise();
}

// Fits the control to its docked bars: the loader turns the present size into the best one, then
// control and engine both take it. A control no wider than MinimumWidth is left alone and marked,
// and the first pass after it has grown compacts the bars as well. That pass is followed by one
// more, to settle the size with the compacted bars. IsAdjusting turns away calls that come in
// meanwhile, for example from DoEvents().
void eToolbarCtl::AdjustSize() {
    if (!IsInitialized_ || !core_ || !AutoSize_ || !IsCoreReady_ || IsAdjusting) return;
    // The loader works with 16-bit sizes, so larger values are limited first: 40000 becomes 32767
    // instead of wrapping to a negative number.
    const auto W = static_cast<std::int16_t>(std::clamp(Width(), -32768, 32767));
    const auto H = static_cast<std::int16_t>(std::clamp(Height(), -32768, 32767));
    std::int16_t TW = W, TH = H;
    if (W <= MinimumWidth) {
        CompactPending = true;
        return;
    }
    if (CompactPending) {
        CompactPending = false;
        IsAdjusting = true;
        // Resize is raised on this pass and the next 14 even if the size stays the same, because
        // the count is tested before it is lowered. The follow-up pass below is the second of
        // them. From then on just a real change of size raises it.
        ResizeCountdown = 15;
        core_->CompactDisplay(*engine_, TW, TH);
    }
    core_->CalculateOptimumArea(*engine_, TW, TH);
    bool raise = TW != W || TH != H || ResizeCountdown > 0;
    if (ResizeCountdown > 0) --ResizeCountdown;
    // Tells Resized() that this move is the control's own, so that it does not start another
    // sizing pass.
    sizing_ = true;
    Move(Left(), Top(), TW, TH);
    sizing_ = false;
    engine_->width = TW;
    engine_->height = TH;
    // Runs in the compacting pass alone, so that waiting events are handled before the host hears
    // of the new size.
    if (IsAdjusting && loop_) loop_->DoEvents();
    if (raise) Resize.raise();
    if (IsAdjusting) {
        // Cleared before the second pass, which would otherwise return at the guard.
        // CompactPending is already off, so that pass does not compact again.
        IsAdjusting = false;
        AdjustSize();
    }
}

// Handles a size set from outside. The engine takes the new width and lays its bars out in it
// first, because AdjustSize() then works out the area from that layout.
void eToolbarCtl::Resized() {
    if (sizing_ || !IsInitialized_ || !core_) return;
    try {
        // A width at or below the minimum is not passed to the engine; AdjustSize() marks the bars
        // for compacting instead.
        if (Width() > MinimumWidth) {
            engine_->width = Width();
            core_->RefreshDisplay(*engine_);
        }
        AdjustSize();
    } catch (...) {
        platform::com::passOver("the toolbar keeps its size");
    }
}

// Kept for old callers. It changes no font and just shows the message.
void eToolbarCtl::MenuFont(const std::string&, std::int16_t, bool, std::int32_t) {
    static platform::ui::HeadlessPrompt headless;
    (prompt_ ? *prompt_ : headless)
        .messageBox("Please use the 'ToolbarFont' method.  The method 'MenuFont' is not used.", platform::ui::mb::IconStop,
                    "Developer Message");
}

void eToolbarCtl::ShowReferenceCount(const platform::com::ObjectRef& object) {
    static platform::ui::HeadlessPrompt headless;
    (prompt_ ? *prompt_ : headless)
        .messageBox("The reference count on the control is " + std::to_string(ToolBarOptions::ReferenceCount(object)),
                    platform::ui::mb::OK, "");
}

// ---- the engine's events

std::string eToolbarCtl::activeBandName() const { return engine_ ? engine_->activeBand : std::string(); }

// Takes its arguments by value: a host handler may open another popup, which overwrites the
// Pending fields while this event is still running.
void eToolbarCtl::raiseCommand(std::string name, std::string text, std::int32_t data) {
    ToolbarCommand.raise(name, text, data);
}

// Turns a tool into a command by one of two ways. In popup mode the command is stored for
// timerTick(); otherwise it is raised at once, or becomes a customize request. When
// AffectCommandSelection() returns False, nothing is raised on either way.
void eToolbarCtl::selectTool(BarTool& tool) {
    if (!IsInitialized_ || !core_) return;
    if (core_->PopupProcessing()) {
        if (core_->AffectCommandSelection(*engine_, tool, PendingCommandData, PendingCommandName, PendingCommandText))
            PopupCommandChosen = true;
        return;
    }
    std::int32_t data = 0;
    std::string name, text;
    if (!core_->AffectCommandSelection(*engine_, tool, data, name, text)) return;
    if (name == kCustomizeCommand)
        customizeRequest();
    else if (IsInitialized_)
        raiseCommand(name, text, data);
}

void eToolbarCtl::textChange(BarTool& tool) {
    if (!IsInitialized_) return;
    std::string name = tool.name, text = tool.text;
    std::int32_t length = static_cast<std::int32_t>(vb::Len(tool.text));
    ToolbarTextChange.raise(name, text, length);
}

// Lets the loader prepare the engine, then asks the host. Customizing starts when the host answers
// by calling UserCustomize().
void eToolbarCtl::customizeRequest() {
    if (!IsInitialized_ || CustomizeDisabled) return;
    core_->ReadyForCustomization(*engine_);
    bool activate = true;
    UserCustomizeRequest.raise(activate);
}

void eToolbarCtl::showCustomizeAction(std::int32_t action, const std::string& band, const std::string& command) {
    std::int32_t a = action;
    std::string b = band, c = command;
    UserCustomizeAction.raise(a, b, c);
}

// The host's ToolbarCommand handler runs inside this call, so the catch also keeps its failures
// from reaching the engine.
void eToolbarCtl::EngineToolSelected(BarTool& tool) {
    if (!IsInitialized_ || !IsCoreReady_) return;
    Busy busy(*this);
    try {
        selectTool(tool);
    } catch (...) {
        platform::com::passOver("the tool's command is not raised");
    }
}

// Deletes the customization last saved or restored under a name, if there is one, so the old
// layout does not return. Reset is raised even when that fails.
void eToolbarCtl::EngineReset() {
    if (!IsInitialized_ || !IsCoreReady_) return;
    try {
        if (!CustomizationName_.empty()) core_->DeleteCustomize(*engine_, CustomizationName_);
    } catch (...) {
        platform::com::passOver("the customization is kept");
    }
    Reset.raise();
}

void eToolbarCtl::EngineToolChanged(BarTool& tool) {
    if (!IsInitialized_ || !IsCoreReady_) return;
    Busy busy(*this);
    try {
        // A list box reports its new text and nothing more here. A text box also counts as a
        // chosen command, and its text event comes first.
        if (tool.kind == ToolKind::ListBox) {
            textChange(tool);
        } else if (tool.kind == ToolKind::TextBox) {
            textChange(tool);
            selectTool(tool);
        }
    } catch (...) {
        platform::com::passOver("the tool's text change is not raised");
    }
}

void eToolbarCtl::EngineBandShown(Band& band) {
    // While a member runs, the event is the program's own change: it is not reported, and the
    // members that change bars do their own sizing.
    if (!IsInitialized_ || IsBusy_) return;
    showCustomizeAction(etbUserCustomizeShowBar, band.name, "");
    AdjustSize();
}

void eToolbarCtl::EngineBandHidden(Band& band) {
    if (!IsInitialized_ || IsBusy_) return;
    showCustomizeAction(etbUserCustomizeHideBar, band.name, "");
    AdjustSize();
}

// Several events of customize mode lead here, as each may change which band is active. With no
// active band nothing is raised.
void eToolbarCtl::EngineActiveBandChanged() {
    if (!IsInitialized_) return;
    std::string name = activeBandName();
    if (name.empty()) return;
    ToolbarSelected.raise(name);
}

// The host first gets the request with False, then the End action, which names no bar and no
// command.
void eToolbarCtl::EngineCustomizeEnded() {
    if (!IsInitialized_ || CustomizeDisabled) return;
    bool activate = false;
    UserCustomizeRequest.raise(activate);
    showCustomizeAction(etbUserCustomizeEnd, "", "");
}

// The catch is needed because customizeRequest() calls the loader and the host's handler, and
// either may raise.
void eToolbarCtl::EngineCustomizeRequested() {
    try {
        customizeRequest();
    } catch (...) {
        platform::com::passOver("the customization is not started");
    }
}

void eToolbarCtl::EngineCustomizeDialogRequested() {
    if (!IsInitialized_ || CustomizeDisabled) return;
    bool activate = true;
    UserCustomizeRequest.raise(activate);
}

void eToolbarCtl::EngineBandChanged(Band& band) {
    if (!IsInitialized_) return;
    // Busy holds back the report alone; the refresh after it runs in any case, since the band's
    // tools have changed.
    if (!IsBusy_) showCustomizeAction(etbUserCustomizeShowBar, band.name, "");
    skipFailure([&] { engine_->refresh(); });
}

void eToolbarCtl::EngineBandMoved(Band& band) {
    if (IsBusy_) return;
    showCustomizeAction(etbUserCustomizeShowBar, band.name, "");
}

void eToolbarCtl::EngineBandDocked(Band& band) {
    if (!IsInitialized_) return;
    // Bit 0x80 follows the floating state: cleared here, set in EngineBandFloated(). The other
    // flags are left as they are.
    band.flags &= ~0x80;
    if (!IsBusy_) showCustomizeAction(etbUserCustomizeShowBar, band.name, "");
    skipFailure([&] { engine_->refresh(); });
    AdjustSize();
}

void eToolbarCtl::EngineBandFloated(Band& band) {
    if (!IsInitialized_) return;
    band.flags |= 0x80;
    if (!IsBusy_) showCustomizeAction(etbUserCustomizeShowBar, band.name, "");
    skipFailure([&] { engine_->refresh(); });
}

void eToolbarCtl::EngineCustomizeBegun() {
    if (!IsInitialized_) return;
    // A failure to prepare does not keep the host from learning which toolbar is selected.
    if (core_) skipFailure([&] { core_->ReadyForCustomization(*engine_); });
    const std::string name = activeBandName();
    if (name.empty()) return;  // with no active band the sizing pass is skipped too
    std::string selected = name;
    ToolbarSelected.raise(selected);
    AdjustSize();
}

void eToolbarCtl::EngineToolPicked(BarTool& tool) {
    if (!IsInitialized_) return;
    if (core_) skipFailure([&] { core_->ReadyForCustomization(*engine_); });
    // The band is the active one at this moment and its name may be empty; the report is sent all
    // the same.
    showCustomizeAction(etbUserCustomizeCmdClick, activeBandName(), tool.name);
}

// ---- late-bound members

Variant eToolbarCtl::Invoke(std::int32_t dispId, CallKind kind, std::vector<Variant>& args) {
    // Goes to the same face object that late-bound callers hold.
    return static_cast<Automation&>(*Object()).Invoke(dispId, kind, args);
}

Variant eToolbarCtl::member(std::string_view name, CallKind kind, std::vector<Variant>& args) {
    using platform::com::iequals;
    // These helpers read argument i as text, number, truth value or short number. An empty
    // argument becomes 0 or False, so late-bound callers can leave such values empty.
    auto s = [&](std::size_t i) { return vb::TextOf(Arg(args, i)); };
    auto l = [&](std::size_t i) { return Arg(args, i).isEmpty() ? 0 : vb::CLng(Arg(args, i)); };
    auto b = [&](std::size_t i) { return Arg(args, i).isEmpty() ? false : vb::CBool(Arg(args, i)); };
    auto i16 = [&](std::size_t i) { return static_cast<std::int16_t>(l(i)); };
    if (iequals(name, "Clear")) return Clear(), Variant();
    if (iequals(name, "Refresh")) return Refresh(), Variant();
    if (iequals(name, "RefreshMenu")) return RefreshMenu(s(0)), Variant();
    if (iequals(name, "PopupMenu"))
        return Variant(PopupMenu(s(0), i16(1), static_cast<float>(l(2)), static_cast<float>(l(3)), s(4)));
    if (iequals(name, "ToolbarAdd")) return Variant(ToolbarAdd(s(0), s(1), l(2), l(3), l(4), l(5), s(6)));
    if (iequals(name, "ToolbarModify")) return Variant(ToolbarModify(s(0), l(1)));
    if (iequals(name, "CommandAdd"))
        return Variant(CommandAdd(s(0), s(1), s(2), s(3), l(4), l(5), s(6), s(7), l(8), i16(9)));
    if (iequals(name, "CommandModify")) return Variant(CommandModify(s(0), l(1), s(2), i16(3)));
    if (iequals(name, "ShowToolbarPopup")) return ShowToolbarPopup(b(0)), Variant();
    if (iequals(name, "UserCustomize")) return Variant(UserCustomize(b(0), b(1)));
    if (iequals(name, "AutoSize")) {
        if (kind == CallKind::PropertyPut) return AutoSize(b(0)), Variant();
        return Variant(AutoSize());
    }
    if (iequals(name, "CommandItem")) {
        auto item = CommandItem(Arg(args, 0));
        // Nothing found is returned as an empty object reference and not as an empty Variant, so
        // the caller still gets an object value to test.
        return item ? Variant(item) : Variant(platform::com::ObjectRef());
    }
    if (iequals(name, "Toolbars")) {
        auto item = Toolbars(Arg(args, 0));
        return item ? Variant(item) : Variant(platform::com::ObjectRef());
    }
    if (iequals(name, "SaveCustomize")) return Variant(SaveCustomize(s(0)));
    if (iequals(name, "RestoreCustomize")) return Variant(RestoreCustomize(s(0)));
    if (iequals(name, "ToolbarCount")) return Variant(ToolbarCount());
    if (iequals(name, "CommandCount")) return Variant(CommandCount());
    if (iequals(name, "AffectGroupControl")) return Variant(AffectGroupControl(l(0)));
    if (iequals(name, "LocalizeItem")) return Variant(LocalizeItem(s(0), s(1)));
    if (iequals(name, "Font")) {
        if (kind == CallKind::PropertyPut) {
            // Just an array of exactly seven elements is read as a font; any other value sets the
            // default font.
            if (Arg(args, 0).isArray() && Arg(args, 0).asArray().size() == 7) {
                const auto& a = Arg(args, 0).asArray();
                platform::ui::Font f;
                f.charset = vb::CLng(a[0]);
                f.name = vb::CStr(a[1]);
                f.size = vb::CDbl(a[2]);
                f.bold = vb::CBool(a[3]);
                f.italic = vb::CBool(a[4]);
                f.underline = vb::CBool(a[5]);
                // Set before Font(&f), which leaves this flag alone and applies both to the engine
                // together. It is also the last conversion, so an element that cannot be converted
                // raises while the present font is still whole.
                fontStrikethrough_ = vb::CBool(a[6]);
                Font(&f);
            } else {
                Font(nullptr);
            }
            return Variant();
        }
        return fontValue(font_, fontStrikethrough_);
    }
    if (iequals(name, "AdjustSize")) return AdjustSize(), Variant();
    if (iequals(name, "MenuFont")) return MenuFont(s(0), i16(1), b(2), l(3)), Variant();
    platform::com::raise(platform::com::err::NotSupported);
}

// The host creates controls from a name alone, so they start with the standard engine and get
// their message loop from Sited().
void registerToolbar(platform::ui::ControlHost& host) {
    host.Register(kToolbarProgId, [](std::string name) { return std::make_shared<eToolbarCtl>(std::move(name)); });
}

}  // namespace scrivane
