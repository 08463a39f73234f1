// ModuleTestSupport.h - the content modules' fixture: the test installation with the modules'
// administration functions, an administrator who may publish them, and table snapshots.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cms/testsupport/TestInstallation.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"

namespace vorpix::testsupport {

class ModuleTest : public InstallationTest {
protected:
    void SetUp() override {
        InstallationTest::SetUp();
        if (IsSkipped()) return;
        clock_ = std::make_unique<platform::vb::ScopedClock>(platform::vb::DateSerial(2024, 3, 15));
        // The modules' administration functions; role 1 (ann) may edit them, role 2 (bob) only view.
        exec("insert into VORPIX_ADVANCED (advId, advLevel, advReference, advTitle, advIcon, advProgram, advView, "
             "advEdit, advAudit) values (20, 0, '05', 3005, '', 'dynMenu.asp', 1, 1, 0), "
             "(21, 0, '06', 3006, '', 'newsflash.asp', 1, 1, 0), (22, 0, '07', 3007, '', 'msgBoard.asp', 1, 1, 0), "
             "(23, 0, '08', 3008, '', 'forum.asp', 1, 1, 0)");
        exec("insert into VORPIX_ADVANCED_RIGHTS (advId, roleId, site, lang, viewAccess, editAccess) values "
             "(20, 1, '', '', 1, 1), (21, 1, '', '', 1, 1), (22, 1, '', '', 1, 1), (23, 1, '', '', 1, 1), "
             "(20, 2, '', '', 1, 0), (21, 2, '', '', 1, 0), (22, 2, '', '', 1, 0), (23, 2, '', '', 1, 0)");
    }
    void TearDown() override {
        clock_.reset();
        InstallationTest::TearDown();
    }
    template <typename T>
    std::unique_ptr<T> module() {
        auto m = std::make_unique<T>(context());
        m->connect(connVar());
        return m;
    }
    // Every row of the query, its columns joined by "|".
    std::vector<std::string> rows(const std::string& sql) {
        std::vector<std::string> out;
        platform::ado::Recordset rs;
        rs.Open(sql, connVar());
        for (; !rs.Eof(); rs.MoveNext()) {
            std::string line;
            for (std::size_t c = 0; c < rs.FieldCount(); ++c)
                line += (c ? "|" : "") + platform::vb::TextOf(rs.Fields(c).Value());
            out.push_back(line);
        }
        return out;
    }
    std::unique_ptr<platform::vb::ScopedClock> clock_;
};

}  // namespace vorpix::testsupport
