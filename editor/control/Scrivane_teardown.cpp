// Scrivane_teardown.cpp - the one tear-down of the control (command "terminate", Hide,
// Terminate, Clear), the focus between its two views, painting and resizing.
#include "editor/control/Scrivane.h"

#include "editor/control/StepRunner.h"
#include "editor/foundation/DOMFilterService.h"
#include "platform/com/ComError.h"
#include "platform/com/PassedOver.h"

namespace scrivane {

using steps::Try;

// Hide and Terminate pass force 0, so whichever comes second finds the control already ended and
// does nothing.
void Scrivane::Hide() { Try([&] { ShutdownEditor(0); }); }
void Scrivane::Terminate() { Try([&] { ShutdownEditor(0); }); }

// A positive force runs the steps even on a control that is already ended; the window hook uses 2.
// Most steps stand in their own Try so that one failure does not keep the later ones from running.
void Scrivane::ShutdownEditor(std::int32_t force) {
    if (force <= 0 && !m_bInitialized) return;
    // Cleared first, so that ticks and calls arriving during the message loop below see an ended
    // control and turn back.
    m_bInitialized = false;
    Try([&] { modTrapMsg::UnhookWindow(m_hWnd); });
    Try([&] { HideProgressBar(); });
    // A handler or tick still running gets the chance to finish.
    Try([&] {
        platform::ui::MessageLoop* loop = Parent() ? Parent()->Loop() : nullptr;
        // Bounded, because m_bInEvent cannot fall when this runs from inside the very tick that
        // set it; after 300 rounds the tear-down goes on.
        for (int round = 0; loop && m_bInEvent && round < 300; ++round) loop->DoEvents();
    });
    Try([&] { SuspendTimers(); });
    xmlProcessor_.reset();
    Try([&] {
        if (EditBar1) EditBar1->Clear();
    });
    // The features were initialised with a plain pointer to the hub, so they are terminated while
    // it still exists.
    Try([&] {
        if (m_Features) m_Features->Terminate();
    });
    Try([&] { ClearToolbars(); });
    Try([&] {
        if (CDOMFilterService* filter = DOMFilter()) filter->ReleaseCustomTags();
    });
    Try([&] {
        if (m_fw) {
            m_fw->SourceView(nullptr);
            m_fw->Terminate();
        }
    });
    m_fw.reset();
    m_Features.reset();
    // Last, since the steps above still work on the toolbar and the source view.
    Try([&] { RemoveHostedControls(force); });
}

void Scrivane::GotFocus() {
    if (!m_bInitialized) return;
    m_bCaptureFocus = true;
    Try([&] { FocusActiveView(); });
}

void Scrivane::LostFocus() {
    if (m_bInitialized) m_bCaptureFocus = false;
}

void Scrivane::focus() {
    Try([&] {
        if (Parent()) SetFocus();
    });
}

// Mode 1 means the editing view and 2 the source view; 0 and anything from 3 up ask the hub, and
// no hub counts as the editing view. A view already marked as focused is not focused again.
void Scrivane::ActivateView(std::int16_t mode) {
    try {
        bool wysiwyg = mode == 1;
        if (mode == 0 || mode >= 3) wysiwyg = !m_fw || m_fw->IsStateWYSIWYG();
        bool move = false;
        if (wysiwyg) {
            if (!m_bEditorFocused && DHTMLEdit1) {
                m_bEditorFocused = true;
                m_bSourceFocused = false;
                move = true;
            }
        } else if (!m_bSourceFocused && (SourceViewWrap || SourceViewRTF)) {
            if (mode != 0) {
                if (SourceViewWrap)
                    SourceViewWrap->SetFocus();
                else
                    SourceViewRTF->SetFocus();
            } else {
                move = true;
            }
            // Set after the direct SetFocus: if that throws, the marks stay as they were and the
            // next call tries again.
            m_bEditorFocused = false;
            m_bSourceFocused = true;
        }
        // The container's set-focus of the control brings the focus to the marked view.
        if (move) FocusActiveView();
    } catch (const platform::com::ComError& e) {
        // A view that cannot take the focus now (hidden or disabled) answers 5: the focus stays.
        if (e.number() != platform::com::err::InvalidProcedureCall) platform::com::passOver("the focus stays where it is");
    } catch (...) {
        platform::com::passOver("the focus stays where it is");
    }
}

// Goes by the hub's current state, not by the focus marks. The wrapping source view is preferred
// when both exist.
void Scrivane::FocusActiveView() {
    if (!m_fw || !Parent()) return;
    if (m_fw->IsStateWYSIWYG()) {
        if (DHTMLEdit1 && DHTMLEdit1->Interactive()) DHTMLEdit1->SetFocus();
    } else if (SourceViewWrap) {
        SourceViewWrap->SetFocus();
    } else if (SourceViewRTF) {
        SourceViewRTF->SetFocus();
    }
}

void Scrivane::Paint() {
    // bInPaint stops a paint that the redraw itself may trigger from recursing.
    if (!m_bInitialized || bInPaint) return;
    bInPaint = true;
    if (DHTMLEdit1 && DHTMLEdit1->Visible()) DHTMLEdit1->Redraw();
    bInPaint = false;
}

void Scrivane::Resized() {
    if (!m_bInitialized || !EditBar1) return;
    Try([&] { ArrangeControls(); });
    Try([&] { PositionProgressBar(); });
}

}  // namespace scrivane
