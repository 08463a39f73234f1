// ActiveDocuments_test.cpp - documents and pictures that hold script (a page, XHTML, a drawing,
// XML) are served by the real vorpix-web so that a real browser, headless Chromium, runs none of
// their script as a page of the site; pictures and plain documents are served as ever.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Chromium.h"
#include "DemoSuite.h"

using namespace webhost::testing;
namespace fs = std::filesystem;

namespace {

// Marks the document it runs in with the origin it runs as, when that origin is the site's (its
// storage can be used), and otherwise as run elsewhere. No "<" or "&", so XML takes it as it is.
const std::string kProbe =
    "try { localStorage.setItem('probe', '1'); document.documentElement.setAttribute('data-probe', 'ran as ' + "
    "location.origin); } catch (e) { document.documentElement.setAttribute('data-probe', 'ran elsewhere'); }";

struct Kind {
    const char* extension;
    std::string text;
};

const Kind kKinds[] = {
    {"html", "<!DOCTYPE html><html><head><title>probe</title></head><body><p>x</p><script>" + kProbe +
                 "</script></body></html>"},
    {"xhtml", "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>probe</title></head>"
              "<body><p>x</p><script>" + kProbe + "</script></body></html>"},
    {"svg", "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><script>" +
                kProbe + "</script></svg>"},
    {"xml", "<?xml version=\"1.0\"?><data xmlns:h=\"http://www.w3.org/1999/xhtml\"><h:script>" + kProbe +
                "</h:script></data>"},
};

class ActiveDocuments : public DemoSuite<ActiveDocuments> {
public:
    static void prepareInstallation(const fs::path& install) {
        const fs::path web = install / "wwwroot";
        for (const auto& kind : kKinds) {
            const std::string name = std::string("hostile.") + kind.extension;
            // The same file as a document, as a picture, and as a page of the site's own, which
            // runs as the site by design and shows that the probe would tell.
            for (const fs::path& at : {web / "myDocuments/01" / name, web / "images/01" / name, web / name})
                std::ofstream(at, std::ios::binary) << kind.text;
        }
    }

protected:
    static std::string site() { return "http://127.0.0.1:" + std::to_string(server->port()); }
    // The document as Chromium has it once loaded and its script (if any) has run.
    static std::string shown(const std::string& target) {
        const fs::path dump = fs::temp_directory_path() / ("active-documents-" + std::to_string(::getpid()) + ".dom");
        EXPECT_TRUE(runChromium({"--dump-dom", site() + target}, dump)) << target;
        std::ifstream in(dump, std::ios::binary);
        std::string dom((std::istreambuf_iterator<char>(in)), {});
        fs::remove(dump);
        return dom;
    }
};

}  // namespace

TEST_F(ActiveDocuments, WhatHoldsScriptIsSandboxedAndPicturesAndPlainDocumentsAreAsEver) {
    httplib::Client client("127.0.0.1", server->port());
    struct Case {
        std::string target;
        bool sandboxed;
    };
    std::vector<Case> cases{{"/images/01/harbour.png", false}, {"/myDocuments/01/welcome.txt", false}};
    for (const auto& kind : kKinds)
        for (const char* folder : {"/myDocuments/01/", "/images/01/"})
            cases.push_back({std::string(folder) + "hostile." + kind.extension, true});
    for (const auto& c : cases) {
        auto res = client.Get(c.target);
        ASSERT_TRUE(res) << c.target;
        EXPECT_EQ(res->status, 200) << c.target;
        EXPECT_EQ(res->get_header_value("Content-Security-Policy", 0) == "sandbox", c.sandboxed) << c.target;
        EXPECT_EQ(res->get_header_value("Content-Disposition").rfind("inline;", 0), 0u) << c.target;
    }
}

TEST_F(ActiveDocuments, ARealBrowserRunsNoScriptOfADocumentAsTheSite) {
    ASSERT_TRUE(fs::exists(kChromium)) << "Chromium is missing: scripts/install-deps installs it";
    const std::string ranAsSite = "data-probe=\"ran as " + site() + "\"";
    for (const auto& kind : kKinds) {
        const std::string name = std::string("hostile.") + kind.extension;
        ASSERT_NE(shown("/" + name).find(ranAsSite), std::string::npos) << "the probe does not tell in " << name;
        for (const char* folder : {"/myDocuments/01/", "/images/01/"}) {
            const std::string dom = shown(folder + name);
            EXPECT_NE(dom.find("probe"), std::string::npos) << folder << name << " was not shown: " << dom;
            EXPECT_EQ(dom.find(ranAsSite), std::string::npos) << folder << name << " ran as the site: " << dom;
        }
    }
}
