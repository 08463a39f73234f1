// FrameworkSurface.cpp - the editing surface's face of the hub.
#include "editor/foundation/FrameworkSurface.h"

#include <exception>

#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/frmMsgDlg.h"

namespace scrivane {

namespace {

// The registered service of that name through the face the caller needs.
template <typename Face>
Face* namedServiceAs(const CFramework& framework, const std::string& name) {
    // Tries the service itself first, then the object it wraps. The local handles end with this
    // call, so the pointer stays good only while something else, such as the registry, holds the
    // object. Null stands both for an unknown name and for a service without the face.
    auto service = framework.ServiceClass(name);
    if (!service) return nullptr;
    if (auto* face = dynamic_cast<Face*>(service.get())) return face;
    auto object = service->ServiceObject();
    return dynamic_cast<Face*>(object.get());
}

}  // namespace

CConfigStore* CFrameworkSurface::Config() { return framework_.Config(); }
CPath* CFrameworkSurface::Path() { return framework_.Path(); }
bool CFrameworkSurface::IsStateWYSIWYG() { return framework_.IsStateWYSIWYG(); }
bool CFrameworkSurface::IsStateBody() { return framework_.IsStateBody(); }
bool CFrameworkSurface::SourceViewText(std::string& text) { return framework_.SourceViewText(text); }

IXmlService* CFrameworkSurface::XMLService() {
    return namedServiceAs<IXmlService>(framework_, modServiceNames::ServiceName(5));
}

CDOMFilterService* CFrameworkSurface::DOMFilter() {
    return namedServiceAs<CDOMFilterService>(framework_, modServiceNames::ServiceName(2));
}

// Creates the service, registers it and answers with what the registry then holds under its name.
// A failed creation, a refused registration or a service of another type all give null, so the
// caller needs one check only.
std::shared_ptr<IStyleBlock> CFrameworkSurface::RegisterStyleBlock() {
    std::shared_ptr<IService> service;
    try {
        service = framework_.Classes().CreateService("CStyleBlock", framework_);
    } catch (const std::exception&) {
        return nullptr;
    }
    if (!service || !framework_.RegisterService(service, "", false)) return nullptr;
    auto registered = framework_.ServiceClass(CServices::ServiceNameOf(service.get()));
    // Only the service itself is cast here; a wrapped object is not looked into, unlike in
    // namedServiceAs.
    return std::dynamic_pointer_cast<IStyleBlock>(registered);
}

void CFrameworkSurface::RegisterStyleSheetService() {
    std::shared_ptr<IService> service;
    try {
        service = framework_.Classes().CreateService("CStyleSheetService", framework_);
    } catch (const std::exception&) {
        return;
    }
    if (!service) return;
    // A service without a name gets the one StyleSheetService looks up, with the same index 6; one
    // that brings its own name keeps it.
    if (service->ServiceName().empty()) service->ServiceName(modServiceNames::ServiceName(6));
    // The service is remembered only after a successful registration, so
    // UnregisterStyleSheetService never takes out one that was refused.
    if (framework_.RegisterService(service, "CDhtmlEdit", true)) styleSheetService_ = service;
}

void CFrameworkSurface::UnregisterStyleSheetService() {
    if (!styleSheetService_) return;
    // The move empties the member before the hub is called, so a repeated or nested call returns
    // at the check above. The local handle keeps the service alive until the hub is done.
    auto service = std::move(styleSheetService_);
    framework_.UnregisterService(service);
}

void CFrameworkSurface::RaiseFeatureEvent(const std::string& event, const std::string& feature, std::string* text) {
    std::string scratch;
    // The hub takes the feature before the event, the reverse of this method's order. It also
    // needs a string to refer to, so a null text is replaced by scratch, and whatever is written
    // there is dropped.
    framework_.RaiseFeatureEvent(feature, event, text ? *text : scratch);
}

platform::ui::MessageLoop* CFrameworkSurface::Loop() { return framework_.Loop(); }
platform::ui::Prompt* CFrameworkSurface::Prompt() { return framework_.Prompt(); }

std::string CFrameworkSurface::LocalizeString(const std::string& id, const std::string& defaultString) {
    return Localized(framework_.Locale(), id, defaultString);
}

std::string CFrameworkSurface::FullPath(const std::string& url) { return framework_.FullPath(url); }

void CFrameworkSurface::ClientNotify(const std::string& command, const std::string& text, std::int32_t number) {
    framework_.ClientNotify.raise(command, text, number);
}

IStyleSheetService* CFrameworkSurface::StyleSheetService() {
    return namedServiceAs<IStyleSheetService>(framework_, modServiceNames::ServiceName(6));
}

bool CFrameworkSurface::MayHoldLocalFiles(const std::string& html) { return framework_.MayHoldLocalFiles(html); }

bool CFrameworkSurface::CaptureLocalFiles(std::string& html, bool flag1, bool flag2, bool flag3) {
    // The hub takes the flags by reference, but these are local copies: changes to them do not
    // come back to the caller, while changes to html do.
    std::int16_t f1 = flag1 ? -1 : 0, f2 = flag2 ? -1 : 0, f3 = flag3 ? -1 : 0;
    return framework_.CaptureLocalFiles(html, f1, f2, f3);
}

std::unique_ptr<IHyperlinkDialog> CFrameworkSurface::LoadHyperlinkDialog() {
    const auto& make = framework_.Classes().HyperlinkDialog;
    return make ? make(framework_) : nullptr;
}

// Steps and status lines only reach a dialog that is there already.
void CFrameworkSurface::MsgDlgUpdate() {
    if (framework_.HasMsgDlg()) framework_.MsgDlg()->Update();
}

void CFrameworkSurface::ExecuteLongTask(IMsgDlgTask& task) {
    // The dialog is asked for without the HasMsgDlg check that the two status methods make first.
    // Only a null answer makes the task run directly, so the caller can count on the task being
    // handed on either way.
    if (frmMsgDlg* dialog = framework_.MsgDlg())
        dialog->ExecuteLongTask(task);
    else
        task.ExecuteTask();
}

void CFrameworkSurface::MsgDlgStatus(const std::string& message) {
    if (framework_.HasMsgDlg()) framework_.MsgDlg()->StatusMsg(message);
}

}  // namespace scrivane
