// StatementObserver.cpp - the observer's slot and the driver that reports to it.
#include "platform/ado/StatementObserver.h"

#include <mutex>

#include "platform/ado/Driver.h"

namespace platform::ado {

namespace {

std::mutex slotMutex;
std::shared_ptr<const StatementObserver> slot;

std::shared_ptr<const StatementObserver> current() {
    std::lock_guard lock(slotMutex);
    return slot;
}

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
    com::Variant insertReturningKey(const std::string& sql, const detail::Params& params) override {
        tell(StatementEvent::Kind::Statement, sql);
        return inner_->insertReturningKey(sql, params);
    }
    void identityInsert(const std::string& table, bool on) override { inner_->identityInsert(table, on); }
    void begin() override {
        tell(StatementEvent::Kind::Begin, {});
        inner_->begin();
    }
    void commit() override {
        tell(StatementEvent::Kind::Commit, {});
        inner_->commit();
    }
    void rollback() override { inner_->rollback(); }
    void beginRead() override { inner_->beginRead(); }
    void endRead() override { inner_->endRead(); }
    bool inTransaction() const override { return inner_->inTransaction(); }
    std::string_view rowKey() const override { return inner_->rowKey(); }
    std::string placeholder(int n) const override { return inner_->placeholder(n); }

private:
    void tell(StatementEvent::Kind kind, std::string_view sql) {
        (*observer_)(StatementEvent{kind, sql, inner_->inTransaction()});
    }

    std::shared_ptr<detail::Driver> inner_;
    std::shared_ptr<const StatementObserver> observer_;
};

}  // namespace

ScopedStatementObserver::ScopedStatementObserver(StatementObserver observer)
    : previous_(exchange(std::make_shared<const StatementObserver>(std::move(observer)))) {}

ScopedStatementObserver::~ScopedStatementObserver() { exchange(std::move(previous_)); }

namespace detail {
std::shared_ptr<Driver> observed(std::shared_ptr<Driver> driver) {
    auto observer = current();
    if (!observer || !*observer) return driver;
    return std::make_shared<ObservedDriver>(std::move(driver), std::move(observer));
}
}  // namespace detail

}  // namespace platform::ado
