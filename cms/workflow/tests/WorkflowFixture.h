// WorkflowFixture.h - the shared test installation with an administrator logged in, a fixed clock
// and a mirror folder of its own, plus readers of rows, tables and mirror files for the workflow
// tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cms/core/cManager.h"
#include "cms/testsupport/FaultInjector.h"
#include "cms/testsupport/TestInstallation.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/StatementObserver.h"
#include "platform/com/ComError.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"

namespace vorpix::testing {

namespace fs = std::filesystem;

class WorkflowTest : public testsupport::InstallationTest {
protected:
    // Ann (2) works; Bob (3) holds Team's lock in the seed rows.
    static constexpr std::int16_t kAnn = 2;
    static constexpr std::int16_t kBob = 3;

    void SetUp() override {
        InstallationTest::SetUp();
        if (IsSkipped()) return;
        static std::atomic<int> n{0};
        install_ = fs::temp_directory_path() /
                   ("vorpix-flow-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::remove_all(install_);
        fs::create_directories(install_);
        // The mirror goes to a folder of the test's own; templates stay those of testdata/.
        application().SetValue("vorpix_install_path", platform::com::Variant(install_.string() + "/"));
        clock_ = std::make_unique<platform::vb::ScopedClock>(at(2024, 3, 5, 10, 0, 0));
        // Ann's role may do everything on the website's pages.
        exec("insert into VORPIX_EDIT_RIGHTS (roleId, site, lang, onOff, move, edit, approve, publish, scope) "
             "values (1, '01', 'en', 1, 1, 1, 1, 1, '')");
        logIn(kAnn);
    }
    void TearDown() override {
        clock_.reset();
        InstallationTest::TearDown();
        std::error_code ignored;
        fs::remove_all(install_, ignored);
    }

    static platform::com::DateValue at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        return platform::com::DateValue{platform::vb::DateSerial(y, mo, d).serial +
                                        platform::vb::TimeSerial(h, mi, s).serial};
    }
    void setToday(int y, int mo, int d) { clock_->set(at(y, mo, d, 10)); }

    // A manager of the test's session (created after the login, as the pages create it).
    std::unique_ptr<cManager> manager() {
        auto m = std::make_unique<cManager>(context());
        m->connect(connVar());
        return m;
    }
    // A manager of another administrator's own session.
    std::unique_ptr<cManager> managerOf(std::int16_t loginId, const std::string& sessionId) {
        std::shared_ptr<platform::asp::MemorySession> session;
        auto ctx = otherVisitor(sessionId, &session);
        logIn(loginId, *session);
        others_.push_back(ctx);
        auto m = std::make_unique<cManager>(ctx);
        m->connect(connVar());
        return m;
    }

    // A page record that passes every rule of page setup for a page below any parent.
    static void pageRecord(cManager& m, const std::string& title, const std::string& type = "p") {
        m.initPage();
        m.setPgType(type);
        m.setPgTitle(title);
        m.setPgBaseTemplateId(0);
        m.setPgTemplateId(0);
        m.setPgStylesheetId(0);
        m.setPgNavigation("A");
        m.setPgBreadcrumb("1");
        m.setPgDynMenu("1");
        m.setPgGroups("0");
        m.setPgOnlineFrom("");
        m.setPgOnlineTo("");
    }

    std::string text(const std::string& sql) { return platform::vb::TextOf(scalar(sql)); }
    long number(const std::string& sql) {
        auto v = scalar(sql);
        return v.isEmpty() || v.isNull() ? -12345 : platform::vb::CLng(v);
    }
    long count(const std::string& table, const std::string& where = "") {
        return number("select count(*) from " + table + (where.empty() ? "" : " where " + where));
    }

    // Every row of the table as text, sorted: two snapshots are equal when the table is unchanged.
    std::string table(const std::string& name, const std::string& columns = "*") {
        platform::ado::Recordset rs;
        rs.Open("select " + columns + " from " + name, connVar(), platform::ado::CursorType::Dynamic);
        std::vector<std::string> rows;
        for (; !rs.Eof(); rs.MoveNext()) {
            std::string row;
            for (std::size_t i = 0; i < rs.FieldCount(); ++i) {
                const auto& v = rs.Fields(i).Value();
                row += platform::vb::LCase(rs.Fields(i).Name()) + "=" + (v.isNull() ? std::string("<null>") : platform::vb::CStr(v)) + "|";
            }
            rows.push_back(row);
        }
        std::sort(rows.begin(), rows.end());
        std::string all;
        for (auto& r : rows) all += r + "\n";
        return all;
    }
    // Every table a workflow member may write.
    std::string database() {
        std::string all;
        for (const char* t : {"VORPIX_PAGES_DESIGN", "VORPIX_PAGES_LIVE", "VORPIX_BODIES_DESIGN", "VORPIX_BODIES_LIVE",
                              "VORPIX_PAGES_GROUPS_DESIGN", "VORPIX_PAGES_GROUPS_LIVE", "VORPIX_PAGES_METADATA_DESIGN",
                              "VORPIX_PAGES_METADATA_LIVE", "VORPIX_LOGGING", "VORPIX_MAILFORM", "VORPIX_MAILFORM_OPTIONS",
                              "VORPIX_SEARCH", "VORPIX_SEARCH_LOG", "VORPIX_DYNMENU_DESIGN", "VORPIX_DYNMENU_LIVE",
                              "VORPIX_USERGROUPS", "VORPIX_EDIT_RIGHTS", "VORPIX_LOGINS", "VORPIX_DUE_WORK"})
            all += std::string("== ") + t + "\n" + table(t);
        return all;
    }

    // The mirror: every file below the installation folder's search folder with its bytes.
    std::map<std::string, std::string> files() {
        std::map<std::string, std::string> out;
        if (!fs::exists(install_)) return out;
        for (auto& e : fs::recursive_directory_iterator(install_)) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            out[fs::relative(e.path(), install_).string()] = bytes.str();
        }
        return out;
    }
    fs::path mirrorFile(const std::string& nodeId) {
        return install_ / "search/html" / nodeId.substr(3, 2) / nodeId.substr(0, 2) / (nodeId + ".html");
    }
    // A mirror file's text (UTF-16 LE with a byte-order mark) as UTF-8, for the ASCII the tests use.
    std::string mirrorText(const std::string& nodeId) {
        std::ifstream in(mirrorFile(nodeId), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        std::string raw = bytes.str(), out;
        for (std::size_t i = 2; i + 1 < raw.size(); i += 2) out += raw[i];
        return out;
    }
    void writeMirror(const std::string& nodeId, const std::string& content = "old copy") {
        fs::create_directories(mirrorFile(nodeId).parent_path());
        std::ofstream(mirrorFile(nodeId), std::ios::binary) << content;
    }

    // A design page row, inserted directly: path, type, title, edit and approve state.
    void addDesignPage(double pageId, const std::string& nodeId, const std::string& type, const std::string& title,
                       const std::string& editStatus = "M", int approve = 1) {
        std::string parent = nodeId.size() > 5 ? nodeId.substr(0, nodeId.size() - 3) : "";
        exec("set identity_insert VORPIX_PAGES_DESIGN on; "
             "insert into VORPIX_PAGES_DESIGN (pageId, site, lang, nodeId, Parent, orderId, Type, Title, baseTemplate, "
             "template, stylesheet, application, app_param_public, app_param_admin, app_system_folder, navigation, "
             "previous, Next, up, onlineFrom, onlineTo, editStatus, lockStatus, deleteStatus, approveStatus, editor, "
             "editingDate, breadcrumb, dynMenu, loginPage, Heraldon) values (" +
             std::to_string(static_cast<long>(pageId)) + ", '01', 'en', '" + nodeId + "', '" + parent + "', " +
             nodeId.substr(nodeId.size() - 2) + ", '" + type + "', N'" + title +
             "', 0, 0, 0, -1, '', '', -1, 'A', -1, -1, -1, '', '', '" + editStatus + "', 0, 0, " +
             std::to_string(approve) + ", 2, '2024-03-01 09:00:00', 1, 1, -1, 0); "
             "set identity_insert VORPIX_PAGES_DESIGN off");
    }

    fs::path install_;
    std::unique_ptr<platform::vb::ScopedClock> clock_;
    std::vector<std::shared_ptr<platform::asp::ObjectContext>> others_;
};

using testsupport::FaultInjector;

}  // namespace vorpix::testing
