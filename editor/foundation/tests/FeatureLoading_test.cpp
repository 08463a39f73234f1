// FeatureLoading_test.cpp - which features the configuration loads, outside features only where
// the machine allows them, the shared services registered anew each load, and features hearing of
// services as they come and go.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/control/DhtmlEdit.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/FeatureCollection.h"
#include "editor/foundation/FeatureFaces.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Registry.h"
#include "editor/foundation/tests/RecordedLog.h"
#include "platform/com/Dispatch.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/ui/MessageLoop.h"

using namespace scrivane;
namespace fs = std::filesystem;

namespace {

using scrivane::testing::Log;

// A built-in feature that logs its life.
class CLoggedFeature : public IFeature {
public:
    CLoggedFeature(Log& log, std::string name) : log_(log), name_(std::move(name)) {}
    void AttachFramework(CFramework* framework) override {
        framework_ = framework;
        log_.push_back(name_ + ".Attach");
    }
    // The hook runs last, when the framework is already let go and the entry written, so whatever
    // it logs comes after "Terminate". It lets a test act in the middle of the collection's
    // teardown.
    void TerminateReferences() override {
        framework_ = nullptr;
        log_.push_back(name_ + ".Terminate");
        if (onTerminate) onTerminate();
    }
    // Empty unless a test sets it, and it belongs to this one object: a feature made by a later
    // load starts without it.
    std::function<void()> onTerminate;

protected:
    Log& log_;
    std::string name_;
    CFramework* framework_ = nullptr;
};

// The "Table" service a table feature registers: it keeps the DOM filter while one is there.
class CTableLikeService : public CServiceBase {
public:
    explicit CTableLikeService(Log& log) : log_(log) { ServiceName("Table"); }
    // Every arrival is logged, but only the service named "DOMFilter" is kept, and a later one
    // takes the place of the one held.
    void AvailableService(const std::shared_ptr<IService>& s) override {
        log_.push_back("Table hears " + CServices::ServiceNameOf(s.get()) + " came");
        if (CServices::ServiceNameOf(s.get()) == "DOMFilter") filter = s;
    }
    void UnavailableService(const std::shared_ptr<IService>& s) override {
        log_.push_back("Table hears " + CServices::ServiceNameOf(s.get()) + " left");
        // Compared by object, not by name, so another service's departure leaves the filter held.
        if (s == filter) filter.reset();
    }
    // Being unregistered itself also releases the filter, so that this service does not keep it
    // alive.
    void Unregistration() override { filter.reset(); }
    std::shared_ptr<IService> filter;

private:
    Log& log_;
};

class CTableLikeFeature : public CLoggedFeature {
public:
    using CLoggedFeature::CLoggedFeature;
    // The base class goes first, so "table.Attach" is logged before anything the service hears.
    // Registering brings the service the ones already there, which is how `filter` gets set during
    // a load.
    void AttachFramework(CFramework* framework) override {
        CLoggedFeature::AttachFramework(framework);
        service = std::make_shared<CTableLikeService>(log_);
        std::shared_ptr<IService> as = service;
        framework->RegisterService(as, "", false);
    }
    std::shared_ptr<CTableLikeService> service;
};

// Counts in the owner's variable, so the count can still be read when the service itself has been
// replaced.
class CCleanLike : public CServiceBase {
public:
    explicit CCleanLike(int& unregistered) : unregistered_(unregistered) {}
    void Unregistration() override { ++unregistered_; }

private:
    int& unregistered_;
};

// An outside feature, made by ProgID.
class COuterViewAs : public platform::com::Dispatch, public IFeature {
public:
    // Both an object the registry can make by ProgID and a feature, which is what an outside
    // feature has to be. It has no IViewAsFace, which matters when it is added as "viewas".
    std::string typeName() const override { return "COuterViewAs"; }
};
// Can be made by ProgID like the one above but is no IFeature, so the load fails only after the
// object has been created.
class CNotAFeature : public platform::com::Dispatch {
public:
    std::string typeName() const override { return "CNotAFeature"; }
};

// `log` comes first among the members because features and services refer to it until they are
// destroyed.
struct LoadingFixture : ::testing::Test {
    Log log;
    CEditorClasses classes;
    CFramework fw;
    CFeatureCollection features;
    int cleanUnregistered = 0;
    // The test's own name is part of the path, so the tests of this fixture do not share one
    // registry folder and its allow-lists.
    fs::path root = fs::temp_directory_path() /
                    ("scrv-allow-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());

    void SetUp() override {
        for (const char* name : kFeatureLoadOrder) {
            std::string n = name;
            // Table alone gets the class that registers a service; the other names get a feature
            // that only logs.
            if (n == "table")
                classes.AddFeature(n, [this, n] { return std::make_shared<CTableLikeFeature>(log, n); });
            else
                classes.AddFeature(n, [this, n] { return std::make_shared<CLoggedFeature>(log, n); });
        }
        classes.AddService("Clean", [this](CFramework&) { return std::make_shared<CCleanLike>(cleanUnregistered); });
        fw.Classes(classes);
        features.Init(&fw);
        // The factory reads its allow-lists below the same root that allow() writes to, so the
        // tests depend on this folder and not on the machine's own settings.
        features.ObjectFactory(CObjectFactory(root));
        platform::com::ObjectRegistry::instance().add("ScrvTest.OuterViewAs",
                                                      [] { return std::make_shared<COuterViewAs>(); });
        platform::com::ObjectRegistry::instance().add("ScrvTest.NotAFeature",
                                                      [] { return std::make_shared<CNotAFeature>(); });
    }
    void TearDown() override { fs::remove_all(root); }
    void open(const std::string& featuresXml) {
        ASSERT_TRUE(fw.Config()->OpenConfiguration("<config><features>" + featuresXml + "</features></config>"));
    }
    // Names come in the order of kFeatureLoadOrder, not in the order they were added: when viewas
    // is loaded before table, the answer is still table, viewas.
    Log loaded() const {
        Log names;
        for (const char* name : kFeatureLoadOrder)
            if (features.FeatureExists(name)) names.push_back(name);
        return names;
    }
    // Each feature has a key of its own below the allow-list key and one value in it, so a second
    // call for the same feature replaces the first, and an empty ProgID takes the permission away.
    void allow(const std::string& feature, const std::string& progid) {
        CRegistry(root).WriteValue(platform::win32::HKEY_LOCAL_MACHINE, kFeatureAllowListKey + feature, "progid",
                                   progid);
    }
};

}  // namespace

TEST_F(LoadingFixture, TheConfigurationEnablesFeaturesButStandardAlwaysLoads) {
    // "no", "0" and "off" switch a feature off like "false" would; "yes", "OK" and an element
    // without the attribute leave it on. Standard is loaded in spite of its "false".
    open(R"(<standard enabled="false"/><table enabled="no"/><spellcheck enabled="0"/><msword enabled="yes"/>)"
         R"(<viewas enabled="OK"/><mediafiles enabled="off"/><customtag/>)");
    ASSERT_TRUE(features.LoadFeatures());
    // edithtml has no element at all: enabled by default.
    EXPECT_EQ(loaded(), (Log{"standard", "edithtml", "msword", "viewas", "customtag"}));
    EXPECT_EQ(log.front(), "standard.Attach");
}

TEST_F(LoadingFixture, WithNoConfigurationOnlyStandardLoads) {
    ASSERT_TRUE(features.LoadFeatures());
    // This differs from an opened configuration that merely lacks an element: there the feature is
    // loaded.
    EXPECT_EQ(loaded(), (Log{"standard"}));
}

TEST_F(LoadingFixture, NothingPluggedInLoadsNothing) {
    // Classes with no feature in them: even standard cannot be made, and the load answers false
    // instead of throwing.
    CEditorClasses empty;
    fw.Classes(empty);
    EXPECT_FALSE(features.LoadFeatures());
    EXPECT_EQ(features.Count(), 0);
}

TEST_F(LoadingFixture, AnOutsideFeatureNeedsTheMachinesAllowList) {
    open(R"(<viewas progid="ScrvTest.OuterViewAs"/>)");
    ASSERT_TRUE(features.LoadFeatures());
    // Not allowed: no viewas at all, the built-in one is not used either.
    EXPECT_FALSE(features.FeatureExists("viewas"));
    // Written in other letters than the configuration's "ScrvTest.OuterViewAs": the comparison
    // ignores case.
    allow("viewas", "scrvtest.outerVIEWAS");
    ASSERT_TRUE(features.LoadFeatures());
    // The cast tells the outside object from the built-in feature, which would be found under the
    // same name.
    EXPECT_NE(std::dynamic_pointer_cast<COuterViewAs>(features.Item("viewas")), nullptr);
    // Another feature's allow-list does not count.
    allow("viewas", "");
    allow("standard", "ScrvTest.OuterViewAs");
    ASSERT_TRUE(features.LoadFeatures());
    EXPECT_FALSE(features.FeatureExists("viewas"));
}

// ViewAs and SpellCheck answer the features of their own classes, nothing when none is loaded,
// and a feature of another class under their names is a type mismatch.
TEST_F(LoadingFixture, ViewAsAndSpellCheckAnswerOnlyTheirOwnClasses) {
    // A feature counts as the right class by the interface it carries besides IFeature, so these
    // two need nothing more than that.
    struct COwnViewAs : IFeature, IViewAsFace {};
    struct COwnSpellCheck : IFeature, ISpellCheckSettings {
        void ReadConfig() override {}
    };
    // Gives the number of the error thrown, or 0 when the call returns normally, so a call that
    // wrongly succeeds fails the comparison with TypeMismatch.
    auto errorOf = [](auto get) {
        try {
            get();
        } catch (const platform::com::ComError& e) {
            return e.number();
        }
        return std::int32_t{0};
    };
    EXPECT_EQ(features.ViewAs(), nullptr);
    EXPECT_EQ(features.SpellCheck(), nullptr);
    features.Add(std::make_shared<COuterViewAs>(), "viewas");
    features.Add(std::make_shared<CLoggedFeature>(log, "spellcheck"), "spellcheck");
    EXPECT_EQ(errorOf([&] { features.ViewAs(); }), platform::com::err::TypeMismatch);
    EXPECT_EQ(errorOf([&] { features.SpellCheck(); }), platform::com::err::TypeMismatch);
    // The names must be free before the right classes are added, because Add throws for a key
    // already in use.
    features.Remove("viewas");
    features.Remove("spellcheck");
    auto viewas = std::make_shared<COwnViewAs>();
    auto spelling = std::make_shared<COwnSpellCheck>();
    features.Add(viewas, "viewas");
    features.Add(spelling, "spellcheck");
    EXPECT_EQ(features.ViewAs(), viewas);
    EXPECT_EQ(features.SpellCheck(), spelling);
}

TEST_F(LoadingFixture, AnAllowedObjectThatIsNoFeatureReachesTheCallerAndEndsTheLoad) {
    open(R"(<viewas progid="ScrvTest.NotAFeature"/>)");
    allow("viewas", "ScrvTest.NotAFeature");
    EXPECT_THROW(features.LoadFeatures(), platform::com::ComError);
    // The mark of a running load is taken back although an exception ended it; left standing, it
    // would make later loads answer false.
    EXPECT_FALSE(features.Loading());
    // Table comes before viewas in the load order, and what was loaded before the failure stays.
    EXPECT_TRUE(features.FeatureExists("table"));
}

TEST_F(LoadingFixture, EachLoadEndsThePreviousFeaturesAndReplacesTheSharedServices) {
    // No configuration is open, so both loads bring standard alone and the log stays short.
    ASSERT_TRUE(features.LoadFeatures());
    auto filter = fw.ServiceClass("DOMFilter");
    ASSERT_NE(std::dynamic_pointer_cast<CDOMFilterService>(filter), nullptr);
    ASSERT_NE(std::dynamic_pointer_cast<CCleanLike>(features.CleanService()), nullptr);
    log.clear();
    ASSERT_TRUE(features.LoadFeatures());
    EXPECT_EQ(log, (Log{"standard.Terminate", "standard.Attach"}));
    // `filter` still holds the first service, so its address cannot be used again and unequal
    // pointers do mean a new object.
    EXPECT_NE(fw.ServiceClass("DOMFilter"), filter);
    // The first load registered the first Clean; the second load replaced it, which is the one
    // unregistration counted.
    EXPECT_EQ(cleanUnregistered, 1);
}

TEST_F(LoadingFixture, ALoadAskedForWhileOneRunsAnswersFalse) {
    ASSERT_TRUE(features.LoadFeatures());
    // Starts as true, so the test also fails if the hook is never run.
    bool inner = true;
    // The hook sits on the feature of the first load. The second load ends that feature, so the
    // inner call arrives while the outer one is still at work.
    std::dynamic_pointer_cast<CLoggedFeature>(features.Item("standard"))->onTerminate = [&] {
        inner = features.LoadFeatures();
    };
    ASSERT_TRUE(features.LoadFeatures());
    EXPECT_FALSE(inner);
    EXPECT_EQ(loaded(), (Log{"standard"}));
}

TEST_F(LoadingFixture, PendingMessagesRunWhileTheFeaturesAreReleased) {
    platform::ui::TestMessageLoop loop;
    fw.Loop(&loop);
    ASSERT_TRUE(features.LoadFeatures());
    // The message is posted only during the release, and the test never runs the loop itself: its
    // entry in the log shows that TerminateFeatures does.
    std::dynamic_pointer_cast<CLoggedFeature>(features.Item("standard"))->onTerminate = [&] {
        loop.Post([&] { log.push_back("message"); });
    };
    log.clear();
    features.TerminateFeatures();
    EXPECT_EQ(log, (Log{"standard.Terminate", "message"}));
    // `loop` is local to the test and destroyed before the fixture's framework, which must not
    // keep a pointer to it.
    fw.Loop(nullptr);  // the loop ends before the hub
}

TEST_F(LoadingFixture, AFeaturesServiceHearsOfServicesComingAndGoing) {
    open("<table/>");
    ASSERT_TRUE(features.LoadFeatures());
    // The cast to the concrete class gives access to the service and the filter it holds.
    auto table = std::dynamic_pointer_cast<CTableLikeFeature>(features.Item("table"));
    ASSERT_NE(table, nullptr);
    // Registered after DOMFilter and Clean: it is introduced to both.
    EXPECT_NE(table->service->filter, nullptr);
    log.clear();
    std::shared_ptr<IService> filter = fw.ServiceClass("DOMFilter");
    fw.UnregisterService(filter);
    // Clean stays registered, so one departure and nothing else is heard.
    EXPECT_EQ(log, (Log{"Table hears DOMFilter left"}));
    EXPECT_EQ(table->service->filter, nullptr);
    // A new filter arrives, and a new Clean replaces the old one, which is not said to leave.
    log.clear();
    // Table's service is still registered and is introduced to both new services without the
    // features being loaded again.
    features.RegisterServices();
    EXPECT_EQ(log, (Log{"Table hears DOMFilter came", "Table hears Clean came"}));
}

TEST_F(LoadingFixture, TerminateEndsFeaturesThenTheHub) {
    open("<table/>");
    ASSERT_TRUE(features.LoadFeatures());
    auto table = std::dynamic_pointer_cast<CTableLikeFeature>(features.Item("table"));
    log.clear();
    features.Terminate();
    // Standard is ended first, before the services are taken away.
    EXPECT_EQ(log.front(), "standard.Terminate");
    EXPECT_EQ(features.Count(), 0);
    EXPECT_TRUE(fw.Terminated());
    // The collection also lets go of the framework, so it would need Init again before further
    // use.
    EXPECT_EQ(features.Framework(), nullptr);
    // The registry was cleared: Table heard the services before it leave.
    EXPECT_NE(std::find(log.begin(), log.end(), "Table hears DOMFilter left"), log.end());
}

// A feature with a configuration of its own hands its store back; one without it, an already
// loaded name or a name with no class leave the caller's store as it was.
class COwnConfigFeature : public CLoggedFeature, public ICustomConfig {
public:
    COwnConfigFeature(Log& log, std::string name, CConfigStore* own) : CLoggedFeature(log, std::move(name)), own_(own) {}
    // The parameter is a reference to the caller's pointer, so assigning it redirects the caller
    // to this feature's store. The store stays the property of whoever passed it to the
    // constructor.
    void UseCustomConfig(CConfigStore*& config) override {
        log_.push_back(name_ + ".UseCustomConfig");
        config = own_;
    }

private:
    CConfigStore* own_;
};

TEST_F(LoadingFixture, OneFeatureWithItsOwnConfiguration) {
    CConfigStore own;
    // Takes the place of the plain logged feature that SetUp entered as "viewas"; the framework is
    // then given the changed classes.
    classes.AddFeature("viewas", [this, &own] { return std::make_shared<COwnConfigFeature>(log, "viewas", &own); });
    fw.Classes(classes);
    CConfigStore* const callers = fw.Config();
    struct Case {
        const char* name;
        bool loaded;
        CConfigStore* store;  // the caller's store afterwards
        Log log;
    };
    // The cases run on one collection and depend on their order: the second finds viewas already
    // loaded by the first, and gets true with the store untouched and nothing logged.
    const Case cases[] = {
        {"viewas", true, &own, {"viewas.UseCustomConfig", "viewas.Attach"}},
        {"viewas", true, callers, {}},  // loaded already: nothing is added or asked
        {"table", true, callers, {"table.Attach"}},
        {"nosuch", false, callers, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // A fresh variable for each case, so the store handed back for the first viewas does not
        // carry over into the next case.
        CConfigStore* store = callers;
        EXPECT_EQ(features.LoadFeatureWithConfig(c.name, store), c.loaded);
        EXPECT_EQ(store, c.store);
        EXPECT_EQ(log, c.log);
        EXPECT_FALSE(features.Loading());
    }
    EXPECT_EQ(loaded(), (Log{"table", "viewas"}));
}

// The features in load order for a for-each, which a change of the collection during the walk does
// not disturb; Editor answers the standard feature only when it is an editing surface.
class CSurfaceFeature : public CDhtmlEdit, public IFeature {};

TEST_F(LoadingFixture, EnumerationAndTheStandardFeatureAsEditor) {
    // Four of the eight features are switched off, which leaves standard, msword, mediafiles and
    // customtag.
    open(R"(<edithtml enabled="0"/><table enabled="0"/><spellcheck enabled="0"/><viewas enabled="0"/>)");
    ASSERT_TRUE(features.LoadFeatures());
    Log walked;
    for (const auto& feature : features.NewEnum()) {
        walked.push_back(feature == features.Item("standard") ? "standard" : feature == features.Item("msword") ? "msword" : "other");
        // True only at the first step, when all four are there. Customtag is removed then and is
        // still walked as the second "other", because the list was taken before the loop.
        if (features.Count() == 4) features.Remove("customtag");
    }
    EXPECT_EQ(walked, (Log{"standard", "msword", "other", "other"}));
    // A list asked for now does reflect the removal: 4 - 1 = 3.
    EXPECT_EQ(features.NewEnum().size(), 3u);
    EXPECT_EQ(features.Editor(), nullptr);  // the plain standard feature is no surface

    CFeatureCollection other;
    other.Init(&fw);
    auto surface = std::make_shared<CSurfaceFeature>();
    other.Add(surface, "standard");
    // The surface has two base classes, so the comparison is made with the address of its
    // CDhtmlEdit part.
    EXPECT_EQ(other.Editor(), static_cast<CDhtmlEdit*>(surface.get()));
}

TEST(FeatureCollectionCommands, SystemCommandsAndTheContextPrefix) {
    CFramework fw;
    CFeatureCollection features;
    features.Init(&fw);
    // The answer tells whether the name was a system command: "syscmdmenus" is taken, while
    // "cmdbold" is refused and left to the caller.
    EXPECT_TRUE(features.ExecSystemCommand("syscmdmenus", "", 0));
    EXPECT_FALSE(features.ExecSystemCommand("cmdbold", "", 0));
    struct Case {
        std::string in, out;
    };
    // Commands carry a "__" prefix in the context menu. Exactly two underscores are taken off, and
    // only once: "____x" becomes "__x", and a single one in front is part of the name.
    for (const Case& c : {Case{"__cmdbold", "cmdbold"}, Case{"_cmdbold", "_cmdbold"}, Case{"____x", "__x"},
                          Case{"", ""}}) {
        // The name is cleaned in place, so a copy is needed to keep the case's input for the
        // message.
        std::string name = c.in;
        CFeatureCollection::CleanCommandName(name);
        EXPECT_EQ(name, c.out) << c.in;
    }
}
