// Search.cpp - the search object, its static page mirror and the catalog that follows it.
#include "cms/search/Search.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>

#include "cms/core/MemberTable.h"
#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "cms/core/cManager.h"
#include "cms/search/MirrorWriter.h"
#include "cms/search/SearchPageServer.h"
#include "platform/asp/Application.h"
#include "platform/asp/Request.h"
#include "platform/asp/Server.h"
#include "platform/asp/Session.h"
#include "platform/com/NoCase.h"
#include "platform/com/PassedOver.h"
#include "platform/search/Catalog.h"
#include "platform/search/Query.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/fso/FileSystemObject.h"
#include "platform/fso/FolderLevels.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
namespace fs = std::filesystem;
using platform::ado::Recordset;
using platform::com::Variant;

// Keeps the HTML copies of live pages, the catalog over them, and access to the search object by
// name. Both entry points take the same path: they connect a manager, make the folders, have the
// mirror writer turn live-page rows into files, and then pass the outcome to the catalog. That
// order matters, since the catalog is told of files that must already be on disk. A full run
// rebuilds the catalog from whole folders, a partial one updates it with just the files written.
// The connection has to be set through connect beforehand.
Search::Search() : Search(platform::asp::GetObjectContext()) {}

Search::Search(std::shared_ptr<platform::asp::ObjectContext> context) : context_(std::move(context)) {
    // Checked before the context is used, because the next four lines dereference it.
    if (!context_) platform::com::raise(platform::com::err::CannotCreateObject);
    application_ = context_->application();
    session_ = context_->session();
    request_ = context_->request();
    server_ = context_->server();
}

// Defined here, where SearchPageServer is a complete type; the header only forward-declares it,
// and the unique_ptr member needs the full class to delete it.
Search::~Search() = default;

// Accepts either slash and a missing last one: "C:\site" and "C:/site/" both give
// "C:/site/search/catalog". An empty path gives the relative "search/catalog".
std::string Search::catalogFolder(const std::string& installPath) {
    std::string install = vb::Replace(installPath, "\\", "/");
    if (!install.empty() && install.back() != '/') install += "/";
    return install + "search/catalog";
}

platform::search::CatalogOptions Search::catalogOptions(const std::string& installPath) {
    platform::search::CatalogOptions options;
    options.root = vb::Replace(installPath, "\\", "/");
    // The installation's languages are those its pages are mirrored in; documents name none, so
    // they are stemmed in each of them.
    std::vector<std::string> languages;
    // The error code keeps a missing or unreadable mirror folder from throwing: the loop then
    // finds nothing and the default languages stay.
    std::error_code ec;
    for (auto it = fs::directory_iterator(fs::path(options.root) / "search/html", ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        // A folder counts as a language only if its name is exactly two letters, so "EN" is taken
        // as "en" while "e1" and "eng" are passed by.
        const std::string name = it->path().filename().string();
        if (it->is_directory(ec) && name.size() == 2 && std::isalpha(static_cast<unsigned char>(name[0])) &&
            std::isalpha(static_cast<unsigned char>(name[1])))
            languages.push_back(vb::LCase(name));
    }
    // Directory order is unspecified, so sorting gives the same option list for the same set of
    // folders.
    std::sort(languages.begin(), languages.end());
    if (!languages.empty()) options.languages = languages;
    return options;
}

namespace {

// The other servers' catalogs follow theirs as the copies of the mirror's files do: through each
// server's share, only in a load-balanced installation.
void forOtherCatalogs(platform::asp::Application& application, cManager& manager,
                      const std::function<void(const std::string& catalog)>& work) {
    // A blank share name means there is no load balancing, and the other servers are not visited
    // at all.
    if (vb::Trim(vb::TextOf(application.Value("vorpix_loadBalancing_shareName"))).empty()) return;
    manager.forOtherServers([&](const std::string& share) {
        std::error_code ec;
        // The share text is joined without a separator, so it has to end in one. A server whose
        // share shows no "search" folder is skipped.
        if (fs::is_directory(share + "search", ec)) work(Search::catalogFolder(share));
    });
}

}  // namespace

// The catalog follows the mirror, here and on the other servers (each keeps its paths below the
// installation folder, so an entry written here serves them all). A catalog that cannot be
// written now is brought up to date by the next full re-index, so publishing never fails on it.
void Search::refreshCatalog(cManager& manager, const std::vector<std::string>& files) {
    const std::string install = vb::TextOf(application_->Value("vorpix_install_path"));
    // Built once from this server's folder and reused for the other catalogs, because the file
    // names handed to them are this server's too.
    const auto options = catalogOptions(install);
    try {
        platform::search::Catalog(catalogFolder(install), options).update(files);
    } catch (...) {
        platform::com::passOver("the catalog is brought up to date at its next rebuild");
    }
    forOtherCatalogs(*application_, manager,
                     [&](const std::string& catalog) { platform::search::Catalog(catalog, options).update(files); });
}

void Search::rebuildCatalog(cManager& manager) {
    const std::string install = vb::TextOf(application_->Value("vorpix_install_path"));
    const auto options = catalogOptions(install);
    // The mirror and the documents folder are rebuilt together, so both stay searchable. The
    // install path is joined as it stands and must end in a separator.
    const std::vector<std::string> roots{install + "search/html", vb::TextOf(application_->Value("vorpix_doc_dir"))};
    try {
        platform::search::Catalog(catalogFolder(install), options).rebuild(roots);
    } catch (...) {
        platform::com::passOver("the catalog keeps what it held");
    }
    forOtherCatalogs(*application_, manager,
                     [&](const std::string& catalog) { platform::search::Catalog(catalog, options).rebuild(roots); });
}

// The mirror root and its parent exist before any file is written, here and on the other servers.
void Search::prepareFolders(cManager& manager) {
    platform::fso::FileSystemObject fso;
    const std::string install = vb::TextOf(application_->Value("vorpix_install_path"));
    platform::fso::makeFolderLevels(fso, install, install + "search/html/");
    manager.replicateFolder(install + "search/html/");
}

// Takes a page id, a tree path or nothing, and reduces them to a tree path, where an empty one
// selects the full rebuild.
std::string Search::initializePages(std::string_view pageIdent) {
    try {
        cManager manager(context_);
        manager.connect(conn_);
        const std::string ident = tree::normalizeIdent(pageIdent);
        // Only a numeric ident needs a lookup. An id the manager cannot place comes back empty and
        // so leads to the full rebuild, not to an error.
        const std::string nodeId =
            tree::isNumericIdent(ident) ? manager.getNodeId(vb::CDbl(Variant(ident))) : ident;
        // Stops before any folder is touched: "01.e" is refused, while "01.en", with five
        // characters, goes on.
        if (!nodeId.empty() && tree::length(nodeId) < 5) return "-99";

        if (nodeId.empty()) {
            // Rebuilt whole: the copies of pages that left the live copy go with their folders, on
            // every server. A language folder that cannot go is rewritten below, file by file.
            const std::string root = vb::TextOf(application_->Value("vorpix_install_path")) + "search/html/";
            // A failure here ends the whole deletion loop, so languages after the failing one keep
            // their folders as well, and the run goes on to writing.
            try {
                Recordset languages;
                languages.Open("select lang from VORPIX_LANGUAGES", conn_, platform::ado::CursorType::Dynamic);
                for (; !languages.Eof(); languages.MoveNext())
                    manager.deleteDirectory(root + vb::Trim(vb::TextOf(languages.Fields("lang").Value())));
            } catch (const platform::com::ComError&) {
                platform::com::passOver("the search copies of the languages stay");
            }
        }
        // Has to follow the deletion, which may have removed folders the writer needs, and come
        // before the first write.
        prepareFolders(manager);
        const auto files = mirror::MirrorWriter(conn_, context_, manager)
                               .write(mirror::livePages(conn_, nodeId.empty() ? std::string("order by a.nodeId")
                                                                              : "where a.nodeId = '" + sqlQuote(nodeId) + "'"));
        // After a full run the list of written files would not name the copies that were deleted,
        // so the catalog is rebuilt from its folders instead.
        if (nodeId.empty()) rebuildCatalog(manager);
        else refreshCatalog(manager, files);
        return "0";
    } catch (const platform::com::ResponseEnd&) {
        // An ended response is control flow, not a failure, so it passes through and is not turned
        // into "-99".
        throw;
    } catch (...) {
        return "-99";
    }
}

// Reads the rows in chunks but writes them and updates the catalog once, after all chunks are in.
// An empty list runs no page query.
std::string Search::initializePageList(const std::vector<double>& pageIds) {
    try {
        cManager manager(context_);
        manager.connect(conn_);
        prepareFolders(manager);
        std::vector<mirror::LivePage> pages;
        // Limits the length of each "in" list: 1200 ids make three statements, with 500, 500 and
        // 200 ids. Pages are in tree order within a chunk, not across chunks.
        for (std::size_t from = 0; from < pageIds.size(); from += 500) {
            std::string ids;
            // Compares with the chunk's start, not with zero, so that the second and later chunks
            // don't begin with a comma.
            for (std::size_t i = from; i < pageIds.size() && i < from + 500; ++i)
                ids += (i > from ? "," : "") + tree::idText(pageIds[i]);
            auto chunk = mirror::livePages(conn_, "where a.pageId in (" + ids + ") order by a.nodeId");
            pages.insert(pages.end(), chunk.begin(), chunk.end());
        }
        refreshCatalog(manager, mirror::MirrorWriter(conn_, context_, manager).write(pages));
        return "0";
    } catch (const platform::com::ResponseEnd&) {
        throw;
    } catch (...) {
        return "-99";
    }
}

namespace {

// Maps the names callers use to methods and to the one property, search_error. Methods without a
// result return an empty Variant through the comma expression. initializePages gets "" when its
// argument is left out, which asks for a full rebuild. initializePageList has no entry, so it can
// be reached from C++ only.
const byname::MemberTable<Search>& members() {
    using namespace byname;
    // Built at the first call and then shared by all Search objects, which works because the
    // entries receive the object as an argument and hold no state.
    static const MemberTable<Search> table(
        {
            {"connect", [](Search& s, Args& a) { return s.connect(required(a, 0)), Variant(); }},
            {"CleanUpDB", [](Search& s, Args&) { return s.CleanUpDB(), Variant(); }},
            {"getAllProperties", [](Search& s, Args& a) { return Variant(s.getAllProperties(text(a, 0))); }},
            {"initializePages", [](Search& s, Args& a) { return Variant(s.initializePages(text(a, 0, ""))); }},
            {"loadResults", [](Search& s, Args& a) { return Variant(s.loadResults(text(a, 0), text(a, 1), text(a, 2))); }},
            {"saveSearchFormParameters", [](Search& s, Args&) { return s.saveSearchFormParameters(), Variant(); }},
        },
        {
            {"search_error",
             {[](Search& s) { return Variant(s.search_error); }, [](Search& s, const Variant& v) { s.search_error = vb::TextOf(v); }}},
        });
    return table;
}

}  // namespace

Variant Search::get(std::string_view name) { return members().get(*this, name); }
void Search::put(std::string_view name, const Variant& value) { members().put(*this, name, value); }
Variant Search::call(std::string_view name, std::vector<Variant>& args) { return members().call(*this, name, args); }

}  // namespace vorpix
