// MediaPosting.cpp - one media file posted raw, stored whole in a site's picture folder.
#include "webhost/handlers/MediaPosting.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/vb/Strings.h"
#include "upload/common/FileStore.h"
#include "upload/common/PlainFileName.h"
#include "upload/receiver/UploadReceiver.h"
#include "webhost/Exchange.h"
#include "webhost/LibraryManager.h"
#include "webhost/ReplicatedUpload.h"
#include "webhost/SiteStanding.h"

namespace webhost {

namespace {

namespace fs = std::filesystem;
namespace vb = platform::vb;

constexpr std::string_view kFolder = "/scrivane3/upload/";
constexpr const char* kDefaultExtensions = "gif,jpg,png,jpeg,jif,bmp";

// The extension after the name's last "." is one of the list's words, without regard to case.
bool allowedExtension(const std::string& name, const std::string& list) {
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 == name.size()) return false;
    const std::string extension = vb::LCase(name.substr(dot + 1));
    for (const auto& item : vb::Split(list, ","))
        if (vb::LCase(vb::Trim(item)) == extension) return true;
    return false;
}

// The answer to a file that could not be stored: a name the file system refuses is the poster's
// fault (400), a full disk the server's room (507), anything else the server's own failure.
int statusOf(const scrivane::upload::FileError& error) {
    switch (error.number) {
    case 52: return 400;
    case 61: return 507;
    default: return 500;
    }
}

// The folders a posting made, taken away again (deepest first, while empty) unless it was stored.
struct MadeFolders {
    std::vector<fs::path> made;
    bool stored = false;
    ~MadeFolders() {
        if (stored) return;
        for (auto it = made.rbegin(); it != made.rend(); ++it) {
            std::error_code ec;
            fs::remove(*it, ec);
        }
    }
};

class MediaPosting : public Handler {
public:
    std::string_view name() const override { return "editor media posting"; }

    Answer handle(Exchange& ex) override {
        if (!ex.isPost()) return Answer::status(405);
        if (!ex.administratorLoggedIn()) return Answer::status(403);
        const std::string root = ex.applicationText("vorpix_image_dir");
        if (root.empty()) return Answer::status(503);
        std::string_view below = std::string_view(ex.target.path).substr(kFolder.size());
        std::vector<std::string> parts = pathSegments(below);
        if (parts.empty()) return Answer::status(400);
        // The site whose files these are, asked as every route that writes a site's files asks.
        const std::string& site = parts.front();
        {
            LibraryManager manager(ex);
            if (int refused = refusalStatus(siteStanding(manager, site))) return Answer::status(refused);
        }
        if (parts.size() < 2) return Answer::status(400);
        for (const auto& part : parts)
            if (scrivane::upload::plainFileName(part) != part) return Answer::status(400);
        const std::string fileName = parts.back();
        std::string extensions = ex.applicationText("vorpix_upload_extensions");
        if (extensions.empty()) extensions = kDefaultExtensions;
        if (!allowedExtension(fileName, extensions)) return Answer::status(415);

        // The site's own folder must be there (a link or no folder is none); the sub-folders
        // below it are made where missing, and a level that is a link or no folder is refused.
        fs::path folder = fs::path(root) / site;
        std::string address = scrivane::upload::joinPath(ex.applicationText("vorpix_image_url"), site);
        {
            std::error_code ec;
            if (!fs::is_directory(fs::symlink_status(folder, ec))) return Answer::status(404);
        }
        MadeFolders made;
        for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
            folder /= parts[i];
            std::error_code ec;
            auto status = fs::symlink_status(folder, ec);
            if (fs::is_symlink(status) || (fs::exists(status) && !fs::is_directory(status))) return Answer::status(400);
            if (!fs::exists(status)) {
                if (fs::create_directory(folder, ec)) {
                    made.made.push_back(folder);
                } else if (ec) {
                    return Answer::status(statusOf(scrivane::upload::fileErrorFromErrno(ec.value())));
                } else if (!fs::is_directory(fs::symlink_status(folder, ec))) {
                    return Answer::status(400);  // something else took the name meanwhile
                }
                // Otherwise another posting made the folder a moment ago: it is the folder wanted.
            }
            address = scrivane::upload::joinPath(address, scrivane::upload::encodeUrlPathSegment(parts[i]));
        }
        PendingCopies pending(ex, folder.string());
        if (auto error = scrivane::upload::replaceFile(folder.string(), fileName, ex.http.body, 65536))
            return Answer::status(statusOf(*error));
        made.stored = true;
        repeatOnOtherServers(ex, (folder / fileName).string());
        address = scrivane::upload::joinPath(address, scrivane::upload::encodeUrlPathSegment(fileName));
        ex.out.setHeader("X-Content-Type-Options", "nosniff");
        ex.send(address, "text/plain; charset=utf-8");
        return Answer::handled();
    }
};

}  // namespace

void registerMediaPosting(HandlerTable& table) {
    table.mount(Route::folder(std::string(kFolder), static_cast<Methods>(Method::Post)), std::make_unique<MediaPosting>());
}

}  // namespace webhost
