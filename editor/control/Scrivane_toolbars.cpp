// Scrivane_toolbars.cpp - the layout of toolbar, editing component and source view; clearing,
// building and resetting the toolbars, and the announcement of new toolbars to the page.
#include "editor/control/Scrivane.h"

#include "editor/foundation/InternalXML.h"

namespace scrivane {

void Scrivane::ArrangeControls() {
    if (!EditBar1) return;
    int top = EditBar1->Height() + EditBar1->Control::Top() + 1;
    if (m_fw && m_fw->Menus() && m_fw->Menus()->MenusHidden()) top = 0;
    int height = Height() - top;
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

void Scrivane::ClearToolbars() {
    if (!EditBar1) return;
    EditBar1->Visible(false);
    EditBar1->ToolbarModify("", 0);
    EditBar1->Visible(true);
}

void Scrivane::BuildToolbars(eToolbarCtl& toolbar) {
    if (!m_fw) return;
    CTBCreator& menus = *m_fw->Menus();
    menus.LocaleID(CLocale::LCIDHex(m_fw->Locale()->LocaleID()));
    if (!hostedToolbar_ || &hostedToolbar_->Control() != &toolbar) hostedToolbar_ = std::make_shared<CHostedToolbar>(toolbar);
    menus.ToolbarControl(hostedToolbar_);
    if (menus.CreateToolbars(m_fw->Config(), m_fw->Locale(), m_Features.get()) == -1) BuildDefaultToolbars();
}

void Scrivane::BuildDefaultToolbars() {
    if (!m_fw) return;
    CConfigStore store;
    store.Path(m_fw->SharedPath());
    if (store.OpenConfiguration(InternalXML::InternalConfig()))
        m_fw->Menus()->CreateToolbars(&store, m_fw->Locale(), m_Features.get());
}

void Scrivane::ResetToolbars() {
    if (!m_fw) return;
    if (m_Features) m_Features->ResetInterface();
    ApplyConfig(config_);
    bool full = true;
    if (!RaiseNewToolbarEvent(full)) {
        m_bToolbarEventPending = true;
        if (TimerDefaultToolbar) TimerDefaultToolbar->Enabled(true);
    }
    if (m_fw && m_fw->Menus()) m_fw->Menus()->SaveCustomization();
    StartStatusWatch(true);
}

bool Scrivane::RaiseNewToolbarEvent(bool& bFullReset) {
    if (!m_bRaiseEvents) return false;
    RaisePage("toolbarreset", bFullReset ? "FullReset" : "NewLoad", bFullReset ? 0 : 1);
    return true;
}

}  // namespace scrivane
