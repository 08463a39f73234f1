// InstallFolders.cpp - the site's folder tree and its start-up file.
#include "tools/setup/InstallRun.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "tools/setup/FileSystem.h"

namespace tools::setup {

namespace fs = std::filesystem;
namespace ado = platform::ado;

namespace {

// A site or language code becomes a folder name: it must stay one plain name.
bool plainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// Files copied from the setup folder may be read-only there; the installation's own copies are
// the owner's to change.
void makeWritable(const fs::path& root) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec)) fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
}

// The codes of one column of a table, lower-cased; nullopt when the table cannot be read.
std::optional<std::vector<std::string>> codes(const std::shared_ptr<ado::Connection>& c, const char* table, const char* column) {
    try {
        std::vector<std::string> out;
        ado::Recordset rs;
        rs.Open(std::string("select ") + column + " from " + table, c);
        for (; !rs.Eof(); rs.MoveNext()) out.push_back(platform::vb::LCase(platform::vb::Trim(platform::vb::TextOf(rs[column].Value()))));
        rs.Close();
        return out;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

void InstallRun::copyDemoSite() {
    if (state_.setupFailed) return;
    std::error_code ec;
    if (!fs::is_directory(variant(), ec) || !fs::is_directory(sources_.demoFolder, ec)) {
        state_.fail("could not find the Vorpix setup folders");
        return;
    }
    std::string error;
    for (const auto& entry : fs::directory_iterator(variant(), ec)) {
        if (!entry.is_directory() || !error.empty() || state_.setupFailed) continue;
        FileSystem::createFolder(state_, install() / entry.path().filename());
        if (!state_.setupFailed) error = FileSystem::copyContent(entry.path(), install() / entry.path().filename());
    }
    // The demo's own templates, style sheets and documents over the variant's files.
    if (error.empty() && !state_.setupFailed) error = FileSystem::copyContent(sources_.demoFolder, install());
    if (!error.empty() || state_.setupFailed) {
        state_.fail("could not create the Vorpix setup folders", error.empty() ? state_.failDetail : error);
        return;
    }
    for (const char* folder : {"vorpix", "wwwroot", "wwwroot/vorpix"}) FileSystem::createFolder(state_, install() / folder);
    if (state_.setupFailed) {
        state_.failMessage = "could not create the Vorpix directory structure";
        return;
    }
    std::string d3 = FileSystem::copyContent(sources_.setupFolder / "common" / "vorpix", install() / "vorpix");
    std::string d4 = FileSystem::copyContent(sources_.setupFolder / "common" / "wwwroot" / "vorpix", install() / "wwwroot" / "vorpix");
    if (!d3.empty() || !d4.empty()) {
        state_.fail("could not create the Vorpix setup folders", d3.empty() ? d4 : d3);
        return;
    }
    makeWritable(install());
}

void InstallRun::createSiteFolders() {
    if (state_.setupFailed) return;
    std::error_code ec;
    if (!fs::is_directory(variant(), ec)) {
        state_.fail("could not find the Vorpix setup folders");
        return;
    }
    const fs::path in = install();
    const fs::path common = sources_.setupFolder / "common";
    std::string lastError;
    auto create = [&](const char* folder) { FileSystem::createFolder(state_, in / folder); };
    auto copy = [&](const fs::path& from, const char* to) {
        std::string e = FileSystem::copyContent(from, in / to);
        if (!e.empty()) lastError = e;
    };
    create("baseTemplates");
    createSiteLanguageFolders("baseTemplates", 0);
    create("contentTemplates");
    createSiteLanguageFolders("contentTemplates", 0);
    create("search");
    create("search/html");
    createSiteLanguageFolders("search/html", 1);
    create("vorpix");
    copy(common / "vorpix", "vorpix");
    create("sources");
    copy(variant() / "sources", "sources");
    create("wwwroot");
    create("wwwroot/vorpix");
    copy(common / "wwwroot" / "vorpix", "wwwroot/vorpix");
    // The variant's public files, less what a new site makes its own: its navigation script and the
    // image, document and style sheet folders, which start empty with one folder per site. Leaving
    // them out rather than deleting them afterwards means nothing already in the folder is lost.
    for (const auto& entry : fs::directory_iterator(variant() / "wwwroot", ec)) {
        const std::string name = entry.path().filename().string();
        if (name == "images" || name == "myDocuments" || name == "myImages" || name == "stylesheets") continue;
        if (name == "javascript" && entry.is_directory()) {
            create("wwwroot/javascript");
            for (const auto& script : fs::directory_iterator(entry.path(), ec))
                if (script.path().filename() != "navigation.js")
                    fs::copy(script.path(), in / "wwwroot/javascript" / script.path().filename(),
                             fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
            continue;
        }
        fs::copy(entry.path(), in / "wwwroot" / name, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        if (ec) lastError = entry.path().string() + ": " + ec.message();
    }
    for (const char* f : {"wwwroot/images", "wwwroot/myDocuments", "wwwroot/myImages", "wwwroot/stylesheets"}) create(f);
    createSiteLanguageFolders("wwwroot/images", 2);
    createSiteLanguageFolders("wwwroot/myDocuments", 2);
    createSiteLanguageFolders("wwwroot/myImages", 2);
    createSiteLanguageFolders("wwwroot/stylesheets", 0);
    if (state_.setupFailed || !lastError.empty()) {
        state_.fail("could not copy the Vorpix directory structure", lastError.empty() ? state_.failDetail : lastError);
        return;
    }
    makeWritable(in);
}

void InstallRun::createSiteLanguageFolders(const std::string& folder, int layout) {
    if (state_.setupFailed) return;
    auto c = std::make_shared<ado::Connection>();
    try {
        c->Open(connectionText(), state_.dbLogin, state_.dbPassword);
    } catch (const std::exception&) {
        state_.setupFailed = true;
        return;
    }
    auto sites = codes(c, "VORPIX_SITES", "site");
    auto langs = codes(c, "VORPIX_LANGUAGES", "lang");
    c->Close();
    if (!sites || !langs) {
        state_.setupFailed = true;
        state_.failDetail = "the sites and languages cannot be read";
        return;
    }
    for (const auto& list : {*sites, *langs})
        for (const auto& code : list)
            if (!plainName(code)) {
                state_.setupFailed = true;
                state_.failDetail = "the code \"" + code + "\" cannot name a folder";
                return;
            }
    const fs::path base = install() / folder;
    // A new site's start templates, so its home page has what its rows name.
    fs::path extra;
    if (folder.find("stylesheets") != std::string::npos) extra = variant() / "wwwroot" / "admin.css";
    else if (folder == "baseTemplates") extra = sources_.setupFolder / "common" / "templates" / "site.html";
    else if (folder == "contentTemplates") extra = sources_.setupFolder / "common" / "templates" / "page.html";
    std::error_code ec;
    auto twoLevels = [&](const std::vector<std::string>& outer, const std::vector<std::string>& inner, bool withExtra) {
        for (const auto& o : outer) {
            FileSystem::createFolder(state_, base / o);
            for (const auto& i : inner) {
                FileSystem::createFolder(state_, base / o / i);
                if (withExtra && !extra.empty() && !state_.setupFailed &&
                    !fs::copy_file(extra, base / o / i / extra.filename(), fs::copy_options::overwrite_existing, ec)) {
                    state_.setupFailed = true;
                    state_.failDetail = extra.string() + ": " + ec.message();
                }
            }
        }
    };
    switch (layout) {
    case 0: twoLevels(*sites, *langs, true); break;
    case 1: twoLevels(*langs, *sites, false); break;
    case 2:
        for (const auto& s : *sites) FileSystem::createFolder(state_, base / s);
        break;
    default: break;
    }
}

namespace {

std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
    for (std::string::size_type at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size())
        text.replace(at, what.size(), with);
    return text;
}

// Writes `text` to `path` through a new file readable by its owner only, then puts it in place,
// so the file never exists with wider rights or half written.
std::string writePrivate(const fs::path& path, const std::string& text) {
    fs::path temp = path;
    temp += ".new";
    ::unlink(temp.c_str());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return temp.string() + ": " + std::strerror(errno);
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            int err = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            return path.string() + ": " + std::strerror(err);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return path.string() + ": " + std::strerror(err);
    }
    return "";
}

}  // namespace

void InstallRun::configureGlobalAsa() {
    if (state_.setupFailed) return;
    // The template arrives with the site's public files; the filled-in file goes into the
    // installation folder, where the web host reads it and never serves it.
    const fs::path templ = install() / "wwwroot" / "global.asa";
    const fs::path target = install() / "global.asa";
    std::ifstream in(templ, std::ios::binary);
    if (!in) {
        state_.fail("could not update the global.asa file", templ.string() + " cannot be read");
        return;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    in.close();
    std::string text = buffer.str();
    const std::pair<const char*, std::string> values[] = {
        {"[vorpix_installdir]", state_.installDir + "/"},
        {"[db_dsn]", connectionText()},
        {"[db_login]", state_.dbLogin},
        {"[db_pw]", state_.dbPassword},
        {"[vorpix_frames]", choice_.frameless ? "false" : "true"},
    };
    for (const auto& [placeholder, value] : values) text = replaceAll(text, placeholder, value);
    std::string error = writePrivate(target, text + "\r\n");
    std::error_code ec;
    if (error.empty() && !fs::remove(templ, ec) && ec) error = templ.string() + ": " + ec.message();
    if (!error.empty()) state_.fail("could not update the global.asa file", error);
}

}  // namespace tools::setup
