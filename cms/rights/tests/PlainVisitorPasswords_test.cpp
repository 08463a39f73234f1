// PlainVisitorPasswords_test.cpp - plain visitor passwords hashed in one pass, checkable after.
#include "cms/rights/PlainVisitorPasswords.h"

#include <gtest/gtest.h>

#include "cms/rights/PasswordHash.h"
#include "cms/rights/VisitorPassword.h"
#include "cms/testsupport/TestDatabase.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Conversions.h"

namespace vorpix::rights {
namespace {

// Runs hashPlainVisitorPasswords over one row of each kind (plain, already hashed, empty and null)
// and checks by its count and the stored texts that only the plain one changes, and that a second
// run finds nothing left to do.
class PlainVisitorPasswordsTest : public testsupport::DatabaseTest {};

TEST_P(PlainVisitorPasswordsTest, EveryPlainRowBecomesAHashOfTheSamePassword) {
    const std::string hashed = hashPassword("kept", 1000);
    // The quote and the percent sign in the plain password must survive being read and hashed.
    conn().Execute("insert into VORPIX_USERS (username, password, lastname, lock) values "
                   "('a', 'Plain''s 100%', 'A', ''), ('b', '" + hashed + "', 'B', ''), ('c', '', 'C', ''), "
                   "('d', null, 'D', '')");
    EXPECT_EQ(hashPlainVisitorPasswords(platform::com::Variant(connection())), 1);
    auto stored = [&](const char* user) {
        platform::ado::Recordset rs;
        rs.Open(std::string("select password from VORPIX_USERS where username = '") + user + "'",
                platform::com::Variant(connection()));
        return platform::vb::TextOf(rs["password"].Value());
    };
    EXPECT_TRUE(isPasswordHash(stored("a")));
    EXPECT_EQ(matchVisitorPassword(stored("a"), "PLAIN'S 100%"), VisitorPasswordMatch::Hashed);  // case ignored, as before
    // The text must be identical: hashing a hash again would lock out the visitor whose password
    // is "kept".
    EXPECT_EQ(stored("b"), hashed);
    EXPECT_EQ(stored("c"), "");
    // The row hashed by the first run is now recognised as a hash, so repeating the pass does no
    // harm.
    EXPECT_EQ(hashPlainVisitorPasswords(platform::com::Variant(connection())), 0);
}

VORPIX_DATABASE_TEST_SUITE(PlainVisitorPasswordsTest);

}  // namespace
}  // namespace vorpix::rights
