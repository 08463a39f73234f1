// Search.cpp - the static page mirror of the site search.
#include "cms/search/Search.h"

#include <memory>

#include "cms/core/HTMLTemplate.h"
#include "cms/core/Quoting.h"
#include "cms/core/TemplateMarkup.h"
#include "cms/core/TreePath.h"
#include "cms/core/cManager.h"
#include "cms/search/MirrorText.h"
#include "cms/sites/Template.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/fso/FileSystemObject.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::Variant;

namespace {

constexpr const char* kCrLf = "\r\n";

// Blocks of the content template that must not reach the index: navigation, login states,
// administration and application frames.
constexpr const char* kLeftOut[] = {"vorpix_admin",    "vorpix_appFrame_i",      "vorpix_navigation",
                                    "vorpix_userLoggedIn", "vorpix_noUserLoggedIn", "vorpix_loginError"};

void createMissing(const platform::fso::FileSystemObject& fso, const std::string& folder) {
    if (!fso.FolderExists(folder)) fso.CreateFolder(folder);
}

}  // namespace

Search::Search() : Search(platform::asp::GetObjectContext()) {}

Search::Search(std::shared_ptr<platform::asp::ObjectContext> context) : context_(std::move(context)) {
    if (!context_) platform::com::raise(platform::com::err::CannotCreateObject);
    application_ = context_->application();
}

std::string Search::initializePages(std::string_view pageIdent) {
    try {
        cManager manager(context_);
        manager.connect(conn_);
        const std::string ident = tree::normalizeIdent(pageIdent);
        const std::string nodeId =
            tree::isNumericIdent(ident) ? manager.getNodeId(vb::CDbl(Variant(ident))) : ident;
        if (!nodeId.empty() && tree::length(nodeId) < 5) return "-99";

        Template registry(context_);
        registry.connect(conn_);
        HTMLTemplate engine(context_);
        platform::fso::FileSystemObject fso;
        const std::string install = vb::TextOf(application_->Value("vorpix_install_path"));
        const std::string root = install + "search/html/";
        const std::string templates = vb::TextOf(application_->Value("vorpix_contentTemplates_dir"));

        if (nodeId.empty()) {
            Recordset languages;
            languages.Open("select lang from VORPIX_LANGUAGES", conn_, platform::ado::CursorType::Dynamic);
            for (; !languages.Eof(); languages.MoveNext()) {
                try {
                    const std::string folder = root + vb::Trim(vb::TextOf(languages.Fields("lang").Value()));
                    if (fso.FolderExists(folder)) fso.DeleteFolder(folder, true);
                } catch (const platform::com::ComError&) {
                    // A language folder that cannot go is rewritten below, file by file.
                }
            }
        }
        createMissing(fso, install + "search/");
        createMissing(fso, root);

        Recordset pages;
        pages.Open("select nodeId, type, template, tpl_filename from VORPIX_PAGES_LIVE a "
                   "left outer join VORPIX_TEMPLATES b on a.template = b.tpl_id " +
                       (nodeId.empty() ? std::string("order by nodeId") : "where nodeId = '" + sqlQuote(nodeId) + "'"),
                   conn_, platform::ado::CursorType::Dynamic);
        for (; !pages.Eof(); pages.MoveNext()) {
            const std::string path = vb::Trim(vb::TextOf(pages.Fields("nodeId").Value()));
            if (tree::inSystemBranch(path)) continue;
            const std::string site = tree::siteOf(path), lang = tree::langOf(path);
            const std::string siteFolder = root + lang + "/" + site;
            const std::string file = siteFolder + "/" + path + ".html";
            const std::string type = vb::UCase(vb::Trim(vb::TextOf(pages.Fields("type").Value())));
            if (type == "F") {
                manager.deleteFile(file);
                continue;
            }
            std::string text = std::string("<HTML>") + kCrLf + "<HEAD>" + kCrLf + "<TITLE>" +
                               manager.getPageTitle(path, "L") + "</TITLE>" + kCrLf +
                               "<META NAME=\"MS.LOCALE\" CONTENT=\"" + vb::UCase(lang) + "\">" + kCrLf +
                               mirror::metaDataLines(conn_, path) + "</HEAD>" + kCrLf + "<BODY>" + kCrLf;
            if (type == "P") {
                const std::int16_t templateId = vb::CInt(pages.Fields("template").Value());
                std::string templateFile;
                if (templateId > 0)
                    templateFile = vb::Trim(vb::TextOf(pages.Fields("tpl_filename").Value()));
                else if (templateId == 0)
                    templateFile = registry.getTemplateFile(path, "L");
                if (!templateFile.empty() && engine.load(templates + site + "/" + lang + "/" + templateFile, -2)) {
                    for (const char* block : kLeftOut) engine.replaceAllBlocks(block, "");
                    if (engine.blockExists("vorpix_content")) text += engine.extractBlock("vorpix_content") + kCrLf;
                    for (int n = 1; engine.blockExists("vorpix_content_" + std::to_string(n)); ++n)
                        text += engine.extractBlock("vorpix_content_" + std::to_string(n)) + kCrLf;
                    // Bodies are filled for a logged-in administrator only, as everywhere else.
                    text = manager.loginId() > 0
                               ? mirror::fillLiveBodies(conn_, manager.getPageId(path), std::move(text))
                               : std::string();
                    markup::removeTags(text);
                    engine.setStrVal("");
                }
            }
            text += std::string(kCrLf) + "</BODY>" + kCrLf + "</HTML>";
            createMissing(fso, root + lang);
            createMissing(fso, siteFolder);
            auto stream = fso.CreateTextFile(file, true, true);
            stream.Write(text);
            stream.Close();
        }
        return "0";
    } catch (const platform::com::ResponseEnd&) {
        throw;
    } catch (...) {
        return "-99";
    }
}

}  // namespace vorpix
