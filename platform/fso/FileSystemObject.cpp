// FileSystemObject.cpp - name resolution, confinement and the file operations.
#include "platform/fso/FileSystemObject.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include "platform/fso/Confinement.h"
#include "platform/fso/FsoInternal.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Utf8.h"

namespace platform::fso {

namespace fs = std::filesystem;

namespace {

// Runs file and folder operations on paths written with either slash, optionally confined to a
// root folder. Operations pass their path through resolve, which makes it whole, matches it to the
// names on disk and refuses what lies outside the root; expand adds wildcards in the last segment
// on top of that. Existence checks and opens for reading first try a shorter look and fall back to
// resolve when it gives no answer. Checks report failure through internal::fail, and the code
// after them counts on it not returning. The root handle is opened once, in the constructor, and
// its real path is found on first need.
std::string withSlashes(std::string_view path) {
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

// The path as written made whole from `base` (the working folder when null) and lexically
// normal; nothing is looked up.
// Whether `parts` ("a/b/c") has no empty, "." or ".." part: a text making a path lexically normal
// as it stands.
bool plainParts(std::string_view parts) {
    for (std::size_t from = 0;;) {
        const std::size_t slash = parts.find('/', from);
        const std::string_view part = parts.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from);
        // An empty part comes from a doubled, leading or closing slash: "a//b", "/a" and "a/" are
        // refused here, and so is an empty text.
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) return true;
        from = slash + 1;
    }
}

}  // namespace

// An absolute path written plainly is already whole and normal (the usual case: a folder setting
// joined with a name).
bool isPlainAbsolute(std::string_view text) { return text.size() > 1 && text.front() == '/' && plainParts(text.substr(1)); }

namespace {

fs::path madeWhole(std::string_view path, const fs::path* base) {
    std::string text = withSlashes(path);
    if (isPlainAbsolute(text)) return fs::path(std::move(text));
    fs::path p(std::move(text));
    // With a base the result does not depend on the working folder, which is asked for only when a
    // relative path comes without one.
    if (p.is_relative()) p = (base ? *base : fs::current_path()) / p;
    return p.lexically_normal();
}

// The part of `path` beneath `root` (absolute and lexically normal), when `path` is absolute and
// already lexically normal (no empty, "." or ".." part, no closing slash): what making it whole
// and relative gives, without taking either path apart. nullopt for any other path.
std::optional<std::string> plainBeneath(std::string_view path, std::string_view root) {
    while (root.size() > 1 && root.back() == '/') root.remove_suffix(1);
    // The size test asks for a slash and at least one character after the root. The slash test
    // then keeps a mere name prefix out: for root "/data", "/data/x" passes but "/database" has
    // 'b' where the slash must be.
    if (root.empty() || root.front() != '/' || root == "/" || !path.starts_with(root) || path.size() < root.size() + 2 ||
        path[root.size()] != '/')
        return std::nullopt;
    const std::string_view rest = path.substr(root.size() + 1);
    if (!plainParts(rest)) return std::nullopt;
    return std::string(rest);
}

// Where the kernel has no look beneath a folder (before 5.6, or under an emulator): the same look
// a part at a time, none followed if it is a link, so that no step can leave the root; a link, a
// "." or ".." part, or anything missing is left to the long way (nullopt).
std::optional<bool> fileStepBeneath(int root, std::string_view relative) {
    // The folder reached so far. The root descriptor belongs to the caller and is not closed here;
    // one opened on the way down is closed as soon as its child has been tried.
    int at = root;
    std::optional<bool> regular;
    for (std::size_t from = 0;;) {
        const std::size_t slash = relative.find('/', from);
        const bool last = slash == std::string_view::npos;
        const std::string part(relative.substr(from, last ? std::string_view::npos : slash - from));
        if (part.empty() || part == "." || part == "..") break;
        // O_PATH with O_NOFOLLOW opens a link itself instead of failing, which lets the fstat
        // below see that it is one and stop.
        const int next = ::openat(at, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (at != root) ::close(at);
        // Back to the root value, so that a break from here on does not close the same descriptor
        // a second time after the loop.
        at = root;
        if (next < 0) break;
        struct stat info {};
        const bool known = ::fstat(next, &info) == 0 && !S_ISLNK(info.st_mode);
        // A part that is not the last must be a folder to be stepped through; the last may be of
        // another kind, and its kind is the answer.
        if (!known || (!last && !S_ISDIR(info.st_mode))) {
            ::close(next);
            break;
        }
        if (last) {
            ::close(next);
            regular = S_ISREG(info.st_mode);
            break;
        }
        at = next;
        from = slash + 1;
    }
    // Reached with an open folder only when a part is refused before its open, as ".." in "a/../b"
    // while "a" is still held.
    if (at != root) ::close(at);
    return regular;
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool hasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// "*" and "?" over characters, without regard to case; "*.*" matches every name.
bool globMatch(std::string_view name, std::string_view pattern) {
    if (pattern == "*.*") pattern = "*";
    // Decoded first, so that "?" stands for one character and not for one byte of a longer UTF-8
    // sequence.
    auto n = vb::utf8::decode(name), p = vb::utf8::decode(pattern);
    for (auto& c : n) c = vb::foldCase(c);
    for (auto& c : p) c = vb::foldCase(c);
    // `star` is the place of the latest "*" in the pattern, npos before there is one; `mark` is
    // where in the name the text after that "*" is currently tried.
    std::size_t i = 0, j = 0, star = std::string::npos, mark = 0;
    while (i < n.size()) {
        if (j < p.size() && (p[j] == U'?' || p[j] == n[i])) {
            ++i, ++j;
        } else if (j < p.size() && p[j] == U'*') {
            star = j++, mark = i;
        } else if (star != std::string::npos) {
            // Mismatch after a "*": let it take one more character and try again. For "abcb" with
            // "*b", the first "b" matches but leaves "cb" over, so the search returns here until
            // the last "b" ends both texts. Going back to the latest "*" is enough; earlier ones
            // need no retry.
            j = star + 1, i = ++mark;
        } else {
            return false;
        }
    }
    while (j < p.size() && p[j] == U'*') ++j;
    // The name is used up; it matches only if nothing but closing "*" was left of the pattern.
    return j == p.size();
}

bool isDirectory(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

bool isFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool present(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

// Judged by the owner's write bit alone, whoever runs the program: mode 0444 is read-only, 0644 is
// not. A status that cannot be read counts as not read-only, which leaves the error to the
// operation that follows.
bool readOnly(const fs::path& p) {
    std::error_code ec;
    auto perms = fs::status(p, ec).permissions();
    return !ec && (perms & fs::perms::owner_write) == fs::perms::none;
}

// The parent must be an existing folder, else 76.
void requireParent(const fs::path& p) {
    if (!isDirectory(p.parent_path())) internal::fail(internal::kPathNotFound);
}

std::vector<fs::path> sortedEntries(const fs::path& folder) {
    std::vector<fs::path> entries;
    std::error_code ec;
    // A folder that cannot be opened sets the error code and gives an empty list, not a failure.
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        entries.push_back(it->path());
    // The file system lists entries in no set order; sorting gives listings and wildcard
    // operations a steady one.
    std::sort(entries.begin(), entries.end(), [](const fs::path& a, const fs::path& b) {
        return vb::StrComp(a.filename().string(), b.filename().string(), vb::CompareMode::Text) < 0;
    });
    return entries;
}

}  // namespace

// ---- File and Folder ----

std::string File::Name() const { return FileSystemObject::GetFileName(path_); }
std::string File::ParentFolder() const { return FileSystemObject::GetParentFolderName(path_); }
std::string Folder::Name() const { return FileSystemObject::GetFileName(path_); }
std::string Folder::ParentFolder() const { return FileSystemObject::GetParentFolderName(path_); }

std::vector<File> Folder::Files() const {
    std::vector<File> files;
    for (auto& entry : sortedEntries(path_)) {
        // isFile follows links, so a link to a regular file is listed too; under a root it must
        // also lead to a place inside.
        if (!isFile(entry) || (fso_->root_ && !fso_->insideRoot(entry))) continue;
        files.push_back(fso_->fileAt(entry));
    }
    return files;
}

std::vector<Folder> Folder::SubFolders() const {
    std::vector<Folder> folders;
    for (auto& entry : sortedEntries(path_)) {
        if (!isDirectory(entry) || (fso_->root_ && !fso_->insideRoot(entry))) continue;
        folders.push_back(fso_->folderAt(entry));
    }
    return folders;
}

// ---- resolution and confinement ----

// The root: held open where it opens (a look beneath the handle needs no path), and its path with
// every link resolved, found when first needed, as the long way and the paths made from the root
// need it but a look beneath the handle does not.
struct FileSystemObject::Root {
    // Stays -1 when the root could not be opened; fileBeneathRoot then gives no answer and paths
    // are resolved the long way.
    int fd = -1;
    fs::path written;  // absolute and lexically normal, as given
    ~Root() {
        if (fd >= 0) ::close(fd);
    }
    const fs::path& real() const {
        // Threads may ask at the same time: one does the look, the others wait for it, and the
        // stored path does not change afterwards.
        std::call_once(found_, [this] { real_ = findReal(); });
        return real_;
    }

private:
    fs::path findReal() const {
        // The open handle is asked first because it names the folder that was opened, even if that
        // has been renamed since.
        if (fd >= 0)
            if (auto named = internal::pathOfDescriptor(fd)) return named->lexically_normal();
        if (auto real = existingRealPath(written)) return real->lexically_normal();  // an existing root in one look
        std::error_code ec;
        // For a root that does not exist yet: the part that exists is resolved and the rest kept
        // as written.
        fs::path canonical = fs::weakly_canonical(written, ec);
        return (ec ? written : canonical).lexically_normal();
    }
    mutable std::once_flag found_;
    mutable fs::path real_;
};

FileSystemObject::FileSystemObject(const fs::path& root) {
    // An empty root means no confinement: root_ stays null, and the checks that test it let paths
    // through.
    if (root.empty()) return;
    auto made = std::make_shared<Root>();
    if (isPlainAbsolute(root.native())) {
        made->written = root;  // already whole and normal, as a folder setting usually is
    } else {
        std::error_code ec;
        fs::path absolute = fs::absolute(root, ec);
        made->written = (ec ? root : absolute).lexically_normal();
    }
    // O_DIRECTORY makes the open fail for anything but a folder. Failure is not reported here, so
    // an object can be built for a root that is yet to be made; the handle is not tried again
    // later.
    made->fd = ::open(made->written.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    root_ = std::move(made);
}

bool FileSystemObject::insideRoot(const fs::path& resolved) const {
    if (!root_) return true;
    // Both sides are compared with links resolved, since a link below the root may point
    // elsewhere. A path whose real place cannot be found counts as outside.
    auto real = realPath(resolved);
    return real && isWithin(*real, root_->real());
}

fs::path FileSystemObject::lexicalPath(std::string_view path) const {
    if (path.empty()) internal::fail(internal::kPathNotFound);
    // Relative names start at the root's real place: with "/data", "a/b" becomes "/data/a/b",
    // while "../x" becomes "/x" and is refused below.
    fs::path p = madeWhole(path, root_ ? &root_->real() : nullptr);
    // Refuse what leaves the root on its face before looking at any folder outside it.
    if (root_ && !isWithin(p, root_->real())) internal::fail(internal::kPermissionDenied);
    return p;
}

fs::path FileSystemObject::resolve(std::string_view path, fs::file_type* seen) const {
    // Set before anything else, so that callers can tell "not looked at" from a real type. Only
    // the single look below fills it in; after the segment walk it is still none.
    if (seen) *seen = fs::file_type::none;
    fs::path p = lexicalPath(path);

    // Segment by segment: the exact name when it exists, else a name equal without regard to case.
    // A whole path that exists as written has every segment exact, so one look answers for all.
    std::error_code whole;
    // symlink_status sees the link itself, so a link with a missing target still counts as found.
    // A path with a closing slash has no file name and takes the walk, which drops the empty part:
    // "/a/b/" comes out as "/a/b".
    const fs::file_type type = p.has_filename() ? fs::symlink_status(p, whole).type() : fs::file_type::not_found;
    if (type != fs::file_type::not_found && !whole) {
        // lexicalPath compared text only; this check follows links and catches one that leads out
        // of the root.
        if (root_ && !insideRoot(p)) internal::fail(internal::kPermissionDenied);
        if (seen) *seen = type;
        return p;
    }
    fs::path out = p.root_path();
    bool found = true;
    for (auto& part : p.relative_path()) {
        if (part.empty()) continue;
        // Below a missing segment there is nothing to match, so the rest is added as written.
        // Operations that make new files depend on getting such a path back.
        if (!found) {
            out /= part;
            continue;
        }
        // The exact name goes first, so where "Log" and "log" both exist each can still be
        // reached. Asked for "/data/reports/new.txt" with only an empty "/data/Reports" on disk,
        // the walk gives "/data/Reports/new.txt".
        fs::path exact = out / part;
        std::error_code ec;
        if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found && !ec) {
            out = exact;
            continue;
        }
        const fs::path match = names_->find(out, part);
        if (match.empty()) {
            found = false;
            out = exact;
        } else {
            out = match;
        }
    }
    // Checked on the finished path, because matching may have put in a name that is a link.
    if (root_ && !insideRoot(out)) internal::fail(internal::kPermissionDenied);
    return out;
}

std::vector<fs::path> FileSystemObject::expand(std::string_view pattern, bool folders) const {
    std::string text = withSlashes(pattern);
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    std::size_t slash = text.rfind('/');
    std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    std::vector<fs::path> found;
    if (!hasWildcard(name)) {
        // Without wildcards a missing entry, or one of the wrong kind, gives an empty list, and
        // the caller picks the error to report.
        fs::path p = resolve(text);
        if (folders ? isDirectory(p) : isFile(p)) found.push_back(p);
        return found;
    }
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : text.substr(0, slash));
    fs::path folder = resolve(dir);
    if (!isDirectory(folder)) internal::fail(internal::kPathNotFound);
    for (auto& entry : sortedEntries(folder)) {
        if (!(folders ? isDirectory(entry) : isFile(entry))) continue;
        if (!globMatch(entry.filename().string(), name)) continue;
        // The folder was checked, but an entry in it may be a link leading out of the root; such
        // an entry is passed over, not refused.
        if (root_ && !insideRoot(entry)) continue;
        found.push_back(entry);
    }
    return found;
}

File FileSystemObject::fileAt(const fs::path& p) const {
    File f;
    f.path_ = p.generic_string();
    // statx is used because plain stat has no creation time. With no flags given it follows links,
    // so a link shows its target's size and times.
    struct statx stx {};
    if (::statx(AT_FDCWD, p.c_str(), 0, STATX_SIZE | STATX_MTIME | STATX_ATIME | STATX_BTIME, &stx) != 0)
        internal::fail(internal::kPermissionDenied);
    f.size_ = stx.stx_size;
    f.modified_ = internal::serialOf(stx.stx_mtime.tv_sec);
    f.accessed_ = internal::serialOf(stx.stx_atime.tv_sec);
    // Not every file system records a creation time; the mask bit tells whether the field was
    // filled, and the modification time stands in if not.
    f.created_ = (stx.stx_mask & STATX_BTIME) ? internal::serialOf(stx.stx_btime.tv_sec) : f.modified_;
    return f;
}

Folder FileSystemObject::folderAt(const fs::path& p) const {
    // Goes through fileAt for the times and for its error when the folder cannot be looked at.
    File info = fileAt(p);
    Folder f;
    // A plain pointer, used when Files and SubFolders list the contents, so this object must
    // outlive the Folder.
    f.fso_ = this;
    f.path_ = p.generic_string();
    f.created_ = info.DateCreated();
    f.modified_ = info.DateLastModified();
    return f;
}

// ---- operations ----

std::optional<bool> FileSystemObject::fileBeneathRoot(std::string_view path) const {
    // No value means "no answer", not "no file": the caller must then resolve the path in full.
    if (!root_ || root_->fd < 0) return std::nullopt;
    std::string relative;
    if (auto plain = plainBeneath(withSlashes(path), root_->written.native())) {
        relative = std::move(*plain);
    } else {
        const fs::path p = madeWhole(path, &root_->written);
        if (!isWithin(p, root_->written)) return std::nullopt;
        // The root itself gives ".", which opens as a folder and so answers false.
        relative = p.lexically_relative(root_->written).native();
    }
    // The kernel refuses any step that leaves the root (".." above it, a link out of it, any
    // absolute link); what it refuses or does not find is left to the long way.
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    int fd = static_cast<int>(::syscall(SYS_openat2, root_->fd, relative.c_str(), &how, sizeof how));
    // ENOSYS means the call itself is lacking, so the walk by parts takes over. Other errors say
    // something about this path and go to the long way.
    if (fd < 0 && errno == ENOSYS) return fileStepBeneath(root_->fd, relative);
    // A name not found here may still exist in another letter case, which resolve can find.
    if (fd < 0) return std::nullopt;
    struct stat info {};
    const bool known = ::fstat(fd, &info) == 0;
    ::close(fd);
    if (!known) return std::nullopt;
    return S_ISREG(info.st_mode);
}

bool FileSystemObject::FileExists(std::string_view path) const {
    if (path.empty()) return false;
    if (auto beneath = fileBeneathRoot(path)) return *beneath;
    // A plain file or folder found as written needs no second look; a link is followed.
    fs::file_type seen;
    // Under a root, a path that leads outside it fails with permission denied here instead of
    // answering false.
    fs::path p = resolve(path, &seen);
    if (seen == fs::file_type::regular || seen == fs::file_type::directory) return seen == fs::file_type::regular;
    return isFile(p);
}

bool FileSystemObject::FolderExists(std::string_view path) const {
    if (path.empty()) return false;
    return isDirectory(resolve(path));
}

std::string FileSystemObject::CreateFolder(std::string_view path) const {
    fs::path p = resolve(path);
    // Asked first because create_directory reports no error for a folder that already exists.
    if (present(p)) internal::fail(internal::kFileAlreadyExists);
    // Only one level is made: "a/b/c" needs "a/b" to be there.
    requireParent(p);
    std::error_code ec;
    fs::create_directory(p, ec);
    if (ec) internal::failSystem(ec.value(), internal::kPermissionDenied);
    return p.generic_string();
}

void FileSystemObject::DeleteFile(std::string_view pathOrPattern, bool force) const {
    auto targets = expand(pathOrPattern, false);
    if (targets.empty()) internal::fail(internal::kFileNotFound);
    for (auto& t : targets) {
        // Removing a file needs write permission on its folder, not on the file, so the system
        // would not stop this by itself. Targets go one by one: a refusal at the second match
        // leaves the first already deleted.
        if (!force && readOnly(t)) internal::fail(internal::kPermissionDenied);
        std::error_code ec;
        fs::remove(t, ec);
        if (ec) internal::failSystem(ec.value(), internal::kPermissionDenied);
    }
}

void FileSystemObject::DeleteFolder(std::string_view pathOrPattern, bool force) const {
    auto targets = expand(pathOrPattern, true);
    if (targets.empty()) internal::fail(internal::kPathNotFound);
    for (auto& t : targets) {
        // Only the folder's own write bit is looked at, not those of its contents.
        if (!force && readOnly(t)) internal::fail(internal::kPermissionDenied);
        std::error_code ec;
        fs::remove_all(t, ec);
        if (ec) internal::failSystem(ec.value(), internal::kPermissionDenied);
    }
}

std::vector<std::pair<fs::path, fs::path>> FileSystemObject::fileTransfers(std::string_view source,
                                                                          std::string_view destination) const {
    // Pairs every source with its target before the caller copies or moves anything, so a path
    // refused here leaves the disk untouched.
    auto sources = expand(source, false);
    if (sources.empty()) internal::fail(internal::kFileNotFound);
    std::string dest = withSlashes(destination);
    // The destination is a folder if it ends in a slash, if the source has wildcards, or if it
    // already is one. In the first two cases a missing folder is an error, not a new file name.
    bool intoFolder = (!dest.empty() && dest.back() == '/') || hasWildcard(GetFileName(source)) ||
                      isDirectory(resolve(dest));
    fs::path folder = intoFolder ? resolve(dest) : fs::path();
    if (intoFolder && !isDirectory(folder)) internal::fail(internal::kPathNotFound);
    std::vector<std::pair<fs::path, fs::path>> pairs;
    for (auto& src : sources) {
        // Resolved again with the file name added, so that "a.txt" meets an existing "A.txt" and
        // the caller's checks see it.
        fs::path target = intoFolder ? resolve((folder / src.filename()).string()) : resolve(dest);
        if (!intoFolder) requireParent(target);
        pairs.emplace_back(std::move(src), std::move(target));
    }
    return pairs;
}

void FileSystemObject::CopyFile(std::string_view source, std::string_view destination, bool overwrite) const {
    for (const auto& [src, target] : fileTransfers(source, destination)) {
        std::error_code ec;
        if (present(target)) {
            if (!overwrite) internal::fail(internal::kFileAlreadyExists);
            // equivalent catches a file copied onto itself, also through a link or another
            // spelling of the path.
            if (isDirectory(target) || readOnly(target) || fs::equivalent(src, target, ec))
                internal::fail(internal::kPermissionDenied);
        }
        // Overwriting is permitted to copy_file because the caller's choice was already applied
        // above.
        fs::copy_file(src, target, fs::copy_options::overwrite_existing, ec);
        if (ec) internal::failSystem(ec.value(), internal::kPermissionDenied);
    }
}

void FileSystemObject::MoveFile(std::string_view source, std::string_view destination) const {
    for (const auto& [src, target] : fileTransfers(source, destination)) {
        // rename replaces an existing file without a word, so the target is checked first.
        if (present(target)) internal::fail(internal::kFileAlreadyExists);
        std::error_code ec;
        fs::rename(src, target, ec);
        if (ec == std::errc::cross_device_link) {
            // Another file system: copy, then remove the original.
            ec.clear();
            fs::copy_file(src, target, ec);
            // The original goes only after a copy without error; a failed removal is reported
            // below like a failed copy.
            if (!ec) fs::remove(src, ec);
        }
        if (ec) internal::failSystem(ec.value(), internal::kPermissionDenied);
    }
}

void FileSystemObject::CopyFolder(std::string_view source, std::string_view destination, bool overwrite) const {
    auto sources = expand(source, true);
    if (sources.empty()) internal::fail(internal::kPathNotFound);
    std::string dest = withSlashes(destination);
    // Unlike for files, an existing folder without a closing slash is itself the target: copying
    // "a" to "b" fills "b", to "b/" it fills "b/a".
    bool intoFolder = (!dest.empty() && dest.back() == '/') || hasWildcard(GetFileName(source));
    for (auto& src : sources) {
        fs::path target = intoFolder ? resolve((resolve(dest) / src.filename()).string()) : resolve(dest);
        std::error_code ec;
        fs::path realSrc = fs::weakly_canonical(src, ec), realTarget = fs::weakly_canonical(target, ec);
        // A target inside its own source, or equal to it, would have the copy walk into what it is
        // making.
        if (isWithin(realTarget, realSrc)) internal::fail(internal::kPermissionDenied);
        // Depth first; each level made before its contents, links that lead outside left out.
        auto copyTree = [&](auto& self, const fs::path& from, const fs::path& to) -> void {
            // A target folder that exists is merged into whatever `overwrite` says; that choice
            // governs only the files.
            if (!present(to)) {
                requireParent(to);
                std::error_code e;
                fs::create_directory(to, e);
                if (e) internal::fail(internal::kPermissionDenied);
            } else if (!isDirectory(to)) {
                internal::fail(internal::kFileAlreadyExists);
            }
            for (auto& entry : sortedEntries(from)) {
                if (root_ && !insideRoot(entry)) continue;
                fs::path out = to / entry.filename();
                if (isDirectory(entry)) {
                    self(self, entry, out);
                } else if (isFile(entry)) {
                    if (present(out)) {
                        if (!overwrite) internal::fail(internal::kFileAlreadyExists);
                        if (isDirectory(out) || readOnly(out)) internal::fail(internal::kPermissionDenied);
                    }
                    std::error_code e;
                    fs::copy_file(entry, out, fs::copy_options::overwrite_existing, e);
                    if (e) internal::fail(internal::kPermissionDenied);
                }
            }
        };
        copyTree(copyTree, src, target);
    }
}

File FileSystemObject::GetFile(std::string_view path) const {
    fs::path p = resolve(path);
    // Tested before fileAt, which would report a missing file as permission denied.
    if (!isFile(p)) internal::fail(internal::kFileNotFound);
    return fileAt(p);
}

Folder FileSystemObject::GetFolder(std::string_view path) const {
    fs::path p = resolve(path);
    if (!isDirectory(p)) internal::fail(internal::kPathNotFound);
    return folderAt(p);
}

std::optional<TextStream> FileSystemObject::readAsWritten(std::string_view path, int codePage) const {
    // Unconfined, a file that opens as written needs no look before (its letter case is exact).
    if (root_ || path.empty()) return std::nullopt;
    // A plain absolute path (the usual case) is opened as its text, without taking it apart.
    std::string text = withSlashes(path);
    if (isPlainAbsolute(text)) return TextStream::tryReading(text.c_str(), codePage);
    // The temporary path lives until the call returns, so the pointer into it holds that long.
    return TextStream::tryReading(lexicalPath(path).c_str(), codePage);
}

TextStream FileSystemObject::OpenTextFile(std::string_view path, IOMode mode, bool create, int codePage) const {
    if (mode == IOMode::ForReading)
        if (auto s = readAsWritten(path, codePage)) return std::move(*s);
    fs::file_type seen;
    fs::path p = resolve(path, &seen);
    // With `seen` still none or a link, the checks below look at the disk themselves.
    const bool plainFile = seen == fs::file_type::regular;  // neither a folder nor missing, without another look
    if (!plainFile && isDirectory(p)) internal::fail(internal::kPermissionDenied);
    if (!plainFile && !present(p)) {
        // Comes before the test of `create`, so a missing folder is reported as such and not as a
        // missing file.
        requireParent(p);
        if (!create) internal::fail(internal::kFileNotFound);
        // Reading needs a file to open, so a missing one is first made by an append stream closed
        // at once.
        if (mode == IOMode::ForReading) {
            TextStream made = TextStream::forWriting(p, IOMode::ForAppending, codePage);
            made.Close();
        }
    }
    if (mode == IOMode::ForReading) return TextStream::forReading(p, codePage);
    return TextStream::forWriting(p, mode, codePage);
}

std::optional<TextStream> FileSystemObject::OpenTextFileIfExists(std::string_view path, int codePage) const {
    if (auto s = readAsWritten(path, codePage)) return s;
    if (!FileExists(path)) return std::nullopt;
    // A file that vanishes after the check above makes this fail instead of giving nothing.
    return OpenTextFile(path, IOMode::ForReading, false, codePage);
}

TextStream FileSystemObject::CreateTextFile(std::string_view path, bool overwrite, bool unicode) const {
    fs::path p = resolve(path);
    // A folder is refused even when overwriting is allowed.
    if (isDirectory(p)) internal::fail(internal::kPermissionDenied);
    if (present(p) && !overwrite) internal::fail(internal::kFileAlreadyExists);
    requireParent(p);
    return TextStream::forWriting(p, IOMode::ForWriting, unicode ? kUnicode : kSystemDefault);
}

// ---- path names ----

std::string FileSystemObject::BuildPath(std::string_view path, std::string_view name) {
    if (path.empty()) return std::string(name);
    if (name.empty()) return std::string(path);
    bool pathEnds = isSeparator(path.back()), nameStarts = isSeparator(name.front());
    // One of two meeting separators is dropped: "a/" and "/b" give "a/b".
    if (pathEnds && nameStarts) return std::string(path) + std::string(name.substr(1));
    if (pathEnds || nameStarts) return std::string(path) + std::string(name);
    // The joint follows the path's own style: "x\y" gets a backslash, while a mixed path or one
    // without separators gets "/".
    bool backslashes = path.find('\\') != std::string_view::npos && path.find('/') == std::string_view::npos;
    return std::string(path) + (backslashes ? "\\" : "/") + std::string(name);
}

std::string FileSystemObject::GetFileName(std::string_view path) {
    while (!path.empty() && isSeparator(path.back())) path.remove_suffix(1);
    // With closing separators gone, "a/b/" gives "b" and "/" gives an empty name.
    std::size_t sep = path.find_last_of("/\\");
    return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string FileSystemObject::GetBaseName(std::string_view path) {
    std::string name = GetFileName(path);
    std::size_t dot = name.rfind('.');
    // Cut at the last dot: "a.tar.gz" gives "a.tar", and ".profile" gives an empty base name.
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string FileSystemObject::GetExtensionName(std::string_view path) {
    std::string name = GetFileName(path);
    std::size_t dot = name.rfind('.');
    // Without the dot: "a.tar.gz" gives "gz", while "a" and "a." both give an empty text.
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string FileSystemObject::GetParentFolderName(std::string_view path) {
    while (path.size() > 1 && isSeparator(path.back())) path.remove_suffix(1);
    std::size_t sep = path.find_last_of("/\\");
    // A single segment such as "a", and "/" itself, have no parent.
    if (sep == std::string_view::npos || path.size() == 1) return "";
    std::string_view parent = path.substr(0, sep);
    while (parent.size() > 1 && isSeparator(parent.back())) parent.remove_suffix(1);
    // The only separator was the first character, so the parent is that separator as written: "/a"
    // gives "/".
    if (parent.empty()) return std::string(path.substr(0, 1));
    return std::string(parent);
}

}  // namespace platform::fso
