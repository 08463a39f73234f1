// AdminPassword_test.cpp - the stored form of administrator passwords, the old digest it
// replaces, and the session's token.
#include "cms/rights/AdminPassword.h"

#include <gtest/gtest.h>

#include "cms/rights/PasswordHash.h"

namespace vorpix::rights {
namespace {

// The digest joins the weighted digits as text: for "a", 6 * 66 = 396 and 5 * 67 = 335 give
// 396335. Case and outer blanks are dropped first, so different passwords can share one digest.
TEST(AdminPassword, TheOldDigest) {
    EXPECT_EQ(legacyPasswordDigest(""), "");
    // Blanks alone trim to nothing and so have no digest.
    EXPECT_EQ(legacyPasswordDigest("    "), "");
    // "A": code 65, k = 65, digits 6 and 5 weighted by 66 and 67.
    EXPECT_EQ(legacyPasswordDigest("a"), "396335");
    EXPECT_EQ(legacyPasswordDigest("abc"), legacyPasswordDigest("ABC"));
    EXPECT_EQ(legacyPasswordDigest("abc"), legacyPasswordDigest(" abc "));
    // Only the first twenty characters count: these two differ from the 21st on.
    EXPECT_EQ(legacyPasswordDigest("abcdefghijklmnopqrstUVW"), legacyPasswordDigest("ABCDEFGHIJKLMNOPQRSTxyz"));
    // Both have nineteen characters, and a difference in the last still counts.
    EXPECT_NE(legacyPasswordDigest("abcdefghijklmnopqrs"), legacyPasswordDigest("abcdefghijklmnopqrt"));
    for (const char* password : {"abcdefghijklmnopqrst", "x", "é€ü", "日本語のパスワード", "p'w%_[", "0"}) {
        const std::string digest = legacyPasswordDigest(password);
        EXPECT_TRUE(isLegacyPasswordDigest(digest)) << password << " -> " << digest;
    }
    EXPECT_FALSE(isLegacyPasswordDigest(""));
    // Twenty-one digits are too long for a digest.
    EXPECT_FALSE(isLegacyPasswordDigest("123456789012345678901"));
    EXPECT_FALSE(isLegacyPasswordDigest("12a4"));
}

TEST(AdminPassword, MatchingStoredTexts) {
    // The hash text carries its own iteration count, so matching needs no count from the caller;
    // 1000 keeps the test quick.
    const std::string hash = hashPassword("Secret pw", 1000);
    const std::string legacy = legacyPasswordDigest("Secret pw");
    struct Case {
        std::string stored;
        std::string given;
        AdminPasswordMatch want;
    } cases[] = {
        {hash, "Secret pw", AdminPasswordMatch::Hashed},
        {hash, "secret pw", AdminPasswordMatch::NoMatch},
        {hash, "Secret pw ", AdminPasswordMatch::NoMatch},
        {hash, "", AdminPasswordMatch::NoMatch},
        {legacy, "SECRET PW  ", AdminPasswordMatch::Legacy},
        {legacy, "Secret px", AdminPasswordMatch::NoMatch},
        {legacy, "", AdminPasswordMatch::NoMatch},
        {"", "", AdminPasswordMatch::NoMatch},
        {"", "anything", AdminPasswordMatch::NoMatch},
        {"Secret pw", "Secret pw", AdminPasswordMatch::NoMatch},  // a plain text is no stored form
    };
    for (const auto& c : cases) EXPECT_EQ(matchAdminPassword(c.stored, c.given), c.want) << c.stored << " / " << c.given;

    // Unlike the old digest, the hash covers the password exactly as typed, trailing blank
    // included.
    const std::string stored = adminPasswordHash("Exact Text ");
    EXPECT_EQ(passwordHashIterations(stored), kPasswordHashIterations);
    EXPECT_EQ(matchAdminPassword(stored, "Exact Text "), AdminPasswordMatch::Hashed);
    EXPECT_EQ(matchAdminPassword(stored, "Exact Text"), AdminPasswordMatch::NoMatch);
    // Blanks alone count as no password given.
    EXPECT_FALSE(adminPasswordGiven("   "));
    EXPECT_TRUE(adminPasswordGiven(" x "));
}

TEST(AdminPassword, LoginTokens) {
    const std::string hash = hashPassword("pw", 1000);
    const std::string token = loginToken(hash);
    EXPECT_EQ(token.size(), 64u);
    EXPECT_EQ(token, loginToken(hash));
    // Hashing the same password again gives another hash, so a token belongs to one stored hash
    // and stops matching once that is replaced.
    EXPECT_NE(token, loginToken(hashPassword("pw", 1000)));
    EXPECT_EQ(token.find("pw"), std::string::npos);
    EXPECT_TRUE(sameLoginToken(token, loginToken(hash)));
    EXPECT_FALSE(sameLoginToken(token, token.substr(1)));
    EXPECT_EQ(loginToken(""), "");
    // Two empty tokens are equal texts but must not match, or a session without a token would fit
    // a login without a stored password.
    EXPECT_FALSE(sameLoginToken("", ""));
}

}  // namespace
}  // namespace vorpix::rights
