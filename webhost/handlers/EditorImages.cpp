// EditorImages.cpp - the site's registered pictures, confined to its folder, as a WDDX packet.
#include "webhost/handlers/EditorImages.h"

#include <filesystem>
#include <system_error>

#include "platform/fso/Confinement.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "upload/common/FileStore.h"
#include "upload/receiver/UploadReceiver.h"
#include "webhost/Exchange.h"
#include "webhost/LibraryManager.h"
#include "webhost/PublicFiles.h"
#include "webhost/SiteStanding.h"
#include "webhost/WddxPacket.h"

namespace webhost {

namespace {

namespace fs = std::filesystem;
namespace vb = platform::vb;
using platform::com::Variant;

struct Picture {
    std::string title, location;
    std::int64_t width = 0, height = 0;
};

const Variant& cell(const Variant& table, std::size_t column, std::size_t row) {
    return table.asArray()[column].asArray()[row];
}

std::int64_t number(const Variant& v) {
    try {
        return v.isNumber() ? vb::CLng(v) : 0;
    } catch (...) {
        return 0;
    }
}

// The address of the file found below the site's folder: the folder's address, then the file's
// own path segments as they lie on disk.
std::string addressOf(const fs::path& file, const fs::path& root, const std::string& siteAddress) {
    std::string address = siteAddress;
    for (const auto& part : file.lexically_relative(root))
        address = scrivane::upload::joinPath(address, scrivane::upload::encodeUrlPathSegment(part.string()));
    return address;
}

std::vector<Picture> sitePictures(LibraryManager& manager, const std::string& site, const fs::path& root,
                                  const std::string& siteAddress) {
    std::vector<Picture> pictures;
    const Variant table = manager.call("getImageList", {Variant(site)});
    if (!table.isArray() || table.asArray().size() < 6) return pictures;
    const std::size_t rows = table.asArray()[0].asArray().size();
    for (std::size_t r = 0; r < rows; ++r) {
        const PublicFile found = findPublicFile(root, vb::Trim(vb::TextOf(cell(table, 2, r))));
        if (found.state != FileState::Found || found.directory) continue;
        pictures.push_back({vb::Trim(vb::TextOf(cell(table, 1, r))), addressOf(found.file, root, siteAddress),
                            number(cell(table, 4, r)), number(cell(table, 5, r))});
    }
    return pictures;
}

std::string packetOf(const std::vector<Picture>& pictures) {
    std::vector<std::string> titles, locations;
    std::vector<std::int64_t> widths, heights;
    for (const auto& p : pictures) {
        titles.push_back(p.title);
        locations.push_back(p.location);
        widths.push_back(p.width);
        heights.push_back(p.height);
    }
    WddxRecordset recordset;
    recordset.addStringField("IMAGE_TITLE", std::move(titles));
    recordset.addStringField("IMAGE_LOCATION", std::move(locations));
    recordset.addNumberField("IMAGE_WIDTH", std::move(widths));
    recordset.addNumberField("IMAGE_HEIGHT", std::move(heights));
    return recordset.packet();
}

class EditorImages : public Handler {
public:
    std::string_view name() const override { return "editor picture list"; }

    Answer handle(Exchange& ex) override {
        if (!ex.administratorLoggedIn()) return Answer::status(403);
        const std::string site = ex.queryValue("site");
        LibraryManager manager(ex);
        if (int refused = refusalStatus(siteStanding(manager, site))) return Answer::status(refused);
        const std::string images = ex.applicationText("vorpix_image_dir");
        if (images.empty()) return Answer::status(503);
        std::vector<Picture> pictures;
        std::error_code ec;
        // A site whose folder was never made has no pictures to offer.
        const auto root = platform::fso::confinedPath(images, site);
        if (root && platform::fso::isPlainName(site) && fs::is_directory(*root, ec))
            pictures = sitePictures(manager, site, *root,
                                    scrivane::upload::joinPath(ex.applicationText("vorpix_image_url"), site));
        ex.out.setHeader("Cache-Control", "no-store");
        ex.out.setHeader("X-Content-Type-Options", "nosniff");
        ex.send(packetOf(pictures), "text/xml; charset=utf-8");
        return Answer::handled();
    }
};

}  // namespace

void registerEditorImages(HandlerTable& table) {
    table.mount(Route::exact("/scrivane3/scrvimages.asp"), std::make_unique<EditorImages>());
}

}  // namespace webhost
