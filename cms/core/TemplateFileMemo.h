// TemplateFileMemo.h - what the template engine made of a template file, kept while the file
// stays as it was when read.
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
// Only plain absolute paths are kept (FileSystemObject.h: the file a look at such a path finds is
// the file an unconfined read opens). Any other path, a missing file, one that is not a regular
// file or a look that fails reads the file as before.
//
// Bounded in entries and in the bytes of the kept texts (an index holds one small record a
// marker): the entry used least recently goes first, and a text larger than a quarter of the
// bytes is never kept. Safe for many threads: an entry is never changed
// once kept, and a load copies it out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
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
        std::int64_t began_ = 0;
    };

    // A hit copies the kept text and index into `text` and `index`; otherwise they are untouched.
    Look find(std::string_view path, int codePage, bool nsFamily, std::string& text, markup::MarkerIndex& index);
    // After the file was read as find left it to be: keeps the text and its index when the file is
    // as it was before the read and has settled. Never raises.
    void keep(const Look& look, const std::string& text, const markup::MarkerIndex& index) noexcept;

    std::size_t entries() const;
    std::size_t bytes() const;

private:
    struct Entry {
        platform::fso::FileIdentity identity;
        std::string text;
        markup::MarkerIndex index;
    };
    using Order = std::list<std::string>;  // keys, the most recently used first
    struct Slot {
        std::shared_ptr<const Entry> entry;
        Order::iterator place;
    };
    void drop(std::unordered_map<std::string, Slot>::iterator at);

    const std::size_t maxEntries_, maxBytes_;
    const std::int64_t settle_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Slot> slots_;
    Order order_;
    std::size_t bytes_ = 0;
};

}  // namespace vorpix
