// cServer_assembly.cpp - the page a visitor receives: the content template moved into the base
// template, with metadata, style sheet, dynamic menu, newsflashes, navigation, breadcrumb, login
// blocks, the search address and finally the bodies.
#include "cms/core/FolderFile.h"
#include "cms/core/HTMLTemplate.h"
#include "cms/core/Quoting.h"
#include "cms/modules/DynMenu.h"
#include "cms/modules/Newsflash.h"
#include "cms/pageserver/PageServerInternal.h"
#include "cms/pageserver/VisitorInternal.h"
#include "platform/com/ComError.h"

namespace vorpix {

namespace vb = platform::vb;
using pageserver::idText;
using platform::com::guarded;
using platform::com::Variant;

// Assembles the page that getPage left in page_, so getPage has to run first. Two templates are
// loaded: content supplies blocks, base receives them and becomes the answer. Metadata, style
// sheet, menu and newsflash headers are gathered for the head, then the content blocks move into
// base, and navigation, breadcrumb, login and search marks are settled there. fillBodies puts in
// the bodies last. A template that cannot be loaded ends the work with an "error:" address. The
// session's login error flag is cleared on the way.
std::string cServer::vorpix_preparePage(std::string_view applicationSubTitle) {
    return guarded("Error in function vorpix_preparePage !", [&]() -> std::string {
        // The reset page state (id -1, empty node id) ends here, before siteOf and langOf take the
        // node id apart.
        if (page_.pageId <= 0 || tree::length(page_.nodeId) < 5) return "";
        const std::string site = tree::siteOf(page_.nodeId);
        const std::string lang = tree::langOf(page_.nodeId);
        const std::string pageId = idText(page_.pageId);
        const std::string subTitle = vb::LCase(vb::Trim(applicationSubTitle));
        std::string templateFile = page_.templateFile;
        double previous = page_.previous, next = page_.next, up = page_.up;
        // Works on local copies, so page_ keeps what getPage found; -1 marks a neighbour that is
        // not to be linked.
        for (double* neighbour : {&previous, &next, &up})
            if (*neighbour > 0 && !isPage(idText(*neighbour))) *neighbour = -1;

        const std::string noTemplate = "error:/error.asp?pageId=" + pageId + "&error=no_template";
        HTMLTemplate content(context_);
        HTMLTemplate base(context_);
        // The page whose base template, style sheet and bodies are used: this page, or the one
        // loadAppTpl returns for a subtitle. Metadata, menu and breadcrumb stay with pageId.
        std::string reference = pageId;
        if (!subTitle.empty()) {
            content.connect(conn_);
            double sub = content.loadAppTpl(pageId, subTitle);
            if (sub <= 0) return noTemplate;
            reference = idText(sub);
            logPage(reference);
        } else {
            if (templateFile.empty()) templateFile = getTemplateFile(pageId, "L");
            const auto file = folderFile(appText("vorpix_contentTemplates_dir"), {site, lang, templateFile});
            if (!file || !content.load(*file)) return noTemplate;
        }
        content.replaceAllBlocks("vorpix_admin", "");
        content.replaceAllBlocks("vorpix_appFrame_i", "");

        const auto baseFile = folderFile(appText("vorpix_baseTemplates_dir"), {site, lang, getBaseTemplateFile(reference, "L")});
        if (!baseFile || !base.load(*baseFile)) return "error:/error.asp?pageId=" + pageId + "&error=no_base_template";

        // Metadata straight after the head's start tag when there is one, else with the head text.
        std::string metadata = getMetaDataHTML(pageId);
        {
            const std::string& text = base.strVal();
            std::size_t head = pageserver::ifind(text, "<head");
            // A missing head passes npos on, so one test covers both a missing start tag and an
            // unclosed one.
            std::size_t close = head == std::string::npos ? head : text.find('>', head);
            if (close != std::string::npos) {
                // Built in a separate string because text is still being read. "<head><title>"
                // becomes "<head>", the metadata on lines of its own, then "<title>"; the 4
                // reserved extra bytes are the two line breaks.
                std::string placed;
                placed.reserve(text.size() + metadata.size() + 4);
                placed.append(text, 0, close + 1).append("\r\n").append(metadata).append("\r\n").append(text, close + 1);
                base.setStrVal(std::move(placed));
                // Emptied so that the head text below does not write the metadata a second time.
                metadata.clear();
            }
        }

        std::string stylesheet = getStylesheetFile(reference, "L");
        if (!stylesheet.empty()) stylesheet = "/stylesheets/" + site + "/" + lang + "/" + stylesheet;

        bool menuLoaded = false;
        std::string menuHeader, menuContent;
        if (content.tagExists("vorpix_dynMenu") || base.tagExists("vorpix_dynMenu")) {
            DynMenu menu(context_);
            menu.connect(conn_);
            if (menu.load(pageId)) {
                menuLoaded = true;
                menuHeader = menu.dmHeader();
                menuContent = menu.dmContent();
            }
        }

        std::string newsHeaders;
        {
            Newsflash news(context_);
            news.connect(conn_);
            // Runs before any block is taken out of content, so the blocks moved later already
            // carry their newsflash text.
            for (HTMLTemplate* engine : {&content, &base}) {
                // The loop asks for the next remaining tag, so both branches must remove the one
                // found; a tag left standing after a failed load would be found again forever.
                for (std::int16_t n; (n = engine->iTagExists("vorpix_newsflash")) > 0;) {
                    const std::string tag = "vorpix_newsflash_" + std::to_string(n);
                    if (news.load(site, lang, n)) {
                        newsHeaders += "\r\n" + news.nfHeader();
                        engine->replaceTag(tag, news.nfContent());
                    } else {
                        engine->replaceTag(tag, "");
                    }
                }
            }
        }

        // The order counts: the linked style sheet precedes the content template's own head block,
        // so equally specific rules in that block win.
        std::string head = metadata;
        if (!stylesheet.empty())
            head += "\r\n<link rel=\"STYLESHEET\" type=\"text/css\" href=\"" + htmlAttribute(stylesheet) + "\">";
        if (content.blockExists("vorpix_head")) head += "\r\n" + content.extractBlock("vorpix_head");
        head += "\r\n" + newsHeaders + "\r\n" + menuHeader;
        base.replaceTag("vorpix_head", head);

        if (base.tagExists("vorpix_bodyTag")) {
            std::string bodyTag = content.blockExists("vorpix_bodyTag") ? content.extractBlock("vorpix_bodyTag") : "";
            // A missing block, or one without a body start tag in any letter case, falls back to a
            // plain tag, so base still gets one.
            if (vb::LCase(bodyTag).find("<body") == std::string::npos) bodyTag = "<body>";
            base.replaceTag("vorpix_bodyTag", bodyTag);
        }

        if (content.blockExists("vorpix_content"))
            base.replaceTag("vorpix_content", content.extractBlock("vorpix_content"));
        // Numbering must run from 1 without gaps: with blocks 1, 2 and 4, the loop stops at 3 and
        // block 4 is not moved.
        for (int n = 1;; ++n) {
            const std::string name = "vorpix_content_" + std::to_string(n);
            if (!content.blockExists(name)) break;
            base.replaceTag(name, content.extractBlock(name));
        }

        // Comes after the content moves, so that a menu tag inside a moved block is by now part of
        // base.
        if (menuLoaded) base.replaceTag("vorpix_dynMenu", menuContent);

        if (base.blockExists("vorpix_navigation")) {
            if (previous <= 0 && next <= 0 && up <= 0) {
                base.replaceBlock("vorpix_navigation", "");
            } else {
                const bool frames = appBool("vorpix_frames");
                const std::pair<const char*, double> links[] = {
                    {"vorpix_previous", previous}, {"vorpix_next", next}, {"vorpix_up", up}};
                // A live neighbour fills its tag; an absent one takes its whole block away, so no
                // empty link stays. For id 120 the address is "/vrx.asp?pageId=120", or with
                // frames a script call that also passes the node id.
                for (const auto& [name, id] : links) {
                    if (id > 0) {
                        std::string address = frames ? "javascript:window.top.page('" + idText(id) + "','" +
                                                           getNodeId(id) + "')"
                                                     : "/vrx.asp?pageId=" + idText(id);
                        base.replaceTag(name, address);
                    } else if (base.blockExists(name)) {
                        base.replaceBlock(name, "");
                    }
                }
            }
        }

        if (base.tagExists("vorpix_breadcrumb")) base.replaceTag("vorpix_breadcrumb", getBreadcrumb(pageId));

        const std::string host = serverVariable("http_host");
        const bool websiteSsl = appBool("vrx_website_ssl");
        const bool extranetSsl = appBool("vrx_extranet_ssl");
        base.replaceTag("vorpix_loginURL",
                        std::string(websiteSsl || extranetSsl ? "https://" : "http://") + host + "/vrxLogin.asp");
        // Removes the block that does not apply: without a user name in the session the logged-in
        // block goes, otherwise the other one.
        base.replaceAllBlocks(sesText("vrx_username").empty() ? "vorpix_userLoggedIn" : "vorpix_noUserLoggedIn", "");
        // When the flag is set the error block stays and the flag is cleared, so the message shows
        // on one page only.
        if (!sesBool("vrx_loginError"))
            base.replaceAllBlocks("vorpix_loginError", "");
        else
            setSes("vrx_loginError", Variant(false));
        // Https applies to the whole site, or with the extranet switch alone just to pages granted
        // to a visitor (access 1).
        const bool secureSearch = websiteSsl || (page_.access == 1 && extranetSsl);
        base.replaceTag("search_URL", std::string(secureSearch ? "https://" : "http://") + host + "/vorpix_search/");

        // Left to the end because the body marks may have come in with the content blocks;
        // inserted body text therefore does not pass through the replacements above.
        return fillBodies(reference, base.strVal());
    });
}

}  // namespace vorpix
