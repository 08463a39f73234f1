// StyleSheetService_test.cpp - the rule collections of the style-sheet service: per sheet, the
// first rule of a selector, the editor's properties, removal, the waits and the local copy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "editor/cleaning/StyleSheetService.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/tests/LoopbackServer.h"
#include "platform/dom/Document.h"
#include "platform/ui/MessageLoop.h"

using namespace scrivane;
namespace fs = std::filesystem;

namespace {

// A loop that counts the event turns the waits take and can act at one of them.
struct CountingLoop : platform::ui::TestMessageLoop {
    long turns = 0;
    std::function<void(long)> atTurn;
    void DoEvents() override {
        ++turns;
        if (atTurn) atTurn(turns);
    }
};

struct Rig {
    CountingLoop loop;
    CFramework fw;
    std::shared_ptr<CStyleSheetService> service = std::make_shared<CStyleSheetService>(&fw);
    std::shared_ptr<platform::dom::Document> doc = platform::dom::Document::create();
    Rig() { fw.Loop(&loop); }
    std::vector<std::shared_ptr<platform::dom::StyleSheet>> load(const std::string& head) {
        doc->setDocumentHTML("<html><head>" + head + "</head><body>x</body></html>");
        return doc->styleSheets();
    }
};

std::vector<std::string> Selectors(const StyleSheetRules& rules) {
    std::vector<std::string> out;
    for (const auto& r : rules) out.push_back(r.selectorText);
    return out;
}

}  // namespace

TEST(StyleSheetService, EachStyleBlockKeepsItsOwnRules) {
    Rig r;
    auto sheets = r.load("<style>.a { x: y } .A { x: z } P.b { x: y }</style><style>.c { x: y }</style>");
    auto first = r.service->GetSheetRules(*sheets[0]);
    auto second = r.service->GetSheetRules(*sheets[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Selectors(*first), (std::vector<std::string>{".a", "P.b"}));
    EXPECT_EQ(Selectors(*second), (std::vector<std::string>{".c"}));
    EXPECT_EQ(r.service->GetSheetRules(*sheets[0]), first);
    EXPECT_EQ(r.service->FindCachedRules("inlinestyles"), first);
    EXPECT_EQ(r.service->InlineBuilds(), 2);
    // A direct build of a sheet adds the rules its collection lacks.
    sheets[1]->addRule(".d", "x: y");
    sheets[1]->addRule(".c", "x: w");
    EXPECT_EQ(r.service->BuildSheetRules(*sheets[1], ""), second);
    EXPECT_EQ(Selectors(*second), (std::vector<std::string>{".c", ".d"}));
    // A document read anew has new sheets and so fresh rules.
    sheets = r.load("<style>.e { x: y }</style>");
    EXPECT_EQ(Selectors(*r.service->GetSheetRules(*sheets[0])), (std::vector<std::string>{".e"}));
}

TEST(StyleSheetService, RecordsCarryTheEditorsProperties) {
    Rig r;
    auto sheets = r.load("<style>.note { Caption: Note; LocaleRef: styNote; Visible: false; equivClass: size;"
                         " IsStyleInternal: True; color: red } .plain { color: blue }</style>");
    auto rules = r.service->GetSheetRules(*sheets[0]);
    ASSERT_EQ(rules->size(), 2u);
    const auto& note = (*rules)[0].Style;
    EXPECT_EQ(note.Caption, "Note");
    EXPECT_EQ(note.LocaleRef, "styNote");
    EXPECT_EQ(note.Visible, "false");
    EXPECT_EQ(note.equivClass, "size");
    EXPECT_EQ(note.IsStyleInternal, "True");
    EXPECT_NE(note.cssText.find("COLOR: red"), std::string::npos);
    const auto& plain = (*rules)[1].Style;
    EXPECT_EQ(plain.Caption + plain.LocaleRef + plain.Visible + plain.equivClass + plain.IsStyleInternal, "");
}

TEST(StyleSheetService, RemoveRuleTakesTheRecordsOwnRule) {
    struct Case {
        const char* text;
        int number;
        std::vector<std::string> cached, sheet;
    } cases[] = {
        {".a { x: y } .b { x: y } .c { x: y }", 1, {".b", ".c"}, {".b", ".c"}},
        // A repeated selector: the record of .c stands for the sheet's fourth rule.
        {".a { x: y } .b { x: y } .a { x: z } .c { x: y }", 3, {".a", ".b"}, {".a", ".b", ".a"}},
        {".a { x: y }", 5, {".a"}, {".a"}},
    };
    for (const auto& c : cases) {
        Rig r;
        auto sheets = r.load(std::string("<style>") + c.text + "</style>");
        r.service->RemoveRule(*sheets[0], c.number);
        EXPECT_EQ(Selectors(*r.service->GetSheetRules(*sheets[0])), c.cached) << c.text;
        std::vector<std::string> left;
        for (const auto& rule : sheets[0]->rules()) left.push_back(rule.selectorText);
        EXPECT_EQ(left, c.sheet) << c.text;
    }
}

TEST(StyleSheetService, WaitsPollUntilTheCountSettles) {
    struct Case {
        const char* name;
        const char* text;
        long changeAt;  // the poll after which 12 rules arrive (0: never)
        long stopAt;    // the poll at which the service is unregistered (0: never)
        long polls;
    } cases[] = {
        {"rules already there", ".a { x: y }", 0, 0, 0},
        {"stays empty", "", 0, 0, 10000},
        {"rules arrive on the third poll", "", 2, 0, 103},
        {"unregistered while waiting", "", 0, 5, 5},
    };
    for (const auto& c : cases) {
        Rig r;
        auto sheets = r.load(std::string("<style>") + c.text + "</style>");
        r.loop.atTurn = [&](long turn) {
            if (turn == c.changeAt)
                for (int i = 0; i < 12; ++i) sheets[0]->addRule(".r" + std::to_string(i), "x: y");
            if (turn == c.stopAt) r.service->Unregistration();
        };
        r.service->WaitForRules(*sheets[0]);
        EXPECT_EQ(r.loop.turns, c.polls) << c.name;
        EXPECT_EQ(r.service->WaitsInProgress(), 0) << c.name;
    }
}

// A sheet at a web address is read from a local copy and then pointed back at its address.
TEST(StyleSheetService, RefusedSheetReadFromALocalCopy) {
    LoopbackServer server;
    server.route("/css/site.css", LoopbackServer::reply(200, ".remote { Caption: Remote; color: red }"));
    server.route("/css/gone.css", LoopbackServer::reply(404, "no"));
    server.start();
    Rig r;
    CPath path;
    r.service->Registration(nullptr, nullptr, &path);
    auto sheets = r.load("<link rel=stylesheet href=\"" + server.url("/css/site.css") + "\"><link rel=stylesheet href=\"" +
                         server.url("/css/gone.css") + "\">");
    auto rules = r.service->GetSheetRules(*sheets[0]);
    ASSERT_TRUE(rules);
    ASSERT_EQ(rules->size(), 1u);
    EXPECT_EQ((*rules)[0].Style.Caption, "Remote");
    EXPECT_EQ(sheets[0]->href(), server.url("/css/site.css"));
    EXPECT_EQ(r.service->FindCachedRules(server.url("/css/site.css")), rules);
    // No copy to be had: no rules, the sheet's own address all the same.
    auto none = r.service->GetSheetRules(*sheets[1]);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(sheets[1]->href(), server.url("/css/gone.css"));
}
