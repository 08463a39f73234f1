// cServer_dispatch.cpp - the page server's members called by name, as the site's pages call them.
//
// Arguments convert as the runtime converts them; optional ones may be left out. An unknown name
// raises 438, a required argument left out 5.
#include "cms/core/MemberTable.h"
#include "cms/pageserver/VisitorInternal.h"

namespace vorpix {

using platform::com::Variant;

namespace {

using namespace byname;

using Page = cServer::PageState;
// Makes a property entry from a function that reads one value of the page state. The lambdas
// passed in the table capture nothing, which is what lets them convert to this plain function
// pointer.
MemberTable<cServer>::Property page(Variant (*read)(const Page&)) {
    // Only the pointer is captured, by value, so the entry stays usable after this helper returns.
    // The page state is fetched when the property is read, not when the table is built.
    return {[read](cServer& s) { return read(s.page()); }};
}

// The one table behind get and call. It is built at the first use and shared by all servers, so no
// entry may hold on to a particular server; each receives it as an argument.
const MemberTable<cServer>& members() {
    // The first list holds the methods, the second the properties, which have readers only. Each
    // method entry converts its arguments by position, and a third argument to a helper is the
    // default for one left out. A member without an entry, such as getDocFile, cannot be reached
    // by name. The "L" defaults of the three design file entries have no effect, since those
    // methods ignore that parameter.
    static const MemberTable<cServer> table({
        {"connect", [](cServer& s, Args& a) { s.connect(required(a, 0)); return Variant(); }},
        {"buildLinks", [](cServer& s, Args& a) {
             // The last two arguments are accepted so that calls passing them still work, but
             // buildLinks does not use them.
             return Variant(s.buildLinks(text(a, 0), text(a, 1), text(a, 2, ""), text(a, 3, "")));
         }},
        {"checkFolderAccess", [](cServer& s, Args& a) { return Variant(s.checkFolderAccess(text(a, 0))); }},
        {"vorpix_preparePage", [](cServer& s, Args& a) { return Variant(s.vorpix_preparePage(text(a, 0, ""))); }},
        {"fillBodies", [](cServer& s, Args& a) { return Variant(s.fillBodies(text(a, 0), text(a, 1))); }},
        {"getBaseTemplateFile",
         [](cServer& s, Args& a) { return Variant(s.getBaseTemplateFile(text(a, 0), text(a, 1, "L"))); }},
        {"getBody", [](cServer& s, Args& a) {
             // The first two arguments are required; the last two count as 0 when left out.
             return Variant(s.getBody(text(a, 0), shortInt(a, 1), shortInt(a, 2, 0), shortInt(a, 3, 0)));
         }},
        {"getBreadcrumb", [](cServer& s, Args& a) { return Variant(s.getBreadcrumb(text(a, 0))); }},
        {"getCharsetCodepage", [](cServer& s, Args& a) { return Variant(s.getCharsetCodepage(text(a, 0))); }},
        {"getCharsetLabel", [](cServer& s, Args& a) { return Variant(s.getCharsetLabel(text(a, 0))); }},
        {"getCharsetName", [](cServer& s, Args& a) { return Variant(s.getCharsetName(text(a, 0))); }},
        {"getEntryPage", [](cServer& s, Args& a) { return Variant(s.getEntryPage(text(a, 0, ""), text(a, 1, ""))); }},
        {"getExitPage", [](cServer& s, Args& a) { return Variant(s.getExitPage(text(a, 0, ""), text(a, 1, ""))); }},
        {"getLoginPage", [](cServer& s, Args& a) { return Variant(s.getLoginPage(text(a, 0))); }},
        {"getLoginURL", [](cServer& s, Args&) { return Variant(s.getLoginURL()); }},
        {"getLogoutURL", [](cServer& s, Args&) { return Variant(s.getLogoutURL()); }},
        {"getMetaDataHTML", [](cServer& s, Args& a) { return Variant(s.getMetaDataHTML(text(a, 0))); }},
        {"getMetaTags", [](cServer& s, Args& a) { return s.getMetaTags(text(a, 0)); }},
        {"getNodeId", [](cServer& s, Args& a) { return Variant(s.getNodeId(number(a, 0))); }},
        {"getPage", [](cServer& s, Args& a) {
             // No value is taken from getPage, so the caller gets an empty Variant. The page and
             // the two optional texts are passed in the caller's order.
             s.getPage(text(a, 0), text(a, 1, ""), text(a, 2, ""));
             return Variant();
         }},
        {"getPageId", [](cServer& s, Args& a) { return Variant(s.getPageId(text(a, 0))); }},
        {"getPageTitle", [](cServer& s, Args& a) { return Variant(s.getPageTitle(text(a, 0))); }},
        {"getParameterValue", [](cServer& s, Args& a) { return Variant(s.getParameterValue(text(a, 0), text(a, 1))); }},
        {"getStylesheetFile",
         [](cServer& s, Args& a) { return Variant(s.getStylesheetFile(text(a, 0), text(a, 1, "L"))); }},
        {"getTemplateFile", [](cServer& s, Args& a) { return Variant(s.getTemplateFile(text(a, 0), text(a, 1, "L"))); }},
        {"getUserId", [](cServer& s, Args& a) { return Variant(s.getUserId(text(a, 0, ""), text(a, 1, ""))); }},
        {"getUserPassword", [](cServer& s, Args& a) { return Variant(s.getUserPassword(text(a, 0, ""))); }},
        {"getVocab", [](cServer& s, Args& a) { return s.getVocab(text(a, 0), number(a, 1)); }},
        {"getWebsiteTitle", [](cServer& s, Args& a) { return Variant(s.getWebsiteTitle(text(a, 0), text(a, 1))); }},
        {"hasAccess", [](cServer& s, Args& a) { return Variant(s.hasAccess(text(a, 0), text(a, 1, ""))); }},
        {"isPage", [](cServer& s, Args& a) { return Variant(s.isPage(text(a, 0))); }},
        {"isSecuredPage", [](cServer& s, Args& a) { return Variant(s.isSecuredPage(text(a, 0))); }},
        {"isUser", [](cServer& s, Args& a) { return Variant(s.isUser(text(a, 0), text(a, 1))); }},
        {"logPage", [](cServer& s, Args& a) {
             // Logging gives no result either; the empty Variant only satisfies the table's common
             // signature.
             s.logPage(text(a, 0));
             return Variant();
         }},
        {"securityCheck", [](cServer& s, Args& a) { return Variant(s.securityCheck(text(a, 0, ""))); }},
        {"sendBinaryFile", [](cServer& s, Args& a) {
             // The folder check is on unless the caller passes false for it. The answer is a code
             // as text: "0" when the file was handed to the response, "-99" when it cannot be
             // served, and other negative codes when access is refused.
             return Variant(s.sendBinaryFile(text(a, 0), flag(a, 1, true)));
         }},
        {"setCodePage", [](cServer& s, Args&) {
             // The argument list is left unnamed because setCodePage takes the page from the
             // request, not from its caller.
             s.setCodePage();
             return Variant();
         }},
        {"urlencode", [](cServer& s, Args& a) { return Variant(s.urlencode(text(a, 0))); }},
    }, {
        {"pgAccess", page([](const Page& p) { return Variant(p.access); })},
        {"pgPageId", page([](const Page& p) { return Variant(p.pageId); })},
        {"pgNodeId", page([](const Page& p) { return Variant(p.nodeId); })},
        {"pgOrderId", page([](const Page& p) { return Variant(static_cast<double>(p.orderId)); })},
        {"pgType", page([](const Page& p) { return Variant(p.type); })},
        {"pgTitle", page([](const Page& p) { return Variant(p.title); })},
        {"pgNavigation", page([](const Page& p) { return Variant(p.navigation); })},
        {"pgPrevious", page([](const Page& p) { return Variant(p.previous); })},
        {"pgNext", page([](const Page& p) { return Variant(p.next); })},
        {"pgUp", page([](const Page& p) { return Variant(p.up); })},
        {"pgOnline", page([](const Page& p) { return Variant(p.online); })},
        {"pgOnlineFrom", page([](const Page& p) { return Variant(p.onlineFrom); })},
        {"pgOnlineTo", page([](const Page& p) { return Variant(p.onlineTo); })},
        {"pgTemplateFile", page([](const Page& p) { return Variant(p.templateFile); })},
        {"pgStylesheetFile", page([](const Page& p) { return Variant(p.stylesheetFile); })},
        {"pgBaseTemplateFile", page([](const Page& p) { return Variant(p.baseTemplateFile); })},
        {"pgAppParamPublic", page([](const Page& p) { return Variant(p.appParamPublic); })},
        {"pgAppURLpublic", page([](const Page& p) { return Variant(p.appURLpublic); })},
        {"pgAppURL", page([](const Page& p) { return Variant(p.appURL); })},
        {"pgBreadcrumb", page([](const Page& p) { return Variant(p.breadcrumb); })},
        {"pgDynMenu", page([](const Page& p) { return Variant(p.dynMenu); })},
    });
    // The table is static, so the reference stays valid after the function returns.
    return table;
}

}  // namespace

// Properties and methods are looked up through separate calls of the table, with this object as
// the server the entry works on.
Variant cServer::get(std::string_view name) { return members().get(*this, name); }

// The argument vector is passed on by reference, not copied, so the entries work on the caller's
// own values.
Variant cServer::call(std::string_view name, std::vector<Variant>& args) { return members().call(*this, name, args); }

}  // namespace vorpix
