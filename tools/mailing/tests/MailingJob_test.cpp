// MailingJob_test.cpp - whole runs over a database on each engine, mailing to an SMTP server on
// 127.0.0.1: who gets which pages in which language in each mode, the flags, the settings that
// stop a run, and failures part-way with their rollback and error mail.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "cms/core/Quoting.h"
#include "cms/testsupport/TestDatabase.h"
#include "platform/ado/Recordset.h"
#include "platform/mail/testsupport/SmtpTestServer.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"
#include "tools/mailing/MailingJob.h"

using namespace tools::mailing;
using platform::mail::testing::decodeHeaderWords;
using platform::mail::testing::decodeQuotedPrintable;
using platform::mail::testing::messageBody;
using platform::mail::testing::messageHeader;
using platform::mail::testing::SmtpBehaviour;
using platform::mail::testing::SmtpTestServer;
namespace fs = std::filesystem;

namespace {

// What one mail says: its subject and the tree paths under each heading, in order.
struct Digest {
    std::string subject;
    std::string publishHeading, approveHeading;
    std::vector<std::string> publish, approve;
    std::string smallPrint;
    bool operator==(const Digest&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Digest& d) {
    out << "{" << d.subject << " | " << d.publishHeading << ":";
    for (auto& p : d.publish) out << " " << p;
    out << " | " << d.approveHeading << ":";
    for (auto& p : d.approve) out << " " << p;
    return out << " | " << d.smallPrint << "}";
}

// Numeric character references made text again.
std::string unreference(const std::string& text) {
    std::string out;
    std::regex ref("&#([0-9]+);");
    std::u16string units;
    auto flush = [&] {
        for (std::size_t i = 0; i < units.size(); ++i) {
            char32_t c = units[i];
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size()) c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (c < 0x800) {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 63));
            } else if (c < 0x10000) {
                out += static_cast<char>(0xE0 | (c >> 12));
                out += static_cast<char>(0x80 | ((c >> 6) & 63));
                out += static_cast<char>(0x80 | (c & 63));
            } else {
                out += static_cast<char>(0xF0 | (c >> 18));
                out += static_cast<char>(0x80 | ((c >> 12) & 63));
                out += static_cast<char>(0x80 | ((c >> 6) & 63));
                out += static_cast<char>(0x80 | (c & 63));
            }
        }
        units.clear();
    };
    std::size_t pos = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), ref), end; it != end; ++it) {
        if (static_cast<std::size_t>(it->position()) != pos) flush();
        out += text.substr(pos, it->position() - pos);
        units += static_cast<char16_t>(std::stoul((*it)[1]));
        pos = it->position() + it->length();
    }
    flush();
    return out + text.substr(pos);
}

Digest readDigest(const std::string& mailText) {
    Digest d;
    d.subject = decodeHeaderWords(messageHeader(mailText, "Subject"));
    const std::string body = decodeQuotedPrintable(messageBody(mailText));
    // What the database gave stands between the tags as text, with no markup of its own.
    EXPECT_TRUE(std::regex_search(body, std::regex("^<html>"))) << body;
    std::regex section("<span class=\"title\">([^<]*)</span><br>((?:<span class=\"item\">.*?</span></span><br>)*)");
    std::regex item("<span class=\"item\">([^<]*)&nbsp;<span class=\"light\">-&nbsp;([^<]*)&nbsp;\\(([0-9]+)\\)</span></span><br>");
    int n = 0;
    for (std::sregex_iterator it(body.begin(), body.end(), section), end; it != end; ++it, ++n) {
        std::string heading = unreference((*it)[1]);
        std::string items = (*it)[2];
        std::vector<std::string> paths;
        for (std::sregex_iterator i(items.begin(), items.end(), item); i != std::sregex_iterator(); ++i)
            paths.push_back(unreference((*i)[2]));
        // The publish section comes first when there is one; headings tell which is which.
        if (heading.find("ublish") != std::string::npos || heading.find("ffentlich") != std::string::npos) {
            d.publishHeading = heading;
            d.publish = paths;
        } else {
            d.approveHeading = heading;
            d.approve = paths;
        }
    }
    std::smatch small;
    if (std::regex_search(body, small, std::regex("<span class=\"small\">([^<]*)<br>([^<]*)</span></body></html>")))
        d.smallPrint = unreference(small[1]) + "/" + unreference(small[2]);
    return d;
}

constexpr const char* kSeed[] = {
    "insert into VORPIX_SITES (site, name, description, lock) values ('01', N'One', N'', ''), ('02', N'Two', N'', '')",
    "insert into VORPIX_LANGUAGES (lang, name, charset_id, lock) values ('en', N'English', 1, ''), ('de', N'Deutsch', 1, '')",
    "insert into VORPIX_INTERFACE_LANGUAGES (id, lang_id, lang_name, lang_enabled, lang_default, lock) values "
    "(1, 'en', N'English', 1, 1, ''), (3, 'de', N'Deutsch', 1, 0, '')",
    // German leaves 2571 untranslated (NULL) and 2572 empty: both show in English.
    "insert into VORPIX_INTERFACE_VOCAB (id, lang_label, lang_vocab1, lang_vocab3) values "
    "(1, 2569, N'The mailing job failed', N'Der Versand ist gescheitert'),"
    "(2, 2570, N'Pages waiting for you', N'Seiten f\xC3\xBCr Sie'),"
    "(3, 2571, N'Sent by the mailing job', null),"
    "(4, 2572, N'Do not reply', N''),"
    "(5, 2573, N'Waiting for approval', N'Warten auf Freigabe'),"
    "(6, 2574, N'Waiting for publishing', N'Warten auf Ver\xC3\xB6" "ffentlichung')",
    "set identity_insert VORPIX_PAGES_DESIGN on",
    // id, site, lang, nodeId, Parent, orderId, Title, editStatus, approve, lock, delete, flag
    "insert into VORPIX_PAGES_DESIGN (pageId, site, lang, nodeId, Parent, orderId, Title, editStatus, approveStatus, "
    "lockStatus, deleteStatus, Heraldon) values "
    "(1, '01', 'en', '01.en', '01', 1, N'Home', 'P', 0, 0, 0, 0),"
    "(2, '01', 'en', '01.en.01', '01.en', 1, N'\xC3\x9C" "ber <uns> & mehr', 'M', 0, 0, 0, 1),"
    "(3, '01', 'en', '01.en.02', '01.en', 2, N'News', 'M', 1, 0, 0, 0),"
    "(4, '01', 'en', '01.en.02.03', '01.en.02', 1, N'Item', 'M', 1, 0, 0, 1),"
    "(5, '01', 'en', '01.en.03', '01.en', 3, N'Shop', 'M', 1, 0, 0, 0),"
    "(6, '01', 'en', '01.en.05.01', '01.en.05', 1, N'Deep', 'M', 1, 0, 0, 0),"
    "(7, '01', 'en', '01.en.04', '01.en', 4, N'Locked', 'M', 0, 1, 0, 1),"
    "(8, '01', 'en', '01.en.06', '01.en', 6, N'Going', 'P', 1, 0, 1, 0),"
    "(9, '01', 'en', '01.en.07', '01.en', 7, N'Marked', 'P', 0, 0, 1, 0),"
    "(10, '01', 'en', '01.en.08', '01.en', 8, N'Done', 'P', 0, 0, 0, 0),"
    "(11, '02', 'de', '02.de', '02', 1, null, 'M', null, 0, 0, 0)",
    "set identity_insert VORPIX_PAGES_DESIGN off",
    "set identity_insert VORPIX_LOGINS on",
    "insert into VORPIX_LOGINS (loginId, username, email, Heraldon, validFrom, validTo) values "
    "(1, 'SA', ' sa@example.com ', 1, '', ''),"
    "(2, 'ann', 'ann@example.com', 2, '20260101', '20261215'),"  // valid to today
    "(3, 'bob', 'bob@example.com', 1, '', ''),"
    "(4, 'carl', 'carl@example.com', 1, '', ''),"                // no role: nothing
    "(5, 'dora', 'dora@example.com', 1, '', '20261214'),"        // valid to yesterday
    "(6, 'eve', 'eve@example.com', 1, null, ''),"                // NULL: never
    "(7, 'fred', 'fred@example.com', 7, '', '')",
    "set identity_insert VORPIX_LOGINS off",
    // dora and eve would see what bob sees, were they valid today.
    "insert into VORPIX_ROLES_LOGINS (roleId, loginId) values (1, 2), (2, 3), (3, 7), (2, 5), (2, 6)",
    // ann publishes two branches of 01.en; bob approves the whole of 01.en; fred publishes 02.de
    "insert into VORPIX_EDIT_RIGHTS (roleId, site, lang, onOff, move, edit, approve, publish, scope) values "
    "(1, '01', 'en', 0, 0, 1, 0, 1, '01.en.02, 01.en.05'),"
    "(2, '01', 'en', 0, 0, 1, 1, 0, ''),"
    "(3, '02', 'de', 0, 0, 1, 0, 1, '')",
    "insert into VORPIX_SETUP (parameter, value, dataType, loginId) values "
    "('vorpix_email_from', N' jobs@example.com ', 'T', 0),"
    "('vorpix_interface_language', N' de', 'T', 2),"             // stored with a space
    "('vorpix_interface_language', N'fr', 'T', 3)",              // no such interface language
};

class MailingJobTest : public vorpix::testsupport::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped()) return;
        for (const char* sql : kSeed) conn().Execute(sql);
        std::string pattern = (fs::temp_directory_path() / "heraldon-job-XXXXXX").string();
        install_ = mkdtemp(pattern.data());
        fs::create_directories(install_ / "vorpix/jobs");
    }
    void TearDown() override {
        if (!install_.empty()) fs::remove_all(install_);
        DatabaseTest::TearDown();
    }

    void setMode(const std::string& value) {
        conn().Execute("delete from VORPIX_SETUP where parameter = 'vorpix_Heraldon'");
        conn().Execute("insert into VORPIX_SETUP (parameter, value, dataType, loginId) values ('vorpix_Heraldon', N'" +
                       value + "', 'N', 0)");
    }

    // The start-up file as the wizard writes it, sending to `server`; `moreLines` may add to it
    // (a later line wins). The job waits for the server as long as it does by default: a busy
    // machine can keep the server's answer back for seconds, and the case about the wait sets
    // its own.
    void writeStartupFile(const SmtpTestServer& server, const std::string& moreLines = "") {
        std::ofstream(install_ / "global.asa", std::ios::binary)
            << "<SCRIPT LANGUAGE=VBScript RUNAT=Server>\r\nSub Application_OnStart\r\n"
            << "\tApplication(\"vorpix_odbc\") = \"" << db().connectionText() << "\"\r\n"
            << "\tApplication(\"vorpix_smtp_server\") = \"127.0.0.1\"\r\n"
            << "\tApplication(\"vorpix_smtp_port\") = \"" << server.port() << "\"\r\n"
            << "\tApplication(\"vorpix_smtp_security\") = \"none\"\r\n"
            << moreLines << "End Sub\r\n</SCRIPT>\r\n";
    }

    JobResult runJob(const SmtpTestServer& server, const std::string& moreLines = "") {
        writeStartupFile(server, moreLines);
        platform::vb::ScopedClock clock(platform::vb::DateSerial(2026, 12, 15));
        return MailingJob(install_ / "vorpix/jobs").run();
    }

    // Mails by recipient; the order they went out in `order`.
    std::map<std::string, Digest> digests(const SmtpTestServer& server, std::vector<std::string>* order = nullptr) {
        std::map<std::string, Digest> out;
        for (const auto& mail : server.received()) {
            EXPECT_EQ(mail.from, "jobs@example.com");
            EXPECT_EQ(mail.to.size(), 1u);
            out[mail.to.at(0)] = readDigest(mail.text);
            if (order) order->push_back(mail.to.at(0));
        }
        return out;
    }

    std::vector<int> flaggedPages() {
        std::vector<int> ids;
        platform::ado::Recordset rs;
        rs.Open("select pageId from VORPIX_PAGES_DESIGN where Heraldon = 1 order by pageId", connection());
        for (; !rs.Eof(); rs.MoveNext()) ids.push_back(platform::vb::CInt(rs["pageId"].Value()));
        return ids;
    }

    fs::path install_;
};

const Digest kSaDigest{"Pages waiting for you",
                       "Waiting for publishing",
                       "Waiting for approval",
                       {"01.en.02", "01.en.03", "01.en.06", "01.en.02.03", "01.en.05.01"},
                       {"01.en.01", "01.en.07", "02.de"},
                       "Sent by the mailing job/Do not reply"};
const Digest kBobDigest{"Pages waiting for you", "", "Waiting for approval", {}, {"01.en.01", "01.en.07"},
                        "Sent by the mailing job/Do not reply"};

}  // namespace

TEST_P(MailingJobTest, WhoGetsWhichPagesInWhichLanguage) {
    const std::string german = "Seiten f\xC3\xBCr Sie";
    const std::string publishDe = "Warten auf Ver\xC3\xB6" "ffentlichung";
    const std::string english = "Sent by the mailing job/Do not reply";
    struct Case {
        const char* mode;
        std::map<std::string, Digest> expected;
        std::vector<int> flagsAfter;
        const char* says;  // the run's line
    } cases[] = {
        {"1",
         {{"sa@example.com", kSaDigest},
          {"ann@example.com", {german, publishDe, "", {"01.en.02", "01.en.02.03", "01.en.05.01"}, {}, english}},
          {"bob@example.com", kBobDigest},
          {"fred@example.com", {"Pages waiting for you", "Waiting for publishing", "", {}, {}, english}}},
         {},
         "3 notification mails sent to the mail server 127.0.0.1"},
        {"2",
         {{"sa@example.com",
           {"Pages waiting for you", "Waiting for publishing", "Waiting for approval", {"01.en.02.03"},
            {"01.en.01", "01.en.04"}, english}},
          {"ann@example.com", {german, publishDe, "", {"01.en.02.03"}, {}, english}},
          {"bob@example.com", {"Pages waiting for you", "", "Waiting for approval", {}, {"01.en.01", "01.en.04"}, english}}},
         {},
         "3 notification mails sent to the mail server 127.0.0.1"},
        {"3",  // sa and bob chose the digest, ann the flagged pages, fred (7) nothing
         {{"sa@example.com", kSaDigest},
          {"ann@example.com", {german, publishDe, "", {"01.en.02.03"}, {}, english}},
          {"bob@example.com", kBobDigest}},
         {},
         "3 notification mails sent to the mail server 127.0.0.1"},
        // An unknown mode: flags cleared, nobody mailed.
        {"5", {}, {}, "no mails: the notification mode 5 (vorpix_Heraldon) is none of 1, 2 and 3"},
        {"0", {}, {2, 4, 7}, "no mails: notifications are off (the VORPIX_SETUP row vorpix_Heraldon is 0;"},
        {"two", {}, {2, 4, 7}, "no mails: notifications are off"},  // no number: off
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string("mode ") + c.mode);
        conn().Execute("update VORPIX_PAGES_DESIGN set Heraldon = 1 where pageId in (2, 4, 7)");
        setMode(c.mode);
        SmtpTestServer server;
        auto result = runJob(server);
        EXPECT_EQ(result.outcome, JobOutcome::Done) << result.message;
        auto got = digests(server);
        // fred's role is on 02.de, which has a page waiting for approval only: no mail in mode 1.
        c.expected.erase("fred@example.com");
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(result.mailsSent, static_cast<int>(c.expected.size()));
        EXPECT_EQ(flaggedPages(), c.flagsAfter);
        EXPECT_EQ(result.message.rfind(c.says, 0), 0u) << result.message;
    }
}

TEST_P(MailingJobTest, AnEmptySenderStopsTheRunAndKeepsTheFlags) {
    conn().Execute("update VORPIX_SETUP set value = N'   ' where parameter = 'vorpix_email_from'");
    setMode("1");
    SmtpTestServer server;
    const auto result = runJob(server);
    EXPECT_EQ(result.outcome, JobOutcome::Done);
    EXPECT_EQ(result.message, "no mails: there is no sender (the VORPIX_SETUP row vorpix_email_from is empty)");
    EXPECT_TRUE(server.received().empty());
    EXPECT_EQ(flaggedPages(), (std::vector<int>{2, 4, 7}));
}

TEST_P(MailingJobTest, AFailureBeforeTheCommitUndoesTheRunAndOneAfterItLeavesTheRestForTheNextRun) {
    struct Case {
        const char* name;
        SmtpBehaviour behaviour;
        std::string startupLines;
        const char* mode;
        std::vector<std::string> mailed;  // recipients of the mails the server took, in order
        bool errorMailed;                 // the last of them is the error mail
        const char* mentions;             // in the error mail and the run's message
        std::vector<int> flagsAfter;      // set again only when the run was undone
        int leftInOutbox;                 // mails the next run sends
    } cases[] = {
        // Refused for good: the others go out, bob's is named in the error mail and not kept.
        {"bob's address refused", [] {
             SmtpBehaviour b;
             b.refusedRecipients = {"bob@example.com"};
             return b;
         }(), "", "2", {"sa@example.com", "ann@example.com", "sa@example.com"}, true, "Recipient address rejected", {}, 0},
        // Before the sender is read, inside the transaction: undone, and the error mail would
        // have no sender, so none goes out.
        {"a mode beyond 16 bits", {}, "", "70000", {}, false, "Overflow", {2, 4, 7}, 0},
        // The server took sa's mail but its answer came too late: the job cannot know it went,
        // so sa's mail is kept with the others. The answer would come long after the job's one
        // second, however busy the machine.
        {"a server too slow to answer", [] {
             SmtpBehaviour b;
             b.endOfDataDelay = std::chrono::seconds(120);
             return b;
         }(), "\tApplication(\"vorpix_smtp_timeout\") = \"1\"\r\n", "1", {"sa@example.com"}, false,
         "did not answer in time", {}, 3},
        {"a wrong mail server password", [] {
             SmtpBehaviour b;
             b.user = "jobs";
             b.password = "right-Pw-1";
             return b;
         }(),
         "\tApplication(\"vorpix_smtp_user\") = \"jobs\"\r\n\tApplication(\"vorpix_smtp_password\") = \"wrong-Pw-2\"\r\n",
         "1", {}, false, "refused the login", {}, 3},
    };
    auto outbox = [&] {
        platform::ado::Recordset rs;
        rs.Open("select count(*) from VORPIX_MAIL_OUTBOX", connection());
        return platform::vb::CLng(rs.Fields(0).Value());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        conn().Execute("update VORPIX_PAGES_DESIGN set Heraldon = 1 where pageId in (2, 4, 7)");
        setMode(c.mode);
        SmtpTestServer server(c.behaviour);
        auto result = runJob(server, c.startupLines);
        EXPECT_EQ(result.outcome, JobOutcome::Failed);
        EXPECT_NE(result.message.find(c.mentions), std::string::npos) << result.message;
        EXPECT_EQ(result.message.find("wrong-Pw-2"), std::string::npos) << result.message;
        EXPECT_EQ(flaggedPages(), c.flagsAfter);
        EXPECT_EQ(outbox(), c.leftInOutbox);
        auto mails = server.received();
        std::vector<std::string> mailed;
        for (const auto& m : mails) mailed.push_back(m.to.at(0));
        EXPECT_EQ(mailed, c.mailed);
        if (c.errorMailed) {
            const std::string& last = mails.back().text;
            // The error mail, in the language of the login being handled (bob's "fr": English).
            EXPECT_EQ(decodeHeaderWords(messageHeader(last, "Subject")), "Pages waiting for you");
            const std::string body = decodeQuotedPrintable(messageBody(last));
            EXPECT_NE(body.find("<span class=\"text\">The mailing job failed : "), std::string::npos) << body;
            EXPECT_NE(body.find(c.mentions), std::string::npos) << body;
        }
        if (c.leftInOutbox == 0) continue;
        // The next run, with the server working again, sends what was left, and nothing more.
        SmtpTestServer working;
        auto next = runJob(working);
        EXPECT_EQ(next.outcome, JobOutcome::Done) << next.message;
        EXPECT_EQ(static_cast<int>(working.received().size()), c.leftInOutbox) << next.message;
        // Said as it was: the earlier run was not cut short, its server did not take them.
        EXPECT_EQ(next.message, std::to_string(c.leftInOutbox) +
                                    " notification mails that an earlier run left in the outbox (VORPIX_MAIL_OUTBOX) sent to the "
                                    "mail server 127.0.0.1");
        EXPECT_EQ(outbox(), 0);
    }
}

TEST_P(MailingJobTest, OneAdministratorsUnusableAddressCostsHisMailAlone) {
    // What a careless operator types into bob's row, and how the failure shows it.
    struct Case {
        const char* what;
        std::string address, shown;
    } cases[] = {
        {"a line break and a header", "bob@example.com\r\nBcc: eve@example.com", "\"bob@example.com\\r\\nBcc: eve@example.com\""},
        {"a letter outside ASCII", "bob.m\xC3\xBCller@example.org", "\"bob.m\xC3\xBCller@example.org\""},
        {"a name with the address", "Bob <bob@example.com>", "\"Bob <bob@example.com>\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        conn().Execute("update VORPIX_LOGINS set email = N'" + vorpix::sqlQuote(c.address) + "' where loginId = 3");
        conn().Execute("update VORPIX_PAGES_DESIGN set Heraldon = 1 where pageId in (2, 4, 7)");
        setMode("2");
        SmtpTestServer server;
        const auto result = runJob(server);
        // The others' mails go out, the run is kept (the flags stay cleared), and the failure,
        // mailed to sa as well, names the login and the address.
        EXPECT_EQ(result.outcome, JobOutcome::Failed);
        EXPECT_EQ(result.mailsSent, 2);
        const std::string named = "login \"bob\", address " + c.shown;
        EXPECT_NE(result.message.find("not mailed, for an address no mail can go to: " + named), std::string::npos)
            << result.message;
        EXPECT_EQ(result.message.find('\n'), std::string::npos) << result.message;
        EXPECT_EQ(flaggedPages(), std::vector<int>{});
        std::vector<std::string> mailed;
        for (const auto& m : server.received()) mailed.push_back(m.to.at(0));
        EXPECT_EQ(mailed, (std::vector<std::string>{"sa@example.com", "ann@example.com", "sa@example.com"}));
        const std::string body = decodeQuotedPrintable(messageBody(server.received().back().text));
        EXPECT_NE(body.find("login \"bob\", address"), std::string::npos) << body;
        for (const auto& m : server.received()) EXPECT_EQ(messageHeader(m.text, "Bcc"), "");
    }
}

TEST_P(MailingJobTest, APageTitleCannotAddHeadersOrMarkup) {
    // A subject from the vocabulary with a line break, and a title full of markup.
    conn().Execute("update VORPIX_INTERFACE_VOCAB set lang_vocab1 = N'Pages\r\nBcc: eve@example.com' "
                   "where lang_label = 2570");
    conn().Execute("update VORPIX_PAGES_DESIGN set Title = N'<script>alert(1)</script>' where pageId = 3");
    setMode("1");
    SmtpTestServer server;
    EXPECT_EQ(runJob(server).outcome, JobOutcome::Done);
    for (const auto& mail : server.received()) {
        EXPECT_EQ(mail.to.size(), 1u);
        EXPECT_EQ(messageHeader(mail.text, "Bcc"), "");
        const std::string body = decodeQuotedPrintable(messageBody(mail.text));
        EXPECT_EQ(body.find("<script"), std::string::npos);
        EXPECT_EQ(body.find("</script"), std::string::npos);
        for (unsigned char ch : body) EXPECT_LT(ch, 128);
    }
    EXPECT_EQ(server.received().size(), 3u);
}

TEST_P(MailingJobTest, ALoginWithoutAddressIsPassedOver) {
    conn().Execute("update VORPIX_LOGINS set email = N'' where loginId = 2");
    setMode("1");
    SmtpTestServer server;
    auto result = runJob(server);
    EXPECT_EQ(result.outcome, JobOutcome::Done) << result.message;
    auto got = digests(server);
    EXPECT_EQ(got.count("ann@example.com"), 0u);
    EXPECT_EQ(got.size(), 2u);
    EXPECT_EQ(result.message, "2 notification mails sent to the mail server 127.0.0.1; not mailed: 1 administrator "
                              "with pages waiting but no e-mail address (VORPIX_LOGINS email)");
}

namespace {

// The program started in the jobs folder, its output thrown away; answers its process id.
pid_t startHeraldon(const fs::path& jobs) {
    const std::string program = (fs::path(VORPIX_BINARY_DIR) / "bin" / "Heraldon").string();
    pid_t pid = ::fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        if (::chdir(jobs.c_str()) != 0) ::_exit(127);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST_P(MailingJobTest, AJobKilledAnywhereMailsEveryoneOnceWithItsRerun) {
    // Six administrators with pages flagged for them: sa, bob and four more who approve as bob does.
    conn().Execute("set identity_insert VORPIX_LOGINS on");
    conn().Execute("insert into VORPIX_LOGINS (loginId, username, email, Heraldon, validFrom, validTo) values "
                   "(11, 'gia', 'gia@example.com', 1, '', ''), (12, 'hal', 'hal@example.com', 1, '', ''), "
                   "(13, 'ida', 'ida@example.com', 1, '', ''), (14, 'jon', 'jon@example.com', 1, '', '')");
    conn().Execute("set identity_insert VORPIX_LOGINS off");
    conn().Execute("insert into VORPIX_ROLES_LOGINS (roleId, loginId) values (2, 11), (2, 12), (2, 13), (2, 14)");
    // ann's login ended before the program's today.
    conn().Execute("update VORPIX_LOGINS set validTo = '20000101' where loginId = 2");
    setMode("2");
    SmtpTestServer server;
    writeStartupFile(server);
    const fs::path jobs = install_ / "vorpix/jobs";
    auto flagPages = [&] {
        conn().Execute("update VORPIX_PAGES_DESIGN set Heraldon = 1 where pageId in (2, 4, 7)");
    };
    // What one run mails when nothing stops it: the mails every killed run and its rerun must
    // make together, each once.
    flagPages();
    ASSERT_EQ(waitFor(startHeraldon(jobs)), 0);
    std::multiset<std::pair<std::string, std::string>> expected;
    for (const auto& mail : server.received()) expected.insert({mail.to.at(0), messageBody(mail.text)});
    ASSERT_EQ(expected.size(), 6u);
    ASSERT_TRUE(flaggedPages().empty());

    // Killed while the k-th mail waits to begin (the mails before it went out), for every k; and
    // killed at once, anywhere in its start or its transaction.
    std::vector<int> points = {-1, -1, -1, 0, 1, 2, 3, 4, 5};
    std::size_t sentBefore = server.received().size();
    for (int k : points) {
        SCOPED_TRACE("killed " + (k < 0 ? std::string("at once") : "before mail " + std::to_string(k)));
        flagPages();
        if (k >= 0) server.holdMail(sentBefore + static_cast<std::size_t>(k));
        pid_t job = startHeraldon(jobs);
        if (k >= 0) {
            while (!server.holding()) {
                int status = 0;
                ASSERT_EQ(::waitpid(job, &status, WNOHANG), 0) << "the job ended before mail " << k;
                std::this_thread::yield();
            }
        }
        ::kill(job, SIGKILL);
        waitFor(job);
        server.release();
        // The rerun finishes what the killed run began, or does it all when nothing was committed.
        ASSERT_EQ(waitFor(startHeraldon(jobs)), 0);
        std::multiset<std::pair<std::string, std::string>> got;
        const auto all = server.received();
        for (std::size_t i = sentBefore; i < all.size(); ++i) got.insert({all[i].to.at(0), messageBody(all[i].text)});
        EXPECT_EQ(got, expected);
        EXPECT_TRUE(flaggedPages().empty());
        platform::ado::Recordset outbox;
        outbox.Open("select count(*) from VORPIX_MAIL_OUTBOX", connection());
        EXPECT_EQ(platform::vb::CLng(outbox.Fields(0).Value()), 0);
        sentBefore = all.size();
    }
}

TEST_P(MailingJobTest, ARunThatFindsAnotherUnderWayLeavesEverythingToIt) {
    setMode("2");
    conn().Execute("update VORPIX_PAGES_DESIGN set Heraldon = 1 where pageId in (2, 4, 7)");
    SmtpTestServer server;
    writeStartupFile(server);
    platform::vb::ScopedClock clock(platform::vb::DateSerial(2026, 12, 15));
    // The first run is held before its first mail goes out: it has committed and holds the
    // installation's run lock while it sends.
    server.holdMail(0);
    JobResult first;
    std::thread running([&] { first = MailingJob(install_ / "vorpix/jobs").run(); });
    while (!server.holding()) std::this_thread::yield();
    // A page flagged meanwhile is the next run's.
    conn().Execute("update VORPIX_PAGES_DESIGN set Heraldon = 1 where pageId = 9");
    const JobResult second = MailingJob(install_ / "vorpix/jobs").run();
    EXPECT_EQ(second.outcome, JobOutcome::Running);
    EXPECT_EQ(second.message,
              "another mailing run of this installation is under way: this run leaves its pages and mails to it");
    EXPECT_EQ(second.mailsSent, 0);
    server.release();
    running.join();
    EXPECT_EQ(first.outcome, JobOutcome::Done) << first.message;
    std::multiset<std::string> recipients;
    for (const auto& mail : server.received()) recipients.insert(mail.to.at(0));
    EXPECT_EQ(recipients, (std::multiset<std::string>{"ann@example.com", "bob@example.com", "sa@example.com"}));
    EXPECT_EQ(flaggedPages(), std::vector<int>{9});
    // With the first run ended, the next one runs.
    const JobResult next = MailingJob(install_ / "vorpix/jobs").run();
    EXPECT_EQ(next.outcome, JobOutcome::Done) << next.message;
    EXPECT_TRUE(flaggedPages().empty());
}

// A page flagged after the run collected the flagged pages, before it clears their flags: in the
// modes that mail flagged pages it keeps its flag; the others clear every flag.
TEST_P(MailingJobTest, APageFlaggedWhileARunIsUnderWayKeepsItsFlagForTheNextRun) {
    const struct Case {
        const char* mode;
        std::vector<int> flagsAfter;
    } cases[] = {{"2", {9}}, {"3", {9}}, {"1", {}}, {"5", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("mode ") + c.mode);
        setMode(c.mode);
        conn().Execute("update VORPIX_PAGES_DESIGN set Heraldon = case when pageId in (2, 4, 7) then 1 else 0 end");
        MailingJob job(install_ / "vorpix/jobs");
        job.connection = std::make_shared<platform::ado::Connection>();
        job.connection->Open(db().connectionText());
        job.connection->BeginTrans();
        ASSERT_TRUE(job.readSettings());
        job.collectPendingPages();
        // Flagged as the run goes on (on the run's own connection, which SQLite's run holds the
        // write lock of).
        job.connection->Execute("update VORPIX_PAGES_DESIGN set Heraldon = 1 where pageId = 9");
        job.clearNotificationFlags();
        job.connection->CommitTrans();
        job.connection->Close();
        EXPECT_EQ(flaggedPages(), c.flagsAfter);
    }
}

VORPIX_DATABASE_TEST_SUITE(MailingJobTest);
