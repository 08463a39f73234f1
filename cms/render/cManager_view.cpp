// cManager_view.cpp - the administration's view of the page loaded by getPage: its content
// template (the administration uses no base template) with view.html, the charset line and the
// style sheets in the head, its modules, navigation through the frame set, breadcrumb, login and
// search addresses, and finally its bodies (cManager_fillBodies.cpp).
//
// Three views: the preview, the edit view ("#edit#": red edit frames) and the view of an
// application page's sub-page (any other title). The links of the result are rewritten
// separately, by buildLinks. Texts from the database and the request that land in the page are
// HTML-encoded (titles, the host) or escaped for their script string (the style sheet address).
#include "cms/core/cManager.h"

#include "cms/core/FolderFile.h"
#include "cms/core/HTMLTemplate.h"
#include "cms/core/Quoting.h"
#include "cms/modules/DynMenu.h"
#include "cms/modules/Newsflash.h"
#include "cms/pageserver/LinkText.h"
#include "cms/pageserver/PageServerInternal.h"
#include "platform/asp/Request.h"
#include "platform/asp/Server.h"
#include "platform/asp/UrlCoding.h"
#include "platform/com/ComError.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::com::guarded;
using platform::com::Variant;

// Returns the administration's HTML for the page held in page_, or a string starting with "error:"
// that carries the address of an error page. The template text is loaded into t, stripped of
// blocks this view does not show, given a rebuilt head and then filled tag by tag before
// fillBodies finishes it. pageId stays the loaded page throughout, while bodyPage may move to an
// application's sub-page and decides whose style sheet and bodies are used. page_ must be filled
// beforehand; without a page id the result is empty.
std::string cManager::vorpix_preparePage(std::string_view mode, std::string_view applicationSubTitle) {
    return guarded("Error in function vorpix_preparePage !", [&]() -> std::string {
        // The shortest path with both a site and a language, such as 01.en, has five characters;
        // siteOf and langOf below depend on both being there.
        if (page_.pageId <= 0 || tree::length(page_.nodeId) < 5) return "";
        const std::string copy = vb::UCase(vb::Trim(mode)) == "D" ? "D" : "L";
        std::string subTitle = vb::LCase(vb::Trim(applicationSubTitle));
        // "#edit#" is a switch and not a sub-page title. It is cleared so that application stays
        // false and the edit view loads the page's own content template.
        const bool edit = subTitle == "#edit#";
        if (edit) subTitle.clear();
        const bool application = !subTitle.empty();
        const std::string site = tree::siteOf(page_.nodeId), lang = tree::langOf(page_.nodeId);
        const std::string pageId = tree::idText(page_.pageId);
        auto encode = [this](std::string_view t) {
            return server_ ? server_->HTMLEncode(t) : platform::asp::htmlEncode(t);
        };
        const std::string notFound = "error:/vorpix/error.asp?pageId=" + pageId + "&error=template_not_found&flag=0";

        HTMLTemplate t(context_);
        HTMLTemplate a(context_);
        // Only a successful loadAppTpl changes this. The menu, breadcrumb and error address keep
        // using pageId even when the bodies come from a sub-page.
        std::string bodyPage = pageId;
        if (application) {
            t.connect(conn_);
            const double sub = t.loadAppTpl(pageId, subTitle, copy);
            if (sub <= 0) return notFound;
            t.replaceAllBlocks("vorpix_appFrame_i", "");
            bodyPage = tree::idText(sub);
        } else {
            // The file name already held in page_ wins; the look-up for the requested copy is made
            // only when it is empty.
            std::string file = page_.templateFile;
            if (file.empty()) file = getTemplateFile(pageId, copy);
            // For site 01, language en and file a.html this is 01/en/a.html below the template
            // folder. No path and a file that does not load end in the same error.
            const auto path = folderFile(vb::TextOf(application_->Value("vorpix_contentTemplates_dir")), {site, lang, file});
            if (!path || !t.load(*path)) return notFound;
            t.replaceAllBlocks("vorpix_application_i", "");
        }
        // Public blocks go before the body check, so a body tag that stands only inside such a
        // block does not count.
        t.replaceAllBlocks("vorpix_public", "");
        if (pageserver::ifind(t.strVal(), "<body") == std::string::npos)
            return "error:/vorpix/error.asp?error=template_body_error&flag=0";

        a.load(vb::TextOf(session_->Value("vorpix_adminTemplates_dir")) + "view.html");

        // The edit view is sent in the charset of the administration's interface, the other views
        // in that of the page's language.
        const std::string charset =
            edit ? vb::TextOf(application_->Value("vorpix_interface_charset")) : getCharsetLabel(lang);
        const std::string charsetLine =
            charset.empty() ? std::string()
                            : "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + encode(charset) + "\">";

        // A bare file name becomes an address such as /stylesheets/01/en/main.css. It is used
        // twice, escaped for a script string in view.html and encoded for the link's attribute. An
        // empty name stays empty and adds no link.
        std::string stylesheet = getStylesheetFile(bodyPage, copy);
        if (!stylesheet.empty()) stylesheet = "/stylesheets/" + site + "/" + lang + "/" + stylesheet;
        a.replaceTag("stylesheet", a.jsEncode(stylesheet));

        bool menuLoaded = false;
        std::string menuHeader, menuContent;
        if (t.tagExists("vorpix_dynMenu")) {
            DynMenu menu(context_);
            menu.connect(conn_);
            if (menu.load(pageId, copy)) {
                menuLoaded = true;
                menuHeader = menu.dmHeader();
                menuContent = menu.dmContent();
            }
        }

        std::string newsHeaders;
        {
            Newsflash news(context_);
            news.connect(conn_);
            // Each pass takes the number of a newsflash tag still in the text. Both branches
            // replace that tag, which is what lets the loop end: tags 2 and 5 take two passes.
            for (std::int16_t n; (n = t.iTagExists("vorpix_newsflash")) > 0;) {
                const std::string tag = "vorpix_newsflash_" + std::to_string(n);
                if (news.load(site, lang, n, copy)) {
                    newsHeaders += "\r\n" + news.nfHeader();
                    t.replaceTag(tag, news.nfContent());
                } else {
                    t.replaceTag(tag, "");
                }
            }
        }

        // The order counts: the page's style sheet follows admin.css, so its rules win at equal
        // specificity. The template's own head must be extracted before replaceBlock overwrites
        // the block with the assembled one.
        std::string head = charsetLine + "\r\n<link rel=\"STYLESHEET\" type=\"text/css\" href=\"/stylesheets/" + site + "/" +
                           lang + "/admin.css\">";
        if (!stylesheet.empty()) head += "\r\n<link rel=\"STYLESHEET\" type=\"text/css\" href=\"" + encode(stylesheet) + "\">";
        head += "\r\n" + a.strVal();
        head += "\r\n" + t.extractBlock("vorpix_head");
        head += "\r\n" + newsHeaders + "\r\n" + menuHeader;
        t.replaceBlock("vorpix_head", head);

        const std::string contextMenu = vb::TextOf(session_->Value("vorpix_oncontextmenu"));
        t.setStrVal(pageserver::ireplace(pageserver::replaceAll(t.strVal(), "<BODY", "<body"), "<body",
                                         "<body " + contextMenu + " "));

        // The menu goes in after the body tag has been rewritten, so its content is not searched
        // for that tag.
        if (menuLoaded) t.replaceTag("vorpix_dynMenu", menuContent);

        if (t.blockExists("vorpix_navigation")) {
            if (page_.previous <= 0 && page_.next <= 0 && page_.up <= 0) {
                t.replaceBlock("vorpix_navigation", "");
            } else {
                const std::pair<const char*, double> links[] = {
                    {"vorpix_previous", page_.previous}, {"vorpix_next", page_.next}, {"vorpix_up", page_.up}};
                // A link with a target has its tag filled; one without loses its whole block. With
                // previous 0 and next 7, the previous block disappears and next calls page('7') in
                // the top window.
                for (const auto& [name, id] : links) {
                    if (id > 0)
                        t.replaceTag(name, "javascript:window.top.page('" + tree::idText(id) + "')");
                    else
                        t.replaceBlock(name, "");
                }
            }
        }

        if (t.tagExists("vorpix_breadcrumb"))
            t.replaceTag("vorpix_breadcrumb", "<span class=\"breadcrumb\">" + encode(getBreadcrumb(pageId, "D")) + "</span>");

        // The host comes from the browser's request, hence the encoding. Without a request it is
        // empty, and the addresses consist of the scheme and path alone.
        const std::string host = request_ ? vb::TextOf(request_->ServerVariables("http_host")) : std::string();
        const std::string base =
            std::string(vb::CBool(session_->Value("vorpix_ssl")) ? "https://" : "http://") + encode(host);
        t.replaceTag("vorpix_loginURL", base + "/vrxLogin.asp");
        t.replaceAllBlocks("vorpix_userLoggedIn", "");
        t.replaceAllBlocks("vorpix_loginError", "");
        t.replaceTag("search_URL", base + "/vorpix_search/");

        return fillBodies(bodyPage, copy, t.strVal(), edit);
    });
}

}  // namespace vorpix
