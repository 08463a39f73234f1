// Statistics_test.cpp - hit totals and the day-by-day statistics page through "statDetail.html".
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cms/core/cManager.h"
#include "cms/testsupport/TestInstallation.h"

using namespace vorpix;

// Checks the hit totals and the statistics page that cManager produces from the installation's
// data. Each test gets its own manager, already connected, and addresses pages either by number or
// by dotted path. The page is compared once in full with a stored file, and later calls look only
// for the parts that a changed argument affects.
class StatisticsTest : public testsupport::InstallationTest {
protected:
    std::unique_ptr<cManager> manager() {
        auto m = std::make_unique<cManager>(context());
        m->connect(connVar());
        return m;
    }
};

TEST_P(StatisticsTest, TotalsOfPagesAndFolders) {
    auto m = manager();
    EXPECT_EQ(m->getNumberOfViews("01.en.02"), 6);  // the folder and the page below it
    EXPECT_EQ(m->getNumberOfViews("6"), 5);
    // Paths are matched without regard to case or surrounding spaces.
    EXPECT_EQ(m->getNumberOfViews(" 01.EN.01 "), 14);
    EXPECT_EQ(m->getNumberOfViews("01.en.03"), 0);
    // "01.e" is only the beginning of the text "01.en", so a plain prefix match would wrongly
    // count the pages below "01.en".
    EXPECT_EQ(m->getNumberOfViews("01.e"), 0);
}

TEST_P(StatisticsTest, DayByDayPage) {
    auto m = manager();
    // Opened as binary so that line ends are compared exactly as stored.
    std::ifstream in(std::string(VORPIX_TEST_DATA) + "/statistics.expected.html", std::ios::binary);
    std::ostringstream expected;
    expected << in.rdbuf();
    std::string all = m->statistics("2", "", "", "", "", "", "", 1);
    EXPECT_EQ(all, expected.str());

    std::string unique = m->statistics("01.en.01", "", "", "", "", "", "", 0);
    EXPECT_NE(unique.find("width=\"29\" height=\"8\"> 1<"), std::string::npos) << unique;
    EXPECT_NE(unique.find("<td>Total</td><td>3</td>"), std::string::npos);

    // The first three texts are day, month and year of the lower limit, the next three those of
    // the upper limit.
    std::string march = m->statistics("2", "01", "03", "2024", "", "", "", 1);
    EXPECT_NE(march.find("March 2024"), std::string::npos);
    EXPECT_EQ(march.find("February"), std::string::npos);
    std::string february = m->statistics("2", "", "", "", "28", "02", "2024", 1);
    EXPECT_EQ(february.find("March"), std::string::npos);
    EXPECT_NE(february.find("February 2024"), std::string::npos);
    // A lower limit without its day is dropped as a whole, so the result equals the unlimited
    // page.
    std::string partial = m->statistics("2", "", "03", "2024", "", "", "", 1);  // no lower limit
    EXPECT_EQ(partial, all);

    // Without hits to show, the result is an empty string and not a page with a zero total.
    EXPECT_EQ(m->statistics("2", "01", "01", "2030", "", "", "", 1), "");
    EXPECT_EQ(m->statistics("01.en.03", "", "", "", "", "", "", 1), "");
    EXPECT_EQ(m->statistics("01.e", "", "", "", "", "", "", 1), "");
}

VORPIX_DATABASE_TEST_SUITE(StatisticsTest);
