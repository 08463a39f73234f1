// Registration_test.cpp - the library's classes created by ProgID in a request's context, and
// every member and property of each called by name as the site's pages call them.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cms/core/Registration.h"
#include "cms/testsupport/TestInstallation.h"
#include "platform/com/ComError.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

using namespace vorpix;
using platform::com::Variant;

namespace {

// One call by name: the member, its arguments, and what the runtime's TypeName says of the result
// (or the error number it raises), with the result's text where the seed rows fix it.
struct Call {
    std::string member;
    // Passed by position. The table is shared and constant, so the tests copy these before each
    // call.
    std::vector<Variant> args;
    // Compared only when the call answers; raises() leaves it empty because no result is expected.
    std::string resultType;
    // Left unset, the text is not compared at all. An empty string is different: it demands that
    // the result be empty.
    std::optional<std::string> text = std::nullopt;
    // 0 means the call must answer. The same field is compared when an error is caught, so an
    // error nobody expected fails against 0.
    int error = 0;
};

// The text the HTMLTemplate calls below work on.
const char* const kTemplateText = "<!--!t!-->-<!--!n_2!--><!--!b_start!-->in<!--!b_end!--> ann@example.com<!--!c!-->x<!--!d!-->";

// Builds an entry that must fail: no result type, no text, only the error number. Keeping it in
// the same list lets failing calls stand between answering ones on the same object.
Call raises(std::string member, std::vector<Variant> args, int error) { return {std::move(member), std::move(args), "", {}, error}; }

// What every class answers, in the order a page calls it: connect first (the test passes the
// connection), then its members; a property is a call without arguments.
const std::map<std::string, std::vector<Call>>& callsByClass() {
    using V = Variant;
    // Built once, at the first call, and keyed by the class name without its library prefix. The
    // order inside a list is part of the test, because one object takes all its calls and keeps
    // its state. In HTMLTemplate, replaceTag puts TAG for t (the U gives capitals), replaceBlock
    // puts "block" for b, replaceCustomBlock puts "!" for c to d, and emailToLinks wraps the
    // address; the next strVal shows all four, and removeTags then takes out n_2. In cManager,
    // pgExists is False until getPage has found page 2, and logout comes last.
    static const std::map<std::string, std::vector<Call>> calls = {
        {"Setup", {{"initApplication", {}, "Empty"}, {"initSession", {}, "Empty"}}},
        {"HTMLTemplate",
         {{"strVal", {}, "String", kTemplateText},
          {"blockExists", {V("b")}, "Boolean", "True"},
          {"tagExists", {V("t")}, "Boolean", "True"},
          {"iTagExists", {V("n")}, "Integer", "2"},
          {"extractBlock", {V("b")}, "String", "in"},
          {"extractCustomBlock", {V("t"), V("n_2")}, "String", "-"},
          {"extractCustomBlock", {V("c"), V("d")}, "String", "x"},
          {"jsEncode", {V("it's")}, "String", "it\\'s"},
          {"getNodeId", {V(2.0)}, "String", "01.en.01"},
          {"getPageId", {V("01.en.01")}, "Double", "2"},
          {"replaceTag", {V("t"), V("tag"), V("U")}, "Empty"},
          {"replaceBlock", {V("b"), V("block")}, "Empty"},
          {"replaceCustomBlock", {V("c"), V("d"), V("!")}, "Empty"},
          {"replaceAllBlocks", {V("none"), V("")}, "Empty"},
          {"emailToLinks", {}, "Empty"},
          {"strVal", {}, "String", "TAG-<!--!n_2!-->block <a href=\"mailto:ann@example.com\">ann@example.com</a>!"},
          {"removeTags", {}, "Empty"},
          {"strVal", {}, "String", "TAG-block <a href=\"mailto:ann@example.com\">ann@example.com</a>!"},
          {"syncFrames", {V("1")}, "Empty"},
          {"load", {V("/no/such/file.html")}, "Boolean", "False"},
          {"save", {V("/no/such/folder/file.html")}, "Boolean", "False"},
          {"loadAppTpl", {V("1"), V("no such template")}, "Double"}}},
        {"cManager",
         {{"isSite", {V("01")}, "Boolean", "True"},
          {"getNodeId", {V(2.0)}, "String", "01.en.01"},
          {"getPageTitle", {V("2")}, "String", "About us"},
          {"pgExists", {}, "Boolean", "False"},
          {"getPage", {V("2"), V("D")}, "Empty"},
          {"pgExists", {}, "Boolean", "True"},
          {"pgTitle", {}, "String", "About"},
          {"pgPageId", {}, "Double", "2"},
          {"loginId", {}, "Integer"},
          {"checkOut", {V("2")}, "String"},
          {"logout", {}, "Empty"}}},
        {"Template",
         {{"getTemplateFile", {V("11")}, "String", "page.html"},
          {"getTemplateFile", {V("01.en.01.02"), V("D")}, "String", ""},
          {"getTemplateName", {V("1")}, "String", "Page"},
          {"getNodeId", {V(1.0)}, "String", "01.en"},
          {"getPageId", {V("01.en")}, "Double", "1"},
          {"checkTemplate", {V("01"), V("en"), V("0"), V("Page"), V("new.html")}, "String", "1"},
          {"getTemplateId", {V("Menu"), V("01"), V("en")}, "Integer", "3"},
          {"getTemplateList", {V("01"), V("en"), V(std::int16_t(2))}, "Variant()"},
          {"delTemplate", {V(std::int16_t(2))}, "String", "-10"},
          {"tplExists", {}, "Boolean", "False"},
          {"tplSystem", {}, "String", "0"},
          {"getTemplate", {V(std::int16_t(3))}, "Boolean", "True"},
          {"tplExists", {}, "Boolean", "True"},
          {"tplSite", {}, "String", "01"},
          {"tplLang", {}, "String", "en"},
          {"tplName", {}, "String", "Menu"},
          {"tplDescription", {}, "String", "Dynamic menu"},
          {"tplFilename", {}, "String", "menu.html"},
          {"tplSystem", {}, "String", "1"},
          {"tplSource", {}, "String"}}},
        {"StyleSheet",
         {{"getStylesheetFile", {V("2")}, "String", "site.css"},
          {"getStylesheetName", {V("2"), V("D")}, "String", "Site"},
          {"getNodeId", {V(1.0)}, "String", "01.en"},
          {"getPageId", {V("01.en")}, "Double", "1"},
          {"checkStylesheet", {V("01"), V("en"), V("0"), V("Other"), V("site.css")}, "String", "2"},
          {"getStylesheetId", {V("Site"), V("01"), V("en")}, "Integer", "1"},
          {"getStylesheetList", {V("01"), V("en")}, "Variant()"},
          {"delStylesheet", {V(std::int16_t(1))}, "String", "-10"},
          {"getStylesheet", {V(std::int16_t(1))}, "Boolean", "True"},
          {"ssExists", {}, "Boolean", "True"},
          {"ssSite", {}, "String", "01"},
          {"ssLang", {}, "String", "en"},
          {"ssName", {}, "String", "Site"},
          {"ssDescription", {}, "String", "Site style"},
          {"ssFilename", {}, "String", "site.css"},
          {"ssSource", {}, "String"}}},
        {"BaseTemplate",
         {{"getBaseTemplateFile", {V("2")}, "String", "base.html"},
          {"getBaseTemplateName", {V("2")}, "String", "Base"},
          {"getNodeId", {V(1.0)}, "String", "01.en"},
          {"getPageId", {V("01.en")}, "Double", "1"},
          {"checkBaseTemplate", {V("01"), V("en"), V("0"), V("Other"), V("other.html")}, "String", "0"},
          {"getBaseTemplateId", {V("none"), V("01"), V("en")}, "Integer", "-1"},
          {"getBaseTemplateList", {V("01"), V("en")}, "Variant()"},
          {"delBaseTemplate", {V(std::int16_t(1)), V(std::int16_t(0))}, "String", "-10"},
          {"getBaseTemplate", {V(std::int16_t(1))}, "Boolean", "True"},
          {"btplExists", {}, "Boolean", "True"},
          {"btplSite", {}, "String", "01"},
          {"btplLang", {}, "String", "en"},
          {"btplName", {}, "String", "Base"},
          {"btplDescription", {}, "String", "Frame of every page"},
          {"btplFilename", {}, "String", "base.html"},
          {"btplSource", {}, "String"}}},
        {"Application",
         {{"getApplicationId", {V("Shop")}, "Integer", "1"},
          {"getApplicationName", {V(std::int16_t(1))}, "String", "Shop"},
          {"getApplicationList", {V(std::int16_t(0))}, "Variant()"},
          raises("getApplicationList", {V(std::int16_t(7))}, 40000),
          {"delApplication", {V(std::int16_t(1))}, "String", "-10"},
          {"getApplication", {V(std::int16_t(1))}, "Boolean", "True"},
          {"appExists", {}, "Boolean", "True"},
          {"appName", {}, "String", "Shop"},
          {"appDescription", {}, "String", "The widget shop"},
          {"appURLPublic", {}, "String", "app/shop.asp"},
          {"appURLAdmin", {}, "String", "app/shopAdmin.asp?view=list"},
          {"appURLPublish", {}, "String", ""},
          {"appSystem", {}, "String", "0"}}},
        {"DynMenu",
         {{"dmContent", {}, "String", ""},
          {"load", {V("01.en.01")}, "Boolean", "True"},
          {"dmHeader", {}, "String", "<style type=\"text/css\">ul.menu li.on { font-weight: bold }</style>"},
          {"dm_header", {}, "String", "<style type=\"text/css\">ul.menu li.on { font-weight: bold }</style>"},
          {"dmTemplate", {}, "String"},
          {"dm_template", {}, "String"},
          {"dm_content", {}, "String"},
          {"isPage", {V("01.en.01")}, "Boolean", "True"},
          {"isPage", {V("01.en.01.02"), V("L")}, "Boolean", "False"},
          {"load", {V("01.en.01"), V(" d ")}, "Boolean", "True"},
          raises("publish", {V("01"), V("en")}, 40000),
          raises("CleanUpDB", {}, 40000)}},
        {"Newsflash",
         {{"nfContent", {}, "String", ""},
          {"load", {V("01"), V("EN"), V(std::int16_t(1))}, "Boolean", "True"},
          {"nfHeader", {}, "String"},
          {"nf_header", {}, "String"},
          {"nfTemplate", {}, "String"},
          {"nf_template", {}, "String"},
          {"nf_content", {}, "String"},
          {"load", {V("01"), V("en"), V(std::int16_t(9)), V("L")}, "Boolean", "False"},
          {"nfContent", {}, "String", ""},
          {"getNewsflashList", {V("01"), V("en")}, "Variant()"},
          {"getNewsflashList", {V("01"), V("en"), V(std::int16_t(1)), V("D")}, "Variant()"},
          raises("getNewsflashList", {V("01"), V("en"), V(std::int16_t(0)), V("X")}, 40000),
          {"isNewsflash", {V("01"), V("en"), V(std::int16_t(2)), V(std::int16_t(1)), V("Other")}, "String", "1"},
          {"addCategory", {V(std::int16_t(1)), V(std::int16_t(1))}, "Empty"},
          raises("publish", {V("01"), V("en")}, 40000)}},
        {"msgBoard",
         {{"getCategoryList", {V("01"), V("en"), V("L")}, "Variant()"},
          {"load",
           {V("01"), V("en"), V(""), V("001"), V(""), V(false), V(std::int16_t(1)),
            V("<!--!vorpix_application_1!--><!--!vorpix_application_2!--><!--!vorpix_application_3!-->")},
           "String"},
          {"publish", {V("01"), V("en"), V("001"), V(true), V(true)}, "String", "-10"}}},
        {"Forum",
         {{"getForumList", {V("01"), V("en")}, "String", ""},
          {"getForumList", {V("01"), V("en"), V("D")}, "String", ""},
          // The test installation has no tree images: the tree fails, as a missing file does.
          raises("getReactionTree", {V(std::int16_t(1)), V(std::int16_t(1))}, 40000),
          raises("getReactionTree", {V(std::int16_t(1)), V(std::int16_t(1)), V(std::int16_t(0)), V("")}, 40000),
          {"getScript", {}, "String"},
          {"publish", {V(std::int16_t(0)), V("01"), V("en")}, "String", "-10"}}},
        {"cServer", {{"isPage", {V("01.en.01")}, "Boolean", "True"}, {"pgPageId", {}, "Double"}}},
        {"Image", {{"filetype", {}, "String", ""}, {"width", {}, "Double", "0"}}},
        {"Search", {{"getAllProperties", {V("01")}, "String"}, {"search_error", {}, "String", ""}}},
    };
    return calls;
}

}  // namespace

// Adds nothing to the installation fixture; it only gives these tests a suite name of their own.
class RegistrationTest : public testsupport::InstallationTest {};

// Creates nine of the classes by ProgID and checks that each reports its bare class name, then
// shows that creation depends on a current request. The prefix is in capitals here and in small
// letters elsewhere, so ProgIDs must be found in either case.
TEST_P(RegistrationTest, EveryClassByItsProgId) {
    // Each test fills a registry of its own, so none depends on what another has registered.
    platform::com::ObjectRegistry registry;
    registerClasses(registry);
    for (const char* name : {"Setup", "HTMLTemplate", "cManager", "Template", "StyleSheet", "BaseTemplate",
                             "Application", "DynMenu", "Newsflash"}) {
        auto object = registry.create(std::string("VORPIX_3_1.") + name);
        // Has to stop the test, not just report, since the next line uses the object.
        ASSERT_TRUE(object) << name;
        EXPECT_EQ(object->typeName(), name);
    }
    // Takes the request context away until the end of the test, so it must come after the loop
    // above, whose objects need one.
    platform::asp::ObjectContext::Scope none(nullptr);
    try {
        registry.create("vorpix_3_1.cManager");
        // Reached only if the class was created after all. FAIL returns from the test and does not
        // throw, so the handler below cannot swallow it.
        FAIL();
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.number(), 429);  // outside a request
    }
}

// Walks through the registered classes rather than through the table, so a newly registered class
// fails here until callsByClass has a list for it. Each class gets a fresh object, is connected
// where needed, answers its list in order, and is last asked for a name it does not have.
TEST_P(RegistrationTest, EveryRegisteredClassAnswersItsMembersByName) {
    platform::com::ObjectRegistry registry;
    registerClasses(registry);
    const auto& calls = callsByClass();
    for (const std::string& progId : registry.progIds()) {
        // Keeps what follows the first dot: "vorpix_3_1.cManager" gives "cManager". Without a dot,
        // npos + 1 wraps to 0 and the whole name is kept.
        const std::string name = progId.substr(progId.find('.') + 1);
        auto entry = calls.find(name);
        // Stops the test, because entry is dereferenced below and would otherwise be the end of
        // the map.
        ASSERT_NE(entry, calls.end()) << progId << " is registered, but this test does not call its members";
        auto object = registry.create(progId);
        ASSERT_TRUE(object) << progId;
        // The first entry of the HTMLTemplate list expects this text, so it has to be set before
        // the loop. The name in capitals shows that put ignores letter case.
        if (name == "HTMLTemplate") object->put("STRVAL", Variant(kTemplateText));
        std::vector<Variant> conn{connVar()};
        // Setup and Image are asked their members without a connection; the other classes get
        // connect first, which must answer Empty.
        if (name != "Setup" && name != "Image") {
            EXPECT_TRUE(object->call("connect", conn).isEmpty()) << progId;
        }
        // All calls go to the same object, so an entry sees what the earlier ones left behind.
        // Moving or inserting a call can change the texts expected further down.
        for (const Call& c : entry->second) {
            // Names the class and member in each failure of this round; the expectations alone
            // would not tell which entry they belong to.
            SCOPED_TRACE(progId + "." + c.member);
            // A copy for this call, so the constant table stays as it is for the following runs of
            // the suite.
            std::vector<Variant> args = c.args;
            try {
                const Variant result = object->call(c.member, args);
                // Reached only when the call answered, so an entry made by raises() fails here.
                EXPECT_EQ(c.error, 0) << "answered instead of raising " << c.error;
                EXPECT_EQ(result.typeName(), c.resultType);
                if (c.text) {
                    EXPECT_EQ(platform::vb::TextOf(result), *c.text);
                }
                // A property, and a member without arguments, reads the same through get.
                if (c.args.empty() && c.resultType != "Empty" && c.text) {
                    // Reads the same name a second time, now through get. Only entries without
                    // arguments and with a fixed text qualify, so members that act, such as
                    // emailToLinks, removeTags or logout, run just once.
                    EXPECT_EQ(platform::vb::TextOf(object->get(c.member)), *c.text);
                }
            } catch (const platform::com::ComError& e) {
                // Catches expected and unexpected errors alike. For an entry that should answer,
                // the number is compared with 0 and fails, and the description tells why.
                EXPECT_EQ(e.number(), c.error) << e.description();
            }
        }
        // A member the class does not have raises 438, by call, get and put alike.
        std::vector<Variant> noArgs;
        // Three rounds with a try block each: in a single one the first error would skip the other
        // two ways.
        for (int how = 0; how < 3; ++how) {
            try {
                if (how == 0) object->call("noSuchMember", noArgs);
                if (how == 1) object->get("noSuchMember");
                if (how == 2) object->put("noSuchMember", Variant("x"));
                // Reports and goes on, so one class that accepts the name does not hide the
                // others.
                ADD_FAILURE() << progId << " answered an unknown name (" << how << ")";
            } catch (const platform::com::ComError& e) {
                // 438 is the runtime's "object doesn't support this property or method".
                EXPECT_EQ(e.number(), 438) << progId;
            }
        }
    }
}

// DynMenu and Newsflash each expose three texts under two names: dm_header can be written and
// read, dmHeader only read, and both must show the same text. The second half checks that load
// empties all three even when it finds nothing.
TEST_P(RegistrationTest, TheModulesOutputTextsAreReadAndWrittenByName) {
    platform::com::ObjectRegistry registry;
    registerClasses(registry);
    struct Texts {
        const char* progId;
        const char* prefix;
    };
    // The prefix is all that differs between the two modules' names, so one body serves both.
    for (const Texts& t : {Texts{"vorpix_3_1.DynMenu", "dm"}, Texts{"vorpix_3_1.Newsflash", "nf"}}) {
        auto module = registry.create(t.progId);
        const std::string p = t.prefix;
        for (const char* part : {"template", "header", "content"}) {
            const std::string writable = p + "_" + part;
            std::string readOnly = p + part;
            // Turns the first letter after the prefix into a capital: "dmtemplate" becomes
            // "dmTemplate", at index 2. The cast to unsigned char is needed because toupper is
            // undefined for negative values.
            readOnly[p.size()] = static_cast<char>(std::toupper(static_cast<unsigned char>(readOnly[p.size()])));
            // Written through the read-write name (any case), read through both.
            module->put(platform::vb::UCase(writable), Variant("<b>" + writable + "</b>"));
            // The written text contains the name it was written under, so two texts mixed up with
            // each other would show.
            EXPECT_EQ(platform::vb::TextOf(module->get(writable)), "<b>" + writable + "</b>");
            EXPECT_EQ(platform::vb::TextOf(module->get(readOnly)), "<b>" + writable + "</b>");
            try {
                // Writing to a read-only name must raise the same 438 as a name that does not
                // exist, not be silently ignored.
                module->put(readOnly, Variant("x"));
                ADD_FAILURE() << readOnly << " is read only";
            } catch (const platform::com::ComError& e) {
                EXPECT_EQ(e.number(), 438);
            }
        }
        // A load clears them first; a load that finds nothing leaves them empty.
        std::vector<Variant> conn{connVar()};
        // Connected only now: the texts above are kept in the object and need no database, but
        // load does.
        module->call("connect", conn);
        // The menu is loaded by tree path and copy, the newsflash by site, language and number.
        // Number 9 is one the installation does not have.
        std::vector<Variant> args = p == "dm" ? std::vector<Variant>{Variant("01.en.99.01.01"), Variant("L")}
                                              : std::vector<Variant>{Variant("01"), Variant("en"), Variant(std::int16_t(9))};
        // The live menus are deleted first, so that the load for this path has nothing to find.
        if (p == "dm") exec("delete from VORPIX_DYNMENU_LIVE");
        // False, not an error, is the answer when nothing was found. The texts still hold what the
        // loop above wrote, so finding them empty afterwards proves that load cleared them.
        EXPECT_FALSE(platform::vb::CBool(module->call("load", args))) << t.progId;
        for (const char* name : {"_template", "_header", "_content"})
            EXPECT_EQ(platform::vb::TextOf(module->get(p + name)), "") << t.progId << name;
    }
}

// Loads a page from the design copy into the manager's record, then changes fields by name. The
// change is checked through get on the same object, not in the database.
TEST_P(RegistrationTest, TheManagersPageRecordIsReadAndWrittenByName) {
    platform::com::ObjectRegistry registry;
    registerClasses(registry);
    auto manager = registry.create("vorpix_3_1.cManager");
    std::vector<Variant> conn{connVar()};
    manager->call("connect", conn);
    std::vector<Variant> page{Variant("01.en.01"), Variant("D")};
    manager->call("getPage", page);
    manager->put("pgTitle", Variant("Renamed"));
    // The order number is given as text and under a name in capitals. It must come back as a
    // Double, which shows that the value is converted when written or read and not simply kept as
    // the text "3".
    manager->put("PGORDERID", Variant("3"));
    EXPECT_EQ(platform::vb::TextOf(manager->get("pgTitle")), "Renamed");
    EXPECT_EQ(manager->get("pgOrderId").typeName(), "Double");
    EXPECT_EQ(platform::vb::CDbl(manager->get("pgOrderId")), 3);
    try {
        manager->put("pgTemplateFile", Variant("x.html"));  // read only
        ADD_FAILURE() << "pgTemplateFile was written";
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.number(), 438);
    }
}

// Arguments given by name-based calls come as variants of whatever type the page had. replaceTag
// serves as the example because it takes texts, an optional argument and a count, and works here
// without a connection.
TEST_P(RegistrationTest, ArgumentsConvertAsTheRuntimeConvertsThem) {
    platform::com::ObjectRegistry registry;
    registerClasses(registry);
    auto engine = registry.create("vorpix_3_1.HTMLTemplate");
    engine->put("strVal", Variant("<!--!a!-->,<!--!a!-->,<!--!a!-->"));
    // A number where a text is asked; texts where numbers are; an optional argument left out
    // (Empty) takes its default.
    std::vector<Variant> replace{Variant("a"), Variant(std::int16_t(7)), Variant(), Variant("2")};
    engine->call("replaceTag", replace);
    EXPECT_EQ(platform::vb::TextOf(engine->get("strVal")), "7,7,<!--!a!-->");
    struct Refused {
        std::vector<Variant> args;
        int error;
    };
    // Too few arguments raise 5, as the first two are required. "x" is no number and raises 13;
    // 40000 does not fit the 16-bit count, whose highest value is 32767, and raises 6; Null cannot
    // become a text and raises 94.
    for (const Refused& r : {Refused{{}, 5}, Refused{{Variant("a")}, 5}, Refused{{Variant("a"), Variant("b"), Variant(""), Variant("x")}, 13},
                             Refused{{Variant("a"), Variant("b"), Variant(""), Variant(40000.0)}, 6},
                             Refused{{Variant(platform::com::NullValue{}), Variant("b")}, 94}}) {
        std::vector<Variant> args = r.args;
        try {
            engine->call("replaceTag", args);
            ADD_FAILURE() << "no error " << r.error;
        } catch (const platform::com::ComError& e) {
            EXPECT_EQ(e.number(), r.error);
        }
    }
    // The third tag is still there, so a refused call that had replaced anything before raising
    // would show. Arguments must therefore be converted before the text is touched.
    EXPECT_EQ(platform::vb::TextOf(engine->get("strVal")), "7,7,<!--!a!-->");
}

VORPIX_DATABASE_TEST_SUITE(RegistrationTest);
