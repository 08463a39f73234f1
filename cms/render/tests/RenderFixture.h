// RenderFixture.h - the shared test installation as the administration's rendering sees it: an
// administrator logged in, a documents folder of the test's own, requests made to measure, and a
// feed server on 127.0.0.1.
#pragma once

#include <httplib.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "cms/core/cManager.h"
#include "cms/testsupport/LoopbackServer.h"
#include "cms/testsupport/TestInstallation.h"
#include "platform/vb/Conversions.h"

namespace vorpix::render::tests {

namespace fs = std::filesystem;
using platform::com::Variant;

// Supplies what the rendering tests share: text helpers, an HTTP server with fixed replies and a
// test base class. RenderTest::SetUp runs the installation's set-up, makes a documents folder for
// this one test, points the application and session at it and at the test data, adds vocabulary
// and logs in. Tests then get connected managers from manager() and check tables with text and
// count. TearDown deletes the folder before the base class cleans up. dataFile returns empty text
// for a file it cannot open, so a has check on it fails.
inline std::string dataFile(const std::string& name) {
    std::ifstream in(std::string(VORPIX_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Answers feed requests; counts what it was asked.
class FeedServer {
public:
    // Atomic because the routes run on the server's threads while a test reads the counts. Both
    // /echo.asp and /static.HTML add to hits; the others belong to one route each.
    std::atomic<int> hits{0}, failing{0}, flaky{0}, missing{0};

    FeedServer() {
        auto& http = server.http;
        http.Get("/echo.asp", [this](const httplib::Request& req, httplib::Response& res) {
            ++hits;
            // The query is cut from the raw target, so the reply shows it still encoded:
            // "?a=b%20c" gives "raw a=b%20c".
            std::size_t q = req.target.find('?');
            res.set_content("raw " + (q == std::string::npos ? std::string() : req.target.substr(q + 1)), "text/html");
        });
        http.Get("/static.HTML", [this](const httplib::Request& req, httplib::Response& res) {
            ++hits;
            // The reply tells how many parameters arrived, "static 0" for none.
            res.set_content("static " + std::to_string(req.params.size()), "text/html");
        });
        http.Get("/fail", [this](const httplib::Request&, httplib::Response& res) {
            ++failing;
            res.status = 404;
        });
        http.Get("/flaky", [this](const httplib::Request&, httplib::Response& res) {
            // The counter is compared before it rises, so the first request fails with 500 and
            // later ones succeed.
            if (flaky++ == 0) {
                res.status = 500;
                return;
            }
            res.set_content("second time lucky", "text/html");
        });
        http.Get("/missing.xml", [this](const httplib::Request&, httplib::Response& res) {
            ++missing;
            res.status = 404;
        });
        // A reply larger than any feed takes.
        http.Get("/huge.html", [](const httplib::Request&, httplib::Response& res) {
            // 16 shifted left by 20 bits is 16,777,216 bytes, and the 1 takes the reply just past
            // 16 MiB.
            res.set_content(std::string((std::size_t(16) << 20) + 1, 'h'), "text/html");
        });
        http.Get(R"(/feeds/([A-Za-z.]+))", [](const httplib::Request& req, httplib::Response& res) {
            // The pattern admits letters and dots but no slash, so the name stays a single path
            // part. It is put in lower case to match the files; a name without a file gets an
            // empty reply with status 200.
            std::string name = req.matches[1];
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            res.set_content(dataFile("feeds/" + name), "text/xml");
        });
        // Started last, so that every route is registered before a request can arrive.
        server.start();
    }
    std::string url(const std::string& path) const { return server.url(path); }

    testsupport::LoopbackServer server;  // last: it stops before the counters its routes touch go
};

class RenderTest : public testsupport::InstallationTest {
protected:
    void SetUp() override {
        InstallationTest::SetUp();
        // A skip in the base class ends only the base's SetUp, so it has to be checked again here.
        if (IsSkipped()) return;
        // The process id and the object's address keep tests that run side by side out of each
        // other's folder.
        docs_ = fs::temp_directory_path() / ("vorpix-render-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(docs_ / "01");
        // The feed files double as documents of site 01, which lets links of the file(...) kind
        // find them.
        for (const auto& f : fs::directory_iterator(fs::path(VORPIX_TEST_DATA) / "feeds"))
            fs::copy_file(f.path(), docs_ / "01" / f.path().filename());
        application().SetValue("vorpix_doc_dir", Variant(docs_.string() + "/"));
        application().SetValue("vorpix_contentTemplates_dir", Variant(std::string(VORPIX_TEST_DATA) + "/contentTemplates/"));
        session().SetValue("vorpix_adminTemplates_dir", Variant(std::string(VORPIX_TEST_DATA) + "/templates/en/"));
        session().SetValue("vorpix_current_interface", Variant("en"));
        // These texts turn up in expected output, such as "No page" in the title of a link to a
        // missing page. The quotes in 'Copy "it"' give a label that contains the attribute quote.
        exec("insert into VORPIX_INTERFACE_VOCAB (id, lang_label, lang_vocab1) values (80, 2585, N'Body'), "
             "(81, 2586, N'Set up'), (82, 846, N'Copy \"it\"'), (83, 670, N'No page'), (84, 671, N'No document'), "
             "(85, 672, N'Off line'), (86, 673, N'Disabled'), (87, 2587, N'Not here')");
        logIn(1);  // sa
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form does not throw, so a failed removal cannot keep the base class from
        // cleaning up.
        fs::remove_all(docs_, ec);
        InstallationTest::TearDown();
    }
    // Each call makes and connects a new manager; tests ask for another after changing the login
    // or the request.
    std::unique_ptr<cManager> manager() {
        auto m = std::make_unique<cManager>(context());
        m->connect(connVar());
        return m;
    }
    std::string text(const std::string& sql) { return platform::vb::TextOf(scalar(sql)); }
    long count(const std::string& sql) { return platform::vb::CLng(scalar(sql)); }
    // Gives role 1 (Ann's) the edit right of a new administration function of that page.
    void grantFunction(int advId, const std::string& program) {
        // The first row describes the function and the second gives role 1 access to it; the
        // shared advId ties them together.
        const std::string site;
        exec("insert into VORPIX_ADVANCED (advId, advLevel, advReference, advTitle, advIcon, advProgram, advView, advEdit, "
             "advAudit) values (" + std::to_string(advId) + ", 0, '" + std::to_string(advId) + "', 3001, '', '" + program +
             "', 1, 1, 1)");
        exec("insert into VORPIX_ADVANCED_RIGHTS (advId, roleId, site, lang, viewAccess, editAccess) values (" +
             std::to_string(advId) + ", 1, '" + site + "', '', 1, 1)");
    }

    // Root of the documents, with a subfolder for site 01; stays empty when the set-up was
    // skipped.
    fs::path docs_;
};

}  // namespace vorpix::render::tests
