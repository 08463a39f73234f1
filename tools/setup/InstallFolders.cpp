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

#include "cms/core/GlobalAsa.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/fso/Confinement.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "tools/setup/FileSystem.h"

namespace tools::setup {

namespace fs = std::filesystem;
namespace ado = platform::ado;
using platform::vb::LCase;
using platform::vb::Trim;

namespace {

// A site or language code becomes a folder name: it must stay one plain name.
bool plainName(const std::string& name) { return platform::fso::isPlainName(name); }

// Files copied from the setup folder may be read-only there; the installation's own copies are
// the owner's to change. Files that were there before the run keep their rights.
void makeWritable(const WizardRunState& state, const fs::path& root) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && state.journal.madeByRun(it->path()))
            fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
}

// The codes of one column of a table, lower-cased; nullopt when the table cannot be read.
std::optional<std::vector<std::string>> codes(const std::shared_ptr<ado::Connection>& c, const char* table, const char* column) {
    try {
        std::vector<std::string> out;
        ado::Recordset rs;
        rs.Open(std::string("select ") + column + " from " + table, c);
        for (; !rs.Eof(); rs.MoveNext()) out.push_back(LCase(Trim(platform::vb::TextOf(rs[column].Value()))));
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
    for (auto it = fs::directory_iterator(variant(), ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (!it->is_directory(ec) || !error.empty() || state_.setupFailed) continue;
        FileSystem::createFolder(state_, install() / it->path().filename());
        if (!state_.setupFailed) error = FileSystem::copyContent(state_, it->path(), install() / it->path().filename());
    }
    if (ec && error.empty()) error = variant().string() + ": " + ec.message();
    // The demo's own templates, style sheets and documents over the variant's files.
    if (error.empty() && !state_.setupFailed) error = FileSystem::copyContent(state_, sources_.demoFolder, install());
    if (!error.empty() || state_.setupFailed) {
        state_.fail("could not create the Vorpix setup folders", error.empty() ? state_.failDetail : error);
        return;
    }
    for (const char* folder : {"vorpix", "wwwroot", "wwwroot/vorpix"}) FileSystem::createFolder(state_, install() / folder);
    if (state_.setupFailed) {
        state_.failMessage = "could not create the Vorpix directory structure";
        return;
    }
    std::string d3 = FileSystem::copyContent(state_, sources_.setupFolder / "common" / "vorpix", install() / "vorpix");
    std::string d4 =
        FileSystem::copyContent(state_, sources_.setupFolder / "common" / "wwwroot" / "vorpix", install() / "wwwroot" / "vorpix");
    if (!d3.empty() || !d4.empty()) {
        state_.fail("could not create the Vorpix setup folders", d3.empty() ? d4 : d3);
        return;
    }
    makeWritable(state_, install());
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
    auto copy = [&](const fs::path& from, const fs::path& to) {
        std::string e = FileSystem::copyContent(state_, from, in / to);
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
    for (auto it = fs::directory_iterator(variant() / "wwwroot", ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& entry = it->path();
        const std::string name = entry.filename().string();
        if (name == "images" || name == "myDocuments" || name == "myImages" || name == "stylesheets") continue;
        if (name == "javascript" && it->is_directory(ec)) {
            create("wwwroot/javascript");
            std::error_code inner;
            for (auto script = fs::directory_iterator(entry, inner); !inner && script != fs::directory_iterator(); script.increment(inner))
                if (script->path().filename() != "navigation.js")
                    copy(script->path(), fs::path("wwwroot/javascript") / script->path().filename());
            continue;
        }
        copy(entry, fs::path("wwwroot") / name);
    }
    if (ec) lastError = (variant() / "wwwroot").string() + ": " + ec.message();
    for (const char* f : {"wwwroot/images", "wwwroot/myDocuments", "wwwroot/myImages", "wwwroot/stylesheets"}) create(f);
    createSiteLanguageFolders("wwwroot/images", 2);
    createSiteLanguageFolders("wwwroot/myDocuments", 2);
    createSiteLanguageFolders("wwwroot/myImages", 2);
    createSiteLanguageFolders("wwwroot/stylesheets", 0);
    if (state_.setupFailed || !lastError.empty()) {
        state_.fail("could not copy the Vorpix directory structure", lastError.empty() ? state_.failDetail : lastError);
        return;
    }
    makeWritable(state_, in);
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
    // A new site's start templates and style sheets, so its home page has what its rows name.
    std::vector<fs::path> extras;
    const fs::path common = sources_.setupFolder / "common";
    if (folder.find("stylesheets") != std::string::npos) extras = {variant() / "wwwroot" / "admin.css", common / "stylesheets" / "site.css"};
    else if (folder == "baseTemplates") extras = {common / "templates" / "site.html"};
    else if (folder == "contentTemplates") extras = {common / "templates" / "page.html"};
    auto twoLevels = [&](const std::vector<std::string>& outer, const std::vector<std::string>& inner, bool withExtra) {
        for (const auto& o : outer) {
            FileSystem::createFolder(state_, base / o);
            for (const auto& i : inner) {
                FileSystem::createFolder(state_, base / o / i);
                if (!withExtra) continue;
                for (const fs::path& extra : extras) {
                    if (state_.setupFailed) break;
                    if (std::string error = FileSystem::copyContent(state_, extra, base / o / i / extra.filename()); !error.empty()) {
                        state_.setupFailed = true;
                        state_.failDetail = error;
                    }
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

// A placeholder of the start-up file, the setting whose value it is and that value.
struct Placeholder {
    const char* text;
    const char* key;
    std::string value;
};

// Every placeholder replaced by its value in one pass over the template, so that a value holding
// a placeholder's text is written as it is and not filled in again.
std::string fillPlaceholders(std::string_view text, const std::vector<Placeholder>& values) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const Placeholder* found = nullptr;
        if (text[at] == '[')
            for (const auto& p : values)
                if (text.compare(at, std::strlen(p.text), p.text) == 0) found = &p;
        if (!found) {
            out.push_back(text[at++]);
            continue;
        }
        out += found->value;
        at += std::strlen(found->text);
    }
    return out;
}

// The first setting of the filled-in file that every reader of the file does not read back as
// written; empty when all do.
std::string notReadBack(std::string_view templateText, const std::string& filled, const std::vector<Placeholder>& values) {
    for (auto scope : {vorpix::StartupScope::WholeFile, vorpix::StartupScope::ApplicationOnStart}) {
        const auto settings = vorpix::parseGlobalAsa(filled, scope);
        for (const auto& p : values)
            if (templateText.find(p.text) != std::string_view::npos &&
                platform::vb::TextOf(vorpix::startupValue(settings, p.key)) != p.value)
                return p.key;
    }
    return {};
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
    const std::string templateText = buffer.str();
    const std::vector<Placeholder> values = {
        {"[vorpix_installdir]", "vorpix_install_path", state_.installDir + "/"},
        {"[db_dsn]", "vorpix_odbc", connectionText()},
        {"[db_login]", "vorpix_odbc_user", state_.dbLogin},
        {"[db_pw]", "vorpix_odbc_password", state_.dbPassword},
        {"[vorpix_frames]", "vorpix_frames", choice_.frameless ? "false" : "true"},
    };
    const std::string text = fillPlaceholders(templateText, values) + "\r\n";
    // A value the file cannot hold as written would leave an installation whose host cannot read
    // its own settings: the window refuses such values, and this check stands behind it.
    if (std::string key = notReadBack(templateText, text, values); !key.empty()) {
        state_.fail("could not update the global.asa file", "the value of " + key + " does not read back as written");
        return;
    }
    fs::path temp = target;
    temp += ".new";
    std::string error = FileSystem::removePath(state_, temp);
    if (error.empty()) error = FileSystem::removePath(state_, target);
    if (error.empty()) error = writePrivate(target, text);
    if (error.empty()) error = FileSystem::removePath(state_, templ);
    if (!error.empty()) state_.fail("could not update the global.asa file", error);
}

}  // namespace tools::setup
