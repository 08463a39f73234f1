// KeptReads.h - the answers of the reads of one read snapshot, internal to platform/ado.
//
// While a ReadSnapshot lasts, a read-only query whose text (as the caller wrote it, before the
// engine's adjustments) was already asked on the connection is answered from the rows it answered
// then instead of asking the engine again; the answers of many
// single-row reads may also be taken from one read of them all (keepReadsOf in Connection.h). On
// SQLite the snapshot sees one moment, so the engine would answer the same rows; on PostgreSQL it
// is the request's memo of what it read. Anything else run on the connection meanwhile (a write, a
// recordset that may update) ends the keeping for the rest of the snapshot, so a read after a
// write always reaches the engine. Where the engine's connections share a store of answers across
// views (SharedReads.h), a read not kept yet is looked up there before the engine is asked, and
// what the engine answers is put there too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ado/Driver.h"
#include "platform/ado/HashedText.h"

namespace platform::ado::detail {

class SharedReads;

class KeptReads {
public:
    explicit KeptReads(std::shared_ptr<SharedReads> shared = nullptr) : shared_(std::move(shared)) {}

    // The memory of one snapshot's answers and of its table of them, given back as a whole when
    // the last of them goes (at the snapshot's end, or with the last recordset still reading one)
    // instead of piece by piece. Its first block lies in it, so that an arena made ready again
    // (recycle) serves the next snapshot of its thread without asking the allocator for anything.
    struct Arena {
        static constexpr std::size_t kFirstBlock = 64 * 1024;  // the reads of most pages fit
        Arena() {}  // the first block left unwritten until used
        alignas(std::max_align_t) std::byte first[kFirstBlock];
        std::pmr::monotonic_buffer_resource memory{first, kFirstBlock};
    };
    // The arena of a snapshot that ended, which nothing holds any more (no recordset still reads
    // an answer in it): emptied and kept for the next snapshot made on this thread.
    static void recycle(std::shared_ptr<Arena> arena);

    // An answer: rows read whole, or some rows and columns of another answer's rows (the answer
    // of one key of a batch), which are then not copied. Made in a snapshot's arena (make()).
    struct Result {
        explicit Result(std::pmr::memory_resource* memory) : values(memory), rows(memory) {}
        std::shared_ptr<const std::vector<ColumnInfo>> columns;
        std::pmr::vector<com::Variant> values;  // own rows, row after row (without a base)
        std::shared_ptr<const Result> base;     // an answer with rows of its own
        std::pmr::vector<std::size_t> rows;     // where each row's values begin in the base's values
        std::shared_ptr<const std::pmr::vector<std::size_t>> taken;  // the base's column of each column

        std::size_t width() const { return columns->size(); }
        std::size_t rowCount() const { return base ? rows.size() : (width() ? values.size() / width() : 0); }
        // Where the row's values begin in the values that hold them, and the column there.
        std::size_t rowStart(std::size_t row) const { return base ? rows[row] : row * width(); }
        std::size_t columnAt(std::size_t column) const { return base ? (*taken)[column] : column; }
        const std::pmr::vector<com::Variant>& held() const { return base ? base->values : values; }
        const com::Variant& value(std::size_t row, std::size_t column) const {
            return held()[rowStart(row) + columnAt(column)];
        }
    };

    // The rows of `sql`: the kept ones again, else what `ask` answers, read whole and kept.
    // What `ask` raises passes through and nothing is kept; so does a kept error.
    template <typename Ask>
    std::unique_ptr<Rows> rows(HashedText sql, Ask&& ask) {
        if (stopped_) return ask();
        return replay(result(sql, ask));
    }
    // The kept answer of `sql`, else what `ask` answers, read whole and kept (while not stopped).
    template <typename Ask>
    std::shared_ptr<const Result> result(HashedText sql, Ask&& ask) {
        auto it = kept_.find(sql);
        if (it != kept_.end()) {
            if (!it->second.error) return it->second.result;
            std::exception_ptr error = it->second.error;
            kept_.erase(it);
            std::rethrow_exception(error);
        }
        if (auto shared = fromShared(sql)) return shared;
        if (stopped_) return readWhole(*ask());
        auto answer = readWhole(*ask(), sharing());
        kept_.emplace(copied(sql), Kept{answer, nullptr});
        share(sql, answer);
        return answer;
    }
    // Keeps `result` as the answer of `sql`, unless keeping has stopped or `sql` was kept already.
    void keep(HashedText sql, std::shared_ptr<const Result> result);
    // Keeps the error a read met, to be raised when it is asked (as keep does).
    void keepError(HashedText sql, std::exception_ptr error);
    bool has(HashedText sql) const { return kept_.find(sql) != kept_.end(); }
    // Whether `sql` is kept, here or (then kept here too) in the store shared across views.
    bool known(HashedText sql) { return has(sql) || fromShared(sql) != nullptr; }
    // Keeps the rows read whole as the answer of `sql`, here and in the shared store.
    void keepRead(HashedText sql, Rows& rows);
    bool stopped() const { return stopped_; }
    // Something other than a read ran: from now on every read asks the engine.
    void stop() {
        stopped_ = true;
        kept_.clear();
    }

    // Whether a text is a plain read whose answer may be kept (it starts with "select").
    static bool keepable(std::string_view sql);
    // The rows read whole, as an answer in this snapshot's arena, or (`owned`) in memory of its
    // own, for an answer that may outlive the snapshot in the shared store.
    std::shared_ptr<const Result> readWhole(Rows& rows, bool owned = false);
    // An empty answer, in this snapshot's arena.
    std::shared_ptr<Result> make();
    // The arena, for what is made to be taken over by answers (freed only with the arena).
    std::pmr::memory_resource* memory() { return &arena_->memory; }
    // The arena itself, for whoever holds an answer beyond the snapshot.
    const std::shared_ptr<Arena>& arena() const { return arena_; }

private:
    // The arena recycled last on this thread, else a new one.
    static std::shared_ptr<Arena> freshArena();
    static std::shared_ptr<Arena>& spareArena();
    std::unique_ptr<Rows> replay(std::shared_ptr<const Result> result);
    // The shared store's answer of `sql`, kept here too; null when it has none (or none for this
    // view: the point the view stands at is taken at its first look).
    std::shared_ptr<const Result> fromShared(HashedText sql);
    // Whether answers read now go to the shared store.
    bool sharing();
    void share(HashedText sql, const std::shared_ptr<const Result>& answer);
    // The text, copied into the arena.
    HashedText copied(HashedText sql);

    struct Kept {
        std::shared_ptr<const Result> result;
        std::exception_ptr error;  // set instead of a result
    };
    // Before what is made in it, which it outlives.
    std::shared_ptr<Arena> arena_ = freshArena();
    // Keyed by the texts copied into the arena; looked up by the text a caller holds. Room for
    // the reads of most views is made at once, so that the table seldom grows while they come.
    static constexpr std::size_t kReadsOfAView = 128;
    std::pmr::unordered_map<HashedText, Kept, TextKeyHash, TextKeyEqual> kept_{kReadsOfAView, TextKeyHash{}, TextKeyEqual{},
                                                                        &arena_->memory};
    bool stopped_ = false;
    std::shared_ptr<SharedReads> shared_;  // held: the connection may close and open again meanwhile
    // Where this view stands for the shared store, once looked (SharedReads::Point).
    struct SharedPoint {
        std::uint64_t epoch = 0, changes = 0, writes = 0;
        bool valid = false, taken = false;
    } point_;
};

}  // namespace platform::ado::detail
