// Framework.cpp - the hub's construction and tear-down, its shared objects, the registry wrappers,
// the view state, the source view, forms, the status refresh and the events raised by name.
#include "editor/foundation/Framework.h"

#include <exception>

#include "editor/control/DhtmlEdit.h"
#include "editor/foundation/FrameworkForm.h"
#include "editor/foundation/FrameworkSurface.h"
#include "editor/foundation/SkipFailureInternal.h"
#include "editor/foundation/frmMsgDlg.h"
#include "platform/com/ComError.h"
#include "platform/ui/Form.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/RichTextBox.h"
#include "richtext/ScrivaRTFCtl.h"

namespace scrivane {

// Builds the shared objects of one editor instance, hands them out and tears them down again. The
// configuration store and the locale get the same path object, so a change to the path shows in
// both. ReleaseAll empties the pointers, which is why the members test them before use and fall
// back to a neutral answer. The editing surface and the progress dialog are made on demand, and
// never once the tear-down has begun. Selection reads and writes go to the source view or to the
// surface, depending on the view state.
CFramework::CFramework() {
    path_ = std::make_shared<CPath>();
    config_ = std::make_shared<CConfigStore>();
    config_->Path(path_);
    menus_ = std::make_unique<CTBCreator>();
    locale_ = std::make_unique<CLocale>();
    locale_->Path(path_);
    view_ = std::make_unique<CViewAsStateInfo>();
    services_ = std::make_unique<CServices>();
    surfaceFace_ = std::make_unique<CFrameworkSurface>(*this);
    // Needs view_ in place: without it the call returns silently and sets nothing.
    ResetViewState();
}

// May follow an earlier Terminate. ReleaseAll can run twice, since resetting an empty pointer does
// nothing and the other steps test theirs first.
CFramework::~CFramework() { ReleaseAll(); }

std::string CFramework::Hostname() const { return path_ ? path_->Hostname() : std::string(); }
void CFramework::Hostname(const std::string& v) {
    if (path_) path_->Hostname(v);
}
void CFramework::QualifyPath(std::string& strURL) const {
    if (path_) path_->QualifyPath(strURL);
}
// Without a path object the URL comes back as given, unlike the neighbouring reads, which answer
// an empty text.
std::string CFramework::FullPath(const std::string& strURL) const { return path_ ? path_->FullPath(strURL) : strURL; }
std::string CFramework::SrcPath() const { return path_ ? path_->SrcPath() : std::string(); }
void CFramework::SrcPath(const std::string& v) {
    if (path_) path_->SrcPath(v);
}
std::string CFramework::Location() const { return path_ ? path_->Location() : std::string(); }

void CFramework::Location(const std::string& v) {
    if (path_) path_->Location(v);
    // Tests editor_ rather than calling Editor(), which would create a surface just to set its
    // base URL.
    if (editor_) editor_->BaseURL(v);
}

CDhtmlEdit* CFramework::Editor() {
    // The hub owns the surface; callers get a plain pointer that dies with Terminate.
    if (!editor_ && !terminated_) editor_ = std::make_unique<CDhtmlEdit>();
    return editor_.get();
}

void CFramework::Terminate() { ReleaseAll(); }

void CFramework::ReleaseAll() {
    // Set before anything is released: code that runs during the tear-down and asks for Editor or
    // MsgDlg must not make a new one.
    terminated_ = true;
    // The surface first: on its way out it takes its style-sheet service out of the registry.
    tryStep([&] { editor_.reset(); });
    tryStep([&] {
        if (msgDlg_ && msgDlg_->Loaded()) msgDlg_->Unload();
        msgDlg_.reset();
    });
    tryStep([&] { menus_.reset(); });
    tryStep([&] { locale_.reset(); });
    tryStep([&] { view_.reset(); });
    tryStep([&] { path_.reset(); });
    tryStep([&] { config_.reset(); });
    tryStep([&] {
        ownSourceView_.reset();
        systemSourceView_.reset();
    });
    if (services_) {
        // services_ is still in place while its services leave, but Menus, Locale, Config and Path
        // already answer null, so a service's clean-up must cope without them.
        tryStep([&] { services_->Clear(); });
        services_.reset();
    }
    if (wordProcessor_) {
        // Quit has a step of its own, so the reference is dropped even when quitting fails.
        tryStep([&] { wordProcessor_->Quit(); });
        wordProcessor_.reset();
    }
}

void CFramework::ResetInterface() {
    if (!menus_) return;
    menus_->ForgetCustomization();
    ResetViewState();
}

void CFramework::ResetViewState() {
    if (!view_) return;
    view_->Quality(VIEW_WYSIWYG);
    view_->Quantity(VIEW_WHOLE);
}

// An error from the registry becomes false, so the caller cannot tell it from a refusal. Only
// exceptions derived from std::exception are caught here.
bool CFramework::RegisterService(std::shared_ptr<IService>& service, const std::string& parentFeature, bool replace) {
    if (!services_) return false;
    try {
        return services_->Register(*this, service, parentFeature, replace);
    } catch (const std::exception&) {
        return false;
    }
}

bool CFramework::UnregisterService(std::shared_ptr<IService>& service) {
    if (!services_) return false;
    try {
        return services_->UnregisterService(service);
    } catch (const std::exception&) {
        return false;
    }
}

std::shared_ptr<IService> CFramework::ServiceClass(const std::string& name) const {
    if (!services_) return nullptr;
    try {
        return services_->ServiceClass(name);
    } catch (const std::exception&) {
        return nullptr;
    }
}

void CFramework::ClearServices() {
    // Unlike the three calls above, this one lets an error reach the caller. The registry itself
    // stays and can be filled again.
    if (services_) services_->Clear();
}

// The two slots are independent: setting one kind leaves the other held, and the own control then
// wins in every read. An object of neither kind throws before either slot is touched.
void CFramework::SourceView(std::shared_ptr<platform::ui::Control> view) {
    if (!view) {
        ownSourceView_.reset();
        systemSourceView_.reset();
    } else if (dynamic_cast<ScrivaRTFCtl*>(view.get())) {
        ownSourceView_ = std::move(view);
    } else if (dynamic_cast<platform::ui::RichTextBox*>(view.get())) {
        systemSourceView_ = std::move(view);
    } else {
        throw platform::com::ComError(platform::com::err::TypeMismatch, "Type mismatch");
    }
}

std::shared_ptr<platform::ui::Control> CFramework::SourceView() const {
    return ownSourceView_ ? ownSourceView_ : systemSourceView_;
}

std::string CFramework::SourceSelText() const {
    std::string text;
    tryStep([&] {
        // The system box is tried only when no own control is held. An error in the read leaves
        // the text empty.
        if (auto* own = dynamic_cast<ScrivaRTFCtl*>(ownSourceView_.get()))
            text = own->SelText();
        else if (auto* box = dynamic_cast<platform::ui::RichTextBox*>(systemSourceView_.get()))
            text = box->SelText();
    });
    return text;
}

void CFramework::SetSourceSelText(const std::string& text) {
    tryStep([&] {
        if (auto* own = dynamic_cast<ScrivaRTFCtl*>(ownSourceView_.get()))
            own->SelText(text);
        else if (auto* box = dynamic_cast<platform::ui::RichTextBox*>(systemSourceView_.get()))
            box->SelText(text);
    });
}

bool CFramework::SetSourceViewText(const std::string& text) {
    bool found = false;
    tryStep([&] {
        if (auto* own = dynamic_cast<ScrivaRTFCtl*>(ownSourceView_.get())) {
            own->Text(text);
            // Set only after the write, so a write that fails answers false, just as a missing
            // source view does.
            found = true;
        } else if (auto* box = dynamic_cast<platform::ui::RichTextBox*>(systemSourceView_.get())) {
            box->Text(text);
            found = true;
        }
    });
    return found;
}

// When the answer is false, the caller's text keeps its former value.
bool CFramework::SourceViewText(std::string& text) const {
    bool found = false;
    tryStep([&] {
        if (auto* own = dynamic_cast<ScrivaRTFCtl*>(ownSourceView_.get())) {
            text = own->Text();
            found = true;
        } else if (auto* box = dynamic_cast<platform::ui::RichTextBox*>(systemSourceView_.get())) {
            text = box->Text();
            found = true;
        }
    });
    return found;
}

void CFramework::LoadForm(platform::ui::Form& form) {
    // Form and IFrameworkForm are separate types, so only a runtime cast can tell whether this
    // form has both.
    auto* frameworkForm = dynamic_cast<IFrameworkForm*>(&form);
    if (!frameworkForm) throw platform::com::ComError(platform::com::err::TypeMismatch, "Type mismatch");
    form.Load();
    frameworkForm->Localize(*this);
}

void CFramework::RefreshCommandStatus() {
    if (!editor_ || !menus_ || refreshing_) return;
    refreshing_ = true;
    // Cleared however the refresh ends, or every later refresh would be skipped.
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{refreshing_};
    // The reset has to come before the event; afterwards it would wipe out what the listeners set.
    menus_->RequestAllStatus(false, true);
    // A listener may call Terminate but must not destroy the hub, because Running still refers to
    // refreshing_ when this function ends.
    StatusChanged.raise();
    // Tested again because a listener that called Terminate has released the menus.
    if (menus_) menus_->ApplyStatusChanges();
}

// Case counts in the comparison: "docwash" matches no branch and goes out as NamedFeatureEvent
// with that name, so listeners can still tell it apart.
void CFramework::RaiseFeatureEvent(const std::string& callingFeature, const std::string& eventName, std::string& data,
                                   const std::string& text, std::int32_t number) {
    if (eventName == "NamedFeatureEvent")
        NamedFeatureEvent.raise(callingFeature, eventName, data);
    else if (eventName == "DocWash")
        DocWash.raise(callingFeature);
    else if (eventName == "DocWashString")
        DocWashString.raise(callingFeature, data);
    else if (eventName == "DocWashInsert")
        DocWashInsert.raise(callingFeature, data);
    else if (eventName == "DocRestore")
        DocRestore.raise(callingFeature);
    else if (eventName == "TimersOff")
        TimersOff.raise(callingFeature);
    else if (eventName == "TimersOn")
        TimersOn.raise(callingFeature);
    else if (eventName == "ClientNotify")
        ClientNotify.raise(data, text, number);
    else
        NamedFeatureEvent.raise(callingFeature, eventName, data);
}

void CFramework::RaiseExecCommand(const std::string& cmdName, const std::string& textData, std::int32_t data) {
    ExecCommand.raise(cmdName, textData, data);
}

std::string CFramework::SelectionHTML() {
    std::string html;
    if (!editor_) return html;
    tryStep([&] {
        // Both conditions are needed: in a raw view without a source view, the selection still
        // comes from the surface.
        if ((ownSourceView_ || systemSourceView_) && ViewQuality() != VIEW_WYSIWYG)
            html = SourceSelText();
        else
            editor_->RetrieveFragmentDraft(html);
    });
    return html;
}

void CFramework::ReplaceSelection(const std::string& html) {
    if (!editor_) return;
    tryStep([&] {
        if ((ownSourceView_ || systemSourceView_) && ViewQuality() != VIEW_WYSIWYG) {
            SetSourceSelText(html);
        } else {
            // InsertFragmentHTML takes a string it may rewrite, as DocWashInsert listeners do, so
            // it gets a copy and the caller's text stays as it was.
            std::string fragment = html;
            editor_->InsertFragmentHTML(fragment, true);
        }
    });
}

void CFramework::Prompt(std::shared_ptr<platform::ui::Prompt> prompt) {
    prompt_ = std::move(prompt);
    // Passes on the member, since the parameter has been moved from. An empty prompt is handed on
    // as well.
    if (locale_) locale_->Prompt(prompt_);
}

frmMsgDlg* CFramework::MsgDlg() {
    if (!msgDlg_ && loop_ && !terminated_) {
        auto dialog = std::make_unique<frmMsgDlg>(*loop_);
        // The dialog is stored only once it is loaded and localized. If LoadForm throws, msgDlg_
        // stays empty and the next call tries again.
        LoadForm(*dialog);
        msgDlg_ = std::move(dialog);
    }
    return msgDlg_.get();
}

}  // namespace scrivane
