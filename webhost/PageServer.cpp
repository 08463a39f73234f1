// PageServer.cpp - late-bound calls of the page server's members.
#include "webhost/PageServer.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/vb/Conversions.h"

namespace webhost {

using platform::com::Variant;

namespace {
// Runs in the constructor's initializer, so a failed creation leaves no half-made PageServer. Only
// a ComError is reworded, and it keeps its number for callers that test it; other exceptions pass
// as they are.
platform::com::ObjectRef createPageServer() {
    try {
        return platform::com::ObjectRegistry::instance().create(pageServerProgId);
    } catch (const platform::com::ComError& e) {
        // Say which object could not be made: the runtime's text names none.
        throw platform::com::ComError(e.number(), std::string(pageServerProgId),
                                      e.description() + " (" + std::string(pageServerProgId) + ")");
    }
}
}  // namespace

PageServer::PageServer() : object_(createPageServer()) {}

// The method calls below come through here and differ only in the member's name and arguments.
// args is taken by value, so the library works on this call's own copies.
Variant PageServer::call(std::string_view member, std::vector<Variant> args) { return object_->call(member, args); }

// Reads a property with get, not call, and turns whatever type it holds into text.
std::string PageServer::text(std::string_view property) { return platform::vb::TextOf(object_->get(property)); }

void PageServer::connect(Variant connection) { call("connect", {std::move(connection)}); }
void PageServer::setCodePage() { call("setCodePage"); }

// The call's return value is dropped. What the page turned out to be is read afterwards through
// the pg properties, so those belong after this call.
void PageServer::getPage(const std::string& pageIdent, const std::string& username, const std::string& password) {
    call("getPage", {Variant(pageIdent), Variant(username), Variant(password)});
}

std::string PageServer::securityCheck() { return platform::vb::TextOf(call("securityCheck")); }
// The library's member carries a prefix that this method's name lacks; members are found by name,
// so the string must stay as the library spells it.
std::string PageServer::preparePage() { return platform::vb::TextOf(call("vorpix_preparePage")); }

std::string PageServer::buildLinks(const std::string& html, const std::string& site) {
    return platform::vb::TextOf(call("buildLinks", {Variant(html), Variant(site)}));
}

void PageServer::logPage(const std::string& pageIdent) { call("logPage", {Variant(pageIdent)}); }
std::string PageServer::getLoginURL() { return platform::vb::TextOf(call("getLoginURL")); }
std::string PageServer::getLogoutURL() { return platform::vb::TextOf(call("getLogoutURL")); }

std::string PageServer::sendBinaryFile(const std::string& fileSpec) {
    return platform::vb::TextOf(call("sendBinaryFile", {Variant(fileSpec)}));
}

// The member is given a number, not text: "12" goes over as the double 12. The conversion comes
// first, so text that CDbl does not accept never reaches the library.
std::string PageServer::getNodeId(const std::string& pageId) {
    return platform::vb::TextOf(call("getNodeId", {Variant(platform::vb::CDbl(Variant(pageId)))}));
}

// The second argument is fixed at "L"; callers cannot choose another.
std::string PageServer::getStylesheetFile(const std::string& pageIdent) {
    return platform::vb::TextOf(call("getStylesheetFile", {Variant(pageIdent), Variant("L")}));
}

// Each of these getters asks the object anew and keeps nothing here, so a text taken before
// getPage does not change with it.
std::string PageServer::pgType() { return text("pgType"); }
std::string PageServer::pgNodeId() { return text("pgNodeId"); }
std::string PageServer::pgTitle() { return text("pgTitle"); }
std::string PageServer::pgPageIdText() { return text("pgPageId"); }
std::string PageServer::pgAppURLpublic() { return text("pgAppURLpublic"); }

}  // namespace webhost
