// KeptReads.cpp - reading a query's rows whole and walking them again.
#include "platform/ado/KeptReads.h"

#include <algorithm>
#include <cstdint>

#include "platform/ado/SharedReads.h"
#include "platform/com/Ascii.h"

namespace platform::ado::detail {

namespace {
class ReplayedRows : public Rows {
public:
    ReplayedRows(std::shared_ptr<KeptReads::Arena> arena, std::shared_ptr<const KeptReads::Result> result)
        : arena_(std::move(arena)), result_(std::move(result)) {}
    const std::vector<ColumnInfo>& columns() const override { return *result_->columns; }
    std::shared_ptr<const std::vector<ColumnInfo>> sharedColumns() const override { return result_->columns; }
    bool next() override {
        if (started_) ++row_;
        started_ = true;
        return result_->width() > 0 && row_ < result_->rowCount();
    }
    com::Variant value(std::size_t column) const override { return result_->value(row_, column); }
    const com::Variant* held(std::size_t column) const override { return &result_->value(row_, column); }

private:
    std::shared_ptr<KeptReads::Arena> arena_;  // before the answer made in it, which goes first
    std::shared_ptr<const KeptReads::Result> result_;
    std::size_t row_ = 0;
    bool started_ = false;
};
}  // namespace

bool KeptReads::keepable(std::string_view sql) {
    // The blanks and letters of SQL are ASCII: no call to the locale's tables for them.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    std::size_t i = 0;
    while (i < sql.size() && blank(sql[i])) ++i;
    // The word and the blank after it read at one load where the text has eight bytes there (it
    // is asked of every read, several times), the word compared lowered.
    static constexpr std::string_view kSelect = "select";
    static constexpr std::uint64_t kSelectWord = [] {
        std::uint64_t w = 0;
        for (std::size_t k = 0; k < kSelect.size(); ++k) w |= std::uint64_t{static_cast<unsigned char>(kSelect[k])} << (8 * k);
        return w;
    }();
    const std::string_view rest = sql.substr(i);
    std::size_t have = 0;
    const std::uint64_t word = com::loadWordAt(rest, 0, have);
    if (have <= kSelect.size()) return false;
    return com::asciiLowerWord(word & com::lowBytes(kSelect.size())) == kSelectWord && blank(rest[kSelect.size()]);
}

void KeptReads::keep(HashedText sql, std::shared_ptr<const Result> result) {
    if (stopped_ || kept_.find(sql) != kept_.end()) return;
    kept_.emplace(copied(sql), Kept{std::move(result), nullptr});
}

void KeptReads::keepError(HashedText sql, std::exception_ptr error) {
    if (stopped_ || kept_.find(sql) != kept_.end()) return;
    kept_.emplace(copied(sql), Kept{nullptr, std::move(error)});
}

HashedText KeptReads::copied(HashedText sql) {
    auto* text = static_cast<char*>(arena_->memory.allocate(sql.text.size() ? sql.text.size() : 1, 1));
    std::copy(sql.text.begin(), sql.text.end(), text);
    HashedText key = sql;
    key.text = std::string_view(text, sql.text.size());
    return key;
}

std::shared_ptr<KeptReads::Arena>& KeptReads::spareArena() {
    thread_local std::shared_ptr<Arena> spare;
    return spare;
}

std::shared_ptr<KeptReads::Arena> KeptReads::freshArena() {
    if (auto& spare = spareArena()) return std::move(spare);
    return std::make_shared<Arena>();
}

void KeptReads::recycle(std::shared_ptr<Arena> arena) {
    // Held elsewhere, it goes with its last holder, on whatever thread that is.
    if (!arena || arena.use_count() != 1) return;
    arena->memory.release();  // back to its first block; the blocks beyond it are freed
    spareArena() = std::move(arena);
}

std::shared_ptr<KeptReads::Result> KeptReads::make() {
    return std::allocate_shared<Result>(std::pmr::polymorphic_allocator<Result>(&arena_->memory), &arena_->memory);
}

std::shared_ptr<const KeptReads::Result> KeptReads::readWhole(Rows& rows, bool owned) {
    auto result = owned ? std::make_shared<Result>(std::pmr::new_delete_resource()) : make();
    result->columns = rows.sharedColumns();
    result->values.reserve(result->width() * 4);  // most reads answer a row or a few: no growing for them
    rows.appendRest(result->values);
    return result;
}

std::shared_ptr<const KeptReads::Result> KeptReads::fromShared(HashedText sql) {
    if (!shared_ || stopped_) return nullptr;
    // A write of the process since the point (through another connection: one through this
    // connection stops the keeping) is taken in only by a new ping.
    if (!point_.taken || (point_.valid && SharedReads::writes() != point_.writes)) {
        // A view whose reads the store never keeps waits for no ping.
        if (!shared_->tablesOf(sql)) return nullptr;
        const SharedReads::Point at = shared_->fresh();
        point_ = {at.epoch, at.changes, at.writes, at.valid, true};
    }
    if (!point_.valid) return nullptr;
    auto found = shared_->find({point_.epoch, point_.changes, true}, sql);
    if (found) kept_.emplace(copied(sql), Kept{found, nullptr});
    return found;
}

bool KeptReads::sharing() { return shared_ && !stopped_ && point_.taken && point_.valid; }

void KeptReads::share(HashedText sql, const std::shared_ptr<const Result>& answer) {
    if (sharing() && answer->values.get_allocator().resource() == std::pmr::new_delete_resource())
        shared_->put({point_.epoch, point_.changes, true}, sql, answer);
}

void KeptReads::keepRead(HashedText sql, Rows& rows) {
    if (stopped_ || has(sql)) return;
    auto answer = readWhole(rows, sharing());
    kept_.emplace(copied(sql), Kept{answer, nullptr});
    share(sql, answer);
}

std::unique_ptr<Rows> KeptReads::replay(std::shared_ptr<const Result> result) {
    return std::make_unique<ReplayedRows>(arena_, std::move(result));
}

}  // namespace platform::ado::detail
