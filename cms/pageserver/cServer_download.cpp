// cServer_download.cpp - files of the image and document folders streamed to the visitor after
// their folder check, and the MIME type and document lookups behind it.
//
// The path a caller gives is confined to the configured image and document folders: ".." and
// symbolic links are resolved first (FileSystemObject with a root), anything that ends up
// elsewhere is refused as not servable, and a start-up file (global.asa, which holds the database
// password) is never served from anywhere. A file's type is the one lookup of cms/core/MediaTypes.h,
// with the site's VORPIX_MIMETYPES rows after the built-in types; a type a browser runs script in
// is sent with a sandbox (Content-Security-Policy), so no document runs as a page of the site.
#include <filesystem>

#include "cms/core/MediaTypes.h"
#include "cms/core/Quoting.h"
#include "cms/pageserver/PageServerInternal.h"
#include "cms/pageserver/VisitorInternal.h"
#include "platform/asp/Response.h"
#include "platform/com/ComError.h"
#include "platform/fso/Confinement.h"
#include "platform/fso/FileSystemObject.h"

namespace vorpix {

namespace vb = platform::vb;
namespace fs = std::filesystem;
using pageserver::read;
using pageserver::trimmedOf;
using platform::com::guarded;
using platform::com::Variant;

namespace {

struct Confined {
    std::string path;    // the file's real path
    std::string folder;  // its folder written under the configured folder, with a final "/"
};

// The file inside one configured folder, or nothing when it lies outside.
std::optional<Confined> confine(const std::string& asked, const std::string& configured) {
    if (configured.empty()) return std::nullopt;
    try {
        platform::fso::FileSystemObject fso{fs::path(configured)};
        // A relative path is the process's, as the caller wrote it, not the folder's.
        fs::path resolved = fso.resolve(fs::absolute(fs::path(asked)).string());
        auto relative = platform::fso::placeWithin(fs::absolute(fs::path(configured)), resolved);
        const auto real = platform::fso::realPath(resolved);
        if (!relative || relative->empty() || !real) return std::nullopt;
        std::string base = configured;
        if (base.back() != '/') base.push_back('/');
        std::string parent = relative->parent_path().generic_string();
        return Confined{real->string(), base + (parent.empty() ? "" : parent + "/")};
    } catch (const platform::com::ComError&) {
        return std::nullopt;
    }
}

// The Content-Disposition of a file sent inline: its name quoted (a name may hold ";", quotes or
// line breaks, which would otherwise end the value or the header early), and, for a name beyond
// ASCII, also in the UTF-8 form that browsers read.
std::string inlineDisposition(const std::string& name) {
    std::string quoted, encoded;
    bool ascii = true;
    static constexpr char hex[] = "0123456789ABCDEF";
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            quoted.push_back('_');
        } else if (u >= 0x80) {
            ascii = false;
            quoted.push_back('_');
        } else {
            if (c == '"' || c == '\\') quoted.push_back('\\');
            quoted.push_back(c);
        }
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '.' ||
                           c == '-' || c == '_' || c == '~';
        if (plain) {
            encoded.push_back(c);
        } else {
            encoded += '%';
            encoded += hex[u >> 4];
            encoded += hex[u & 15];
        }
    }
    std::string out = "inline; filename=\"" + quoted + "\"";
    if (!ascii) out += "; filename*=UTF-8''" + encoded;
    return out;
}

}  // namespace

std::string cServer::sendBinaryFile(std::string_view fileSpec, bool securityCheck) {
    return guarded("Error in function SendBinaryFile !", [&]() -> std::string {
        std::string asked = vb::Replace(vb::Trim(fileSpec), "\\", "/");
        std::size_t slash = asked.rfind('/');
        if (asked.empty() || slash == std::string::npos) return "-99";
        std::string name = asked.substr(slash + 1);
        std::size_t dot = name.rfind('.');
        std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
        if (name.empty() || extension.empty()) return "-99";
        if (vb::LCase(name) == "global.asa") return "-99";

        std::optional<Confined> file = confine(asked, appText("vorpix_image_dir"));
        if (!file) file = confine(asked, appText("vorpix_doc_dir"));
        if (!file) return "-99";
        std::string path = file->path;

        bool decidedByLogin = false;  // a secured folder: the visitor's login decided what is sent
        if (securityCheck) {
            std::int16_t rc = checkFolderAccess(file->folder);
            decidedByLogin = rc == 1 || rc == 100;
            if (rc == 100) {
                // A refused image shows as the spacer.
                path = appText("vorpix_install_path") + "wwwroot/vorpix/images/spacer.gif";
                name = "spacer.gif";
                extension = "gif";
            } else if (rc < 0) {
                return std::to_string(rc);
            } else {
                const std::string docDir = appText("vorpix_doc_dir");
                if (!docDir.empty() &&
                    vb::StrComp(vb::Left(file->folder, vb::Len(docDir)), docDir, vb::CompareMode::Text) == 0) {
                    bool need = !sesText("vorpix_username").empty()
                                    ? sesBool("vorpix_ssl")
                                    : appBool("vrx_website_ssl") || (appBool("vrx_extranet_ssl") && rc == 1);
                    if (need && vb::LCase(serverVariable("https")) == "off") return "-10";
                }
            }
        }

        std::string type = getMimeType(extension);
        std::shared_ptr<const platform::asp::ResponseFile> bytes = readBinaryFile(path);
        if (!bytes) return "-99";
        const auto& response = context_->response();
        if (!response) throw platform::com::ComError(platform::com::err::Application, "there is no response to write");
        response->SetContentType(type);
        response->AddHeader("Content-Disposition", inlineDisposition(name));
        // A document that holds script (a page, a drawing, XML) is shown in a sandbox of its own,
        // never as a page of the site: its script could otherwise read a member's pages and post
        // as an administrator who opens it.
        if (runsInBrowser(type)) response->AddHeader("Content-Security-Policy", "sandbox");
        // Never kept by a shared cache, which would hand it to the next visitor.
        if (decidedByLogin) response->AddHeader("Cache-Control", "private");
        response->TransmitFile(std::move(bytes));
        return "0";
    });
}

// The file is handed to the response open, not read: the host sends it piece by piece, so a
// large document costs no memory however many visitors read it at once.
std::shared_ptr<const platform::asp::ResponseFile> cServer::readBinaryFile(const std::string& path) {
    auto file = platform::asp::ResponseFile::open(path);
    if (!file || file->size() == 0) return nullptr;
    return file;
}

std::string cServer::getMimeType(std::string_view extension) {
    return mediaTypeOf(extension, [&](const std::string& ext) -> std::optional<std::string> {
        auto rs = read(conn_, "select mimetype from VORPIX_MIMETYPES where filetype = '" + sqlQuote(ext) + "'");
        if (rs.Eof()) return std::nullopt;
        return trimmedOf(rs, "mimetype");
    });
}

std::string cServer::getDocFile(std::string_view site, std::string_view title) {
    return guarded("Error in function getDocFile !", [&]() -> std::string {
        auto rs = read(conn_, "select doc_filename from VORPIX_DOCUMENTS where doc_site = '" +
                                  sqlQuote(vb::LCase(vb::Trim(site))) + "' and doc_title = N'" + sqlQuote(title) + "'");
        return rs.Eof() ? std::string() : trimmedOf(rs, "doc_filename");
    });
}

}  // namespace vorpix
