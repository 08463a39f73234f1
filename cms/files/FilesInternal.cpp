// FilesInternal.cpp - path helpers of cms/files: normal forms, "below" tests and share folders.
#include "cms/files/FilesInternal.h"

#include <filesystem>

#include "platform/asp/Application.h"
#include "platform/com/NoCase.h"
#include "platform/fso/Confinement.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix::files {

namespace vb = platform::vb;
namespace fs = std::filesystem;

// Brings paths from callers into one comparable form and works out where they lie. normalized is
// the first step, lexical builds on it by resolving dots and refusing relative paths, and below
// and shareRoot compare or build folders in that form. An empty string stands for "no such folder"
// throughout, so callers must test for it before they append anything.
std::string normalized(std::string_view path) { return vb::Replace(vb::Trim(path), "\\", "/"); }

std::string lowTrim(std::string_view text) { return vb::LCase(vb::Trim(text)); }

// "a/b.txt" gives "a/" and "b.txt". For "a/" both outputs are set although the answer is false;
// without any "/" they keep their old values.
bool splitPath(const std::string& path, std::string& folder, std::string& name) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return false;
    folder = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
    return !name.empty();
}

bool hasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

std::string lexical(std::string_view path, bool asFolder) {
    std::string p = normalized(path);
    if (p.empty() || p.front() != '/') return "";
    std::string text = fs::path(p).lexically_normal().generic_string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    // The loop above stops at one character, so the root "/" survives it and does not become "//"
    // here.
    if (asFolder && text.back() != '/') text.push_back('/');
    return text;
}

std::optional<std::string> below(std::string_view path, std::string_view root) {
    // Both sides are compared with their final "/", which keeps "/site2/" from counting as below
    // "/site/".
    std::string p = lexical(path, true), r = lexical(root, true);
    if (p.empty() || r.empty() || p.size() < r.size()) return std::nullopt;
    if (!platform::com::iequals(std::string_view(p).substr(0, r.size()), r)) return std::nullopt;
    std::string rest = p.substr(r.size());
    if (!rest.empty()) rest.pop_back();  // the folder form's final "/"
    return rest;
}

bool plainName(std::string_view name) { return platform::fso::isPlainName(name); }

std::string shareRoot(const platform::asp::Application& application, std::string_view server, std::string_view share) {
    if (!plainName(server) || !plainName(share)) return "";
    std::string pattern = vb::Trim(vb::TextOf(application.Value("vorpix_loadBalancing_shareRoot")));
    if (pattern.empty()) pattern = "/net/{server}/{share}/";
    pattern = normalized(pattern);
    // The default above guarantees a first character to look at. With the installation in
    // "/srv/www/" and the server B, "../{server}/" becomes "/srv/B/". If no installation folder is
    // set, the pattern stays relative and lexical turns it into "".
    if (pattern.front() != '/') pattern = installFolder(application) + pattern;
    std::string root = lexical(vb::Replace(vb::Replace(pattern, "{server}", server), "{share}", share), true);
    // A mount reached through a link is worked on under its real path, which is what the confined
    // file system objects compare with.
    std::error_code ec;
    // The error code form does not throw for a share that is not mounted; the lexical path is then
    // returned as it is.
    fs::path real = fs::canonical(fs::path(root), ec);
    return ec || root.empty() ? root : lexical(real.generic_string(), true);
}

std::string installFolder(const platform::asp::Application& application) {
    return lexical(vb::TextOf(application.Value("vorpix_install_path")), true);
}

}  // namespace vorpix::files
