// TemplateFileMemo.h - what was made of a file, kept while the file stays as it was when read:
// a template's text as the template engine made it, or only that a check found the file.
//
// Every view loads the same few template files; opening, reading and decoding them and dropping
// the other browser family's blocks each time costs far more than one look at the file. An entry
// is the text after that work and its marker index, per path, code page and browser family. It
// serves a load only while one look at the path shows the identity the file had when it was read
// (device, inode, size, modification and change times to the nanosecond), so an edited file or
// one replaced by a rename is read again at its next load. A read is kept only when the file
// showed the same identity before and after it, and when its times lie at least `settle` before
// the read began: a file system stamps times by a coarse clock, and a write in the same tick as
// the one read could otherwise leave every part of the identity as it was.
//
// A view also asks whether the documents its links name are there, each through a check confined
// to the documents folder (a few system calls a document). `found` keeps a yes the same way, per
// path and per folder it was confined to: while the file stays as it was, one look answers. A no
// is never kept (the check runs each time), nor is a yes for a file that has not settled. What
// the yes decides is only how a link is written; serving the document checks the file itself.
//
// A public view (one that keeps its reads, platform/asp/ObjectContext.h) takes a look another
// view made at the file after it began as its own: the file was so during this view, as its own
// look could have found it; views side by side then share one look instead of each walking the
// path (on a busy host their processors fight over the path's entries in the kernel). A change
// made before a view began is always seen by it.
//
// Only plain absolute paths are kept (FileSystemObject.h: the file a look at such a path finds is
// the file an unconfined read opens). Any other path, a missing file, one that is not a regular
// file or a look that fails reads the file as before.
//
// Bounded in entries and in the bytes of the kept texts (an index holds one small record a
// marker): the oldest entry not used since it was last passed over goes first, and a text larger
// than a quarter of the bytes is never kept. Safe for many threads: an entry is never changed
// once kept (but for when it was last looked at), and a load copies it out.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "cms/core/TemplateMarkup.h"
#include "platform/fso/FileIdentity.h"

namespace vorpix {

class TemplateFileMemo {
public:
    // `settle` in nanoseconds; a negative one keeps a file however recent its times.
    TemplateFileMemo(std::size_t maxEntries, std::size_t maxBytes, std::int64_t settle);

    // The memo of the template engine's loads.
    static TemplateFileMemo& shared();
    // The memo of the documents the links of a view name.
    static TemplateFileMemo& documents();

    // What find saw: a hit (text and index filled in), or what keep needs to know of the file.
    class Look {
    public:
        bool hit() const { return hit_; }

    private:
        friend class TemplateFileMemo;
        bool hit_ = false;
        std::string key_;  // code page, family and path; empty: the read may not be kept
        std::string path_;
        std::optional<platform::fso::FileIdentity> before_;
        std::int64_t began_ = 0;     // on the file system's clock
        std::int64_t lookedAt_ = 0;  // when the look at the file began, on the steady clock
    };

    // A hit copies the kept text and index into `text` and `index`; otherwise they are untouched.
    Look find(std::string_view path, int codePage, bool nsFamily, std::string& text, markup::MarkerIndex& index);
    // After the file was read as find left it to be: keeps the text and its index when the file is
    // as it was before the read and has settled. Never raises.
    void keep(const Look& look, const std::string& text, const markup::MarkerIndex& index) noexcept;

    // Whether `path` names a file as `check` (confined to the folder `within`) says: a yes kept for
    // the file as it stands answers without the check. What `check` raises reaches the caller.
    bool found(std::string_view path, std::string_view within, const std::function<bool()>& check);

    std::size_t entries() const;
    std::size_t bytes() const;

private:
    struct Entry {
        Entry(const platform::fso::FileIdentity& i, const std::string& t, const markup::MarkerIndex& x, std::int64_t at)
            : identity(i), text(t), index(x), lookedAt(at) {}
        platform::fso::FileIdentity identity;
        std::string text;
        markup::MarkerIndex index;
        // The latest look that found the file so, on the steady clock (in nanoseconds).
        mutable std::atomic<std::int64_t> lookedAt;
    };
    using Order = std::list<std::string>;  // keys, the most recently kept or passed over first
    struct Slot {
        Slot(std::shared_ptr<const Entry> e, std::list<std::string>::iterator p) : entry(std::move(e)), place(p) {}
        std::shared_ptr<const Entry> entry;
        Order::iterator place;
        mutable std::atomic<bool> used{false};  // served since it was kept or last passed over
    };
    void drop(std::unordered_map<std::string, Slot>::iterator at);
    // The entry kept under `key` while the file at look.path_ is as it was then; fills `look` for
    // a keep otherwise.
    std::shared_ptr<const Entry> lookUp(Look& look, std::string key);

    const std::size_t maxEntries_, maxBytes_;
    const std::int64_t settle_;
    mutable std::shared_mutex mutex_;  // shared by looks, held alone to keep and drop
    std::unordered_map<std::string, Slot> slots_;
    Order order_;
    std::size_t bytes_ = 0;
};

}  // namespace vorpix
