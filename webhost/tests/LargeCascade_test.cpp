// LargeCascade_test.cpp - a cascading publish of more pages than a short counts answers its count:
// the pages are live by then, so the answer must not be an error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Administration.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Conversions.h"
#include "webhost/demo/DemoInstallation.h"
#include "webhost/demo/GeneratedPages.h"

namespace fs = std::filesystem;
namespace ado = platform::ado;

TEST(LargeCascade, PublishingMoreThan32767PagesAnswersHowMany) {
    const fs::path folder = fs::temp_directory_path() / ("vorpix-large-cascade-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    webhost::demo::prepareDemoInstallation(folder);
    auto c = std::make_shared<ado::Connection>();
    c->Open("sqlite:" + (folder / "vorpix.db").string());
    const auto tree = webhost::demo::addGeneratedTree(*c, 32800);
    webhost::testing::addEditor(*c);
    c->Execute("update VORPIX_PAGES_DESIGN set approveStatus = 1, editStatus = 'M' where nodeId like '" + tree.section + "%'");
    {
        std::unique_ptr<platform::asp::ObjectContext::Scope> scope;
        auto manager = webhost::testing::editorManager(folder, c, "LARGE-CASCADE", "/vorpix/admin.asp", scope);
        EXPECT_EQ(manager->publishPageCascading(tree.section), std::to_string(tree.pages));
    }
    ado::Recordset rs;
    rs.Open("select count(*) from VORPIX_PAGES_DESIGN where approveStatus = 0 and nodeId like '" + tree.section + "%'", c);
    EXPECT_EQ(platform::vb::CLng(rs.Fields(std::size_t(0)).Value()), tree.pages) << "every page published";
    rs.Close();
    c->Close();
    fs::remove_all(folder);
}
