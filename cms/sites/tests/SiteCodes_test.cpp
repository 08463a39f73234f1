// SiteCodes_test.cpp - whether a site or language code is registered: two characters exactly.
#include <gtest/gtest.h>

#include "cms/core/cManager.h"
#include "cms/testsupport/TestInstallation.h"

using vorpix::cManager;

class SiteCodesTest : public vorpix::testsupport::InstallationTest {};

TEST_P(SiteCodesTest, TwoCharactersAndARow) {
    cManager m(context());
    m.connect(connVar());
    struct Case {
        const char* code;
        bool site, lang;
    } cases[] = {
        {"01", true, false}, {"en", false, true}, {"EN", false, true},  // the database compares without case
        {" 01", false, false}, {"1", false, false}, {"02", false, false}, {"de", false, false},
        {"", false, false},    {"0'", false, false}, {"ü1", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m.isSite(c.code), c.site) << c.code;
        EXPECT_EQ(m.isLang(c.code), c.lang) << c.code;
    }
}

VORPIX_DATABASE_TEST_SUITE(SiteCodesTest);
