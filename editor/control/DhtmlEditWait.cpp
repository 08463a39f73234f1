// DhtmlEditWait.cpp - the editing surface's readiness gate and waits, the way to the document
// object, the whole-document text, tear-down, modification tracking and the undo snapshot.
//
// A wait runs the framework's message loop until the document is complete, a stop is asked for,
// tear-down begins or the time is up; other events (a script call, a key, a timer of another
// feature) run inside it, so the running-wait count and the terminating flag keep the surface
// consistent.
#include "editor/control/DhtmlEdit.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "editor/commands/DhtmlSel.h"
#include "editor/control/StepRunner.h"
#include "editor/control/frmDocumentNotReadyWait.h"
#include "editor/foundation/FilterHtml.h"
#include "platform/com/ComError.h"
#include "platform/com/PassedOver.h"
#include "platform/dom/Document.h"
#include "platform/ui/MessageLoop.h"
#include "platform/vb/Conversions.h"
#include "platform/win32/TempFiles.h"

namespace scrivane {

using steps::Try;

namespace ui = platform::ui;

namespace {
ui::Millis ToMillis(double seconds) { return ui::Millis(static_cast<long long>(seconds * 1000.0)); }
}  // namespace

ui::MessageLoop* CDhtmlEdit::Loop() const {
    ui::MessageLoop* loop = nullptr;
    Try([&] { loop = framework_ ? framework_->Loop() : nullptr; });
    return loop;
}

double CDhtmlEdit::NowSeconds() const {
    auto* loop = Loop();
    return loop ? static_cast<double>(loop->Now().count()) / 1000.0 : 0.0;
}

void CDhtmlEdit::DoEvents() {
    if (auto* loop = Loop()) loop->DoEvents();
}

platform::dom::EditingComponent& CDhtmlEdit::Component() const {
    if (!component_) throw platform::com::ComError(91, "CDhtmlEdit", "Object variable or With block variable not set");
    return *component_;
}

// Busy counts as not ready, and so does a readyState that cannot be read.
bool CDhtmlEdit::ComponentReady() const {
    if (!component_) return false;
    bool ready = false;
    Try([&] { ready = !component_->Busy() && component_->DOM() && component_->DOM()->readyState() == "complete"; });
    return ready;
}

// A tear-down inside a wait has set the count to 0 already: the waits beneath it end at 0.
void CDhtmlEdit::EndWait() {
    if (runningWaits_ > 0) --runningWaits_;
}

bool CDhtmlEdit::WaitDocumentReady() {
    if (terminating_ || !component_) return false;
    ++runningWaits_;
    bool result = true;
    if (!ComponentReady()) {
        domError = false;
        RaiseEvent("TimersOff");
        domError = !WaitForDocument(maxLoadSec_);
        if (!component_) domError = true;
        if (!terminating_) RaiseEvent("TimersOn");
        result = !domError;
    }
    EndWait();
    return result;
}

bool CDhtmlEdit::WaitForDocument(std::int32_t seconds) {
    if (terminating_) return false;
    ++runningWaits_;
    if (!WaitReadyState(seconds) && !terminating_) {
        // A wait that resumes after a tear-down beneath it ends at once: no component, no question.
        while (!terminating_ && component_) {
            if (!AskUserToWait()) break;
            if (WaitReadyState(120)) break;
        }
    }
    EndWait();
    return true;
}

bool CDhtmlEdit::WaitReadyState(std::int32_t seconds) {
    if (terminating_) return false;
    stopWait_ = false;
    ++runningWaits_;
    bool result = false;
    auto complete = [this] {
        bool done = false;
        Try([&] { done = component_ && component_->DOM() && component_->DOM()->readyState() == "complete"; });
        return done;
    };
    if (component_) {
        if (complete()) {
            EndWait();
            return true;
        }
        if (auto* loop = Loop()) {
            // The progress dialog moves at most once a second while the wait runs.
            const auto progress = loop->StartTimer(ui::Millis(1000), [this] {
                if (framework_) Try([&] { framework_->MsgDlgUpdate(); });
            });
            const auto end = loop->Now() + ToMillis(seconds < 0 ? 0 : seconds);
            bool ready = false;
            // A released component ends the wait at once: it must not be touched again.
            Try([&] {
                loop->RunUntil(
                    [&] {
                        ready = complete();
                        return ready || stopWait_ || terminating_ || !component_;
                    },
                    end);
            });
            loop->StopTimer(progress);
            if (ready) {
                EndWait();
                return true;
            }
        }
    }
    result = stopWait_;
    EndWait();
    return result;
}

bool CDhtmlEdit::AskUserToWait() {
    auto* loop = Loop();
    // Without a loop no dialog can be shown modally: that counts as "Do not wait".
    if (!loop) return false;
    bool answer = false;
    Try([&] {
        if (!notReadyDialog_) notReadyDialog_ = std::make_unique<frmDocumentNotReadyWait>(*loop);
        notReadyDialog_->Init(false);
        notReadyDialog_->Show(ui::Modality::Modal);
        answer = notReadyDialog_->PleaseWait();
        notReadyDialog_->Hide();
    });
    return answer;
}

bool CDhtmlEdit::WaitWhileBusy() {
    domError = false;
    if (busyTimeout_ == "0") return false;
    try {
        if (!component_ || !component_->Busy()) return false;
        const double deadline = NowSeconds() + static_cast<double>(platform::vb::CLng(platform::com::Variant(busyTimeout_)));
        if (busyWaitGuard_) {
            domError = !BusyWait(deadline);
        } else {
            busyWaitGuard_ = true;
            domError = !BusyWait(deadline);
            busyWaitGuard_ = false;
        }
    } catch (...) {
        busyWaitGuard_ = false;
        domError = true;
    }
    return false;
}

bool CDhtmlEdit::BusyWait(double deadlineSeconds) {
    try {
        auto idle = [this] { return terminating_ || !component_ || !component_->Busy(); };
        if (!idle()) {
            auto* loop = Loop();
            // Past the deadline a component still busy is taken as it is.
            if (!loop) return true;
            loop->RunUntil(idle, ToMillis(deadlineSeconds));
        }
        return component_ != nullptr;
    } catch (...) {
        return false;
    }
}

std::shared_ptr<platform::dom::Document> CDhtmlEdit::HtmlDocument() {
    try {
        if (component_ && WaitDocumentReady() && component_) return component_->DOM();
    } catch (...) {
        platform::com::passOver("the editor answers no document");
    }
    return nullptr;
}

std::shared_ptr<platform::dom::Document> CDhtmlEdit::dom() {
    if (!component_) return nullptr;
    try {
        return HtmlDocument();
    } catch (...) {
        domError = true;
        return nullptr;
    }
}

std::optional<std::vector<platform::dom::ElementPtr>> CDhtmlEdit::AllElements() {
    try {
        if (auto doc = HtmlDocument()) return doc->all();
    } catch (...) {
        domError = true;
    }
    return std::nullopt;
}

platform::dom::Element* CDhtmlEdit::BodyElement() {
    platform::dom::Element* body = nullptr;
    Try([&] {
        if (auto doc = HtmlDocument()) body = doc->body();
    });
    return body;
}

std::string CDhtmlEdit::ReadDocumentHtml() {
    if (!component_) return {};
    Try([&] {
        if (!styleBlockWritten_ && styleBlock_ && styleBlock_->StyleBlockEnabled())
            styleBlockWritten_ = styleBlock_->styleBlockStyle(*this);
    });
    std::string text;
    bool live = true;
    Try([&] { live = WaitForDocument(maxLoadSec_); });
    if (live) {
        Try([&] {
            if (!component_) return;
            text = modFilterHtml::FromFirstTag(component_->DocumentHTML());
            if (text.empty()) {
                auto doc = HtmlDocument();
                if (!doc) return;
                for (const auto& element : doc->all())
                    if (element->tagName() == "HTML") {
                        text = element->outerHTML();
                        break;
                    }
            }
        });
    }
    Try([&] {
        if (styleBlock_ && styleBlock_->StyleBlockEnabled()) {
            std::string moved = styleBlock_->styleBlock(text);
            if (!moved.empty()) text = std::move(moved);
        }
    });
    return text;
}

void CDhtmlEdit::ReleaseEditor() {
    terminating_ = true;
    // A wait that processed the message starting this tear-down cannot end before it returns:
    // pause for the waits in progress, but no longer than ten seconds.
    if (runningWaits_ > 0) {
        if (auto* loop = Loop()) Try([&] { loop->RunUntil([this] { return runningWaits_ <= 0; }, loop->Now() + ui::Millis(10000)); });
    }
    runningWaits_ = 0;
    if (selection_) Try([&] { selection_->TerminateReferences(); });
    DisconnectComponent();
    component_.reset();
    container_ = nullptr;
    clean_.reset();
    styleBlock_.reset();
    // The registry entry goes before the framework reference that reaches it.
    Try([&] { UnregisterStyleSheetService(); });
    framework_ = nullptr;
    terminating_ = false;
}

std::string CDhtmlEdit::TempFilePath(const char* name) const {
    // The user's own temporary folder, so that no other user can put or read these files.
    // A folder of this surface's own: two editors, in one program or in two, never write over each
    // other's undo snapshot or saved copy.
    std::string path = name;
    Try([&] {
        auto folder = platform::win32::privateTempFolder();
        if (!folder) return;
        const auto own = *folder / (std::to_string(::getpid()) + "-" +
                                    std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::error_code ec;
        std::filesystem::create_directories(own, ec);
        path = ((ec ? *folder : own) / name).string();
    });
    return path;
}

bool CDhtmlEdit::IsDirty() {
    if (!component_) return false;
    return component_->IsDirty() || ownModified_;
}

void CDhtmlEdit::MarkUnmodified() {
    if (!component_) return;
    const std::string path = TempFilePath("scrvsave.tmp");
    std::error_code ec;
    std::filesystem::remove(path, ec);
    // Saving through the component is what clears its modified flag.
    Try([&] { component_->SaveDocument(path); });
    ownModified_ = false;
}

void CDhtmlEdit::SaveUndoSnapshot() {
    if (!component_) return;
    undoFile_ = TempFilePath("scrvundo.tmp");
    std::error_code ec;
    std::filesystem::remove(undoFile_, ec);
    bool modified = true;
    Try([&] { modified = component_->IsDirty(); });
    // The save below clears the component's flag; the modification must still count.
    if (modified) ownModified_ = true;
    Try([&] { component_->SaveDocument(undoFile_); });
    undoPresent_ = true;
}

void CDhtmlEdit::ChangeOwnMarkup(const std::function<void()>& change) {
    if (component_) component_->changeUnmodified(change);
    else change();
}

bool CDhtmlEdit::CanRestoreUndoSnapshot() {
    // A whole-document edit (a clean, the source view's text taken back) is a step of the
    // component's own history, which takes it back with a redo to follow, also after a save has
    // cleared the modified flag: the snapshot stands in only where that history holds nothing,
    // a new document read since.
    if (Component().IsDirty() || Component().canUndo()) return false;
    return undoPresent_;
}

void CDhtmlEdit::AsUndoStep(const std::function<void()>& action) {
    auto component = component_;
    if (component) Try([&] { component->closeStep(); });
    action();
    if (component) Try([&] { component->closeStep(); });
}

void CDhtmlEdit::RestoreUndoSnapshot() {
    if (!component_) return;
    undoPresent_ = false;
    component_->LoadDocument(undoFile_);
}

}  // namespace scrivane
