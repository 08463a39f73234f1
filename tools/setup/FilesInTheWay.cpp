// FilesInTheWay.cpp - what the installation would write over in a folder it did not make.
#include "tools/setup/InstallRun.h"

#include <algorithm>
#include <system_error>

#include "cms/core/ComponentsRecord.h"

namespace tools::setup {

namespace fs = std::filesystem;

namespace {

// Collects, below `folder`, what copying `from` to `to` (a path relative to `folder`) would write
// over: a file where a file is copied, anything that is no folder where a folder is copied, and a
// folder where a file is copied.
void collect(const fs::path& folder, const fs::path& from, const fs::path& to, std::vector<std::string>& out) {
    std::error_code ec;
    const fs::file_status there = fs::symlink_status(folder / to, ec);
    if (!fs::exists(there)) return;  // nothing stands there, nor below it
    if (!fs::is_directory(from, ec)) {
        out.push_back(to.generic_string());
        return;
    }
    if (!fs::is_directory(there)) {
        out.push_back(to.generic_string());
        return;
    }
    for (auto it = fs::directory_iterator(from, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        collect(folder, it->path(), to / it->path().filename(), out);
}

}  // namespace

std::string inTheWayText(const fs::path& folder, const std::vector<std::string>& files) {
    // A long list is cut short: the first few say what the folder is.
    constexpr std::size_t kNamed = 10;
    std::string names;
    for (std::size_t i = 0; i < files.size() && i < kNamed; ++i) names += (i ? ", " : "") + files[i];
    if (files.size() > kNamed) names += " and " + std::to_string(files.size() - kNamed) + " more";
    return folder.string() + " holds files of yours that the installation would replace (" + names +
           "): move them away, or choose another folder";
}

std::vector<std::string> InstallRun::filesInTheWay() const {
    std::vector<std::string> out;
    const fs::path in = install();
    std::error_code ec;
    if (in.empty() || !fs::is_directory(in, ec) || FileSystem::safeToReplace(in)) return out;
    const fs::path common = sources_.setupFolder / "common";
    if (choice_.demoSite) {
        for (auto it = fs::directory_iterator(variant(), ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            if (it->is_directory(ec)) collect(in, it->path(), it->path().filename(), out);
        for (auto it = fs::directory_iterator(sources_.demoFolder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            collect(in, it->path(), it->path().filename(), out);
    } else {
        collect(in, variant() / "sources", "sources", out);
        for (auto it = fs::directory_iterator(variant() / "wwwroot", ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name == "images" || name == "myDocuments" || name == "myImages" || name == "stylesheets") continue;
            if (name == "javascript" && it->is_directory(ec)) {
                std::error_code inner;
                for (auto script = fs::directory_iterator(it->path(), inner); !inner && script != fs::directory_iterator();
                     script.increment(inner))
                    if (script->path().filename() != "navigation.js")
                        collect(in, script->path(), fs::path("wwwroot/javascript") / script->path().filename(), out);
                continue;
            }
            collect(in, it->path(), fs::path("wwwroot") / name, out);
        }
    }
    collect(in, common / "vorpix", "vorpix", out);
    collect(in, common / "wwwroot" / "vorpix", fs::path("wwwroot") / "vorpix", out);
    // What the run writes without copying it: the start-up file, the database file, the record of
    // the server components.
    std::vector<fs::path> written{"global.asa", "global.asa.new", vorpix::kComponentsRecord};
    if (state_.engine == platform::ado::Engine::SQLite)
        for (const fs::path& f : sqliteFiles(in / "vorpix.db")) written.push_back(f.filename());
    for (const fs::path& f : written)
        if (fs::exists(fs::symlink_status(in / f, ec))) out.push_back(f.generic_string());
    // A copy named twice (a file of the variant that the demo's own files replace) is one file.
    // The files at the top (the start-up file, the database) come first, as the shortest list
    // names them.
    auto depth = [](const std::string& p) { return std::count(p.begin(), p.end(), '/'); };
    std::sort(out.begin(), out.end(), [&](const std::string& a, const std::string& b) {
        return depth(a) != depth(b) ? depth(a) < depth(b) : a < b;
    });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace tools::setup
