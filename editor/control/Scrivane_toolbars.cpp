// Scrivane_toolbars.cpp - the layout of toolbar, editing component and source view; clearing,
// building and resetting the toolbars, the announcement of new toolbars to the page, and the
// toolbar customization dialog with what the user's customization actions save.
#include "editor/control/Scrivane.h"

#include "editor/control/StepRunner.h"
#include "editor/foundation/InternalXML.h"
#include "editor/foundation/frmConfigToolbar.h"

namespace scrivane {

using steps::Try;

// Example: a toolbar at 0 with height 52 gives top 53, so a control 400 high leaves 347 for the
// views. With hidden menus top is 0 and the views take the full height.
void Scrivane::ArrangeControls() {
    if (!EditBar1) return;
    int top = EditBar1->Height() + EditBar1->Control::Top() + 1;
    if (m_fw && m_fw->Menus() && m_fw->Menus()->MenusHidden()) top = 0;
    int height = Height() - top;
    // A control smaller than its toolbar would give a tiny or negative height; 60 - 53 = 7 becomes
    // 10.
    if (height < 10) height = 10;
    if (EditBar1->Control::Width() != Width()) EditBar1->Width(Width());
    if (DHTMLEdit1) {
        DHTMLEdit1->Move(0, top, Width(), height);
        DHTMLEdit1->Redraw();
    }
    if (SourceViewWrap) {
        SourceViewWrap->Move(0, top, Width(), height);
        SourceViewWrap->Refresh();
    } else if (SourceViewRTF) {
        SourceViewRTF->Move(0, top, Width(), height);
        SourceViewRTF->Refresh();
    }
}

// The toolbar is hidden while it is emptied and shown again afterwards, even though it then has no
// content.
void Scrivane::ClearToolbars() {
    if (!EditBar1) return;
    EditBar1->Visible(false);
    EditBar1->ToolbarModify("", 0);
    // The context menu's popup went with the toolbars.
    if (m_Features) m_Features->ReleaseContextMenu();
    EditBar1->Visible(true);
}

void Scrivane::BuildToolbars(eToolbarCtl& toolbar) {
    if (!m_fw) return;
    CTBCreator& menus = *m_fw->Menus();
    menus.LocaleID(CLocale::LCIDHex(m_fw->Locale()->LocaleID()));
    // The wrapper is reused as long as it stands for the same toolbar and is replaced when another
    // one is passed. ShowToolbarCustomization hands this same wrapper to its dialog and does
    // nothing until it exists.
    if (!hostedToolbar_ || &hostedToolbar_->Control() != &toolbar) hostedToolbar_ = std::make_shared<CHostedToolbar>(toolbar);
    menus.ToolbarControl(hostedToolbar_);
    // An answer of -1 for the user's configuration switches to the built-in one.
    if (menus.CreateToolbars(m_fw->Config(), m_fw->Locale(), m_Features.get()) == -1) BuildDefaultToolbars();
}

// The answer of this second CreateToolbars is not examined, so a failure here cannot lead back
// into the fallback.
void Scrivane::BuildDefaultToolbars() {
    if (!m_fw) return;
    CConfigStore store;
    store.Path(m_fw->SharedPath());
    if (store.OpenConfiguration(InternalXML::InternalConfig()))
        m_fw->Menus()->CreateToolbars(&store, m_fw->Locale(), m_Features.get());
}

// The features reset their interface before the configuration is applied, and the customization is
// saved only afterwards, so what is saved is the reset state.
void Scrivane::ResetToolbars() {
    if (!m_fw) return;
    if (m_Features) m_Features->ResetInterface();
    ApplyConfig(config_);
    bool full = true;
    // False comes back only while page events are off; the pending flag then sends the next timer
    // tick into its announcing branch.
    if (!RaiseNewToolbarEvent(full)) {
        m_bToolbarEventPending = true;
        if (TimerDefaultToolbar) TimerDefaultToolbar->Enabled(true);
    }
    if (m_Features) m_Features->SaveCustomization();
    StartStatusWatch(true);
}

void Scrivane::ShowToolbarCustomization() {
    // A non-null pointer means the dialog is open. Its modal loop still lets commands in, so a
    // second request only brings it to the front.
    if (customizeDialog_) {
        Try([&] { customizeDialog_->ZOrder(0); });
        return;
    }
    platform::ui::MessageLoop* loop = Parent() ? Parent()->Loop() : nullptr;
    if (!m_fw || !hostedToolbar_ || !loop || !env_.prompt) return;
    ++m_lCommandDepth;
    // After Reset All a fresh dialog opens over the reset toolbars.
    for (bool again = true; again && m_bInitialized && m_fw;) {
        again = false;
        frmConfigToolbar dialog(*loop, *env_.prompt);
        customizeDialog_ = &dialog;
        Try([&] {
            m_fw->LoadForm(dialog);
            dialog.Init(hostedToolbar_, m_fw.get());
            dialog.Show(platform::ui::Modality::Modal);
        });
        // Both answers are read before Unload. Reset wins over OK, and ResetToolbars does its own
        // saving.
        const bool reset = dialog.ResetClicked(), ok = dialog.OkClicked();
        Try([&] { dialog.Unload(); });
        // The pointer refers to a local of this loop round and must be cleared before the dialog
        // goes out of scope.
        customizeDialog_ = nullptr;
        if (reset) {
            Try([&] { ResetToolbars(); });
            again = true;
        } else if (ok && m_Features) {
            Try([&] { m_Features->SaveCustomization(); });
        }
    }
    LowerDepth();
}

// Action 2 and numbers above 10 or below 0 do nothing.
void Scrivane::OnUserCustomizeAction(std::int32_t action) {
    if (!m_bInitialized || !m_fw || !m_Features) return;
    // The start empties the context menu; the end and every change of a bar or command is saved.
    if (action == 0)
        m_Features->ClearContextMenu();
    else if (action == 1 || (action >= 3 && action <= 10))
        m_Features->SaveCustomization();
}

// A full reset goes out as "FullReset" with 0, a first load as "NewLoad" with 1. RaisePage runs in
// a Try, so an error in the page's handler still counts as announced.
bool Scrivane::RaiseNewToolbarEvent(bool& bFullReset) {
    if (!m_bRaiseEvents) return false;
    RaisePage("toolbarreset", bFullReset ? "FullReset" : "NewLoad", bFullReset ? 0 : 1);
    return true;
}

}  // namespace scrivane
