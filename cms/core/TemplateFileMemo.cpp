// TemplateFileMemo.cpp - the memo's looks, entries and bounds.
#include "cms/core/TemplateFileMemo.h"

#include <chrono>
#include <climits>

#include "platform/asp/ObjectContext.h"
#include "platform/fso/FileSystemObject.h"

namespace vorpix {

namespace fso = platform::fso;

TemplateFileMemo::TemplateFileMemo(std::size_t maxEntries, std::size_t maxBytes, std::int64_t settle)
    : maxEntries_(maxEntries), maxBytes_(maxBytes), settle_(settle) {}

TemplateFileMemo& TemplateFileMemo::shared() {
    // A site's templates are a few dozen files of some kilobytes. Two seconds outlast the coarsest
    // time stamps a file system keeps (two seconds).
    static TemplateFileMemo memo(256, std::size_t(32) << 20, std::int64_t(2'000'000'000));
    return memo;
}

TemplateFileMemo& TemplateFileMemo::documents() {
    // A page names a few documents; a site's pages some hundreds. An entry holds no text.
    static TemplateFileMemo memo(4096, 0, std::int64_t(2'000'000'000));
    return memo;
}

namespace {
std::int64_t steadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// When the public view asking began; outside one, never (every look is then the caller's own).
std::int64_t viewBegan() {
    const platform::asp::ReadMemo* view = platform::asp::boundReadMemo();
    if (!view) return INT64_MAX;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(view->began().time_since_epoch()).count();
}
}  // namespace

std::shared_ptr<const TemplateFileMemo::Entry> TemplateFileMemo::lookUp(Look& look, std::string key) {
    // A look another view made at the file since this view began is one this view could have
    // made itself: views running side by side share it instead of each walking the path, which
    // their processors then fight over.
    const std::int64_t began = viewBegan();
    if (began != INT64_MAX) {
        std::shared_lock lock(mutex_);
        auto at = slots_.find(key);
        if (at != slots_.end() && at->second.entry->lookedAt.load(std::memory_order_relaxed) >= began) {
            at->second.used.store(true, std::memory_order_relaxed);
            look.hit_ = true;
            return at->second.entry;
        }
    }
    look.lookedAt_ = steadyNow();
    look.before_ = fso::identityOf(look.path_);
    if (!look.before_ || !look.before_->regular) return nullptr;
    std::shared_ptr<const Entry> changed;
    {
        std::shared_lock lock(mutex_);
        auto at = slots_.find(key);
        if (at != slots_.end()) {
            const Entry& entry = *at->second.entry;
            if (entry.identity == *look.before_) {
                // The latest look wins; a later one of another thread may have stored already.
                std::int64_t seen = entry.lookedAt.load(std::memory_order_relaxed);
                while (seen < look.lookedAt_ &&
                       !entry.lookedAt.compare_exchange_weak(seen, look.lookedAt_, std::memory_order_relaxed)) {
                }
                at->second.used.store(true, std::memory_order_relaxed);
                look.hit_ = true;
                return at->second.entry;
            }
            changed = at->second.entry;
        }
    }
    if (changed) {
        // The file changed: its old entry can serve no one (unless another thread kept anew).
        std::unique_lock lock(mutex_);
        if (auto at = slots_.find(key); at != slots_.end() && at->second.entry == changed) drop(at);
    }
    look.key_ = std::move(key);
    return nullptr;
}

TemplateFileMemo::Look TemplateFileMemo::find(std::string_view path, int codePage, bool nsFamily, std::string& text,
                                              markup::MarkerIndex& index) {
    Look look;
    if (!fso::isPlainAbsolute(path)) return look;
    look.began_ = fso::fileClockNow();
    look.path_.assign(path);
    std::string key = std::to_string(codePage) + (nsFamily ? "N|" : "I|") + look.path_;
    if (auto entry = lookUp(look, std::move(key))) {
        text = entry->text;
        index = entry->index;
    }
    return look;
}

bool TemplateFileMemo::found(std::string_view path, std::string_view within, const std::function<bool()>& check) {
    if (!fso::isPlainAbsolute(path)) return check();
    Look look;
    look.began_ = fso::fileClockNow();
    look.path_.assign(path);
    std::string key = "D|";
    key.append(within).push_back('|');
    key += look.path_;
    if (lookUp(look, std::move(key))) return true;
    if (!check()) return false;
    keep(look, std::string(), markup::MarkerIndex());
    return true;
}

void TemplateFileMemo::keep(const Look& look, const std::string& text, const markup::MarkerIndex& index) noexcept {
    if (look.hit_ || look.key_.empty() || text.size() > maxBytes_ / 4 || maxEntries_ == 0) return;
    const fso::FileIdentity& before = *look.before_;
    if (settle_ >= 0 && (before.modified > look.began_ - settle_ || before.changed > look.began_ - settle_)) return;
    try {
        const auto after = fso::identityOf(look.path_);
        if (!after || !(*after == before)) return;  // changed while it was read
        auto entry = std::make_shared<const Entry>(before, text, index, look.lookedAt_);
        std::unique_lock lock(mutex_);
        if (auto at = slots_.find(look.key_); at != slots_.end()) drop(at);
        // The oldest entry not used since it was last passed over goes first; a used one gets
        // another round (hits only mark entries, so that they never wait for each other).
        while (!order_.empty() && (slots_.size() >= maxEntries_ || bytes_ + text.size() > maxBytes_)) {
            auto oldest = slots_.find(order_.back());
            if (oldest->second.used.exchange(false, std::memory_order_relaxed))
                order_.splice(order_.begin(), order_, oldest->second.place);
            else
                drop(oldest);
        }
        order_.push_front(look.key_);
        try {
            slots_.try_emplace(look.key_, std::move(entry), order_.begin());
        } catch (...) {
            order_.pop_front();
            throw;
        }
        bytes_ += text.size();
    } catch (...) {
        // Out of memory: the load has its text all the same; this file is read again next time.
    }
}

void TemplateFileMemo::drop(std::unordered_map<std::string, Slot>::iterator at) {
    bytes_ -= at->second.entry->text.size();
    order_.erase(at->second.place);
    slots_.erase(at);
}

std::size_t TemplateFileMemo::entries() const {
    std::shared_lock lock(mutex_);
    return slots_.size();
}

std::size_t TemplateFileMemo::bytes() const {
    std::shared_lock lock(mutex_);
    return bytes_;
}

}  // namespace vorpix
