// SearchFollowsLive.cpp - the work due on the servers' folders, carried out item by item.
#include "cms/workflow/SearchFollowsLive.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

#include "cms/core/DueWork.h"
#include "cms/core/OwnConnection.h"
#include "cms/core/TreePath.h"
#include "cms/core/cManager.h"
#include "cms/files/ServerFolders.h"
#include "cms/search/MirrorFollow.h"
#include "cms/sites/SitesInternal.h"
#include "platform/asp/Application.h"
#include "platform/com/ComError.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Conversions.h"

namespace vorpix {

namespace fs = std::filesystem;
namespace vb = platform::vb;
using platform::com::Variant;

namespace {

constexpr std::string_view kMarkPrefix = "pending-";

// Says once per item and reason in this process (the work is tried again every few seconds) that
// a folder could not take its work yet, and why: a full disk, a share that is gone.
void tellNotDone(const due::Item& item, const files::ServerFolder& target, const std::string& why) {
    static std::mutex mutex;
    static std::set<std::pair<std::int64_t, std::string>> told;
    {
        std::lock_guard lock(mutex);
        if (!told.insert({item.id, why}).second) return;
        if (told.size() > 10000) told.clear();
    }
    std::string line = "vorpix: the work a change left due on " + (target.server.empty() ? target.root : target.server + " (" + target.root + ")") +
                       " for " + item.subject + " is not done yet, and is tried again: " + (why.empty() ? "it did not take" : why);
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    std::fprintf(stderr, "%s\n", line.c_str());
}

// The marks of an earlier version, each recorded as an item and then removed.
void recordLegacyMarks(const std::string& install, platform::ado::Connection& own) {
    std::error_code ec;
    std::vector<fs::path> marks;
    for (const auto& entry : fs::directory_iterator(fs::path(install) / "search", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kMarkPrefix, 0) == 0 && entry.is_regular_file(ec)) marks.push_back(entry.path());
    }
    for (const auto& mark : marks) {
        std::ifstream in(mark, std::ios::binary);
        std::string pageId, nodeId, extent;
        std::getline(in, pageId);
        std::getline(in, nodeId);
        std::getline(in, extent);
        in.close();
        // A mark of another form names nothing to follow.
        if (!pageId.empty() && pageId.find_first_not_of("0123456789") == std::string::npos && pageId.size() < 10 &&
            tree::length(nodeId) >= 5) {
            platform::ado::Transaction tx(own);
            if (extent == "subtree") due::record(own, due::Kind::Tree, nodeId);
            else due::record(own, due::Kind::Page, nodeId, vb::CDbl(Variant(pageId)));
            tx.commit();
        }
        fs::remove(mark, ec);
    }
}

}  // namespace

namespace workflow {

bool legacyMarksLeft(const std::string& installPath) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(installPath) / "search", ec))
        if (entry.path().filename().string().rfind(kMarkPrefix, 0) == 0) return true;
    return false;
}

}  // namespace workflow

std::size_t cManager::followDueWork(const std::vector<std::string>& tokens, bool* hereDone) {
    if (hereDone) *hereDone = true;
    std::size_t finished = 0;
    // Audit entries that changes committed while the trail could not take them.
    if (tokens.empty()) writeDueAudit();
    try {
        auto own = openOwnConnection(*application_);
        const ClosedAtExit closer(*own);
        const Variant ownConn(own);
        const std::string install = vb::TextOf(application_->Value("vorpix_install_path"));
        if (tokens.empty() && !install.empty()) recordLegacyMarks(install, *own);
        const auto items = due::items(*own, tokens);
        if (items.empty()) return 0;
        const auto folders = files::serverFolders(*application_, ownConn);
        for (const auto& item : items) {
            std::vector<files::ServerFolder> targets;
            if (item.server.empty()) {
                targets = folders;
            } else if (auto folder = files::folderOf(folders, item.server)) {
                targets = {*folder};
            }
            // An item of a server that is no server of the installation any more (nor this
            // computer) can never be done: it goes with nothing done.
            std::vector<std::string> missed;
            bool failed = false;
            // A share that cannot be reached now takes nothing: its work is not even prepared.
            for (auto it = targets.begin(); it != targets.end();) {
                std::error_code ec;
                if (fs::is_directory(it->root, ec)) {
                    ++it;
                    continue;
                }
                if (it->here && hereDone) *hereDone = false;
                tellNotDone(item, *it, it->root + " cannot be reached");
                if (it->server.empty()) failed = true;
                else missed.push_back(it->server);
                it = targets.erase(it);
            }
            if (failed || (!item.server.empty() && !missed.empty())) continue;
            try {
                std::function<bool(const files::ServerFolder&, std::string&)> work;
                mirror::MirrorFollow copies(ownConn, context_, *this);
                switch (item.kind) {
                case due::Kind::Page:
                case due::Kind::Tree:
                    if (item.kind == due::Kind::Page) {
                        copies.path(item.subject);
                        copies.page(item.pageId);
                    } else {
                        copies.tree(item.subject);
                    }
                    if (!targets.empty()) copies.prepare();
                    work = [&](const files::ServerFolder& f, std::string& why) { return copies.apply(f, &why); };
                    break;
                case due::Kind::Language:
                    work = [&](const files::ServerFolder& f, std::string&) {
                        return sites::followLanguage(*application_, ownConn, f, item.subject);
                    };
                    break;
                case due::Kind::Site:
                    work = [&](const files::ServerFolder& f, std::string&) {
                        return sites::followSite(*application_, ownConn, f, item.subject);
                    };
                    break;
                }
                for (const auto& target : targets) {
                    bool done = false;
                    std::string why;
                    try {
                        done = work(target, why);
                    } catch (const platform::com::ResponseEnd&) {
                        throw;
                    } catch (const platform::com::ComError& e) {
                        why = e.description();
                    } catch (const std::exception& e) {
                        why = e.what();
                    } catch (...) {
                        why = platform::com::caughtText();
                    }
                    if (done) continue;
                    tellNotDone(item, target, why);
                    if (target.here && hereDone) *hereDone = false;
                    // A server without a name can take no item of its own: the item stays whole.
                    if (target.server.empty()) failed = true;
                    else missed.push_back(target.server);
                }
            } catch (const platform::com::ResponseEnd&) {
                throw;
            } catch (...) {
                failed = true;  // the rows could not be read: the item stays for the next time
                if (hereDone) *hereDone = false;
            }
            // An item of one server that refused again stays as it is.
            if (failed || (!item.server.empty() && !missed.empty())) continue;
            if (due::finish(*own, item, missed)) ++finished;
        }
    } catch (const platform::com::ResponseEnd&) {
        throw;
    } catch (...) {
        if (hereDone) *hereDone = false;
    }
    return finished;
}

}  // namespace vorpix
