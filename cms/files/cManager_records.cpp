// cManager_records.cpp - the registered documents and images of the libraries: registering a file
// that lies in its folder already, the lists and look-ups, and the file-name maker.
//
// Safety choices: a registered file name must be a plain name (no folder part, no "." or ".."),
// and the site and folder must be a site code and a folder id, so a registration never reads a
// file outside its library folder; encryptFilename turns "/" and "\" into "_" like blanks and
// never answers a name made of dots only. Folder prefixes escape the pattern characters. A file's
// row is added with its library's folder table held, as folders are added and deleted: a
// registration whose folder is deleted meanwhile adds nothing and answers "-99".
#include "cms/core/cManager.h"

#include <functional>
#include <random>

#include "cms/core/HeldParents.h"
#include "cms/core/Quoting.h"
#include "cms/core/VariantTable.h"
#include "cms/files/FilesInternal.h"
#include "cms/files/Image.h"
#include "cms/files/Library.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/SqlText.h"
#include "platform/ado/UnitOfWork.h"
#include "platform/asp/Application.h"
#include "platform/com/ComError.h"
#include "platform/fso/FileSystemObject.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
namespace fs = std::filesystem;
using platform::ado::Recordset;
using platform::com::guarded;
using platform::com::Variant;

namespace {

using files::lowTrim;

std::string typeOf(const std::string& filename) {
    auto dot = filename.rfind('.');
    return dot == std::string::npos ? std::string() : vb::LCase(filename.substr(dot + 1));
}

// The title made unique within the site and folder: title, then title(1), title(2), ... cut so
// that it never passes 50 characters.
std::string uniqueTitle(const Variant& conn, const files::Library& library, const std::string& site,
                        const std::string& folder, const std::string& given) {
    const std::string c = library.code;
    std::string title = vb::Left(given, 50);
    for (int n = 1;; ++n) {
        Recordset rs;
        rs.Open("select " + c + "_title from " + library.fileTable + " where " + c + "_site = '" + sqlQuote(site) +
                    "' and " + c + "_fldId = '" + sqlQuote(folder) + "' and " + c + "_title = N'" + sqlQuote(title) + "'",
                conn);
        if (rs.Eof()) return title;
        const std::string number = std::to_string(n);
        title = vb::Left(given, 48 - static_cast<long>(number.size())) + "(" + number + ")";
    }
}

// The folder has its row (the library's root always has).
bool folderRowThere(const Variant& conn, const files::Library& library, const std::string& site,
                    const std::string& folder) {
    if (folder.empty()) return true;
    Recordset rs;
    rs.Open(std::string("select fld_id from ") + library.folderTable + " where fld_site = '" + sqlQuote(site) +
                "' and fld_id = '" + sqlQuote(lowTrim(folder)) + "'",
            conn);
    return !rs.Eof();
}

// Adds a file's row, made by `row` from the title it gets: the title still free in the folder is
// chosen and the row added in one unit on the caller's connection that holds the library's
// folder table, as folders are added and deleted, so that two registrations at once never take
// one title. A folder that had its row when the registration began (`hadRow`) and has lost it
// since was deleted meanwhile: nothing is added (false), so that no file is left filed in it to
// show up in the next folder given its id; nor is one added to a site that is gone (the site is
// held shared against its deletion).
bool addFileRow(const Variant& conn, const files::Library& library, const std::string& site, const std::string& folder,
                bool hadRow, const std::string& given, const std::function<std::string(const std::string& title)>& row) {
    auto connection = platform::ado::connectionFrom(conn);
    platform::ado::HeldTransaction held(*connection, {library.folderTable, parents::below(parents::kSites)});
    if (!parents::there(conn, parents::kSites, "site", site) || (hadRow && !folderRowThere(conn, library, site, folder)))
        return false;
    connection->Execute(row(uniqueTitle(conn, library, site, folder, given)));
    held.commit();
    return true;
}

// The file's size read from its folder.
double sizeOf(const std::string& path, const std::string& filename) {
    platform::fso::FileSystemObject fso{fs::path(path)};
    return static_cast<double>(fso.GetFile(path + filename).Size());
}

// Code points of a UTF-8 text, each with its bytes.
template <typename Each>
void forCharacters(const std::string& text, Each each) {
    for (std::size_t i = 0; i < text.size();) {
        unsigned char lead = text[i];
        std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
        if (i + n > text.size()) n = 1;
        char32_t code = n == 1 ? lead : lead & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        each(code, text.substr(i, n));
        i += n;
    }
}

std::mt19937& generator() {
    thread_local std::mt19937 engine{std::random_device{}()};
    return engine;
}

Variant columnTable(const Variant& conn, const std::string& sql, const std::vector<const char*>& columns) {
    Recordset rs;
    rs.Open(sql, conn);
    VariantTable table(columns.size() + 1);
    for (; !rs.Eof(); rs.MoveNext()) {
        std::size_t row = table.addRow();
        for (std::size_t c = 0; c < columns.size(); ++c) table.at(c, row) = rs.Fields(columns[c]).Value();
    }
    if (table.rows() == 0) return Variant("");
    return table.toVariant();
}

}  // namespace

std::string cManager::saveFile(std::string_view siteIn, std::string_view folderIn, std::string_view folderType,
                               std::string_view filenameIn, std::string_view titleIn) {
    return guarded("Error in function saveFile !", [&]() -> std::string {
        if (loginId_ <= 0) return "-99";
        const std::string site = vb::Trim(siteIn), folder = vb::Trim(folderIn);
        const std::string filename = lowTrim(filenameIn);
        std::string title = vb::Trim(titleIn);
        if (!title.empty()) title = vb::Left(title, 50);
        const files::Library& library = files::libraryOf(folderType);
        if (filename.empty()) return "-99";
        if (!files::plainName(filename) || files::hasWildcard(filename) || !files::isSiteCode(site) ||
            !files::isFolderId(folder))
            return "-99";
        const std::string base = files::baseFolder(*application_, library);
        if (base.empty()) return "-99";
        const std::string path = base + site + "/" + files::folderPath(folder, true);
        const bool saved = library.images ? saveImage(site, folder, filename, path, title)
                                          : saveDoc(site, folder, filename, path, title);
        return saved ? filename : "-99";
    });
}

bool cManager::saveDoc(std::string_view site, std::string_view folder, std::string_view filename, std::string_view path,
                       std::string_view title) {
    return guarded("Error in function saveDoc !", [&]() -> bool {
        const files::Library& library = files::libraryOf("documents");
        const std::string name(filename), s(site), f(folder);
        const bool hadRow = folderRowThere(conn_, library, s, f);
        const double size = sizeOf(std::string(path), name);
        const std::string relative = vb::Left(files::folderPath(f, true) + name, 500);
        return addFileRow(conn_, library, s, f, hadRow, std::string(title), [&](const std::string& unique) {
            return "insert into VORPIX_DOCUMENTS (doc_site, doc_type, doc_title, doc_filename, doc_size, doc_fldId) "
                   "values ('" + sqlQuote(s) + "', '" + sqlQuote(typeOf(name)) + "', N'" + sqlQuote(unique) + "', N'" +
                   sqlQuote(relative) + "', " + vb::TextOf(Variant(size)) + ", '" + sqlQuote(f) + "')";
        });
    });
}

bool cManager::saveImage(std::string_view site, std::string_view folder, std::string_view filename,
                         std::string_view path, std::string_view title) {
    try {
        const files::Library& library = files::libraryOf("images");
        const std::string name(filename), s(site), f(folder);
        const bool hadRow = folderRowThere(conn_, library, s, f);
        const double size = sizeOf(std::string(path), name);
        Image image;
        platform::fso::FileSystemObject fso{fs::path(std::string(path))};
        image.setFilename(fso.resolve(std::string(path) + name).string());
        const std::int16_t width = vb::CInt(Variant(image.width())), height = vb::CInt(Variant(image.height()));
        const std::string relative = vb::Left(files::folderPath(f, true) + name, 500);
        return addFileRow(conn_, library, s, f, hadRow, std::string(title), [&](const std::string& unique) {
            return "insert into VORPIX_IMAGES (img_site, img_title, img_filename, img_size, img_width, img_height, "
                   "img_fldId) values ('" + sqlQuote(s) + "', N'" + sqlQuote(unique) + "', N'" + sqlQuote(relative) +
                   "', " + vb::TextOf(Variant(size)) + ", " + std::to_string(width) + ", " + std::to_string(height) +
                   ", '" + sqlQuote(f) + "')";
        });
    } catch (const platform::com::ResponseEnd&) {
        throw;
    } catch (...) {
        return false;
    }
}

Variant cManager::getDocumentList(std::string_view site, std::string_view folderId, std::string_view docType) {
    return guarded("Error in function getDocumentList !", [&] {
        const std::string folder = lowTrim(folderId), type = lowTrim(docType);
        std::string sql = "select doc_fldId, doc_title, doc_filename, doc_type from VORPIX_DOCUMENTS where doc_site = '" +
                          sqlQuote(lowTrim(site)) + "'";
        if (!folder.empty()) sql += " and doc_fldId like " + platform::ado::likePrefix(folder);
        if (!type.empty()) sql += " and doc_type = '" + sqlQuote(type) + "'";
        return columnTable(conn_, sql + " order by doc_fldId, doc_title", {"doc_fldId", "doc_title", "doc_filename", "doc_type"});
    });
}

Variant cManager::getImageList(std::string_view site, std::string_view folderId, std::int16_t width, std::int16_t height) {
    return guarded("Error in function getImageList !", [&] {
        const std::string folder = lowTrim(folderId);
        std::string sql = "select img_fldId, img_title, img_filename, img_size, img_width, img_height from VORPIX_IMAGES "
                          "where img_site = '" + sqlQuote(lowTrim(site)) + "'";
        if (!folder.empty()) sql += " and img_fldId like " + platform::ado::likePrefix(folder);
        if (width >= 0) sql += " and img_width = " + std::to_string(width);
        if (height >= 0) sql += " and img_height = " + std::to_string(height);
        return columnTable(conn_, sql + " order by img_fldId, img_title",
                      {"img_fldId", "img_title", "img_filename", "img_size", "img_width", "img_height"});
    });
}

namespace {

std::string lookUp(const Variant& conn, const char* column, const char* table, const char* prefix,
                   std::string_view site, std::string_view filename) {
    Recordset rs;
    rs.Open(std::string("select ") + column + " from " + table + " where " + prefix + "_site = '" +
                sqlQuote(lowTrim(site)) + "' and " + prefix + "_filename = N'" + sqlQuote(lowTrim(filename)) + "'",
            conn);
    return rs.Eof() ? std::string() : vb::Trim(vb::TextOf(rs.Fields(column).Value()));
}

}  // namespace

std::string cManager::getDocTitle(std::string_view site, std::string_view filename) {
    return guarded("Error in function getDocTitle !", [&] { return lookUp(conn_, "doc_title", "VORPIX_DOCUMENTS", "doc", site, filename); });
}

std::string cManager::getDocType(std::string_view site, std::string_view filename) {
    return guarded("Error in function getDocType !", [&] { return lookUp(conn_, "doc_type", "VORPIX_DOCUMENTS", "doc", site, filename); });
}

std::string cManager::getImageTitle(std::string_view site, std::string_view filename) {
    return guarded("Error in function getImageTitle !", [&] { return lookUp(conn_, "img_title", "VORPIX_IMAGES", "img", site, filename); });
}

std::string cManager::encryptFilename(std::string_view filename, std::int16_t flag) {
    return guarded("Error in function encryptFilename !", [&] {
        std::string name = vb::Replace(vb::Replace(vb::Replace(filename, " ", "_"), "/", "_"), "\\", "_");
        auto dot = name.rfind('.');
        std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
        const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
        if (flag == 1) {
            stem = randomName();
        } else {
            std::string kept;
            forCharacters(stem, [&](char32_t code, std::string_view bytes) {
                kept += code >= 32 && code <= 255 && code != 35 && code != 127 ? std::string(bytes) : randomChar();
            });
            stem = kept;
        }
        std::string result = ext.empty() ? stem : stem + "." + ext;
        if (!result.empty() && result.find_first_not_of('.') == std::string::npos) result.assign(result.size(), '_');
        return result;
    });
}

std::string cManager::randomChar() {
    try {
        auto& engine = generator();
        if (std::uniform_int_distribution<int>(0, 1)(engine) == 0)
            return std::string(1, static_cast<char>('0' + std::uniform_int_distribution<int>(0, 9)(engine)));
        return std::string(1, static_cast<char>('a' + std::uniform_int_distribution<int>(0, 25)(engine)));
    } catch (...) {
        return "";
    }
}

std::string cManager::randomName() {
    try {
        const int length = std::uniform_int_distribution<int>(10, 20)(generator());
        std::string name;
        for (int i = 0; i < length; ++i) name += randomChar();
        return name;
    } catch (...) {
        return "";
    }
}

}  // namespace vorpix
