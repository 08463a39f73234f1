// MirrorFollow.cpp - one scope's search copies, rendered once, laid on each server's folder.
#include "cms/search/MirrorFollow.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "cms/search/Search.h"
#include "platform/com/ComError.h"
#include "platform/ado/SqlText.h"
#include "platform/com/NoCase.h"
#include "platform/fso/FileSystemObject.h"
#include "platform/fso/FolderLevels.h"
#include "platform/search/Catalog.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Strings.h"
#include "platform/win32/WorkFile.h"

namespace vorpix::mirror {

namespace {
// The description of the exception being handled, for the log.
std::string currentFailure() {
    try {
        throw;
    } catch (const platform::com::ComError& e) {
        return e.description();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an unknown failure";
    }
}
}  // namespace

namespace vb = platform::vb;
namespace fs = std::filesystem;

namespace {

std::string lower(std::string_view text) { return vb::LCase(vb::Trim(text)); }

// A mirror file's name ("01.en.02.html") as the tree path it copies; "" for any other name.
std::string pathOfFile(const std::string& name) {
    if (name.size() <= 5 || !platform::com::iequals(std::string_view(name).substr(name.size() - 5), ".html")) return "";
    return lower(name.substr(0, name.size() - 5));
}

}  // namespace

MirrorFollow::MirrorFollow(const platform::com::Variant& conn, std::shared_ptr<platform::asp::ObjectContext> context,
                           cManager& manager)
    : conn_(conn), context_(std::move(context)), manager_(manager) {}

void MirrorFollow::path(const std::string& nodeId) {
    if (tree::length(nodeId) < 5) return;
    paths_.insert(lower(nodeId));
    scopedFolders_.insert(lower(tree::langOf(nodeId)) + "/" + lower(tree::siteOf(nodeId)));
}

void MirrorFollow::page(double pageId) {
    if (pageId > 0) pageIds_.push_back(pageId);
}

void MirrorFollow::tree(const std::string& nodeId) {
    if (tree::length(nodeId) < 5) return;
    trees_.insert(lower(nodeId));
    scopedFolders_.insert(lower(tree::langOf(nodeId)) + "/" + lower(tree::siteOf(nodeId)));
}

bool MirrorFollow::inScope(const std::string& nodeId) const {
    const std::string p = lower(nodeId);
    if (paths_.count(p)) return true;
    for (const auto& t : trees_)
        if (p.size() >= t.size() && p.compare(0, t.size(), t) == 0 && (p.size() == t.size() || p[t.size()] == '.'))
            return true;
    return false;
}

void MirrorFollow::prepare() {
    std::vector<LivePage> pages;
    std::set<double> seen;
    auto add = [&](const std::string& condition) {
        for (auto& p : livePages(conn_, condition))
            if (seen.insert(p.pageId).second) pages.push_back(std::move(p));
    };
    std::vector<std::string> exact(paths_.begin(), paths_.end());
    for (std::size_t from = 0; from < exact.size(); from += 200) {
        std::string list;
        for (std::size_t i = from; i < exact.size() && i < from + 200; ++i)
            list += (i > from ? ", '" : "'") + sqlQuote(exact[i]) + "'";
        add("where a.nodeId in (" + list + ")");
    }
    for (std::size_t from = 0; from < pageIds_.size(); from += 200) {
        std::string list;
        for (std::size_t i = from; i < pageIds_.size() && i < from + 200; ++i)
            list += (i > from ? ", " : "") + tree::idText(pageIds_[i]);
        add("where a.pageId in (" + list + ")");
    }
    for (const auto& t : trees_) add("where a.nodeId like " + platform::ado::likePrefix(t));
    // A page found by its id is in the scope wherever it stands now; one found below a tree path
    // by a prefix of its text alone ("01.en.011") is not.
    std::vector<LivePage> scoped;
    for (auto& p : pages) {
        const bool byId = std::find(pageIds_.begin(), pageIds_.end(), p.pageId) != pageIds_.end();
        if (!byId && !inScope(p.nodeId)) continue;
        if (byId) path(p.nodeId);
        scoped.push_back(std::move(p));
    }
    copies_ = MirrorWriter(conn_, context_, manager_).render(scoped, true);
}

bool MirrorFollow::apply(const files::ServerFolder& folder, std::string* why) const {
    std::error_code ec;
    if (!fs::is_directory(folder.root, ec)) {
        if (why) *why = folder.root + " cannot be reached";
        return false;
    }
    bool done = true;
    // The first step that did not take, named for the log.
    auto fail = [&](const std::string& what) {
        if (done && why) *why = what;
        done = false;
    };
    std::vector<std::string> touched;
    try {
        platform::fso::FileSystemObject fso{fs::path(folder.root)};
        std::set<std::string> kept;  // the tree paths that keep a copy
        for (const auto& c : copies_) kept.insert(lower(c.nodeId));

        // Copies inside the scope that no live page has any more.
        for (const auto& langSite : scopedFolders_) {
            const std::string dir = folder.root + "search/html/" + langSite + "/";
            if (!fso.FolderExists(dir)) continue;
            for (const auto& entry : fs::directory_iterator(fso.resolve(dir), ec)) {
                const std::string name = entry.path().filename().string();
                // A work file of a copy inside the scope is what a writer killed before its rename
                // left; one that another process is writing now (following the same item) is
                // its own, and stays.
                const std::string target = platform::win32::workFileTarget(name);
                const std::string p = pathOfFile(target.empty() ? name : target);
                if (p.empty() || (target.empty() && kept.count(p)) || !inScope(p)) continue;
                try {
                    if (!target.empty()) {
                        platform::win32::removeLeftWorkFile(fso.resolve(dir + name));
                        continue;
                    }
                    fso.DeleteFile(dir + name, true);
                    touched.push_back(dir + name);
                } catch (...) {
                    fail(dir + name + ": " + currentFailure());
                }
            }
        }
        // Paths asked for exactly, whose file may stand under a name in another letter case.
        for (const auto& p : paths_) {
            if (kept.count(p)) continue;
            const std::string file = folder.root + mirrorFile(p);
            try {
                if (fso.FileExists(file)) {
                    fso.DeleteFile(file, true);
                    touched.push_back(file);
                }
            } catch (...) {
                fail(file + ": " + currentFailure());
            }
        }
        // Every copy's file is found before any is written, while the folders stand still, so
        // that names in another letter case are looked for in one reading of each folder; the
        // copies are then written and flushed as one batch.
        std::set<std::string> made;  // the copies' folders, made
        std::vector<std::pair<fs::path, std::string>> targets;  // the file found, and its name as asked
        targets.reserve(copies_.size());
        for (const auto& c : copies_) {
            const std::string file = folder.root + mirrorFile(c.nodeId);
            try {
                const std::string folderOfCopy =
                    folder.root + "search/html/" + tree::langOf(c.nodeId) + "/" + tree::siteOf(c.nodeId);
                if (!made.count(folderOfCopy)) {
                    platform::fso::makeFolderLevels(fso, folder.root, folderOfCopy);
                    made.insert(folderOfCopy);
                }
                targets.emplace_back(fso.resolve(file), file);
            } catch (...) {
                fail(file + ": " + currentFailure());
                targets.emplace_back(fs::path(), file);
            }
        }
        platform::win32::WorkFileBatch batch(platform::win32::Naming::Replace);
        std::vector<std::pair<std::size_t, const std::string*>> written;  // place in the batch, name as asked
        for (std::size_t i = 0; i < copies_.size(); ++i) {
            if (targets[i].first.empty()) continue;
            const std::string bytes = std::string("\xFF\xFE") + vb::toCodePage(copies_[i].html, 1200);
            written.emplace_back(batch.add(targets[i].first, bytes), &targets[i].second);
        }
        const std::vector<int> results = batch.commit();
        for (const auto& [at, file] : written) {
            if (const int failed = results[at]) fail(*file + ": " + std::generic_category().message(failed));
            else touched.push_back(*file);
        }
    } catch (...) {
        fail(folder.root + ": " + currentFailure());
    }
    if (!touched.empty()) {
        try {
            platform::search::Catalog(Search::catalogFolder(folder.root), Search::catalogOptions(folder.root))
                .update(touched);
        } catch (...) {
            fail("the search catalog of " + folder.root + ": " + currentFailure());  // taken up again with its item
        }
    }
    return done;
}

}  // namespace vorpix::mirror
