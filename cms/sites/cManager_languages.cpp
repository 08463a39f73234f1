// cManager_languages.cpp - content languages and their character sets, and the Application's
// shared character set that follows them.
//
// A new language is one row (then the folders of every website); deleting one removes its rows in
// every site design and module table in one transaction, then its folders. Either way the row's
// change commits with the item of the work its folders owe (DueWork.h), so a process that stops
// half way leaves a language whose folders follow it, never one half made. Changes need the edit
// right over content languages.
#include "cms/core/cManager.h"

#include "cms/core/CommonCharset.h"
#include "cms/core/DueWork.h"
#include "cms/core/OwnConnection.h"
#include "cms/core/Quoting.h"
#include "cms/rights/AdminTasks.h"
#include "cms/sites/SitesInternal.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::com::guarded;
using platform::com::Variant;

namespace {

// The tables a language's rows are deleted from, with the column that holds the language code.
constexpr std::pair<const char*, const char*> kLanguageRows[] = {
    {"VORPIX_ADVANCED_RIGHTS", "lang"},
    {"VORPIX_BASETEMPLATES", "btpl_lang"},
    {"VORPIX_EDIT_RIGHTS", "lang"},
    {"VORPIX_FORUM_DESIGN", "forum_lang"},
    {"VORPIX_FORUM_LIVE", "forum_lang"},
    {"VORPIX_LANGUAGES", "lang"},
    {"VORPIX_MSGB_CATEGORIES_DESIGN", "msgB_lang"},
    {"VORPIX_MSGB_CATEGORIES_LIVE", "msgB_lang"},
    {"VORPIX_MSGB_ITEMS_DESIGN", "msgB_lang"},
    {"VORPIX_MSGB_ITEMS_LIVE", "msgB_lang"},
    {"VORPIX_NEWSFLASH_DESIGN", "lang"},
    {"VORPIX_NEWSFLASH_LIVE", "lang"},
    {"VORPIX_SITES_LANGUAGES", "lang"},
    {"VORPIX_STYLESHEETS", "ss_lang"},
    {"VORPIX_TEMPLATES", "tpl_lang"},
};

std::string langLiteral(std::string_view lang) { return "'" + sqlQuote(lang) + "'"; }

std::string normalizedLang(std::string_view lang) { return vb::LCase(vb::Trim(lang)); }

// A column of the language's character set, trimmed; "" without a language or character set row.
std::string charsetText(const Variant& conn, const char* column, std::string_view lang) {
    Recordset rs;
    rs.Open(std::string("select b.") + column +
                " from VORPIX_LANGUAGES a inner join VORPIX_CHARSETS b on b.charset_id = a.charset_id where a.lang = " +
                langLiteral(normalizedLang(lang)),
            conn);
    return rs.Eof() ? "" : vb::Trim(vb::TextOf(rs[column].Value()));
}

}  // namespace

void cManager::refreshDefaultCharset() {
    CommonCharset common = commonCharset(conn_);
    platform::asp::ApplicationLock hold(*application_);
    application_->SetValue("vorpix_charset", Variant(common.label));
    application_->SetValue("vorpix_codepage", Variant(common.codePage));
}

bool cManager::addLanguage(std::string_view langId, std::string_view langName, std::int16_t charsetID,
                           std::int16_t advId) {
    return guarded("Error in function addLanguage !", [&] {
        const std::string code = normalizedLang(langId);
        const std::string name = vb::Trim(langName);
        if (name.empty() || !sites::isLanguageCode(code) || charsetID <= 0) return false;
        if (!mayChangeDesign(rights::AdminTask::Languages)) return false;
        sites::installFolder(*application_);  // before anything is written
        // The row and the item of its folders commit together: a language is never left without
        // the work that makes its folders, wherever this process stops.
        std::string token;
        {
            auto own = openOwnConnection(*application_);
            const ClosedAtExit closer(*own);
            platform::ado::Transaction tx(*own);
            // Neither a second language of that name nor a second row of that code, with no other
            // writer of the languages at work.
            platform::ado::holdAgainstWriters(*own, "VORPIX_LANGUAGES");
            if (sites::countOf(Variant(own), "select count(*) from VORPIX_LANGUAGES where name = N'" + sqlQuote(name) +
                                                 "' or lang = " + langLiteral(code)) == 0) {
                own->Execute("insert into VORPIX_LANGUAGES (lang, name, charset_id, lock) values (" + langLiteral(code) +
                             ", N'" + sqlQuote(name) + "', " + std::to_string(charsetID) + ", '')");
                token = due::record(*own, due::Kind::Language, code);
                if (advId > 0) addAuditTrailInUnit(*own, "", std::to_string(advId), "new", "New language \"" + name + "\"");
                tx.commit();
            }
        }
        if (!token.empty()) {
            writeOwnDueAudit();
            bool here = true;
            followDueWork({token}, &here);
            if (!here)
                throw platform::com::ComError(platform::com::err::PathNotFound, "addLanguage",
                                              "the folders of the language could not all be made here; they follow "
                                              "once they can");
            updateDirectoryStructure();
        }
        refreshDefaultCharset();
        return !token.empty();
    });
}

bool cManager::updateLanguage(std::string_view lang, std::string_view name, std::int16_t charsetID,
                              std::int16_t advId) {
    return guarded("Error in function updateLanguage !", [&] {
        const std::string code = normalizedLang(lang);
        const std::string newName = vb::Trim(name);
        if (newName.empty() || vb::Len(code) != 2 || charsetID <= 0) return false;
        if (!mayChangeDesign(rights::AdminTask::Languages)) return false;
        bool changedCharset = false;
        {
            // The row and its audit entry together, with no other writer of the languages at work.
            auto connection = platform::ado::connectionFrom(conn_);
            platform::ado::HeldTransaction held(*connection, "VORPIX_LANGUAGES");
            Recordset rs;
            rs.Open("select name, charset_id, lock from VORPIX_LANGUAGES where lang = " + langLiteral(code),
                    Variant(connection), CursorType::Dynamic, LockType::Pessimistic);
            if (rs.Eof()) return false;
            const Variant& stored = rs["charset_id"].Value();
            changedCharset = stored.isNull() || vb::CInt(stored) != charsetID;
            rs["name"] = Variant(newName);
            rs["charset_id"] = Variant(charsetID);
            rs["lock"] = Variant("");
            rs.Update();
            rs.Close();
            if (advId > 0)
                addAuditTrailInUnit(*connection, "", std::to_string(advId), "save",
                                    "Language \"" + newName + "\" has been updated");
            held.commit();
        }
        writeOwnDueAudit();
        if (changedCharset) refreshDefaultCharset();
        return true;
    });
}

std::string cManager::deleteLanguage(std::string_view lang, std::int16_t advId) {
    try {
        if (!mayChangeDesign(rights::AdminTask::Languages)) return "-10";
        const std::string code = normalizedLang(lang);
        if (!sites::isLanguageCode(code)) return "-99";  // nothing under a malformed code is touched
        auto own = openOwnConnection(*application_);
        std::string token;
        const std::string refused = sites::deleteDesignUnit(
            own, loginId_,
            {"lang", "VORPIX_LANGUAGES", langLiteral(code),
             [&](const std::string& current) { return platform::com::iequals(vb::Right(current, 2), code); },
             kLanguageRows, due::Kind::Language,
             [&](platform::ado::Connection& unit, const std::string& name) {
                 if (advId > 0)
                     addAuditTrailInUnit(unit, "", std::to_string(advId), "delete",
                                         "Language \"" + name + "\" has been removed");
             }},
            code, token);
        if (!refused.empty()) return refused;
        // The rows and the audit entry are in, and the item of its folders stands beside them.
        // The folder walk and the character-set refresh are each still attempted, and a failure
        // of either is told as "-99".
        own->Close();
        writeOwnDueAudit();
        return sites::afterDeletion({[&] {
                                         bool here = true;
                                         followDueWork({token}, &here);
                                         if (!here) platform::com::raise(platform::com::err::PathNotFound);
                                     },
                                     [&] { refreshDefaultCharset(); }});
    } catch (const platform::com::ResponseEnd&) {
        throw;
    } catch (...) {
        return "-99";
    }
}

Variant cManager::getLanguages(std::int16_t sortId) {
    return guarded("Error in function getLanguages  !", [&] {
        using sites::Cell;
        return sites::listOf(conn_,
                             std::string("select a.lang, a.name, b.charset_name, b.charset_label, b.charset_codepage "
                                         "from VORPIX_LANGUAGES a inner join VORPIX_CHARSETS b on b.charset_id = "
                                         "a.charset_id order by ") +
                                 (sortId == 1 ? "a.lang" : "a.name"),
                             {{"lang", Cell::LowerText},
                              {"name", Cell::Text},
                              {"charset_name", Cell::Text},
                              {"charset_label", Cell::Text},
                              {"charset_codepage", Cell::Text}});
    });
}

std::string cManager::getLanguageName(std::string_view lang) {
    return guarded("Error in function getLanguageName !", [&]() -> std::string {
        Recordset rs;
        rs.Open("select name from VORPIX_LANGUAGES where lang = " + langLiteral(normalizedLang(lang)), conn_);
        return rs.Eof() ? "" : vb::Trim(vb::TextOf(rs["name"].Value()));
    });
}

std::string cManager::getLanguageId(std::string_view languageName) {
    return guarded("Error in function getLanguageId !", [&]() -> std::string {
        Recordset rs;
        rs.Open("select lang from VORPIX_LANGUAGES where name = N'" + sqlQuote(vb::Trim(languageName)) + "'", conn_);
        return rs.Eof() ? "" : vb::Trim(vb::TextOf(rs["lang"].Value()));
    });
}

std::int16_t cManager::getCharsetID(std::string_view lang) {
    return guarded("Error in function getCharsetID !", [&]() -> std::int16_t {
        Recordset rs;
        rs.Open("select charset_id from VORPIX_LANGUAGES where lang = " + langLiteral(normalizedLang(lang)), conn_);
        if (rs.Eof() || rs["charset_id"].IsNull()) return -1;
        return vb::CInt(rs["charset_id"].Value());
    });
}

std::string cManager::getCharsetName(std::string_view lang) {
    return guarded("Error in function getCharsetName !", [&] { return charsetText(conn_, "charset_name", lang); });
}

std::string cManager::getCharsetLabel(std::string_view lang) {
    return guarded("Error in function getCharsetLabel !", [&] { return charsetText(conn_, "charset_label", lang); });
}

std::string cManager::getCharsetCodepage(std::string_view lang) {
    return guarded("Error in function getCharsetCodepage !",
                   [&] { return charsetText(conn_, "charset_codepage", lang); });
}

Variant cManager::getCharsets(std::int16_t sortId) {
    return guarded("Error in function getCharsets  !", [&] {
        static constexpr const char* kOrder[] = {"charset_id", "charset_name", "charset_label", "charset_codepage"};
        if (sortId < 0 || sortId > 3) platform::com::raise(platform::com::err::InvalidProcedureCall);
        using sites::Cell;
        return sites::listOf(conn_,
                             std::string("select charset_id, charset_name, charset_label, charset_codepage from "
                                         "VORPIX_CHARSETS order by ") +
                                 kOrder[sortId],
                             {{"charset_id", Cell::Raw},
                              {"charset_name", Cell::Text},
                              {"charset_label", Cell::Text},
                              {"charset_codepage", Cell::Text}});
    });
}

}  // namespace vorpix
