// CAutoUploadFascia.cpp - the automatic upload's script face: forwarders and access by name.
#include "editor/media/CAutoUploadFascia.h"

#include "editor/foundation/FasciaProperties.h"
#include "editor/media/CAutoUploadService.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"

namespace scrivane {

namespace vb = platform::vb;
using platform::com::Variant;
using platform::com::VarType;

namespace {

// Gives scripts the automatic upload by name. A call arrives at get, put or call, is matched
// against the known names with IsMember, has its Variant arguments turned into text or numbers,
// and ends in a typed member that passes it on to the attached service. The service pointer is the
// only state, so settings, form fields and files are read from and written to the service itself.
// AttachService must come first for a forwarder to have any effect. A name that none of the three
// lists holds ends here with NotSupported.
[[noreturn]] void unknownMember() { platform::com::raise(platform::com::err::NotSupported); }

}  // namespace

// Shares ownership of the service, so it lives at least until DetachService or another attach. The
// answer is true even for a null pointer, which leaves the object in the same state as detached.
bool CAutoUploadFascia::AttachService(std::shared_ptr<CAutoUploadService> service) {
    service_ = std::move(service);
    return true;
}

void CAutoUploadFascia::TransferMethod(const std::string& text) {
    if (service_) service_->MethodSetting(text);
}
// Reads back the setting, not the effective method: after "AUTO" this answers "AUTO", where the
// service's own TransferMethod would answer the best connection found. After a page address it
// answers what the service's split left of it, normally the path without the host.
std::string CAutoUploadFascia::TransferMethod() const { return service_ ? service_->MethodSetting() : std::string(); }
void CAutoUploadFascia::ServerName(const std::string& text) {
    if (service_) service_->ServerName(text);
}
// The host may differ from the one last written here, because giving the service a page address as
// its method also replaces the server name.
std::string CAutoUploadFascia::ServerName() const { return service_ ? service_->ServerName() : std::string(); }
std::string CAutoUploadFascia::ReadUploadResponse() { return service_ ? service_->ReadUploadResponse() : std::string(); }
void CAutoUploadFascia::UploadConfirmMsg(const std::string& message, const std::string& title) {
    if (service_) service_->UploadConfirmMsg(message, title);
}
void CAutoUploadFascia::SetFieldValue(const std::string& fieldName, const std::string& value) {
    if (service_) service_->SetFieldValue(fieldName, value);
}
std::string CAutoUploadFascia::GetFieldValue(const std::string& fieldName) {
    return service_ ? service_->GetFieldValue(fieldName) : std::string();
}
void CAutoUploadFascia::RemoveFieldValue(const std::string& fieldName) {
    if (service_) service_->RemoveFieldValue(fieldName);
}
// The script cannot choose a status: the entry is handed over as kWaiting, the one status that
// UploadWaitingFiles picks up.
void CAutoUploadFascia::AddFileForUpload(const std::string& localFileName, const std::string& description) {
    if (service_) service_->AddFileForUpload(localFileName, description, CAutoUploadService::kWaiting);
}
std::string CAutoUploadFascia::ListFilesWithStatus(std::int32_t status, const std::string& delim) {
    return service_ ? service_->ListFilesWithStatus(status, delim) : std::string();
}
void CAutoUploadFascia::RemoveFileForUpload(const std::string& localFileName) {
    if (service_) service_->RemoveFileForUpload(localFileName);
}

void CAutoUploadFascia::setProperty(const std::string& name, const Variant& value) {
    modFasciaProperties::SetProperty(*this, name, value);
}

Variant CAutoUploadFascia::getProperty(const std::string& name) { return modFasciaProperties::GetProperty(*this, name); }

std::string CAutoUploadFascia::getPropertyString(const std::string& name) {
    return modFasciaProperties::GetPropertyString(*this, name);
}

// ReadUploadResponse is listed here as well as in call, so a script may read it with or without
// the parentheses of a method call. It is missing from put, which makes it read-only.
Variant CAutoUploadFascia::get(std::string_view name) {
    using modFasciaProperties::IsMember;
    if (IsMember(name, "TransferMethod")) return Variant(TransferMethod());
    if (IsMember(name, "ServerName")) return Variant(ServerName());
    if (IsMember(name, "ReadUploadResponse")) return Variant(ReadUploadResponse());
    unknownMember();
}

// The value is converted with CStr before it is forwarded, so the service receives text whatever
// type the script assigned.
void CAutoUploadFascia::put(std::string_view name, const Variant& value) {
    using modFasciaProperties::IsMember;
    if (IsMember(name, "TransferMethod")) return TransferMethod(vb::CStr(value));
    if (IsMember(name, "ServerName")) return ServerName(vb::CStr(value));
    unknownMember();
}

Variant CAutoUploadFascia::call(std::string_view name, std::vector<Variant>& args) {
    using modFasciaProperties::IsMember;
    // Missing trailing arguments are allowed: text gives "" and number gives 0 for an index beyond
    // the list. UploadConfirmMsg called with one argument therefore sets an empty title instead of
    // failing.
    auto text = [&](std::size_t i) { return i < args.size() ? vb::TextOf(args[i]) : std::string(); };
    auto number = [&](std::size_t i) { return i < args.size() ? vb::CLng(args[i]) : 0; };
    if (IsMember(name, "ReadUploadResponse")) return Variant(ReadUploadResponse());
    // The forwarder returns nothing, so the comma expression runs it first and then hands the
    // script an empty Variant. The other members without a result follow the same pattern.
    if (IsMember(name, "UploadConfirmMsg")) return UploadConfirmMsg(text(0), text(1)), Variant();
    if (IsMember(name, "SetFieldValue")) return SetFieldValue(text(0), text(1)), Variant();
    if (IsMember(name, "GetFieldValue")) return Variant(GetFieldValue(text(0)));
    if (IsMember(name, "RemoveFieldValue")) return RemoveFieldValue(text(0)), Variant();
    if (IsMember(name, "AddFileForUpload")) return AddFileForUpload(text(0), text(1)), Variant();
    if (IsMember(name, "ListFilesWithStatus")) return Variant(ListFilesWithStatus(number(0), text(1)));
    if (IsMember(name, "RemoveFileForUpload")) return RemoveFileForUpload(text(0)), Variant();
    // The value is passed on as the Variant it is, not as text, so its type survives. Without a
    // second argument an empty Variant is set.
    if (IsMember(name, "setProperty")) return setProperty(text(0), args.size() > 1 ? args[1] : Variant()), Variant();
    if (IsMember(name, "getProperty")) return getProperty(text(0));
    if (IsMember(name, "getPropertyString")) return Variant(getPropertyString(text(0)));
    // The two properties also answer when called like methods. Arguments are ignored here, so this
    // form reads and does not set.
    if (IsMember(name, "TransferMethod")) return Variant(TransferMethod());
    if (IsMember(name, "ServerName")) return Variant(ServerName());
    unknownMember();
}

}  // namespace scrivane
