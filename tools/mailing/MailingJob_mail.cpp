// MailingJob_mail.cpp - a login's interface language, the interface texts and the mails.
#include "tools/mailing/MailingJob.h"

#include "cms/core/Quoting.h"
#include "platform/mail/NewMail.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "tools/mailing/NotificationMail.h"

namespace tools::mailing {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::Variant;

std::string MailingJob::getInterfaceLanguage(std::int16_t loginId) {
    std::string language = "en";
    Recordset rs;
    rs.Open("select value from VORPIX_SETUP where parameter = 'vorpix_interface_language' and loginId = " +
                std::to_string(loginId),
            connection);
    if (!rs.Eof()) language = vb::CStr(rs["value"].Value());  // as stored, not trimmed
    return language;
}

namespace {

// The vocabulary column of an interface language ("lang_vocab" + its id); empty when the
// language has no row.
std::string vocabColumn(const std::shared_ptr<platform::ado::Connection>& connection, const std::string& code) {
    Recordset rs;
    rs.Open("select id from VORPIX_INTERFACE_LANGUAGES where lang_id = '" + vorpix::sqlQuote(code) + "'", connection);
    if (rs.Eof()) return "";
    return "lang_vocab" + std::to_string(vb::CLng(rs["id"].Value()));
}

// The label's text in that column, trimmed; a label without a row, or whose column is empty or
// NULL (not translated), has none.
std::string labelText(const std::shared_ptr<platform::ado::Connection>& connection, const std::string& column,
                      int label) {
    Recordset rs;
    rs.Open("select " + column + " from VORPIX_INTERFACE_VOCAB where lang_label = " + std::to_string(label), connection);
    if (rs.Eof()) return "";
    return vb::Trim(vb::TextOf(rs[column].Value()));
}

}  // namespace

std::string MailingJob::getVocab(std::string_view language, int label) {
    std::string text;
    const std::string column = vocabColumn(connection, removeSpaces(language));
    if (!column.empty()) text = labelText(connection, column, label);
    if (text.empty()) {
        // English stands in for a language, or a label, without text.
        const std::string english = vocabColumn(connection, "en");
        if (!english.empty()) text = labelText(connection, english, label);
    }
    return text;
}

void MailingJob::buildDigest() {
    mailBody.clear();
    if (loginPublishPages.empty() && loginApprovePages.empty()) return;
    DigestTexts texts;
    if (!loginPublishPages.empty()) texts.publishHeading = getVocab(interfaceLanguage, 2574);
    if (!loginApprovePages.empty()) texts.approveHeading = getVocab(interfaceLanguage, 2573);
    texts.smallPrint1 = getVocab(interfaceLanguage, 2571);
    texts.smallPrint2 = getVocab(interfaceLanguage, 2572);
    mailBody = digestDocument(texts, loginPublishPages, loginApprovePages);
}

bool MailingJob::sendMail() {
    if (mailBody.empty()) return false;
    platform::mail::NewMail mail(transport());
    mail.bodyFormat = platform::mail::BodyFormat::Html;
    mail.Body = mailBody;
    mail.From = senderAddress;
    mail.To = recipientAddress;
    mail.Subject = getVocab(interfaceLanguage, 2570);  // plain text: the mail layer encodes headers
    return mail.Send();
}

const std::shared_ptr<platform::mail::MailTransport>& MailingJob::transport() {
    if (!transport_) transport_ = platform::mail::openTransport(startup.mail);
    return transport_;
}

}  // namespace tools::mailing
