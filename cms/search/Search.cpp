// Search.cpp - the static page mirror of the site search.
#include "cms/search/Search.h"

#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "cms/core/cManager.h"
#include "cms/search/MirrorWriter.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/fso/FileSystemObject.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::Variant;

Search::Search() : Search(platform::asp::GetObjectContext()) {}

Search::Search(std::shared_ptr<platform::asp::ObjectContext> context) : context_(std::move(context)) {
    if (!context_) platform::com::raise(platform::com::err::CannotCreateObject);
    application_ = context_->application();
}

// The mirror root and its parent exist before any file is written.
void Search::prepareFolders() {
    platform::fso::FileSystemObject fso;
    const std::string install = vb::TextOf(application_->Value("vorpix_install_path"));
    for (const std::string folder : {install + "search/", install + "search/html/"})
        if (!fso.FolderExists(folder)) fso.CreateFolder(folder);
}

std::string Search::initializePages(std::string_view pageIdent) {
    try {
        cManager manager(context_);
        manager.connect(conn_);
        const std::string ident = tree::normalizeIdent(pageIdent);
        const std::string nodeId =
            tree::isNumericIdent(ident) ? manager.getNodeId(vb::CDbl(Variant(ident))) : ident;
        if (!nodeId.empty() && tree::length(nodeId) < 5) return "-99";

        if (nodeId.empty()) {
            // Rebuilt whole: the copies of pages that left the live copy go with their folders.
            platform::fso::FileSystemObject fso;
            const std::string root = vb::TextOf(application_->Value("vorpix_install_path")) + "search/html/";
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
        prepareFolders();
        mirror::MirrorWriter(conn_, context_, manager)
            .write(mirror::livePages(conn_, nodeId.empty() ? std::string("order by a.nodeId")
                                                           : "where a.nodeId = '" + sqlQuote(nodeId) + "'"));
        return "0";
    } catch (const platform::com::ResponseEnd&) {
        throw;
    } catch (...) {
        return "-99";
    }
}

std::string Search::initializePageList(const std::vector<double>& pageIds) {
    try {
        cManager manager(context_);
        manager.connect(conn_);
        prepareFolders();
        std::vector<mirror::LivePage> pages;
        for (std::size_t from = 0; from < pageIds.size(); from += 500) {
            std::string ids;
            for (std::size_t i = from; i < pageIds.size() && i < from + 500; ++i)
                ids += (i > from ? "," : "") + tree::idText(pageIds[i]);
            auto chunk = mirror::livePages(conn_, "where a.pageId in (" + ids + ") order by a.nodeId");
            pages.insert(pages.end(), chunk.begin(), chunk.end());
        }
        mirror::MirrorWriter(conn_, context_, manager).write(pages);
        return "0";
    } catch (const platform::com::ResponseEnd&) {
        throw;
    } catch (...) {
        return "-99";
    }
}

}  // namespace vorpix
