// FeatureCollection_test.cpp - the road of a command from the control through the features to
// the page, and status queries asked from the last feature to the first.
#include <gtest/gtest.h>

#include <map>

#include "editor/foundation/FeatureCollection.h"
#include "editor/foundation/tests/RecordedLog.h"
#include "platform/com/ComError.h"

using namespace scrivane;

namespace {

using scrivane::testing::Log;

// A feature that answers the commands and states it is given and logs what it is asked.
class CTableFeature : public IFeature {
public:
    // The log is kept by reference, so it must outlive the feature. Leaving out `states` gives an
    // empty map, and QueryStatus then answers COMMAND_NOTSUPPORTED to whatever it is asked.
    CTableFeature(Log& log, std::string name, std::map<std::string, std::int32_t> answers,
                  std::map<std::string, std::int32_t> states = {})
        : log_(log), name_(std::move(name)), answers_(std::move(answers)), states_(std::move(states)) {}
    // The command is logged before anything else, so the log shows the name as it arrived, and a
    // call that ends in a throw is logged too. The answer is looked up after a possible rename, so
    // `answers_` is searched for the new name.
    std::int32_t ExecCommand(std::string& cmd, std::string& text, std::int32_t& data) override {
        log_.push_back(name_ + ":" + cmd);
        if (cmd == "fail") throw platform::com::ComError(5, "fails");
        // The commas make one statement of the three changes, so all of them hang on the
        // condition. They write through the references: "rename", "t", 1 leaves here as "renamed",
        // "t+", 2.
        if (cmd == "rename" && name_ == "standard") cmd = "renamed", text += "+", data += 1;
        auto it = answers_.find(cmd);
        return it == answers_.end() ? FEATURE_NOT_HANDLED : it->second;
    }
    std::int32_t QueryStatus(std::string& cmd) override {
        log_.push_back(name_ + "?" + cmd);
        auto it = states_.find(cmd);
        return it == states_.end() ? COMMAND_NOTSUPPORTED : it->second;
    }
    void TerminateReferences() override { log_.push_back(name_ + ".TerminateReferences"); }

private:
    Log& log_;
    std::string name_;
    std::map<std::string, std::int32_t> answers_, states_;
};

struct RoutingFixture : ::testing::Test {
    // Both logs are declared before the collection and so destroyed after it: the features hold
    // references to `log`, and the handler connected in SetUp writes to `page`.
    Log log, page;
    CFeatureCollection features;
    void SetUp() override {
        // The answers are spread so that each case has its own claimants: "bold" is claimed by
        // standard alone, "both" by standard and table. For the status, "tag" is known to standard
        // (3) and to customtag (7), which shows who is asked first.
        features.Add(std::make_shared<CTableFeature>(log, "standard",
                                                     std::map<std::string, std::int32_t>{{"bold", -1}, {"both", -1}},
                                                     std::map<std::string, std::int32_t>{{"bold", 3}, {"tag", 3}}),
                     "standard");
        features.Add(std::make_shared<CTableFeature>(log, "table", std::map<std::string, std::int32_t>{{"both", -1}}),
                     "table");
        features.Add(std::make_shared<CTableFeature>(log, "customtag", std::map<std::string, std::int32_t>{},
                                                     std::map<std::string, std::int32_t>{{"tag", 7}}),
                     "customtag");
        features.FeatureOnExecCommand.connect([this](const std::string& c, const std::string& t, std::int32_t n) {
            page.push_back("onexeccommand " + c + "," + t + "," + std::to_string(n));
        });
    }
    // The control's part of the road: its own commands first, then the features.
    std::int32_t route(std::string cmd, std::string text = "", std::int32_t data = 0) {
        // Returning here keeps the command from the features, so neither a feature's entry nor a
        // page entry may appear for it.
        if (cmd == "ready") {
            log.push_back("control:" + cmd);
            return FEATURE_HANDLED;
        }
        // The three values are this function's own copies, so what a feature changes in them does
        // not come back into the case table.
        return features.ExecCommand(cmd, text, data);
    }
};

TEST_F(RoutingFixture, CommandRoad) {
    struct Case {
        std::string command;
        std::int32_t result;
        Log asked;
        Log page;
    } cases[] = {
        // The control's own command reaches no feature.
        {"ready", -1, {"control:ready"}, {}},
        // Claimed by the first feature; every feature still sees it; the last one's answer comes back.
        {"bold", 0, {"standard:bold", "table:bold", "customtag:bold"}, {}},
        // Two features claim it: both run, the page hears nothing.
        {"both", 0, {"standard:both", "table:both", "customtag:both"}, {}},
        // Claimed by none: raised to the page once.
        {"nobody", 0, {"standard:nobody", "table:nobody", "customtag:nobody"}, {"onexeccommand nobody,,0"}},
        // A failing feature is passed over.
        {"fail", 0, {"standard:fail", "table:fail", "customtag:fail"}, {"onexeccommand fail,,0"}},
        // An empty name asks nobody.
        {"", 3, {}, {}},
    };
    for (auto& c : cases) {
        // The cases share one collection and its logs; without clearing, each would also see the
        // entries of those before it.
        log.clear(), page.clear();
        EXPECT_EQ(route(c.command), c.result) << c.command;
        EXPECT_EQ(log, c.asked) << c.command;
        EXPECT_EQ(page, c.page) << c.command;
    }
}

TEST_F(RoutingFixture, ChangedValuesReachLaterFeaturesAndThePage) {
    std::string cmd = "rename", text = "t";
    std::int32_t data = 1;
    features.ExecCommand(cmd, text, data);
    // Standard logs the name before it changes it, so only its entry carries the old one; the two
    // features after it are handed "renamed".
    EXPECT_EQ(log, (Log{"standard:rename", "table:renamed", "customtag:renamed"}));
    EXPECT_EQ(page, (Log{"onexeccommand renamed,t+,2"}));
    // The collection works on the caller's own variables, so the change is still there after the
    // call.
    EXPECT_EQ(cmd, "renamed");
}

TEST_F(RoutingFixture, StatusAskedLastToFirstFirstNonZeroWins) {
    struct Case {
        std::string command;
        std::int32_t state;
        Log asked;
    } cases[] = {
        {"tag", COMMAND_LATCHED, {"customtag?tag"}},
        {"bold", COMMAND_ENABLED, {"customtag?bold", "table?bold", "standard?bold"}},
        {"none", COMMAND_NOTSUPPORTED, {"customtag?none", "table?none", "standard?none"}},
    };
    // For "tag" customtag is asked first and its 7 ends the search, so standard's 3 is not
    // reached. For "bold" customtag and table have no state, and the search goes on to standard's
    // 3.
    for (auto& c : cases) {
        log.clear();
        EXPECT_EQ(features.QueryStatus(c.command), c.state) << c.command;
        EXPECT_EQ(log, c.asked) << c.command;
    }
    std::string failing = "fail";
    features.Add(std::make_shared<CTableFeature>(log, "late", std::map<std::string, std::int32_t>{}), "late");
    struct Throwing : IFeature {
        std::int32_t QueryStatus(std::string&) override { throw platform::com::ComError(5, "fails"); }
    };
    // Added last, so asked first. Its error leaves QueryStatus and reaches the caller, unlike
    // ExecCommand, where the "fail" case expects a throwing feature to be passed over.
    features.Add(std::make_shared<Throwing>(), "");
    EXPECT_THROW(features.QueryStatus(failing), platform::com::ComError);
}

TEST_F(RoutingFixture, ListByKeyAndIndexAndTermination) {
    EXPECT_EQ(features.Count(), 3);
    // Keys are compared without regard to case and positions count from 1: table was added second.
    EXPECT_EQ(features.Item("TABLE"), features.Item(2));
    // Looking up a position or key that is not there gives null; Remove, further down, throws for
    // the same mistake.
    EXPECT_EQ(features.Item(0), nullptr);
    EXPECT_EQ(features.Item("missing"), nullptr);
    EXPECT_FALSE(features.FeatureExists("viewas"));
    try {
        // Differs from the key "standard" only in case, and so counts as taken.
        features.Add(std::make_shared<IFeature>(), "Standard");
        // Reached only if Add returns normally; without it a missing error would pass unnoticed.
        ADD_FAILURE();
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.number(), 457);
    }
    EXPECT_THROW(features.Remove(9), platform::com::ComError);
    EXPECT_THROW(features.Remove("missing"), platform::com::ComError);
    features.Remove("table");
    EXPECT_EQ(features.Count(), 2);
    log.clear();
    features.TerminateFeatures();
    // Features are ended in the order they were added. Table was removed before and is no longer
    // told.
    EXPECT_EQ(log, (Log{"standard.TerminateReferences", "customtag.TerminateReferences"}));
    EXPECT_EQ(features.Count(), 0);
}

}  // namespace
