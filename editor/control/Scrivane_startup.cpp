// Scrivane_startup.cpp - the control's creation, Show, its three timers and the handshake with
// the page ("initialize" pulses, the page's "ready", the control's own "ready").
#include "editor/control/Scrivane.h"

#include <cmath>
#include <cstdlib>

#include "editor/commands/ColorLib.h"
#include "editor/control/StepRunner.h"
#include "editor/foundation/EditorClasses.h"
#include "platform/win32/Registry.h"

namespace scrivane {

using steps::Try;

namespace {

// What the window hook tells the control.
class HookedScrivane : public IHookedControl {
public:
    explicit HookedScrivane(Scrivane& control) : control_(control) {}
    void ExecCommand(const std::string& cmdName, const std::string& text, std::int32_t number) override {
        control_.ExecCommand(cmdName, text, number);
    }

private:
    Scrivane& control_;
};

}  // namespace

Scrivane::Scrivane(std::string name, ScrivaneEnvironment env) : UserControl(std::move(name)), env_(std::move(env)) {
    // Initialize: events allowed, alive, the built-in configuration until the properties say.
    m_bRaiseEvents = true;
    m_bInitialized = true;
    m_bEditorFocused = false;
    m_bConfigApplied = false;
    config_ = "0";
}

// The form is taking its controls down with this one, so only what the control itself holds is
// let go; the hosted controls and timers go with the form.
Scrivane::~Scrivane() {
    m_bInitialized = false;
    modTrapMsg::UnhookWindow(m_hWnd);
    if (EditBar1) EditBar1->OnDestroy.disconnect(toolbarGoneToken_);
    Try([&] {
        if (m_Features) m_Features->Terminate();
    });
    Try([&] {
        if (m_fw) m_fw->Terminate();
    });
}

void Scrivane::Sited() {
    // The three window timers, all off until start-up turns them on.
    tmrInitialization = &Parent()->Add<platform::ui::Timer>(Control::Name() + ".tmrInitialization", this);
    TimerDefaultToolbar = &Parent()->Add<platform::ui::Timer>(Control::Name() + ".TimerDefaultToolbar", this);
    TimerStatus = &Parent()->Add<platform::ui::Timer>(Control::Name() + ".TimerStatus", this);
    for (auto* t : {tmrInitialization, TimerDefaultToolbar, TimerStatus}) t->Enabled(false);
    tmrInitialization->OnTimer.connect([this] { InitializationTick(); });
    TimerDefaultToolbar->OnTimer.connect([this] { DefaultToolbarTick(); });
    TimerStatus->OnTimer.connect([this] { StatusTick(); });
    // StartProgressTimer.
    TimerStatus->Interval(100);
    TimerStatus->Enabled(true);
}

// A client value read as its leading number, rounded; 0, no number or outside 16 bits keeps the
// default. Only text values count.
std::int32_t Scrivane::ClientNumber(const std::string& value, std::int32_t defaultValue) const {
    auto text = env_.registry->queryString(platform::win32::HKEY_LOCAL_MACHINE, kClientKey, value);
    if (!text) return defaultValue;
    const char* s = text->c_str();
    char* end = nullptr;
    const double d = std::strtod(s, &end);
    if (end == s || !std::isfinite(d)) return defaultValue;
    const double r = std::nearbyint(d);
    if (r == 0 || r < -32768 || r > 32767) return defaultValue;
    return static_cast<std::int32_t>(r);
}

void Scrivane::Show() {
    if (!m_bFrameworkStarted) InitFramework();
    if (!m_bInitialized) return;
    m_bShown = true;
    Try([&] { PositionProgressBar(); });
    Try([&] { SignalInitialization("Show"); });
}

void Scrivane::InitFramework() {
    m_bFrameworkStarted = true;
    Try([&] { EnsureDhtmlEditRegistered(); });
    // The window hook: the control's window destroyed (the form unloaded, or the control taken
    // off it) before the control was ended becomes "terminate" with the force 2.
    Try([&] {
        if (!m_hWnd) m_hWnd = ThreadControlWindows().Attach(*this);
        if (!IsAspectEnabled("hook")) return;
        hooked_ = std::make_shared<HookedScrivane>(*this);
        modTrapMsg::HookWindow(ThreadControlWindows(), m_hWnd, hooked_);
        // The form object itself going takes the page's parts with it before its windows: the
        // control is then only let go of, as its own destruction does, not torn down.
        if (Parent()) Parent()->OnTerminate.connect([window = m_hWnd] { modTrapMsg::UnhookWindow(window); });
    });
    Try([&] {
        if (!m_fw) {
            m_fw = std::make_unique<CFramework>();
            m_fw->hWnd = m_hWnd;
            // The hub shows the boxes of the editing surface and its services, the locale its own.
            m_fw->Prompt(env_.prompt);
            m_fw->Desktop(env_.files, env_.colors, env_.registry);
            m_fw->Fonts(env_.fonts);
            m_fw->ConfirmReplace = env_.confirmReplace;
            // The loop of the form that holds the control: the features' dialogs show modally on it.
            if (Parent() && Parent()->Loop()) m_fw->Loop(Parent()->Loop());
            // The custom colours of the colour dialog start empty with every editor.
            modColorLib::InitCustomColors();
            m_fw->ExecCommand.connect([this](const std::string& c, const std::string& t, std::int32_t d) {
                std::string cc = c, tt = t;
                std::int32_t dd = d;
                Try([&] { RouteCommand(cc, tt, dd); });
            });
            m_fw->StatusChanged.connect([this] { OnStatusChanged(); });
            m_fw->ClientNotify.connect([this](const std::string& c, const std::string& t, std::int32_t d) {
                if (m_bRaiseEvents) RaisePage(c, t, d);
            });
        }
    });
    Try([&] {
        if (!m_Features) {
            m_Features = std::make_unique<CFeatureCollection>();
            m_Features->FeatureOnExecCommand.connect([this](const std::string& c, const std::string& t, std::int32_t d) {
                if (m_bInitialized && m_bRaiseEvents) RaisePage(c, t, d);
            });
        }
        if (m_Features) m_Features->Init(m_fw.get());
    });
    m_bMarkUnmodifiedOnLoad = true;
    Try([&] { StartDefaultToolbarTimer(); });
    Try([&] { ApplyStoredProperties(); });
}

void Scrivane::RaisePage(const std::string& cmd, const std::string& text, std::int32_t data) {
    Try([&] { onexeccommand.raise(cmd, text, data); });
}

void Scrivane::StartDefaultToolbarTimer() {
    if (!TimerDefaultToolbar) return;
    TimerDefaultToolbar->Interval(ClientNumber("defaultwaitms", 1000));
    TimerDefaultToolbar->Enabled(true);
}

void Scrivane::DefaultToolbarTick() {
    if (!m_bInitialized) {
        TimerDefaultToolbar->Enabled(false);
        return;
    }
    if (IsBusy()) return;
    ++m_lCommandDepth;
    auto raiseNewLoad = [&] {
        if (bToolbarEventRaised) return;
        bool full = false;
        bool raised = false;
        Try([&] { raised = RaiseNewToolbarEvent(full); });
        if (raised) {
            bToolbarEventRaised = true;
        } else {
            m_bToolbarEventPending = true;
            TimerDefaultToolbar->Enabled(true);
        }
    };
    if (m_bToolbarEventPending) {
        TimerDefaultToolbar->Enabled(false);
        m_bToolbarEventPending = false;
        raiseNewLoad();
    } else if (IsWideEnough() && m_bShown) {
        TimerDefaultToolbar->Enabled(false);
        TimerDefaultToolbar->Interval(10);
        if (!m_bConfigApplied) Try([&] { ApplyConfig(config_); });
        if (!bToolbarEventRaised) {
            bool restored = false;
            Try([&] { restored = m_fw && m_fw->Menus() && m_fw->Menus()->CustomizationRestored(); });
            if (restored)
                bToolbarEventRaised = true;
            else
                raiseNewLoad();
        }
    }
    LowerDepth();
}

void Scrivane::SignalInitialization(const std::string&) {
    if (m_bPageReady || !tmrInitialization || tmrInitialization->Enabled()) return;
    m_iPulseCount = 0;
    if (IsAspectEnabled("initsignals")) StartInitTimer();
}

void Scrivane::StartInitTimer() {
    m_iPulseLimit = static_cast<std::int16_t>(ClientNumber("pulsecount", 20));
    tmrInitialization->Interval(ClientNumber("initpulsems", 50));
    tmrInitialization->Enabled(true);
}

void Scrivane::InitializationTick() {
    if (!m_bInitialized) {
        tmrInitialization->Enabled(false);
        return;
    }
    ++m_lCommandDepth;
    m_bInEvent = true;
    ++m_iPulseCount;
    if (m_iPulseCount >= m_iPulseLimit + 20) {
        // The handshake stops waiting: configuration and component count as ready.
        tmrInitialization->Enabled(false);
        m_bEditorReady = true;
        m_bConfigApplied = true;
    }
    if (m_bConfigApplied && m_bEditorReady) Try([&] { NormalizeEmptyBody(); });
    if (m_bPageReady || m_iPulseCount >= m_iPulseLimit) {
        if (m_bConfigApplied && m_bEditorReady && m_bDocumentLoaded) {
            tmrInitialization->Enabled(false);
            m_bRaiseEvents = true;
            PrepareXmlService();
            RaisePage("ready", "Content Ready", 0);
            m_bEditorReady = false;
            m_bReadySignalled = true;
            SetXmlMode(true);
        }
    } else if (m_bRaiseEvents) {
        RaisePage("initialize", "User Control Initialize", 0);
    }
    if (!m_bDocumentLoaded) {
        bool loaded = false;
        Try([&] { loaded = LoadPendingDocument(m_strPendingDoc); });
        if (loaded) m_bDocumentLoaded = true;
    }
    m_bInEvent = false;
    LowerDepth();
}

void Scrivane::AcknowledgePageReady() {
    m_bPageReady = true;
    if (TimerDefaultToolbar && TimerDefaultToolbar->Enabled()) {
        TimerDefaultToolbar->Enabled(false);
        TimerDefaultToolbar->Interval(10);
        TimerDefaultToolbar->Enabled(true);
    }
}

void Scrivane::MarkEditorReady(const std::string&) {
    if (!m_bReadySignalled) m_bEditorReady = true;
}

bool Scrivane::LoadPendingDocument(const std::string& doc) {
    if (!m_bConfigApplied || !(m_bEditorReady || m_bReadySignalled) || !m_fw) return false;
    CDhtmlEdit* editor = m_fw->Editor();
    if (!editor) return false;
    m_bMarkUnmodifiedOnLoad = true;
    std::string text = doc;
    editor->InsertWholeHTML(text);
    editor->StyleSheetsChanged(true);
    return true;
}

void registerScrivane(platform::ui::ControlHost& host, ScrivaneEnvironment env) {
    registerToolbar(host);
    registerRichText(host);
    registerDhtmlEdit(host);
    host.Register(kScrivaneProgId, [env](std::string name) { return std::make_shared<Scrivane>(std::move(name), env); });
}

}  // namespace scrivane
