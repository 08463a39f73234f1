// SearchFollowsLive.cpp - the marks of publishes whose search copy has yet to follow, and their repair.
#include "cms/workflow/SearchFollowsLive.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cms/core/cManager.h"
#include "cms/core/TreePath.h"
#include "cms/search/Search.h"
#include "cms/workflow/Publishing.h"
#include "platform/ado/Recordset.h"
#include "platform/asp/Application.h"
#include "platform/com/ComError.h"
#include "platform/fso/FileSystemObject.h"
#include "platform/vb/Conversions.h"
#include "platform/win32/WorkFile.h"

namespace vorpix::workflow {

namespace fs = std::filesystem;
namespace vb = platform::vb;

namespace {

constexpr std::string_view kMarkPrefix = "pending-";

fs::path markFolder(const std::string& installPath) { return fs::path(installPath) / "search"; }

}  // namespace

PendingSearchCopy::PendingSearchCopy(const std::string& installPath, const std::string& pageId, const std::string& nodeId,
                                     bool subtree) {
    const fs::path dir = markFolder(installPath);
    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::path mark = dir / (std::string(kMarkPrefix) + pageId);
    const std::string text = pageId + "\n" + nodeId + "\n" + (subtree ? "subtree\n" : "");
    const int failed = platform::win32::writeWholeFile(mark, platform::win32::Naming::Replace, text);
    if (failed)
        throw platform::com::ComError(40000, "publishPage",
                                      "the search copy of page " + pageId + " cannot be marked as due: " +
                                          std::generic_category().message(failed));
    mark_ = mark.string();
}

PendingSearchCopy::~PendingSearchCopy() {
    if (!committed_ && !mark_.empty()) ::unlink(mark_.c_str());
}

std::size_t followLiveCopies(cManager& manager, const std::shared_ptr<platform::asp::ObjectContext>& context,
                             const platform::com::Variant& conn) {
    std::size_t followed = 0;
    try {
        const std::string install = vb::TextOf(context->application()->Value("vorpix_install_path"));
        if (install.empty()) return 0;
        std::error_code ec;
        std::vector<fs::path> marks;
        for (const auto& entry : fs::directory_iterator(markFolder(install), ec)) {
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
            bool done = false;
            try {
                if (pageId.empty() || pageId.find_first_not_of("0123456789") != std::string::npos ||
                    tree::length(nodeId) < 5) {
                    done = true;  // not a mark of ours: nothing to follow
                } else if (extent == "subtree") {
                    // Pages published and removed all over a subtree: the mirror is written anew.
                    Search search(context);
                    search.connect(conn);
                    done = search.initializePages("") == "0";
                } else {
                    platform::ado::Recordset live;
                    live.Open("select pageId from VORPIX_PAGES_LIVE where pageId = " + pageId, conn);
                    const bool isLive = !live.Eof();
                    live.Close();
                    if (isLive) {
                        Search search(context);
                        search.connect(conn);
                        done = search.initializePages(pageId) == "0";
                    } else {
                        const std::string pattern = mirrorPattern(install, nodeId);
                        done = manager.deleteFile(pattern);
                        if (!done) {
                            // No administrator (vorpix-index): this installation's copies only.
                            platform::fso::FileSystemObject fso{fs::path(install)};
                            try {
                                fso.DeleteFile(pattern, true);
                            } catch (const platform::com::ComError&) {
                                // none left: nothing to delete
                            }
                            done = true;
                        }
                    }
                }
            } catch (const platform::com::ResponseEnd&) {
                throw;
            } catch (...) {
                done = false;
            }
            if (done) {
                fs::remove(mark, ec);
                ++followed;
            }
        }
    } catch (const platform::com::ResponseEnd&) {
        throw;
    } catch (...) {
    }
    return followed;
}

}  // namespace vorpix::workflow
