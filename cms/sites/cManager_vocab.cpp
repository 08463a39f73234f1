// cManager_vocab.cpp - the interface texts of the administration and the list of interface
// languages.
//
// A label's text in one language is a cell of VORPIX_INTERFACE_VOCAB, in the column
// "lang_vocab" + the language's number. A langId of digits only names that column directly; any
// other text is a language code looked up in VORPIX_INTERFACE_LANGUAGES. Only digits are put into
// the column name, so no caller's text can change what the statement reads. Changing a text or
// switching a language needs the edit right over the vocabulary / the interface languages.
#include "cms/core/cManager.h"

#include <optional>

#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "cms/rights/AdminTasks.h"
#include "cms/sites/SitesInternal.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/UnitOfWork.h"
#include "platform/com/ComError.h"
#include "platform/fso/FileSystemObject.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::com::Variant;

namespace {

bool digitsOnly(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The language's number as digits; nullopt without a row.
std::optional<std::string> languageNumber(const Variant& conn, std::string_view code) {
    Recordset rs;
    rs.Open("select id from VORPIX_INTERFACE_LANGUAGES where lang_id = '" + sqlQuote(code) + "'", conn);
    if (rs.Eof()) return std::nullopt;
    return std::to_string(vb::CInt(rs.Fields("id").Value()));
}

std::optional<std::string> vocabularyColumn(const Variant& conn, std::string_view langId) {
    if (digitsOnly(langId)) return "lang_vocab" + std::string(langId);
    auto number = languageNumber(conn, langId);
    if (!number) return std::nullopt;
    return "lang_vocab" + *number;
}

std::string labelText(const Variant& conn, std::string_view langId, double labelId) {
    auto column = vocabularyColumn(conn, langId);
    if (!column) return "";
    Recordset rs;
    rs.Open("select " + *column + " from VORPIX_INTERFACE_VOCAB where lang_label = " + tree::idText(labelId), conn);
    if (rs.Eof()) return "";
    return vb::Trim(vb::TextOf(rs.Fields(std::size_t{0}).Value()));
}

}  // namespace

Variant cManager::getVocab(std::string_view langId, double labelId, std::int16_t flag) {
    return platform::com::guarded("Error in function getVocab !", [&]() -> Variant {
        std::string text = labelText(conn_, langId, labelId);
        if (flag == 1 && text.empty()) text = labelText(conn_, "en", labelId);
        return Variant(text);
    });
}

std::string cManager::saveVocab(std::string_view langId, double labelId, std::string_view text, std::int16_t advId) {
    try {
        if (!mayChangeDesign(rights::AdminTask::Vocabulary)) return "-10";
        const std::string label = tree::idText(labelId);
        // The language's column and whether the label's row is there are read and acted on with no
        // other writer of the texts at work, and with the language held against its deletion (which
        // empties its column).
        auto connection = platform::ado::connectionFrom(conn_);
        platform::ado::HeldTransaction held(
            *connection, {{sites::kInterfaceLanguagesKey, platform::ado::Hold::Shared}, "VORPIX_INTERFACE_VOCAB"});
        auto number = languageNumber(Variant(connection), langId);
        if (!number) return "";  // no such language: nothing written, nothing audited
        const std::string column = "lang_vocab" + *number;
        Recordset rs;
        rs.Open("select lang_label, " + column + " from VORPIX_INTERFACE_VOCAB where lang_label = " + label,
                Variant(connection), CursorType::Dynamic, LockType::Pessimistic);
        if (rs.Eof()) {
            rs.AddNew();
            rs["lang_label"] = Variant(labelId);
        }
        rs[column] = Variant(vb::Trim(text));
        rs.Update();
        rs.Close();
        if (advId > 0)
            addAuditTrailInUnit(*connection, "", std::to_string(advId), "edit",
                                "Interface label " + label + ", language " + vb::UCase(langId) + ", has been updated");
        held.commit();
        writeOwnDueAudit();
        return "";
    } catch (const platform::com::ResponseEnd&) {
        throw;
    } catch (...) {
        return "-99";
    }
}

Variant cManager::getInterfaceLanguages() {
    return platform::com::guarded("Error in function getInterfaceLanguages  !", [&] {
        using sites::Cell;
        return sites::listOf(conn_,
                             "select lang_id, lang_name, lang_enabled, lang_default from VORPIX_INTERFACE_LANGUAGES "
                             "order by lang_name",
                             {{"lang_id", Cell::LowerText},
                              {"lang_name", Cell::Text},
                              {"lang_enabled", Cell::Text},
                              {"lang_default", Cell::Text}});
    });
}

std::string cManager::getInterfaceId(std::string_view languageName) {
    return platform::com::guarded("Error in function getInterfaceId !", [&]() -> std::string {
        Recordset rs;
        rs.Open("select lang_id from VORPIX_INTERFACE_LANGUAGES where lang_name = N'" + sqlQuote(vb::Trim(languageName)) +
                    "'",
                conn_);
        return rs.Eof() ? "" : vb::Trim(vb::TextOf(rs["lang_id"].Value()));
    });
}

std::string cManager::getInterfaceName(std::string_view langId) {
    return platform::com::guarded("Error in function getInterfaceName !", [&]() -> std::string {
        Recordset rs;
        rs.Open("select lang_name from VORPIX_INTERFACE_LANGUAGES where lang_id = '" + sqlQuote(vb::LCase(vb::Trim(langId))) +
                    "'",
                conn_);
        return rs.Eof() ? "" : vb::Trim(vb::TextOf(rs["lang_name"].Value()));
    });
}

std::int16_t cManager::setInterfaceOnOff(std::string_view langId, std::int16_t state, std::int16_t advId) {
    return platform::com::guarded("Error in function setInterfaceOnOff !", [&]() -> std::int16_t {
        if (!mayChangeDesign(rights::AdminTask::InterfaceLanguages)) return -10;
        std::int16_t result = state;
        // The row is read, tested and written, with its entry, in one unit holding the interface
        // languages, as their deletion does.
        auto connection = platform::ado::connectionFrom(conn_);
        platform::ado::HeldTransaction held(*connection, sites::kInterfaceLanguagesKey);
        Recordset rs;
        rs.Open("select lang_name, lang_enabled, lang_default from VORPIX_INTERFACE_LANGUAGES where lang_id = '" +
                    sqlQuote(langId) + "'",
                Variant(connection), CursorType::Dynamic, LockType::Pessimistic);
        if (rs.Eof()) return result;
        const std::string name = vb::Trim(vb::TextOf(rs["lang_name"].Value()));
        std::string action;
        if (state == 1) {
            // Only a code of the schema's shape is joined to the templates folder; without an
            // installation folder there is no templates folder either.
            bool folder = false;
            if (sites::isInterfaceCode(langId)) {
                const std::string install =
                    vb::Replace(vb::Trim(vb::TextOf(application_->Value("vorpix_install_path"))), "\\", "/");
                folder = !install.empty() && platform::fso::FileSystemObject().FolderExists(
                                                 install + (install.back() == '/' ? "" : "/") + "vorpix/templates/" +
                                                 std::string(langId));
            }
            result = folder ? 1 : -1;
            rs["lang_enabled"] = Variant(std::int16_t(folder ? 1 : 0));
            rs.Update();
            if (folder) action = "enable";
        } else {
            const Variant& isDefault = rs["lang_default"].Value();
            if (!isDefault.isNull() && vb::CDbl(isDefault) == 1) return result;
            rs["lang_enabled"] = Variant(std::int16_t(0));
            rs.Update();
            result = 0;
            action = "disable";
        }
        rs.Close();
        if (!action.empty() && advId > 0)
            addAuditTrailInUnit(*connection, "", std::to_string(advId), action,
                                "Interface language \"" + name + "\" has been " + action + "d");
        held.commit();
        writeOwnDueAudit();
        return result;
    });
}

}  // namespace vorpix
