// Scrivane_hosted.cpp - the hosted controls made at run time by ProgID and name, the client
// switches, the per-user property override, the start-up progress bar and the timers' pause.
#include "editor/control/Scrivane.h"

#include "editor/foundation/MsgBox.h"
#include "platform/com/PassedOver.h"

namespace scrivane {

using platform::win32::HKEY_LOCAL_MACHINE;

// Creates the HTML editor, toolbar and source-view controls at run time, connects their events and
// takes them down again. The hosted ones come through the site's ControlHost and are remembered as
// plain pointers in members, where a null pointer means the control is not there and may be
// created. IsAspectEnabled decides from the registry whether the editor, toolbar and source view
// may be made at all. The status timer drives the progress bar until the status watch is on, after
// which the bar is removed and the same timer refreshes the status. SuspendTimers and
// RestoreTimers work as a pair around a pause.
platform::ui::UserControl* Scrivane::AddHostedControl(const std::string& name, const std::string& progId) {
    auto* host = dynamic_cast<platform::ui::ControlHost*>(Site());
    if (!host) return nullptr;
    try {
        return &host->Add(progId, name, this);
    } catch (...) {
        platform::com::passOver("the control is not hosted");
    }
    // A name already taken gives back the control that holds it.
    try {
        return host->Find(name);
    } catch (...) {
        return nullptr;
    }
}

// The fallback comes back unchanged when there is no framework yet, no locale, or the lookup
// throws, so callers can pass the text they already hold.
std::string Scrivane::Localized(const std::string& key, const std::string& fallback) const {
    if (!m_fw) return fallback;
    try {
        return m_fw->Locale() ? m_fw->Locale()->LocalizeString(key, fallback) : fallback;
    } catch (...) {
        return fallback;
    }
}

// A result of 0 means the box threw; callers here ignore the result.
std::int32_t Scrivane::ShowMessage(const std::string& text, std::int32_t style, const std::string& title) {
    try {
        return modMsgBox::ShowMessageBox(*env_.prompt, text, style, title);
    } catch (...) {
        return 0;
    }
}

// False has three meanings: the editor already exists, the "dhtml" switch is off, or hosting
// failed. Only the last one shows a message. A control of another type found under the same name
// also counts as a failure, because the cast then gives null.
bool Scrivane::CreateDhtmlEditor() {
    if (DHTMLEdit1 || !IsAspectEnabled("dhtml")) return false;
    DHTMLEdit1 = dynamic_cast<DhtmlEditHost*>(AddHostedControl("mydhtmlctl1", kDhtmlEditProgId));
    if (DHTMLEdit1) {
        // The editor starts hidden but already has the full size of this control.
        DHTMLEdit1->Visible(false);
        DHTMLEdit1->Component()->setShowBorders(true);
        DHTMLEdit1->Move(DHTMLEdit1->Control::Left(), DHTMLEdit1->Control::Top(), Width(), Height());
        return true;
    }
    m_strMsgLoadDhtml = Localized("loaddhtmlerr", m_strMsgLoadDhtml);
    ShowMessage(m_strMsgLoadDhtml, 0, "");
    return false;
}

// Follows the same pattern as CreateDhtmlEditor, then connects the bars' events to this control.
// Handlers that can fire during start-up test m_bInitialized or m_fw first.
bool Scrivane::CreateToolbarControl() {
    if (EditBar1 || !IsAspectEnabled("toolbar")) return false;
    EditBar1 = dynamic_cast<eToolbarCtl*>(AddHostedControl("mytoolbarctl1", "ScrivaToolBar3.eToolbarCtl"));
    if (EditBar1) {
        EditBar1->Visible(false);
        EditBar1->ZOrder(0);
        EditBar1->Move(0, 0, Width(), EditBar1->Height());
        // Without this connection EditBar1 and the hub would keep pointing at a toolbar that the
        // form has already destroyed.
        toolbarGoneToken_ = EditBar1->OnDestroy.connect([this] { ToolbarControlGone(); });
        EditBar1->ToolbarCommand.connect(
            [this](std::string& c, std::string& t, std::int32_t& d) { OnToolbarCommand(c, t, d); });
        EditBar1->ToolbarTextChange.connect([this](std::string&, std::string&, std::int32_t&) {
            if (m_fw) m_fw->RefreshCommandStatus();
        });
        EditBar1->Resize.connect([this] {
            if (!m_bInitialized || !EditBar1) return;
            ArrangeControls();
            if (DHTMLEdit1) EditBar1->Width(DHTMLEdit1->Control::Width());
        });
        EditBar1->UserCustomizeAction.connect(
            [this](std::int32_t& action, std::string&, std::string&) { OnUserCustomizeAction(action); });
        // The end of the bars' own customize mode asks with False: it opens no dialog.
        EditBar1->UserCustomizeRequest.connect([this](bool& activate) {
            if (activate && m_bInitialized && m_fw) ShowToolbarCustomization();
        });
        EditBar1->Reset.connect([this] {
            if (!m_bInitialized) return;
            // The depth is raised for the whole reset, and the exception is swallowed inside so
            // that LowerDepth is reached on failure too and the count stays balanced.
            ++m_lCommandDepth;
            try {
                ResetToolbars();
            } catch (...) {
                platform::com::passOver("the toolbars keep their layout");
            }
            LowerDepth();
        });
        return true;
    }
    m_strMsgLoadToolbar = Localized("loadtoolbarerr", m_strMsgLoadToolbar);
    ShowMessage(m_strMsgLoadToolbar, 0, "");
    return false;
}

// The form takes a control's hosted controls down before the control itself when the control is
// removed: the toolbar then leaves the hub's menus, so that the features' tear-down no longer
// reaches it.
void Scrivane::ToolbarControlGone() {
    // The hub is cleared only if it still holds this control's own toolbar; one set by someone
    // else stays. The comparison needs hostedToolbar_, so it must come before the reset below.
    if (m_fw && m_fw->Menus() && hostedToolbar_ && m_fw->Menus()->ToolbarControl() == hostedToolbar_.get())
        m_fw->Menus()->ToolbarControl(nullptr);
    hostedToolbar_.reset();
    EditBar1 = nullptr;
}

// Once ReadProperties has run, the view is the hosted control made by ProgID; otherwise it is the
// platform's rich-text box. At most one of the two pointers is set, and both kinds send keys and
// clicks to the same context-menu checks.
bool Scrivane::CreateSourceView() {
    if (SourceViewWrap || SourceViewRTF || !IsAspectEnabled("sourceview")) return false;
    try {
        if (m_bPropertiesRead) {
            SourceViewWrap = dynamic_cast<ScrivaRTFCtl*>(AddHostedControl("myrtfctl1", "ScrivaRTF3.ScrivaRTFCtl"));
            if (SourceViewWrap) {
                SourceViewWrap->Visible(false);
                SourceViewWrap->Refresh();
                SourceViewWrap->Locked(readOnly_);
                SourceViewWrap->KeyUp.connect(
                    [this](std::int16_t& key, std::int16_t& shift) { CheckContextMenuKey(key, shift); });
                SourceViewWrap->MouseDown.connect(
                    [this](std::int16_t& button, std::int16_t&, float&, float&) { CheckContextMenuClick(button); });
            }
        } else {
            // The platform's own rich-text box.
            SourceViewRTF = &Parent()->Add<platform::ui::RichTextBox>("myrtfctl1", this);
            SourceViewRTF->Visible(false);
            SourceViewRTF->Refresh();
            SourceViewRTF->Locked(readOnly_);
            SourceViewRTF->OnKeyUp.connect(
                [this](std::int16_t& key, std::int16_t shift) { CheckContextMenuKey(key, shift); });
            SourceViewRTF->OnMouseDown.connect(
                [this](std::int16_t button, std::int16_t, float, float) { CheckContextMenuClick(button); });
        }
        if (!SourceViewWrap && !SourceViewRTF) {
            m_strMsgLoadSource = Localized("loadsourceerr", m_strMsgLoadSource);
            ShowMessage(m_strMsgLoadSource, 0, "");
        }
    } catch (...) {
        ShowMessage("Load Error:  " + m_strMsgLoadSource, 0, "");
    }
    return SourceViewWrap || SourceViewRTF;
}

bool Scrivane::CreateProgressBar() {
    if (m_oProgressBar) return false;
    try {
        // The control's own name is put in front, so that the bar's name differs between controls
        // on one form.
        m_oProgressBar = &Parent()->Add<platform::ui::ProgressBar>(Control::Name() + ".mysplashitem", this);
        // Hidden until PositionProgressBar places and shows it; AdvanceProgress leaves a hidden
        // bar alone.
        m_oProgressBar->Visible(false);
        m_oProgressBar->Appearance(0);
        m_oProgressBar->BorderStyle(1);
        m_oProgressBar->Height(255);
        m_oProgressBar->Max(100.0);
        m_oProgressBar->Min(0.0);
        m_oProgressBar->Value(10.0);
        return true;
    } catch (...) {
        return false;
    }
}

// Clears the pointers in every case, and with a nonzero force also removes the controls from the
// form.
void Scrivane::RemoveHostedControls(std::int32_t force) {
    // Without force only the references go; the controls stay in the collection.
    auto* host = dynamic_cast<platform::ui::ControlHost*>(Site());
    auto removeHosted = [&](platform::ui::UserControl* c) {
        if (!c || force == 0 || !host) return;
        try {
            host->Remove(*c);
        } catch (...) {
            platform::com::passOver("the hosted control stays in the collection");
        }
    };
    // Removing the toolbar can run ToolbarControlGone, which nulls EditBar1 itself. The lambda
    // works on its own copy of the pointer, so this does not disturb it.
    removeHosted(EditBar1);
    EditBar1 = nullptr;
    if (SourceViewWrap) {
        removeHosted(SourceViewWrap);
    } else if (SourceViewRTF && force != 0 && Parent()) {
        // The rich-text box was added straight to the parent and not through the ControlHost, so
        // it is removed there.
        Parent()->Remove(*SourceViewRTF);
    }
    SourceViewWrap = nullptr;
    SourceViewRTF = nullptr;
    if (DHTMLEdit1) {
        // Done without force as well: an editor that stays in the collection then covers next to
        // nothing of the form.
        DHTMLEdit1->Move(0, 0, 1, 1);
        DHTMLEdit1->Redraw();
        removeHosted(DHTMLEdit1);
    }
    DHTMLEdit1 = nullptr;
}

// Creates the view on first use; later calls only switch to it. The switch is tried even when no
// view could be made.
void Scrivane::PrepareSourceView() {
    try {
        if (!SourceViewWrap && !SourceViewRTF) {
            CreateSourceView();
            // Both pointers are brought to the common base, so that the address can be compared
            // with the entries of the form's collection below.
            platform::ui::Control* view = SourceViewWrap ? static_cast<platform::ui::Control*>(SourceViewWrap)
                                                         : static_cast<platform::ui::Control*>(SourceViewRTF);
            if (view) {
                // The hub holds the view as the form holds it.
                if (m_fw && Parent())
                    for (auto& c : Parent()->Controls())
                        if (c.get() == view) m_fw->SourceView(c);
                ArrangeControls();
            }
        }
        ActivateView(2);
    } catch (...) {
        ShowMessage("System error creating the HTML Source View.  Wysiwyg display mode is not available.", 0, "");
    }
}

// Two kinds of switch: "skipxml" and "rawdoc" are off unless the value is "1", the others are on
// unless it is "0". A missing "toolbar" is therefore on, a missing "rawdoc" off, and "toolbar" set
// to "no" still on.
bool Scrivane::IsAspectEnabled(const std::string& name) const {
    try {
        auto v = env_.registry->queryString(HKEY_LOCAL_MACHINE, kClientKey, name);
        if (name == "skipxml" || name == "rawdoc") return v && *v == "1";
        return !(v && *v == "0");
    } catch (...) {
        // An unreadable registry gives the same answers as a missing value.
        return name != "skipxml" && name != "rawdoc";
    }
}

// The Enabled setting is read on the first call and remembered, so a later change in the registry
// is not noticed while m_bOverrideChecked stays set.
void Scrivane::ApplyPropertyOverride(const std::string& name, std::string& value) {
    if (!m_bOverrideChecked) {
        m_bOverrideEnabled = false;
        const std::string enabled = env_.registry->GetSetting("Scrivane", "Override", "Enabled", "False");
        if (enabled == "True" || enabled == "true") {
            m_bOverrideEnabled = true;
        } else {
            char* end = nullptr;
            const double d = std::strtod(enabled.c_str(), &end);
            // The whole text must be a number other than zero: "-1" and "2.5" switch the override
            // on, "0" and "1x" do not.
            if (end != enabled.c_str() && *end == '\0' && d != 0) m_bOverrideEnabled = true;
        }
        m_bOverrideChecked = true;
    }
    if (!m_bOverrideEnabled) return;
    const std::string stored = env_.registry->GetSetting("Scrivane", "Override", name, "");
    // An empty setting counts as none, so an override can replace a value but cannot blank it.
    if (!stored.empty()) value = stored;
}

// The timer is off while the tick works, so that a slow refresh cannot be overtaken by the next
// tick.
void Scrivane::StatusTick() {
    TimerStatus->Enabled(false);
    if (m_bStatusWatch) {
        try {
            RefreshStatusOnMove(false);
        } catch (...) {
            platform::com::passOver("the status is refreshed at the next move");
        }
        if (m_oProgressBar) HideProgressBar();
        TimerStatus->Interval(1500);
    } else {
        AdvanceProgress(false);
    }
    // Also needed because HideProgressBar switches the timer off; without this line the status
    // refresh would end with the bar.
    TimerStatus->Enabled(true);
}

// A bar created here is still hidden, so the call then ends at the visibility test without moving
// it.
void Scrivane::AdvanceProgress(bool toMaximum) {
    try {
        if (!m_oProgressBar) CreateProgressBar();
        if (!m_oProgressBar || !m_oProgressBar->Visible()) return;
        // With a maximum of 100 and a start of 10, the ticks go 20, 30 and so on up to 90. There
        // 90 + 10 is no longer below 100, so the bar waits at 90 until toMaximum fills it.
        if (toMaximum)
            m_oProgressBar->Value(m_oProgressBar->Max());
        else if (m_oProgressBar->Value() + 10 < m_oProgressBar->Max())
            m_oProgressBar->Value(m_oProgressBar->Value() + 10);
        m_oProgressBar->Refresh();
    } catch (...) {
        platform::com::passOver("the progress bar keeps its value");
    }
}

// Shows the bar only while the status timer runs, so a late layout pass does not bring it back
// once that timer has stopped.
void Scrivane::PositionProgressBar() {
    if (!TimerStatus || !TimerStatus->Enabled() || !m_oProgressBar) return;
    // Half the control's width, centred on the bottom edge: a width of 6000 gives a bar of 3000 at
    // left 1500.
    const int width = Width() / 2;
    m_oProgressBar->Move((Width() - width) / 2, Height() - m_oProgressBar->Height(), width, m_oProgressBar->Height());
    m_oProgressBar->Visible(true);
    m_oProgressBar->Refresh();
}

// Stops the status timer even when there is no bar; a caller that still needs the timer must start
// it again, as StatusTick does.
void Scrivane::HideProgressBar() {
    if (TimerStatus) TimerStatus->Enabled(false);
    if (!m_oProgressBar) return;
    m_oProgressBar->Visible(false);
    m_oProgressBar->ZOrder(1);
    if (Parent()) Parent()->Remove(*m_oProgressBar);
    // The bar has left the form, so the pointer must go too; the next AdvanceProgress would make a
    // new bar.
    m_oProgressBar = nullptr;
}

// Records which timers ran and then stops them; a missing timer counts as off. A second call
// before RestoreTimers would record them all as off, and the restore would then start none.
void Scrivane::SuspendTimers() {
    m_bToolbarTimerWasOn = TimerDefaultToolbar && TimerDefaultToolbar->Enabled();
    m_bInitTimerWasOn = tmrInitialization && tmrInitialization->Enabled();
    m_bStatusTimerWasOn = TimerStatus && TimerStatus->Enabled();
    for (auto* t : {TimerDefaultToolbar, tmrInitialization, TimerStatus})
        if (t) t->Enabled(false);
}

void Scrivane::RestoreTimers() {
    if (TimerDefaultToolbar) TimerDefaultToolbar->Enabled(m_bToolbarTimerWasOn);
    if (tmrInitialization) tmrInitialization->Enabled(m_bInitTimerWasOn);
    if (TimerStatus) TimerStatus->Enabled(m_bStatusTimerWasOn);
}

}  // namespace scrivane
