// cManager_interface.cpp - the administration templates of an interface language: generating them
// from the language-neutral templates with the labels translated, and removing the language.
//
// "vorpix/templates/gen" holds the templates with label placeholders; a language's templates are
// written to "vorpix/templates/" + its code, as UTF-16 little-endian text with a byte-order mark.
// Only a code of two letters or digits is joined to that folder, so no code reaches another
// folder of the installation. Both members need the edit right over the interface languages.
#include "cms/core/cManager.h"

#include <cctype>

#include "cms/core/OwnConnection.h"
#include "cms/core/Quoting.h"
#include "cms/rights/AdminTasks.h"
#include "cms/sites/SitesInternal.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/UnitOfWork.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/com/PassedOver.h"
#include "platform/fso/FileSystemObject.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::Variant;
using platform::fso::FileSystemObject;

namespace {

// Raises the script time-out to the session's long value for the generation and puts the normal
// one back on every way out.
class LongScript {
public:
    LongScript(platform::asp::Server* server, platform::asp::Session* session) : server_(server), session_(session) {
        try {
            set("vorpix_scriptTimeout_long");
        } catch (...) {
            platform::com::passOver("the script runs with its usual time-out");
        }
    }
    ~LongScript() {
        try {
            set("vorpix_scriptTimeout_normal");
        } catch (...) {
            platform::com::passOver("the script keeps its long time-out");
        }
    }

private:
    void set(const char* key) {
        if (!server_ || !session_) return;
        // A time-out the session does not hold leaves the web server's own.
        const Variant v = session_->Value(key);
        if (v.isEmpty() || v.isNull() || !vb::IsNumeric(v) || vb::CDbl(v) < 1) return;
        server_->SetScriptTimeout(static_cast<long>(vb::CDbl(v)));
    }
    platform::asp::Server* server_;
    platform::asp::Session* session_;
};

// Byte offset of the first "<label-" at or after `from` (ASCII letters in any case).
std::size_t findPlaceholder(const std::string& text, std::size_t from) {
    static constexpr std::string_view marker = "<label-";
    for (std::size_t i = from; i + marker.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < marker.size() && std::tolower(static_cast<unsigned char>(text[i + k])) == marker[k]) ++k;
        if (k == marker.size()) return i;
    }
    return std::string::npos;
}

}  // namespace

std::string cManager::translateLabels(const std::string& text, const std::string& key) {
    // Positions are byte offsets into the UTF-8 text, so a template of any length is translated
    // whole; the placeholder's own parts are counted in characters.
    try {
        std::string out;
        std::size_t pos = 0;
        for (std::size_t at = findPlaceholder(text, pos); at != std::string::npos; at = findPlaceholder(text, pos)) {
            const std::string rest = text.substr(at);
            const std::string window = vb::Left(rest, 17);
            const bool script = vb::InStr(window, "-js-", platform::vb::CompareMode::Text) > 0;
            const std::string number = vb::Mid(window, script ? 11 : 13, 4);
            if (!vb::IsNumeric(Variant(number))) return text;
            const double label = vb::CDbl(Variant(number));
            std::string label_text = vb::Trim(vb::TextOf(getVocab(key, label, 1)));
            if (label_text.empty()) label_text = vb::Trim(vb::TextOf(getVocab("en", label, 1)));
            std::string escaped;
            if (script) {
                escaped = jsQuote(label_text);
            } else {
                escaped = server_ ? server_->HTMLEncode(label_text) : label_text;
                escaped = vb::Replace(escaped, " ", "&nbsp;");
            }
            out += text.substr(pos, at - pos);
            out += escaped;
            pos = at + vb::Left(rest, script ? 15 : 17).size();
        }
        return out + text.substr(pos);
    } catch (const platform::com::ResponseEnd&) {
        throw;
    } catch (...) {
        return text;
    }
}

void cManager::generateInterfaceTemplates(const std::string& source, const std::string& target,
                                          const std::string& key) {
    try {
        FileSystemObject fso;
        if (!fso.FolderExists(target) && !createDirectory(target)) return;
        for (const auto& file : fso.GetFolder(source).Files()) {
            auto in = fso.OpenTextFile(file.Path(), platform::fso::IOMode::ForReading, false,
                                       platform::fso::kSystemDefault);
            const std::string content = in.AtEndOfStream() ? std::string() : in.ReadAll();
            in.Close();
            const std::string written = target + "/" + file.Name();
            auto out = fso.CreateTextFile(written, true, true);
            out.Write(translateLabels(content, key));
            out.Close();
            replicateFile(written, true, false);
        }
    } catch (const platform::com::ResponseEnd&) {
        throw;
    } catch (...) {
        platform::com::passOver("the first failure ends the walk; files written so far stay");
    }
}

std::string cManager::createInterface(std::string_view langId, std::int16_t advId) {
    (void)advId;  // the generation writes no audit entry
    LongScript longScript(server_.get(), session_.get());
    try {
        if (!mayChangeDesign(rights::AdminTask::InterfaceLanguages)) return "-10";
        const std::string code = vb::LCase(vb::Trim(langId));
        if (!sites::isInterfaceCode(code)) return "-99";
        const std::string templates = sites::installFolder(*application_) + "vorpix/templates/";
        std::string key = code;
        {
            Recordset rs;
            rs.Open("select id from VORPIX_INTERFACE_LANGUAGES where lang_id = '" + sqlQuote(code) + "'", conn_);
            if (!rs.Eof()) key = std::to_string(vb::CInt(rs["id"].Value()));
        }
        const std::string source = templates + "gen";
        const std::string target = templates + code;
        FileSystemObject fso;
        auto folders = fso.GetFolder(source).SubFolders();
        generateInterfaceTemplates(source, target, key);
        for (const auto& folder : folders)
            generateInterfaceTemplates(source + "/" + folder.Name(), target + "/" + folder.Name(), key);
        return "";
    } catch (const platform::com::ResponseEnd&) {
        throw;
    } catch (...) {
        return "-99";
    }
}

std::string cManager::deleteInterface(std::string_view langId, std::int16_t advId) {
    try {
        if (!mayChangeDesign(rights::AdminTask::InterfaceLanguages)) return "-10";
        const std::string current = session_ ? vb::TextOf(session_->Value("vorpix_current_interface")) : "";
        if (platform::com::iequals(langId, current)) return "-2";
        if (!sites::isInterfaceCode(langId)) return "-99";
        const std::string templates = sites::installFolder(*application_) + "vorpix/templates/";
        auto own = openOwnConnection(*application_);
        const ClosedAtExit closer(*own);
        {
            platform::ado::Transaction tx(*own);
            // Decided in the unit that deletes, holding the interface languages as switching one
            // on or off does: of two deletions at once, the second finds no row.
            platform::ado::holdAgainstWriters(*own, sites::kInterfaceLanguagesKey);
            Recordset rs;
            rs.Open("select id, lang_name, lang_default from VORPIX_INTERFACE_LANGUAGES where lang_id = '" +
                        sqlQuote(langId) + "'",
                    Variant(own));
            if (rs.Eof()) return "-1";
            const std::string column = "lang_vocab" + std::to_string(vb::CInt(rs["id"].Value()));
            const std::string name = vb::Trim(vb::TextOf(rs["lang_name"].Value()));
            const Variant& isDefault = rs["lang_default"].Value();
            const bool defaultLanguage = !isDefault.isNull() && vb::CDbl(isDefault) == 1;
            rs.Close();
            if (defaultLanguage) return "-3";
            if (sites::otherAdministrator(Variant(own), loginId_, [](const std::string&) { return true; })) return "-4";
            own->Execute("delete from VORPIX_INTERFACE_LANGUAGES where lang_id = '" + sqlQuote(langId) + "'");
            own->Execute("update VORPIX_INTERFACE_VOCAB set " + column + " = ''");
            if (advId > 0)
                addAuditTrailInUnit(*own, "", std::to_string(advId), "delete",
                                    "Interface language \"" + name + "\" has been removed");
            tx.commit();
        }
        own->Close();
        writeOwnDueAudit();
        // The rows are gone: what follows cannot undo that, so its failures do not change the answer.
        try {
            deleteDirectory(templates + std::string(langId));
        } catch (const platform::com::ResponseEnd&) {
            throw;
        } catch (...) {
            platform::com::passOver("the language's template folder stays");
        }
        return "";
    } catch (const platform::com::ResponseEnd&) {
        throw;
    } catch (...) {
        return "-99";
    }
}

}  // namespace vorpix
