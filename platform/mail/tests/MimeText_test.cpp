// MimeText_test.cpp - the encodings of a mail's text: bodies that survive any SMTP hop, header
// texts that can never add a header line.
#include <gtest/gtest.h>

#include "platform/mail/MailError.h"
#include "platform/mail/MailMessage.h"
#include "platform/mail/MimeText.h"
#include "platform/com/ComError.h"
#include "platform/mail/testsupport/SmtpTestServer.h"

using platform::mail::checkAddress;
using platform::mail::composeMessage;
using platform::mail::headerText;
using platform::mail::MailError;
using platform::mail::MailMessage;
using platform::mail::quotedPrintable;
using platform::mail::testing::decodeHeaderWords;
using platform::mail::testing::decodeQuotedPrintable;
using platform::mail::testing::messageBody;
using platform::mail::testing::messageHeader;
using platform::mail::testing::SmtpTestServer;

namespace {

// Checks the encoders from both sides: the encoded text must keep the limits on its lines, and
// decoding it must give back the input. The helper splits at CR LF only, so a bare CR or LF stays
// inside a line where the checks can see it; a text ending in CR LF yields a last empty line. The
// later tests cover the address check and the whole composed message, where line breaks in a value
// must not create new headers.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        auto end = text.find("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return out;
}

}  // namespace

// Each text is encoded, its lines are checked one by one, and the result is decoded again. The
// case of 75 letters and a dot is chosen for the limit: 75 characters and the "=" of a soft break
// fill a line of 76, which would leave the dot first on the next.
TEST(MimeText, QuotedPrintableKeepsEveryByteInShortSafeLines) {
    const std::string cases[] = {
        "",
        "plain text",
        std::string(500, 'x'),                          // one long line, as the digest body is
        "<span class=\"item\">&#97;</span>=sign",       // "=" itself must be encoded
        ".leading dot\n.another",                       // a line "." would end the transfer
        std::string(75, 'a') + ".b",                    // a dot pushed to a line's start by a soft break
        "trailing blank \nand tab\t\r\nend ",           // blanks at a line's end are kept
        "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC",          // UTF-8 bytes
        "lone\rCR and \x01 control",
    };
    for (const auto& text : cases) {
        std::string qp = quotedPrintable(text);
        for (const auto& line : lines(qp)) {
            EXPECT_LE(line.size(), 76u) << text;
            EXPECT_FALSE(!line.empty() && line[0] == '.') << text;
            EXPECT_FALSE(!line.empty() && (line.back() == ' ' || line.back() == '\t')) << text;
            for (unsigned char c : line) EXPECT_TRUE(c >= 32 && c < 127) << text;
        }
        // The expected text is the input with each bare LF widened: "a\nb" becomes "a\r\nb", while
        // an existing CR LF and a lone CR stay as they are.
        std::string expected = text;
        // Line breaks come back as CR LF.
        for (std::size_t p = 0; (p = expected.find('\n', p)) != std::string::npos; p += 2)
            if (p == 0 || expected[p - 1] != '\r') expected.insert(p, "\r");
        EXPECT_EQ(decodeQuotedPrintable(qp), expected) << text;
    }
}

TEST(MimeText, HeaderTextNeverBreaksTheHeader) {
    // The run of 120 bytes C3 is not valid UTF-8 and must still come back unchanged. The last case
    // has 69 bytes, which are 92 characters in base64, more than one encoded word of 75 can hold,
    // so it has to be split near multi-byte characters.
    struct Case {
        std::string text;
        bool encoded;
    } cases[] = {
        {"Pages waiting for you", false},
        {"Subject\r\nBcc: someone@example.com", false},  // the break becomes blanks
        {"looks =?UTF-8?B?eA==?= encoded", true},        // would be read as an encoded word
        {"Seiten f\xC3\xBCr Sie", true},
        {std::string(40, 'x') + " " + std::string(60, 'y') + " z", false},  // long: folded at a blank
        {std::string(120, '\xC3') + "", true},
        {"\xE2\x82\xAC" + std::string(30, 'a') + "\xE2\x82\xAC\xE2\x82\xAC" + std::string(30, 'b'), true},
    };
    for (const auto& c : cases) {
        std::string value = headerText(c.text, 9);
        auto ls = lines(value);
        for (std::size_t i = 0; i < ls.size(); ++i) {
            // The first line shares its space with "Subject: ", so its 9 characters count: at most
            // 69 of the value fit there, and 78 on a continuation line.
            EXPECT_LE(ls[i].size() + (i == 0 ? 9 : 0), 78u) << c.text;
            if (i > 0) {
                EXPECT_EQ(ls[i][0], ' ') << "a folded line starts with a blank: " << c.text;
            }
        }
        // Since lines splits only at CR LF, a value whose only line break is a bare LF would count
        // as one line and fail here.
        EXPECT_EQ(value.find('\n') != std::string::npos, ls.size() > 1);
        EXPECT_EQ(value.find("=?UTF-8?B?") != std::string::npos, c.encoded) << c.text;
        std::string expected = c.text;
        // CR and LF are replaced one for one, so a CR LF in the input is expected back as two
        // blanks.
        for (auto& ch : expected)
            if (ch == '\r' || ch == '\n') ch = ' ';
        std::string unfolded = value;
        // Unfolding removes the CR LF alone; the blank that starts the continuation line belongs
        // to the text and stays.
        for (std::size_t p; (p = unfolded.find("\r\n")) != std::string::npos;) unfolded.erase(p, 2);
        EXPECT_EQ(decodeHeaderWords(unfolded), expected) << c.text;
    }
}

TEST(MimeText, AddressesAreSinglePlainAddresses) {
    // The refused addresses include lists, display names, missing parts, a second "@", non-ASCII
    // letters and a line break that would add a header.
    struct Case {
        const char* address;
        bool ok;
    } cases[] = {
        {"ann@example.com", true},
        {"a.b+tag@sub.example.org", true},
        {"", false},
        {"ann@example.com\r\nBcc: eve@example.com", false},
        {"ann@example.com, eve@example.com", false},
        {"ann@example.com;eve@example.com", false},
        {"Ann <ann@example.com>", false},
        {"ann", false},
        {"@example.com", false},
        {"ann@", false},
        {"ann@b@c", false},
        {"\xC3\xA4nn@example.com", false},
    };
    for (const auto& c : cases) {
        if (c.ok) {
            EXPECT_NO_THROW(checkAddress(c.address, "recipient")) << c.address;
            continue;
        }
        try {
            checkAddress(c.address, "recipient");
            // Reached only when checkAddress accepted an address it should refuse.
            ADD_FAILURE() << c.address;
        } catch (const platform::com::ComError& e) {
            EXPECT_EQ(e.number(), static_cast<int>(MailError::BadAddress)) << c.address;
            // The error text must stay on one line even when the refused address contains a line
            // break.
            EXPECT_EQ(e.description().find('\n'), std::string::npos);
        }
    }
}

TEST(MimeText, ComposedMessageIsMimeInUtf8) {
    // The subject tries to smuggle in a Bcc header. The format is left at its default, which the
    // check for text/html below relies on.
    MailMessage mail{"jobs@example.com", "ann@example.com", "Pages\r\nBcc: eve@example.com", "<html>\xC3\xBC</html>"};
    std::string text = composeMessage(mail, "Tue, 15 Dec 2026 11:45:32 +0000", "1.2@example.com");
    EXPECT_EQ(messageHeader(text, "From"), "jobs@example.com");
    EXPECT_EQ(messageHeader(text, "To"), "ann@example.com");
    EXPECT_EQ(messageHeader(text, "Bcc"), "");
    EXPECT_EQ(messageHeader(text, "Subject"), "Pages  Bcc: eve@example.com");
    EXPECT_EQ(messageHeader(text, "MIME-Version"), "1.0");
    EXPECT_EQ(messageHeader(text, "Content-Type"), "text/html; charset=UTF-8");
    EXPECT_EQ(messageHeader(text, "Content-Transfer-Encoding"), "quoted-printable");
    EXPECT_EQ(messageHeader(text, "Message-ID"), "<1.2@example.com>");
    // The body went in without a line end and comes back with one, so composing closes the last
    // line.
    EXPECT_EQ(decodeQuotedPrintable(messageBody(text)), "<html>\xC3\xBC</html>\r\n");

    // An empty sender raises an error already while composing, before a transport is involved.
    mail.from = "";
    EXPECT_THROW(composeMessage(mail, "d", "i"), platform::com::ComError);
}
