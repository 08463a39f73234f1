// Scrivane_events.cpp - the single router of every command, the commands the control handles
// itself, the handlers of the toolbar's and the editing component's events, and the status
// refresh.
#include "editor/control/Scrivane.h"

#include "editor/control/StepRunner.h"
#include "editor/foundation/ParseHtml.h"
#include "editor/foundation/frmAbout.h"
#include "platform/com/PassedOver.h"
#include "platform/dom/Document.h"
#include "platform/dom/EditingComponent.h"
#include "platform/dom/Selection.h"
#include "platform/vb/Strings.h"

namespace scrivane {

using steps::Try;

// The script's way into RouteCommand. It works on copies because RouteCommand takes references and
// rewrites the name, so no change reaches the caller. The result is 0 before initialization and
// after an exception.
std::int32_t Scrivane::ExecCommand(const std::string& strCommand, const std::string& strText, std::int32_t lData) {
    if (!m_bInitialized) return 0;
    try {
        std::string name = platform::vb::Trim(strCommand);
        std::string text = strText;
        std::int32_t data = lData;
        return RouteCommand(name, text, data);
    } catch (...) {
        return 0;
    }
}

// The control gets the command first, and the features get it only if the control did not consume
// it. Both see the same references, so a change made in the first step is visible in the second.
// Only the features supply a result: a consumed command returns 0.
std::int32_t Scrivane::RouteCommand(std::string& strCmdName, std::string& strTextData, std::int32_t& lData) {
    if (!m_Features) return 0;
    // Has to come first, because ExecControlCommand compares the name exactly with its own
    // spellings.
    CFeatureCollection::CleanCommandName(strCmdName);
    // Each command the user gives is one undo step, whatever it changes in the document itself.
    platform::dom::EditingCommand step(DHTMLEdit1 ? DHTMLEdit1->Component() : nullptr);
    // Commands can nest. With the source view shown, "cmdreloadwholedocumentforreset" calls
    // getDocument, which may route "cmdviewaswysiwyg", and the depth goes from 1 to 2. Both steps
    // run inside Try, so LowerDepth below is still reached when one of them throws.
    ++m_lCommandDepth;
    std::int32_t result = 0;
    bool consumed = false;
    Try([&] { consumed = ExecControlCommand(strCmdName, strTextData, lData); });
    if (!consumed) {
        // Until events are raised, a command the control did not consume is answered with a
        // waiting message and dropped, not queued.
        if (m_bRaiseEvents) {
            Try([&] {
                if (m_Features) result = m_Features->ExecCommand(strCmdName, strTextData, lData);
            });
        } else {
            ShowMessage(Localized("initworking", "The page content is still initializing.  Please wait..."), 0, "");
        }
    }
    LowerDepth();
    return result;
}

// True means the command is finished. False passes it on to the features, even where something was
// already done here, as for "cmdviewashtml" and "redisplaytoolbars".
bool Scrivane::ExecControlCommand(std::string& strCmdName, std::string& strTextData, std::int32_t& lData) {
    if (strCmdName == "cmdabout") {
        ShowAboutBox();
        return true;
    }
    if (strCmdName == "ready") {
        AcknowledgePageReady();
        return true;
    }
    if (strCmdName == "terminate") {
        ShutdownEditor(lData);
        return true;
    }
    if (strCmdName == "cmdclientinstall") {
        ShowMessage("Please run the client installation or contact your system administrator.", 0,
                    "Client Installation Required");
        return false;
    }
    if (strCmdName == "cmdviewashtml") {
        PrepareSourceView();
        return false;
    }
    if (strCmdName == "redisplaytoolbars") {
        if (EditBar1) RedisplayToolbars();
        return false;
    }
    if (strCmdName == "toolbarreset") {
        ResetToolbars();
        return true;
    }
    // Consumed even while events are off, so the features never see it from here.
    if (strCmdName == "selectedxml") {
        if (m_bRaiseEvents) RaisePage("selectedxml", "", 0);
        return true;
    }
    if (strCmdName == "cmdreloadwholedocumentforreset") {
        setDocument(getDocument());
        return true;
    }
    return m_Features && m_Features->ExecSystemCommand(strCmdName, strTextData, lData);
}

void Scrivane::ShowAboutBox() {
    if (!m_fw || !Parent() || !Parent()->Loop()) return;
    try {
        // The form is a local object, so it is shown modally: it has to stay alive until the user
        // closes it.
        frmAbout about(*Parent()->Loop());
        m_fw->LoadForm(about);
        about.Show(platform::ui::Modality::Modal);
    } catch (...) {
        platform::com::passOver("the about box is not shown");
    }
}

void Scrivane::RefreshStatus() {
    if (m_bInitialized && DHTMLEdit1 && m_fw) m_fw->RefreshCommandStatus();
}

void Scrivane::OnStatusChanged() {
    if (!m_fw || !m_fw->Menus()) return;
    CTBCreator& menus = *m_fw->Menus();
    menus.RequestStatus("cmdabout", true);
    // The flag makes the sweep over all commands a single one per change of the read-only state.
    // With readOnly_ true the commands are requested as false.
    if (m_bReadOnlyChanged) {
        menus.RequestAllStatus(!readOnly_, false);
        m_bReadOnlyChanged = false;
    }
}

void Scrivane::OnToolbarCommand(std::string& cmd, std::string& text, std::int32_t& data) {
    if (!m_bInitialized || !m_fw) return;
    // The command may run after this handler has returned, so the arguments are captured by value.
    // The lambda is mutable because RouteCommand needs to write to them.
    AfterTheUsersInput([this, cmd, text, data]() mutable {
        // Tested again, since the control may have been shut down between the input and this
        // moment.
        if (!m_bInitialized || !m_fw) return;
        try {
            m_bSourceFocused = false;
            m_bEditorFocused = false;
            RouteCommand(cmd, text, data);
            // The command itself can be "terminate", so m_fw is looked at once more before the
            // view is activated.
            if (m_fw) ActivateView(0);
        } catch (...) {
            platform::com::passOver("the command is not carried out");
        }
    });
}

// Without an editing component there is no input to wait for, and the command runs at once.
void Scrivane::AfterTheUsersInput(std::function<void()> command) {
    if (DHTMLEdit1 && DHTMLEdit1->Component()) DHTMLEdit1->Component()->afterInput(std::move(command));
    else command();
}

// The editing component's events.
void Scrivane::ConnectComponent() {
    // AttachEditor can call this more than once for the same component. The old handlers are
    // removed before the new ones are connected, so no event is handled twice.
    if (!DHTMLEdit1) return;
    auto& component = *DHTMLEdit1->Component();
    component.DocumentComplete.clear();
    // The editing surface listens to the keys too (the paste check): only the control's own
    // key handlers are replaced.
    component.onkeydown.disconnect(keyDownToken_);
    component.onkeyup.disconnect(keyUpToken_);
    component.DOM()->selection().set.disconnect(selectionToken_);
    component.ondblclick.clear();
    component.onblur.clear();
    component.onfocus.clear();
    component.onclick.clear();
    component.ShowContextMenu.clear();
    component.DocumentComplete.connect([this] { DocumentComplete(); });
    keyDownToken_ = component.onkeydown.connect([this](platform::dom::KeyEvent& key) { OnKeyDown(key); });
    keyUpToken_ = component.onkeyup.connect([this](platform::dom::KeyEvent& key) { OnKeyUp(key); });
    // Whatever moved the selection (a click, Shift+click or drag the page reports, keys, a
    // command), the command states follow it at the loop's next turn, once for a run of moves.
    selectionToken_ = component.DOM()->selection().set.connect([this] {
        // A non-null statusRefreshPosted_ means a refresh is already waiting: ten moves in one
        // turn post one refresh.
        if (!m_bInitialized || !m_fw || !m_fw->Loop() || statusRefreshPosted_) return;
        statusRefreshPosted_ = std::make_shared<bool>(true);
        // The posted function holds only a weak reference. When the control goes away its shared
        // pointer goes too, and the function returns before it touches the control.
        std::weak_ptr<bool> alive = statusRefreshPosted_;
        m_fw->Loop()->Post([this, alive] {
            if (alive.expired()) return;
            // Cleared before the refresh, so a move made during it can post the next one.
            statusRefreshPosted_.reset();
            // Only where it moved: a refresh that changes a tool's state rebuilds the bars,
            // which must not happen under a click on them that moved nothing.
            Try([&] {
                const SelectionSpot spot = SpotOfSelection();
                if (spot == refreshedSpot_) return;
                refreshedSpot_ = spot;
                RefreshStatus();
            });
        });
    });
    component.ondblclick.connect([this](const platform::dom::ElementPtr& e) { OnDoubleClick(e); });
    component.onclick.connect([this](const platform::dom::ElementPtr&) {
        if (!m_bInitialized || !DHTMLEdit1) return;
        // A click in a surface that already has the focus does not activate the view again.
        if (!m_bEditorFocused) ActivateView(0);
        StartStatusWatch(true);
    });
    // Where the menu was asked for does not matter: the toolbar control places its popup.
    component.ShowContextMenu.connect([this](std::int32_t, std::int32_t) { ShowEditorContextMenu(); });
    component.onfocus.connect([this] {
        if (!m_bInitialized || !DHTMLEdit1) return;
        m_bEditorFocused = true;
        m_bSourceFocused = false;
        // Marks the time in which the page's handler runs. The raise is wrapped in Try, so the
        // mark is taken back even if the handler throws.
        m_bInEvent = true;
        if (m_fw && m_bRaiseEvents) Try([&] { onfocus.raise(); });
        m_bInEvent = false;
    });
    component.onblur.connect([this] {
        if (!m_bInitialized) return;
        m_bEditorFocused = false;
        m_bInEvent = true;
        if (m_bRaiseEvents) Try([&] { onblur.raise(); });
        m_bInEvent = false;
    });
    // The component completed its first, empty document when it was made, before anyone
    // listened: that completion is reported now.
    if (component.DOM()->readyState() == "complete") DocumentComplete();
}

// Picks one element to report: none for a text selection, the first control for a control
// selection, otherwise the nearest listed ancestor of the clicked element. For a B inside an A,
// "<B>" is not listed, "<A>" is, and the A is reported.
void Scrivane::OnDoubleClick(const platform::dom::ElementPtr& source) {
    if (!m_bInitialized || !m_fw || !source) return;
    Try([&] {
        StartStatusWatch(false);
        auto& selection = DHTMLEdit1->Component()->DOM()->selection();
        platform::dom::ElementPtr element;
        bool walked = false;
        if (selection.type() == "Text") {
        } else if (selection.type() == "Control" && !selection.controls().empty()) {
            element = selection.controls().front();
        } else {
            static const std::string kinds = "<A><APPLET><EMBED><IMG><OBJECT><SCRIPT><TABLE><SPAN>";
            for (platform::dom::Element* e = source.get(); e; e = e->parentElement()) {
                // The brackets force a whole-name match; a bare "A" would also be found inside
                // "TABLE".
                if (kinds.find("<" + platform::vb::UCase(e->tagName()) + ">") != std::string::npos) {
                    element = std::static_pointer_cast<platform::dom::Element>(e->shared_from_this());
                    walked = true;
                    break;
                }
            }
        }
        if (element) {
            // An element with this attribute goes to the page as "dblclickxml" and not as an
            // element event. A SPAN found by walking up is reported only in that way, while a SPAN
            // selected as a control is still raised as an element.
            if (!modParseHtml::GetAttribute(element->outerHTML(), "ctagnomen", 1).empty()) {
                if (m_bRaiseEvents) RaisePage("dblclickxml", "", 0);
            } else if (!(walked && platform::vb::UCase(element->tagName()) == "SPAN") && m_bRaiseEvents) {
                ondblclickelement.raise(element);
            }
        }
    });
    // Stands outside Try, so the watch stopped above is started again even when a handler throws.
    StartStatusWatch(true);
}

}  // namespace scrivane
