// VisitorPassword_test.cpp - the hash text, its checks, and the upgrade of plain visitor rows.
#include "cms/rights/VisitorPassword.h"

#include <gtest/gtest.h>

#include "cms/rights/PasswordHash.h"
#include "cms/testsupport/TestDatabase.h"
#include "platform/ado/Recordset.h"
#include "platform/asp/ObjectContext.h"
#include "platform/vb/Conversions.h"

namespace vorpix::rights {
namespace {

// Tests keep hashes cheap; the count travels in the text.
constexpr int kFew = 1000;

// The same password gives two texts because each hash gets its own salt, so hashes can't be
// compared as strings; verifyPasswordHash has to read the salt and count back out of the text.
// Letter case counts at this level, unlike in the visitor functions built on top.
TEST(PasswordHash, RoundTripAndSaltsDiffer) {
    std::string a = hashPassword("secret", kFew);
    std::string b = hashPassword("secret", kFew);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.rfind("$pbkdf2-sha256$1000$", 0), 0u) << a;
    EXPECT_TRUE(isPasswordHash(a));
    EXPECT_EQ(passwordHashIterations(a), kFew);
    EXPECT_TRUE(verifyPasswordHash(a, "secret"));
    EXPECT_TRUE(verifyPasswordHash(b, "secret"));
    EXPECT_FALSE(verifyPasswordHash(a, "Secret"));
    EXPECT_FALSE(verifyPasswordHash(a, ""));
}

TEST(PasswordHash, MalformedTextsAreNoHashes) {
    std::string good = hashPassword("x", kFew);
    std::string salt = good.substr(good.find('$', 16) + 1);
    // After texts with missing or empty parts, the entries break one part at a time: another
    // algorithm name, a zero count, a leading zero, a huge count, a short salt, a short key, an
    // extra field and a character outside base64.
    const char* bad[] = {
        "",
        "secret",
        "$pbkdf2-sha256$",
        "$pbkdf2-sha256$1000$$",
        "$pbkdf2-sha1$1000$AAAAAAAAAAAAAAAAAAAAAA==$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=",
        "$pbkdf2-sha256$0$AAAAAAAAAAAAAAAAAAAAAA==$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=",
        "$pbkdf2-sha256$01000$AAAAAAAAAAAAAAAAAAAAAA==$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=",
        "$pbkdf2-sha256$99999999$AAAAAAAAAAAAAAAAAAAAAA==$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=",
        "$pbkdf2-sha256$1000$AAAA$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=",
        "$pbkdf2-sha256$1000$AAAAAAAAAAAAAAAAAAAAAA==$AAAA",
        "$pbkdf2-sha256$1000$AAAAAAAAAAAAAAAAAAAAAA==$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=$x",
        "$pbkdf2-sha256$1000$AAAAAAAA*AAAAAAAAAAAAA==$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=",
    };
    // The three functions must agree on what is no hash; passwordHashIterations says so with 0,
    // which is therefore no valid count.
    for (const char* text : bad) {
        EXPECT_FALSE(isPasswordHash(text)) << text;
        EXPECT_FALSE(verifyPasswordHash(text, "x")) << text;
        EXPECT_EQ(passwordHashIterations(text), 0) << text;
    }
    // A key tampered with in one character no longer verifies.
    std::string tampered = good;
    // The first character of the key is changed because its six bits all belong to the key; the
    // last one before the padding can carry unused bits.
    char& first = tampered[tampered.rfind('$') + 1];
    // Swapping between A and B always changes the character and stays within base64, so the text
    // is still well formed and only the key comparison can fail.
    first = first == 'A' ? 'B' : 'A';
    EXPECT_TRUE(isPasswordHash(tampered));
    EXPECT_FALSE(verifyPasswordHash(tampered, "x"));
}

// Hashed and Plain both mean the password is right; the difference tells the caller whether the
// row still needs an upgrade. Case is ignored but a trailing space is not, and an empty stored
// password matches nothing, not even an empty one given.
TEST(VisitorPassword, MatchesHashesAndPlainRowsWithoutRegardToCase) {
    std::string hash = hashPassword("geheim", kFew);
    struct Case {
        std::string stored;
        const char* given;
        VisitorPasswordMatch expected;
    } cases[] = {
        {hash, "geheim", VisitorPasswordMatch::Hashed},
        {hash, "GeHeim", VisitorPasswordMatch::Hashed},
        {hash, "geheim ", VisitorPasswordMatch::NoMatch},
        {hash, "", VisitorPasswordMatch::NoMatch},
        {hash, hash.c_str(), VisitorPasswordMatch::NoMatch},  // the stored text is no password
        {"geheim", "GEHEIM", VisitorPasswordMatch::Plain},
        {"geheim", "geheim2", VisitorPasswordMatch::NoMatch},
        {"", "", VisitorPasswordMatch::NoMatch},
        {"", "x", VisitorPasswordMatch::NoMatch},
    };
    for (const auto& c : cases) EXPECT_EQ(matchVisitorPassword(c.stored, c.given), c.expected) << c.given;
    // A hash can't be compared without regard to case afterwards, so visitorPasswordHash has to
    // bring the password to one case before hashing, the same one matchVisitorPassword uses for
    // the text given.
    EXPECT_EQ(matchVisitorPassword(visitorPasswordHash("MiXed"), "mixed"), VisitorPasswordMatch::Hashed);
}

class VisitorPasswordDb : public testsupport::DatabaseTest {
protected:
    // Reads the row afresh on each call, so the tests see what was written rather than the text
    // they passed in.
    std::string storedOf(int userId) {
        platform::ado::Recordset rs;
        rs.Open("select password from VORPIX_USERS where userId = " + std::to_string(userId),
                platform::com::Variant(connection()));
        return platform::vb::TextOf(rs["password"].Value());
    }
};

TEST_P(VisitorPasswordDb, PlainRowIsReplacedByAHashOnce) {
    // No userId is given, so the checks below count on anna being numbered 1 and bert 2.
    conn().Execute("insert into VORPIX_USERS (username, password) values ('anna', 'oldpass')");
    conn().Execute("insert into VORPIX_USERS (username, password) values ('bert', 'oldpass')");
    platform::com::Variant c(connection());

    EXPECT_FALSE(checkVisitorPassword(c, 1, "oldpass", "wrong"));
    EXPECT_EQ(storedOf(1), "oldpass");

    EXPECT_TRUE(checkVisitorPassword(c, 1, "oldpass", "OldPass"));
    std::string now = storedOf(1);
    EXPECT_TRUE(isPasswordHash(now)) << now;
    EXPECT_EQ(matchVisitorPassword(now, "oldpass"), VisitorPasswordMatch::Hashed);
    EXPECT_EQ(storedOf(2), "oldpass");  // only that visitor's row

    // A row changed since it was read is left alone.
    EXPECT_TRUE(checkVisitorPassword(c, 2, "stale", "stale"));
    // The check succeeds against the text the caller passed in, "stale", but the row holds
    // "oldpass". The upgrade must depend on the row still having the text that was checked, or it
    // would overwrite a newer password.
    EXPECT_EQ(storedOf(2), "oldpass");

    // A hashed row is not written again.
    EXPECT_TRUE(checkVisitorPassword(c, 1, now, "oldpass"));
    // A new hash would have a new salt and so another text; equality shows that nothing was
    // written.
    EXPECT_EQ(storedOf(1), now);
}

TEST_P(VisitorPasswordDb, TheSessionsLoginTokenStandsForItsVisitorOnly) {
    conn().Execute("insert into VORPIX_USERS (username, password) values ('anna', 'annas')");
    conn().Execute("insert into VORPIX_USERS (username, password) values ('bert', 'berts')");
    platform::com::Variant c(connection());
    std::string token = newVisitorLoginToken();
    EXPECT_EQ(token.size(), 32u);
    EXPECT_NE(token, newVisitorLoginToken());
    EXPECT_FALSE(checkVisitorPassword(c, 1, "annas", token));  // no request, no session

    auto session = std::make_shared<platform::asp::MemorySession>("S");
    session->SetValue("vrx_username", platform::com::Variant("Anna"));
    session->SetValue("vrx_password", platform::com::Variant(token));
    auto context = std::make_shared<platform::asp::ObjectContext>(session, nullptr, nullptr, nullptr, nullptr);
    // Makes the session current for as long as this object lives, so it needs a name and must
    // outlast the checks below.
    platform::asp::ObjectContext::Scope scope(context);
    EXPECT_TRUE(isSessionLoginToken(token));
    EXPECT_FALSE(isSessionLoginToken(token.substr(1)));
    // The session says "Anna" and the row 'anna', so the names are compared without regard to
    // case.
    EXPECT_TRUE(checkVisitorPassword(c, 1, "annas", token));
    EXPECT_FALSE(checkVisitorPassword(c, 2, "berts", token));
    EXPECT_EQ(storedOf(1), "annas");  // nothing to upgrade: the password itself was not given
    EXPECT_TRUE(checkVisitorPassword(c, 1, "annas", "annas"));
    // The token is still in the session, but without a username it stands for nobody.
    session->SetValue("vrx_username", platform::com::Variant(""));
    EXPECT_FALSE(isSessionLoginToken(token));
}

VORPIX_DATABASE_TEST_SUITE(VisitorPasswordDb);

}  // namespace
}  // namespace vorpix::rights
