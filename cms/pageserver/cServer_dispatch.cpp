// cServer_dispatch.cpp - the page server's members called by name, as the site's pages call them.
//
// Arguments convert as the runtime converts them; optional ones may be left out. An unknown name
// raises 438, a required argument left out 5.
#include <functional>
#include <unordered_map>

#include "cms/pageserver/VisitorInternal.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::com::Variant;

namespace {

using Args = std::vector<Variant>;

const Variant& required(const Args& args, std::size_t i) {
    if (i >= args.size()) platform::com::raise(platform::com::err::InvalidProcedureCall);
    return args[i];
}
std::string argText(const Args& args, std::size_t i, const char* otherwise = nullptr) {
    if (i >= args.size() || args[i].isEmpty()) {
        if (otherwise) return otherwise;
        if (i >= args.size()) platform::com::raise(platform::com::err::InvalidProcedureCall);
    }
    return vb::CStr(args[i]);
}
double argNumber(const Args& args, std::size_t i) { return vb::CDbl(required(args, i)); }
std::int16_t shortOr(const Args& args, std::size_t i, std::int16_t otherwise) {
    return i < args.size() && !args[i].isEmpty() ? vb::CInt(args[i]) : otherwise;
}

using Member = std::function<Variant(cServer&, Args&)>;

const std::unordered_map<std::string, Member, platform::com::NoCaseHash, platform::com::NoCaseEqual>& members() {
    static const std::unordered_map<std::string, Member, platform::com::NoCaseHash, platform::com::NoCaseEqual> table = {
        {"connect", [](cServer& s, Args& a) { s.connect(required(a, 0)); return Variant(); }},
        {"buildLinks", [](cServer& s, Args& a) {
             return Variant(s.buildLinks(argText(a, 0), argText(a, 1), argText(a, 2, ""), argText(a, 3, "")));
         }},
        {"checkFolderAccess", [](cServer& s, Args& a) { return Variant(s.checkFolderAccess(argText(a, 0))); }},
        {"vorpix_preparePage", [](cServer& s, Args& a) { return Variant(s.vorpix_preparePage(argText(a, 0, ""))); }},
        {"fillBodies", [](cServer& s, Args& a) { return Variant(s.fillBodies(argText(a, 0), argText(a, 1))); }},
        {"getBaseTemplateFile",
         [](cServer& s, Args& a) { return Variant(s.getBaseTemplateFile(argText(a, 0), argText(a, 1, "L"))); }},
        {"getBody", [](cServer& s, Args& a) {
             return Variant(s.getBody(argText(a, 0), vb::CInt(required(a, 1)), shortOr(a, 2, 0), shortOr(a, 3, 0)));
         }},
        {"getBreadcrumb", [](cServer& s, Args& a) { return Variant(s.getBreadcrumb(argText(a, 0))); }},
        {"getCharsetCodepage", [](cServer& s, Args& a) { return Variant(s.getCharsetCodepage(argText(a, 0))); }},
        {"getCharsetLabel", [](cServer& s, Args& a) { return Variant(s.getCharsetLabel(argText(a, 0))); }},
        {"getCharsetName", [](cServer& s, Args& a) { return Variant(s.getCharsetName(argText(a, 0))); }},
        {"getEntryPage", [](cServer& s, Args& a) { return Variant(s.getEntryPage(argText(a, 0, ""), argText(a, 1, ""))); }},
        {"getExitPage", [](cServer& s, Args& a) { return Variant(s.getExitPage(argText(a, 0, ""), argText(a, 1, ""))); }},
        {"getLoginPage", [](cServer& s, Args& a) { return Variant(s.getLoginPage(argText(a, 0))); }},
        {"getLoginURL", [](cServer& s, Args&) { return Variant(s.getLoginURL()); }},
        {"getLogoutURL", [](cServer& s, Args&) { return Variant(s.getLogoutURL()); }},
        {"getMetaDataHTML", [](cServer& s, Args& a) { return Variant(s.getMetaDataHTML(argText(a, 0))); }},
        {"getMetaTags", [](cServer& s, Args& a) { return s.getMetaTags(argText(a, 0)); }},
        {"getNodeId", [](cServer& s, Args& a) { return Variant(s.getNodeId(argNumber(a, 0))); }},
        {"getPage", [](cServer& s, Args& a) {
             s.getPage(argText(a, 0), argText(a, 1, ""), argText(a, 2, ""));
             return Variant();
         }},
        {"getPageId", [](cServer& s, Args& a) { return Variant(s.getPageId(argText(a, 0))); }},
        {"getPageTitle", [](cServer& s, Args& a) { return Variant(s.getPageTitle(argText(a, 0))); }},
        {"getParameterValue", [](cServer& s, Args& a) { return Variant(s.getParameterValue(argText(a, 0), argText(a, 1))); }},
        {"getStylesheetFile",
         [](cServer& s, Args& a) { return Variant(s.getStylesheetFile(argText(a, 0), argText(a, 1, "L"))); }},
        {"getTemplateFile", [](cServer& s, Args& a) { return Variant(s.getTemplateFile(argText(a, 0), argText(a, 1, "L"))); }},
        {"getUserId", [](cServer& s, Args& a) { return Variant(s.getUserId(argText(a, 0, ""), argText(a, 1, ""))); }},
        {"getUserPassword", [](cServer& s, Args& a) { return Variant(s.getUserPassword(argText(a, 0, ""))); }},
        {"getVocab", [](cServer& s, Args& a) { return s.getVocab(argText(a, 0), argNumber(a, 1)); }},
        {"getWebsiteTitle", [](cServer& s, Args& a) { return Variant(s.getWebsiteTitle(argText(a, 0), argText(a, 1))); }},
        {"hasAccess", [](cServer& s, Args& a) { return Variant(s.hasAccess(argText(a, 0), argText(a, 1, ""))); }},
        {"isPage", [](cServer& s, Args& a) { return Variant(s.isPage(argText(a, 0))); }},
        {"isSecuredPage", [](cServer& s, Args& a) { return Variant(s.isSecuredPage(argText(a, 0))); }},
        {"isUser", [](cServer& s, Args& a) { return Variant(s.isUser(argText(a, 0), argText(a, 1))); }},
        {"logPage", [](cServer& s, Args& a) {
             s.logPage(argText(a, 0));
             return Variant();
         }},
        {"securityCheck", [](cServer& s, Args& a) { return Variant(s.securityCheck(argText(a, 0, ""))); }},
        {"sendBinaryFile", [](cServer& s, Args& a) {
             bool check = a.size() < 2 || a[1].isEmpty() ? true : vb::CBool(a[1]);
             return Variant(s.sendBinaryFile(argText(a, 0), check));
         }},
        {"setCodePage", [](cServer& s, Args&) {
             s.setCodePage();
             return Variant();
         }},
        {"urlencode", [](cServer& s, Args& a) { return Variant(s.urlencode(argText(a, 0))); }},
    };
    return table;
}

}  // namespace

namespace {

std::optional<Variant> property(const cServer::PageState& p, std::string_view name) {
    using platform::com::iequals;
    if (iequals(name, "pgAccess")) return Variant(p.access);
    if (iequals(name, "pgPageId")) return Variant(p.pageId);
    if (iequals(name, "pgNodeId")) return Variant(p.nodeId);
    if (iequals(name, "pgOrderId")) return Variant(static_cast<double>(p.orderId));
    if (iequals(name, "pgType")) return Variant(p.type);
    if (iequals(name, "pgTitle")) return Variant(p.title);
    if (iequals(name, "pgNavigation")) return Variant(p.navigation);
    if (iequals(name, "pgPrevious")) return Variant(p.previous);
    if (iequals(name, "pgNext")) return Variant(p.next);
    if (iequals(name, "pgUp")) return Variant(p.up);
    if (iequals(name, "pgOnline")) return Variant(p.online);
    if (iequals(name, "pgOnlineFrom")) return Variant(p.onlineFrom);
    if (iequals(name, "pgOnlineTo")) return Variant(p.onlineTo);
    if (iequals(name, "pgTemplateFile")) return Variant(p.templateFile);
    if (iequals(name, "pgStylesheetFile")) return Variant(p.stylesheetFile);
    if (iequals(name, "pgBaseTemplateFile")) return Variant(p.baseTemplateFile);
    if (iequals(name, "pgAppParamPublic")) return Variant(p.appParamPublic);
    if (iequals(name, "pgAppURLpublic")) return Variant(p.appURLpublic);
    if (iequals(name, "pgAppURL")) return Variant(p.appURL);
    if (iequals(name, "pgBreadcrumb")) return Variant(p.breadcrumb);
    if (iequals(name, "pgDynMenu")) return Variant(p.dynMenu);
    return std::nullopt;
}

}  // namespace

Variant cServer::get(std::string_view name) {
    if (auto v = property(page_, name)) return std::move(*v);
    std::vector<Variant> none;
    return call(name, none);
}

Variant cServer::call(std::string_view name, std::vector<Variant>& args) {
    const auto& table = members();
    auto it = table.find(std::string(name));
    if (it != table.end()) return it->second(*this, args);
    if (args.empty())
        if (auto v = property(page_, name)) return std::move(*v);
    platform::com::raise(platform::com::err::NotSupported);
}

}  // namespace vorpix
