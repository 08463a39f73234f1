// StatementObserver.cpp - the observer's slot and the driver that reports to it.
#include "platform/ado/StatementObserver.h"

#include <atomic>
#include <mutex>

#include "platform/ado/Driver.h"

namespace platform::ado {

namespace {

// Guards slot. It is held just long enough to copy or swap the pointer, so observers are called
// without it and may take their time.
std::mutex slotMutex;
std::shared_ptr<const StatementObserver> slot;

std::shared_ptr<const StatementObserver> current() {
    std::lock_guard lock(slotMutex);
    return slot;
}

// Puts next in the slot and hands back what was there. The former observer leaves through the
// return value, so if this was its last owner it is destroyed in the caller, after the lock is
// released.
std::shared_ptr<const StatementObserver> exchange(std::shared_ptr<const StatementObserver> next) {
    std::lock_guard lock(slotMutex);
    std::swap(slot, next);
    return next;
}

// Passes every call on to the engine's driver after the observer has seen it.
class ObservedDriver final : public detail::Driver {
public:
    ObservedDriver(std::shared_ptr<detail::Driver> inner, std::shared_ptr<const StatementObserver> observer)
        : inner_(std::move(inner)), observer_(std::move(observer)) {}

    Engine engine() const override { return inner_->engine(); }
    std::int64_t execute(const std::string& sql, const detail::Params& params) override {
        tell(StatementEvent::Kind::Statement, sql);
        return inner_->execute(sql, params);
    }
    std::unique_ptr<detail::Rows> query(const std::string& sql, const detail::Params& params) override {
        tell(StatementEvent::Kind::Statement, sql);
        return inner_->query(sql, params);
    }
    // Each read is shown first; one the observer fails answers that failure and is not sent.
    std::vector<detail::Answer> queryTogether(const std::vector<std::string>& sqls) override {
        // One answer per read, in the order of sqls. Failed reads leave gaps in what is sent, so
        // at[k] keeps the original index of the k-th read passed on. If the observer fails the
        // second of three, at is {0, 2}: inner[1] lands in answers[2], and answers[1] keeps the
        // exception.
        std::vector<detail::Answer> answers(sqls.size());
        std::vector<std::string> passed;
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < sqls.size(); ++i) {
            try {
                // The flag turns true once an earlier read has passed, not merely been shown: if
                // the first read fails, the second is reported with together false, because it now
                // opens the round trip.
                tell(StatementEvent::Kind::Statement, sqls[i], !passed.empty());
                passed.push_back(sqls[i]);
                at.push_back(i);
            } catch (...) {
                answers[i].error = std::current_exception();
            }
        }
        auto inner = inner_->queryTogether(passed);
        for (std::size_t k = 0; k < inner.size(); ++k) answers[at[k]] = std::move(inner[k]);
        return answers;
    }
    bool roundTrips() const override { return inner_->roundTrips(); }
    std::string readOnlyBecause() const override { return inner_->readOnlyBecause(); }
    com::Variant insertReturningKey(const std::string& sql, const detail::Params& params) override {
        tell(StatementEvent::Kind::Statement, sql);
        return inner_->insertReturningKey(sql, params);
    }
    void identityInsert(const std::string& table, bool on) override { inner_->identityInsert(table, on); }
    void moveIdentitiesPastHighest(const std::vector<std::string>& tables) override {
        inner_->moveIdentitiesPastHighest(tables);
    }
    void holdAgainstWriters(std::string_view key, bool shared) override { inner_->holdAgainstWriters(key, shared); }
    void begin() override {
        tell(StatementEvent::Kind::Begin, {});
        inner_->begin();
    }
    void beginApart() override {
        tell(StatementEvent::Kind::Begin, {});
        inner_->beginApart();
    }
    void commit() override {
        // Told before the engine acts, so the event still shows the open transaction. If the
        // observer throws, the engine's commit is not reached and the transaction stays open for
        // the caller to roll back.
        tell(StatementEvent::Kind::Commit, {});
        inner_->commit();
    }
    void rollback() override { inner_->rollback(); }
    void beginRead() override { inner_->beginRead(); }
    void endRead() override { inner_->endRead(); }
    bool inTransaction() const override { return inner_->inTransaction(); }
    bool reusable() const override { return inner_->reusable(); }
    void waitForLocks(bool wait) override { inner_->waitForLocks(wait); }
    std::string_view rowKey() const override { return inner_->rowKey(); }
    std::string placeholder(int n) const override { return inner_->placeholder(n); }

private:
    // The event carries a view of the caller's string, so an observer that keeps the text must
    // copy it. An exception from the observer passes through to the calling method.
    void tell(StatementEvent::Kind kind, std::string_view sql, bool together = false) {
        (*observer_)(StatementEvent{kind, sql, inner_->inTransaction(), together});
    }

    std::shared_ptr<detail::Driver> inner_;
    std::shared_ptr<const StatementObserver> observer_;
};

}  // namespace

namespace {
std::atomic<bool> lockWaitStatements{false};
}

void switchLockWaitByStatements(bool on) { lockWaitStatements = on; }

namespace detail {
bool lockWaitByStatements() { return lockWaitStatements; }
}  // namespace detail

// Scopes must end in reverse order of their start. If A starts, then B, and A ends first, B's end
// would put A's observer back for good.
ScopedStatementObserver::ScopedStatementObserver(StatementObserver observer)
    : previous_(exchange(std::make_shared<const StatementObserver>(std::move(observer)))) {}

ScopedStatementObserver::~ScopedStatementObserver() { exchange(std::move(previous_)); }

namespace detail {
std::shared_ptr<Driver> observed(std::shared_ptr<Driver> driver) {
    auto observer = current();
    // An empty function sits in the slot as a non-null pointer, and calling it would throw, so
    // both cases count as no observer.
    if (!observer || !*observer) {
        driver->showOwnStatements({});  // an engine from the pool may have served an observer before
        return driver;
    }
    // What the engine sends of its own accord is seen as well, so that a count is the engine's.
    Driver* engine = driver.get();
    // The observer is captured by copy, as it is moved into the wrapper below. The engine is
    // captured as a raw pointer because the callback goes to that same driver, where a shared one
    // could keep it alive forever.
    driver->showOwnStatements([observer, engine](std::string_view sql, bool together) {
        (*observer)(StatementEvent{StatementEvent::Kind::Statement, sql, engine->inTransaction(), together});
    });
    // The wrapper holds its own share of the observer, so this connection goes on reporting after
    // the scope that installed it has ended.
    return std::make_shared<ObservedDriver>(std::move(driver), std::move(observer));
}
}  // namespace detail

}  // namespace platform::ado
