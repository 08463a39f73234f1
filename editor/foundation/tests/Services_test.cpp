// Services_test.cpp - services registered, replaced, withdrawn and found by name, and what each
// service is told of the others as they come and go.
#include <gtest/gtest.h>

#include "editor/foundation/Framework.h"
#include "editor/foundation/Services.h"
#include "editor/foundation/tests/MediaFileInfoDouble.h"
#include "editor/foundation/tests/RecordedLog.h"
#include "platform/com/ComError.h"

using namespace scrivane;

namespace {

using scrivane::testing::Log;

// A service that writes every call it gets into a shared log as "<label>.<call>[(<other>)]".
class CRecordingService : public CServiceBase {
public:
    // The log is held by reference, so it must outlive the service; the label, not the service
    // name, is what identifies the writer in it.
    CRecordingService(Log& log, std::string label, std::string name = "")
        : log_(log), label_(std::move(label)) {
        ServiceName(name);
    }
    void Registration(CConfigStore*, CLocale*, CPath*) override { log_.push_back(label_ + ".Registration"); }
    void Unregistration() override { log_.push_back(label_ + ".Unregistration"); }
    void AvailableService(const std::shared_ptr<IService>& other) override {
        log_.push_back(label_ + ".Available(" + label(other) + ")");
    }
    void UnavailableService(const std::shared_ptr<IService>& other) override {
        log_.push_back(label_ + ".Unavailable(" + label(other) + ")");
    }
    const std::string& Label() const { return label_; }

private:
    static std::string label(const std::shared_ptr<IService>& s) {
        // The cast gives null for a service of another class, which is then logged as "?". The
        // failure test at the end relies on this when CFailingService leaves.
        auto r = std::dynamic_pointer_cast<CRecordingService>(s);
        return r ? r->Label() : "?";
    }
    Log& log_;
    std::string label_;
};

// A service with no name of its own: it is known by its class name.
using scrivane::testing::CMediaFileInfo;

struct ServicesFixture : ::testing::Test {
    // Declared before the registry and so destroyed after it: services still registered when a
    // test ends refer to this log until the registry lets go of them.
    Log log;
    CFramework framework;
    CServices services;
    std::shared_ptr<CRecordingService> make(const std::string& label, const std::string& name) {
        return std::make_shared<CRecordingService>(log, label, name);
    }
    bool add(const std::shared_ptr<IService>& s, bool replace = false, const std::string& parent = "") {
        // Register takes the parent feature before the replace flag, the reverse of this helper's
        // order. The helper puts the flag first because more tests set it than name a parent.
        return services.Register(framework, s, parent, replace);
    }
};

TEST_F(ServicesFixture, NewcomerHearsOfOthersFirstThenOthersHearOfItThenItRegisters) {
    auto a = make("A", "Alpha"), b = make("B", "Beta"), c = make("C", "Gamma");
    ASSERT_TRUE(add(a));
    ASSERT_TRUE(add(b));
    // Drops the lines of A and B registering, so that the comparison below sees C's arrival alone.
    log.clear();
    ASSERT_TRUE(add(c, false, "CCustomTagFeature"));
    // With A and B present, C hears of both in the order they were registered, then each of them
    // hears of C, and C's own Registration comes last. A service may therefore be told of others
    // before its Registration has run.
    EXPECT_EQ(log, (Log{"C.Available(A)", "C.Available(B)", "A.Available(C)", "B.Available(C)", "C.Registration"}));
    EXPECT_EQ(c->ParentFeature(), "CCustomTagFeature");
    EXPECT_EQ(services.Names(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
}

TEST_F(ServicesFixture, SameNameInAnyCaseIsKeptOrReplacedByTheFlag) {
    auto first = make("A", "Table"), other = make("B", "Other");
    ASSERT_TRUE(add(first));
    ASSERT_TRUE(add(other));
    log.clear();

    // "table" equals "Table" when case is ignored. Without the replace flag the newcomer is
    // refused before anybody is called: the log stays empty and the first object still answers to
    // the name.
    auto keptOut = make("N", "table");
    EXPECT_FALSE(add(keptOut));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(services.ServiceClass("TABLE"), first);

    auto newcomer = make("R", "table");
    EXPECT_TRUE(add(newcomer, true));
    // The others are not told that the old one left; the newcomer goes to the end.
    EXPECT_EQ(log, (Log{"A.Unregistration", "R.Available(B)", "B.Available(R)", "R.Registration"}));
    EXPECT_EQ(services.ServiceClass("Table"), newcomer);
    // The entry now carries the newcomer's own spelling, and it stands behind "Other" although the
    // entry it replaced stood in front.
    EXPECT_EQ(services.Names(), (std::vector<std::string>{"Other", "table"}));
}

TEST_F(ServicesFixture, NamelessServiceGoesByItsClassNameAndNothingIsNotRegistered) {
    auto media = std::make_shared<CMediaFileInfo>();
    EXPECT_TRUE(add(media));
    EXPECT_TRUE(services.Exists("cmediafileinfo"));
    // The service is found by its class name, and ServiceObject leads back to the very object that
    // was registered.
    EXPECT_EQ(services.ServiceClass("CMediaFileInfo")->ServiceObject(), media);
    // A null service is answered with False both on registering and on withdrawing, and an unknown
    // name gives null; none of these raises an error.
    EXPECT_FALSE(add(nullptr));
    EXPECT_FALSE(services.UnregisterService(nullptr));
    EXPECT_EQ(services.ServiceClass("Missing"), nullptr);
    EXPECT_FALSE(services.Exists("Missing"));
}

TEST_F(ServicesFixture, WithdrawingUnregistersTheEntryOfTheNameAndTellsTheRest) {
    auto a = make("A", "Alpha"), b = make("B", "Beta"), c = make("C", "Gamma");
    add(a), add(b), add(c);
    log.clear();
    // Another object under B's name: B's entry leaves, the others hear of the given object.
    auto stranger = make("S", "beta");
    // The name decides which entry leaves, not the object. S was never registered, so it gets no
    // call itself: B is unregistered, and A and C are told that S is unavailable.
    EXPECT_TRUE(services.UnregisterService(stranger));
    EXPECT_EQ(log, (Log{"B.Unregistration", "A.Unavailable(S)", "C.Unavailable(S)"}));
    EXPECT_FALSE(services.Exists("Beta"));
    log.clear();
    // No entry is called "beta" any more, so the same call now answers False and tells nobody.
    EXPECT_FALSE(services.UnregisterService(stranger));
    EXPECT_TRUE(log.empty());
}

TEST_F(ServicesFixture, ClearingLetsTheFirstRegisteredLeaveFirst) {
    add(make("A", "Alpha")), add(make("B", "Beta")), add(make("C", "Gamma"));
    log.clear();
    services.Clear();
    // An entry is out of the list before the rest are told, so the audience shrinks: two hear that
    // A left, one hears that B left, and C goes with nobody to tell.
    EXPECT_EQ(log, (Log{"A.Unregistration", "B.Unavailable(A)", "C.Unavailable(A)", "B.Unregistration",
                        "C.Unavailable(B)", "C.Unregistration"}));
    EXPECT_EQ(services.Count(), 0u);
}

// A service whose calls fail: registration ends where it failed, clearing goes on past it.
class CFailingService : public CServiceBase {
public:
    // Registration and Unregistration throw in any case; the flag chooses whether hearing of
    // another service throws as well.
    CFailingService(std::string name, bool failAvailable) : failAvailable_(failAvailable) { ServiceName(name); }
    void Registration(CConfigStore*, CLocale*, CPath*) override { throw platform::com::ComError(5, "reg"); }
    void Unregistration() override { throw platform::com::ComError(5, "unreg"); }
    void AvailableService(const std::shared_ptr<IService>&) override {
        if (failAvailable_) throw platform::com::ComError(5, "avail");
    }

private:
    bool failAvailable_;
};

TEST_F(ServicesFixture, FailuresEndRegistrationWithWhatWasReachedAndDoNotStopClearing) {
    // With the flag false this service can still hear of newcomers without throwing, which lets
    // Beta register beside it further down.
    auto failing = std::make_shared<CFailingService>("Broken", false);
    // Fails in Registration, after the entry was added: True.
    EXPECT_TRUE(add(failing));
    // A newcomer fails before it is added (its AvailableService throws): False, no entry.
    EXPECT_FALSE(add(std::make_shared<CFailingService>("Second", true)));
    EXPECT_FALSE(services.Exists("Second"));
    auto b = make("B", "Beta");
    EXPECT_TRUE(add(b));
    log.clear();
    services.Clear();
    // Broken was registered first and so leaves first. Its Unregistration throws, yet B is still
    // told and then withdrawn in its turn, and the registry ends empty.
    EXPECT_EQ(log, (Log{"B.Unavailable(?)", "B.Unregistration"}));
    EXPECT_EQ(services.Count(), 0u);
}

TEST_F(ServicesFixture, RegistryEndingWithoutClearUnregistersNobody) {
    {
        CServices local;
        local.Register(framework, make("A", "Alpha"), "", false);
    }
    // The registry went out of scope at the brace above. A's Registration is the one line in the
    // log, so the end of the registry does not stand in for Clear, and whoever needs
    // Unregistration has to call Clear.
    EXPECT_EQ(log, (Log{"A.Registration"}));
}

TEST(ServicesTest, OldRegisterServiceShowsWhyAndRegistersNothing) {
    CServices services;
    platform::ui::ScriptedPrompt prompt;
    EXPECT_FALSE(services.RegisterService(prompt, std::make_shared<CMediaFileInfo>(), true));
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(prompt.shown()[0].prompt, "Do not use RegisterService.  It is provided only for compatiblity.");
    EXPECT_EQ(prompt.shown()[0].title, "");
    EXPECT_EQ(services.Count(), 0u);
}

TEST(ServicesTest, BuiltInNamesByNumber) {
    const std::vector<std::pair<int, std::string>> cases = {
        {1, "Clean"}, {2, "DOMFilter"}, {3, "DOMFilter"}, {4, "Table"}, {5, "CXMLService"}, {6, "CStyleSheetService"}};
    for (auto& [number, name] : cases) EXPECT_EQ(modServiceNames::ServiceName(number), name) << number;
    // 0 and 7 lie just outside the numbers 1 to 6. ADD_FAILURE is reached when the call returns,
    // so a missing error is reported too.
    for (int bad : {0, 7}) {
        try {
            modServiceNames::ServiceName(bad);
            ADD_FAILURE() << bad;
        } catch (const platform::com::ComError& e) {
            EXPECT_EQ(e.number(), platform::com::err::SubscriptOutOfRange);
        }
    }
}

}  // namespace
