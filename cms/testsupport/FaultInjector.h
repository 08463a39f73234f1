// FaultInjector.h - fails one statement of the units of work a test runs, to show that a unit
// that fails half way leaves nothing half written.
#pragma once

#include <string>

#include "platform/ado/StatementObserver.h"
#include "platform/com/ComError.h"

namespace vorpix::testsupport {

// Counts the statements that units of work send inside their transaction (and their commits), and
// fails the one numbered `failAt` (from 1); 0 fails none. With `firstUnitOnly`, only the first
// unit's are counted: what runs after its commit (the work its change left due on the folders,
// which has its own repair) runs undisturbed.
class FaultInjector {
public:
    explicit FaultInjector(int failAt, bool firstUnitOnly = false)
        : failAt_(failAt), observer_([this, firstUnitOnly](const platform::ado::StatementEvent& e) {
              if (e.kind == platform::ado::StatementEvent::Kind::Begin || !e.inTransaction || past_) return;
              if (++seen_ == failAt_)
                  throw platform::com::ComError(-2147467259, "test", "forced failure of statement " +
                                                                         std::to_string(seen_) + ": " + std::string(e.sql));
              if (firstUnitOnly && e.kind == platform::ado::StatementEvent::Kind::Commit) past_ = true;
          }) {}
    int seen() const { return seen_; }

private:
    int failAt_;
    int seen_ = 0;
    bool past_ = false;
    platform::ado::ScopedStatementObserver observer_;
};

}  // namespace vorpix::testsupport
