// PublicFiles.cpp - confined, case-blind lookup of public files.
#include "webhost/PublicFiles.h"

#include <system_error>

#include "platform/com/NoCase.h"
#include "platform/fso/Confinement.h"
#include "webhost/RequestTarget.h"

namespace webhost {

namespace fs = std::filesystem;
using platform::com::iequals;

// The length is tested first because size() - 4 would wrap around for a shorter name. ".asa" alone
// counts, "global.asax" does not.
bool isNeverServed(std::string_view fileName) {
    return fileName.size() >= 4 && iequals(fileName.substr(fileName.size() - 4), ".asa");
}

// Compares the paths as text without touching the disk, so both must be in resolved form. With
// root /srv/www, /srv/www/img/a.gif gives "/img/a.gif", and the root itself, relative ".", gives
// "/".
std::string realUrlPath(const fs::path& root, const fs::path& found) {
    std::string relative = found.lexically_relative(root).generic_string();
    if (relative == ".") relative.clear();
    return "/" + relative;
}

namespace {
// The entry of `dir` named `segment`, in its exact case or else the first match without regard
// to case in name order; empty when there is none.
fs::path childNamed(const fs::path& dir, const std::string& segment) {
    std::error_code ec;
    fs::path exact = dir / segment;
    // symlink_status looks at the entry itself, so a dangling link counts as present here and is
    // sorted out by the caller's canonical(). An exact hit saves reading the directory.
    if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found && !ec) return exact;
    fs::path best;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // Directory order is arbitrary, so the smallest name wins: with "Logo.gif" and "LOGO.gif"
        // present, "logo.gif" finds "LOGO.gif" each time.
        if (iequals(name, segment) && (best.empty() || name < best.filename().string())) best = it->path();
    }
    return best;
}
}  // namespace

PublicFile findPublicFile(const fs::path& root, std::string_view decodedPath) {
    PublicFile out;
    // A path without segments skips the loop and finds the root itself, as a directory.
    fs::path current = root;
    for (const auto& segment : pathSegments(decodedPath)) {
        if (segment == ".." || isNeverServed(segment)) {
            out.state = FileState::Refused;
            return out;
        }
        std::error_code ec;
        // Returns the default state, Missing: a path that goes on below a plain file, such as
        // a.gif/b, names nothing.
        if (!fs::is_directory(current, ec)) return out;
        fs::path next = childNamed(current, segment);
        if (next.empty()) return out;
        current = std::move(next);
    }
    std::error_code ec;
    fs::path resolved = fs::canonical(current, ec);
    if (ec) return out;  // a dangling link, or gone meanwhile
    // The segments were checked by the names asked for; a link may still lead out of the root or
    // to an .asa file under a harmless name, so the resolved path is checked again.
    if (!platform::fso::isWithin(resolved, root) || isNeverServed(resolved.filename().string())) {
        out.state = FileState::Refused;
        return out;
    }
    auto status = fs::status(resolved, ec);
    if (ec) return out;
    if (status.type() == fs::file_type::directory) out.directory = true;
    else if (status.type() != fs::file_type::regular) {
        out.state = FileState::Refused;
        return out;
    }
    out.state = FileState::Found;
    out.file = std::move(resolved);
    return out;
}

}  // namespace webhost
