// CXMLService.cpp - the XML service's state, its error record and how it resolves locations.
#include "editor/customtags/xml/CXMLService.h"

#include "editor/foundation/FileFunctions.h"
#include "editor/foundation/Html.h"
#include "platform/com/ComError.h"
#include "platform/vb/Strings.h"
#include "platform/xml/Document.h"
#include "schemastore/SchemaStore.h"

namespace scrivane {

namespace vb = platform::vb;

CXMLService::CXMLService(StoreFactory factory) : factory_(std::move(factory)) {
    ClearError();
    DefaultFlagMarkers();
}

CXMLService::~CXMLService() = default;

// An empty location leaves the previous base in place, whereas the BaseLocation setter stores even
// an empty one.
bool CXMLService::Init(const std::string& location) {
    if (location.empty()) return false;
    baseLocation_ = location;
    return true;
}

// The reason "None" also serves as a mark: TransformDocument takes a record that still reads so as
// giving no reason and uses its own wording.
void CXMLService::ClearError() {
    errorCode_ = 0;
    errorReason_ = "None";
    errorLine_ = errorPos_ = errorFilePos_ = 0;
    errorSrcText_.clear();
    errorURL_.clear();
}

void CXMLService::SetError(std::int32_t code, const std::string& reason) {
    // Clearing first keeps the line, position and source text of an earlier failure out of this
    // one. It also overwrites errorReason_, so a caller must not pass that member itself as the
    // reason.
    ClearError();
    errorCode_ = code;
    errorReason_ = code == 1 ? "XSLT Stream not supported for transformation instructions." : reason;
}

void CXMLService::ReadStoreError() {
    // Without a store the record stays as it was, including an earlier error.
    if (!store_) return;
    SetError(store_->ErrVal(), store_->ErrDesc());
}

// No clearing is needed beforehand, as all seven fields are overwritten. SourceError afterwards
// corrects the line before it builds the report.
void CXMLService::ReadParseError(const platform::xml::Document& document) {
    const platform::xml::ParseError& e = document.parseError();
    errorCode_ = e.code;
    errorReason_ = e.reason;
    errorLine_ = e.line;
    errorPos_ = e.linepos;
    errorFilePos_ = static_cast<std::int32_t>(e.filepos);
    errorSrcText_ = e.srcText;
    errorURL_ = e.url;
    if (errorCode_ == 0) {
        ClearError();
        errorReason_ = "No DTD or Schema available.";
    }
}

void CXMLService::SetRuntimeError() {
    ClearError();
    try {
        // Rethrows the exception in flight so that the handlers below can sort it by type. Outside
        // a catch block there is none, and this statement would end the program.
        throw;
    } catch (const platform::com::ComError& e) {
        errorCode_ = e.number();
        errorReason_ = e.description();
        errorSrcText_ = e.source();
    } catch (const std::exception& e) {
        errorCode_ = platform::com::err::InvalidProcedureCall;
        errorReason_ = e.what();
    } catch (...) {
        errorCode_ = platform::com::err::InvalidProcedureCall;
        errorReason_ = platform::com::standardText(errorCode_);
    }
}

std::string CXMLService::BuildErrorDescEng() const {
    if (errorCode_ == 0) return errorReason_;
    const std::string crlf = "\r\n";
    return "The XML data contains the following error." + crlf + crlf + "Error #: " + std::to_string(errorCode_) +
           ": " + errorReason_ + crlf + "Line #: " + std::to_string(errorLine_) + "    Position: " +
           std::to_string(errorPos_) + crlf + "Position in Document: " + std::to_string(errorFilePos_) + crlf +
           "Source Text: " + errorSrcText_ + crlf + "Document URL: " + errorURL_;
}

std::string CXMLService::ResolveLocation(const std::string& location) const {
    if (location.empty()) return {};
    // A colon anywhere counts, so a drive path and a full URL both pass through untouched.
    if (location.find(':') != std::string::npos) return location;
    if (location[0] == '/' || location[0] == '\\') {
        // Against a base without scheme and host (a local folder) such a path is already whole;
        // against a "file:///" base it keeps its leading slash (the host is empty).
        const std::string host = modFileFunctions::GetHostPart(baseLocation_, false);
        if (host.empty()) return location;
        if (host.size() >= 3 && host.compare(host.size() - 3, 3, "://") == 0 && location[0] == '/') return host + location;
        return modFileFunctions::JoinURL(host, location);
    }
    return modFileFunctions::JoinURL(baseLocation_, location);
}

bool CXMLService::IsMarkup(const std::string& text) {
    const long p = modHtml::SkipWhiteSpace(text, 1);
    // Positions count from 1; the bounds turn empty or blank text into false.
    return p >= 1 && p <= vb::Len(text) && vb::Mid(text, p, 1) == "<";
}

// Expects a location already passed through ResolveLocation, as TransformDocument does; a relative
// one would not be recognised as a network location.
platform::xml::Access CXMLService::AccessFor(const std::string& location) const {
    platform::xml::Access access;
    // A network read only of the editor's own host, and only through the owner's fetcher.
    if (platform::xml::location::isNetwork(location) && fetcher_) {
        const std::string host = modFileFunctions::GetHostPart(baseLocation_, false);
        if (!host.empty() && platform::xml::location::isNetwork(host)) {
            // The slash closes the host name, so that a root for "intra" is not also the beginning
            // of "intranet".
            access.urlRoot = host + "/";
            access.fetch = fetcher_;
        }
    }
    return access;
}

}  // namespace scrivane
