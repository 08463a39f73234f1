// AnswerHeaders_test.cpp - what the real vorpix-web's answers tell the browser and the caches on
// the way about themselves: which answers depend on a login.
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "DemoSuite.h"
#include "Visitor.h"
#include "webhost/demo/DemoInstallation.h"

using namespace webhost::testing;
namespace page = webhost::demo::page;

namespace {
class AnswerHeaders : public DemoSuite<AnswerHeaders> {
protected:
    static std::string vrx(int id) { return "/vrx.asp?pageId=" + std::to_string(id); }
    static std::string self() { return "http://127.0.0.1:" + std::to_string(server->port()); }
    static std::string cacheControl(const Visitor::Visit& v) {
        auto found = v.headers.find("Cache-Control");
        return found == v.headers.end() ? std::string("(none)") : found->second;
    }
};
}  // namespace

// What a login decides is never kept by a shared cache, which would hand it to the next visitor:
// a member's pages and documents, and the administrators' login.
TEST_F(AnswerHeaders, AnswersThatDependOnALoginAreForThatVisitorOnly) {
    Visitor ann(server->port());
    ASSERT_EQ(ann.get(vrx(page::login)).status, 200);
    auto login = ann.post("/vrxLogin.asp",
                          {{"vorpix_pageId", "6"}, {"vorpix_username", "ann"}, {"vorpix_password", "demo"},
                           {"vorpix_loginTarget", "current"}},
                          self() + vrx(page::login));
    ASSERT_EQ(login.status, 200);
    Visitor sa(server->port());
    ASSERT_EQ(sa.post("/vorpix/login.asp", {{"username", "sa"}, {"password", "demo"}}, self() + "/vorpix/login.asp").status, 200);
    Visitor stranger(server->port());
    struct Case {
        Visitor& who;
        std::string target;
        int status;
        const char* cacheControl;
    } cases[] = {
        {ann, vrx(page::members), 200, "private"},
        {ann, vrx(page::home), 200, "private"},
        {ann, "/myDocuments/01/001/members.txt", 200, "private"},
        {ann, "/myDocuments/01/welcome.txt", 200, "private"},
        {ann, "/stylesheets/01/en/demo.css", 200, "(none)"},  // the same for everyone
        {sa, vrx(page::home), 200, "private"},
        {sa, "/vorpix/login.asp", 200, "no-store"},
        {stranger, "/vorpix/login.asp", 200, "no-store"},
        {stranger, "/myDocuments/01/welcome.txt", 200, "(none)"},
        {stranger, "/myDocuments/01/001/members.txt", 403, "(none)"},
    };
    for (const auto& c : cases) {
        auto got = c.who.get(c.target);
        EXPECT_EQ(got.status, c.status) << c.target;
        EXPECT_EQ(cacheControl(got), c.cacheControl) << c.target;
    }
}
