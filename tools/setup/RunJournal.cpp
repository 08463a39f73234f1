// RunJournal.cpp - making way for an installation run and taking it back.
#include "tools/setup/RunJournal.h"

#include <unistd.h>

#include <system_error>

namespace tools::setup {

namespace fs = std::filesystem;

namespace {

bool inside(const fs::path& path, const fs::path& folder) {
    const fs::path p = path.lexically_normal(), f = folder.lexically_normal();
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi) {
        if (fi->empty()) continue;  // a trailing separator
        if (pi == p.end() || *pi != *fi) return false;
        ++pi;
    }
    return true;
}

// Moves `from` to `to`; across file systems by a copy and a removal.
std::error_code move(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec != std::errc::cross_device_link) return ec;
    ec.clear();
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (!ec) fs::remove_all(from, ec);
    return ec;
}

}  // namespace

void RunJournal::begin(const fs::path& installDir) {
    if (installDir_ == installDir) return;
    reset();
    installDir_ = installDir;
}

void RunJournal::reset() {
    installDir_.clear();
    keep_.clear();
    kept_ = 0;
    keepWhatStands_ = false;
    entries_.clear();
}

fs::path RunJournal::keepFolder(std::string& error) {
    if (!keep_.empty()) return keep_;
    const fs::path base = installDir_.empty() ? fs::temp_directory_path() : installDir_.parent_path();
    const std::string name = "." + (installDir_.empty() ? std::string("vorpix") : installDir_.filename().string()) +
                             ".setup-undo-" + std::to_string(::getpid());
    std::error_code ec;
    for (int n = 0; n < 100; ++n) {
        fs::path candidate = base / (name + "-" + std::to_string(n));
        if (fs::create_directory(candidate, ec)) {
            keep_ = candidate;
            return keep_;
        }
        if (ec) break;
    }
    error = base.string() + ": " + (ec ? ec.message() : "no folder to keep the replaced files in");
    return {};
}

bool RunJournal::madeByRun(const fs::path& path) const {
    for (const Entry& e : entries_)
        if (!e.made.empty() && inside(path, e.made)) return true;
    return false;
}

bool RunJournal::makeWay(const fs::path& path, std::string& error) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec && status.type() != fs::file_type::not_found) {
        error = path.string() + ": " + ec.message();
        return false;
    }
    ec.clear();  // a path not found is no error here
    const bool there = fs::exists(status);
    if (madeByRun(path)) {
        // The run's own: replaced without keeping it.
        if (there) fs::remove_all(path, ec);
        if (ec) error = path.string() + ": " + ec.message();
        return !ec;
    }
    Entry entry{path, {}, {}};
    if (there && keepWhatStands_ && inside(path, installDir_)) {
        error = path.string() + " was there before the installation and is not replaced";
        return false;
    }
    if (there) {
        const fs::path keep = keepFolder(error);
        if (keep.empty()) return false;
        entry.kept = keep / std::to_string(kept_++);
        if (std::error_code moved = move(path, entry.kept)) {
            error = path.string() + ": " + moved.message();
            return false;
        }
    }
    entries_.push_back(std::move(entry));
    return true;
}

void RunJournal::onUndo(std::function<std::string()> action) { entries_.push_back({{}, {}, std::move(action)}); }

std::string RunJournal::undo() {
    std::string failures;
    auto note = [&](const std::string& what) {
        if (!what.empty()) failures += (failures.empty() ? "" : "; ") + what;
    };
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->action) {
            note(it->action());
            continue;
        }
        std::error_code ec, gone;
        fs::remove_all(it->made, ec);
        // A path below something that is no folder never came to be.
        if (ec && fs::exists(fs::symlink_status(it->made, gone))) note(it->made.string() + ": " + ec.message());
        else if (!it->kept.empty())
            if (std::error_code back = move(it->kept, it->made)) note(it->made.string() + ": " + back.message());
    }
    if (!keep_.empty() && failures.empty()) {
        std::error_code ec;
        fs::remove_all(keep_, ec);
    }
    reset();
    return failures;
}

void RunJournal::commit() {
    if (!keep_.empty()) {
        std::error_code ec;
        fs::remove_all(keep_, ec);
    }
    reset();
}

}  // namespace tools::setup
