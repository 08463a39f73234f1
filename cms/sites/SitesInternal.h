// SitesInternal.h - what the site, language, interface and registry members of cms/sites share:
// the shapes of the codes, the list tables they answer, row counts and the other administrators
// who block a deletion.
//
// Codes are checked before they reach SQL or a folder path: a site code is two digits, a content
// language code two letters a-z, an interface language code two letters or digits. Nothing else
// is ever joined to an installation folder.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "cms/core/DueWork.h"
#include "cms/files/ServerFolders.h"
#include "platform/ado/Connection.h"
#include "platform/asp/Application.h"
#include "platform/com/Variant.h"

namespace vorpix::sites {

// The key the writers of the interface languages' rows hold (their deletion, switching one on or
// off).
inline constexpr const char* kInterfaceLanguagesKey = "VORPIX_INTERFACE_LANGUAGES";

bool isSiteCode(std::string_view code);       // two ASCII digits
bool isLanguageCode(std::string_view code);   // two letters a-z
bool isInterfaceCode(std::string_view code);  // two ASCII letters or digits, either case
// A site code as addSite and updateSite take it: trimmed, lower-cased, one character padded
// with "0" in front.
std::string normalizeSiteCode(std::string_view code);

// How a list column is written into the table.
enum class Cell {
    Raw,        // the value as stored
    Text,       // as text, blanks removed (Null gives "")
    LowerText,  // as text, blanks removed, lower-cased
};

struct ListColumn {
    const char* name;
    Cell cell;
};

// The rows of `sql` as a list table (VariantTable.h) with one empty column after the given ones;
// "" without a row. More than 32,767 rows raise 6 "Overflow", as the 16-bit row counters of the
// administration pages would.
platform::com::Variant listOf(const platform::com::Variant& conn, const std::string& sql,
                              std::initializer_list<ListColumn> columns);

// The number that `sql` ("select count(*) ...") answers.
std::int64_t countOf(const platform::com::Variant& conn, const std::string& sql);

// Logged-in administrators other than `loginId` (a non-empty session id) whose current website
// passes `works` (given the trimmed currentSite text; "" when null).
bool otherAdministrator(const platform::com::Variant& conn, std::int16_t loginId,
                        const std::function<bool(const std::string& currentSite)>& works);

// The installation folder (vorpix_install_path, with a final "/"). Raises 76 with a clear text
// when it is not set or does not exist; members ask before they write anything.
std::string installFolder(const platform::asp::Application& application);

// Rows of module tables that lose their parent when a site or a language is deleted: forum
// reactions and topics without a live forum, newsflash category links without their newsflash
// or message-board category. Run inside the deleting unit, after the parents' rows are gone.
void deleteModuleOrphans(platform::ado::Connection& unit);

// A site or a language as its deletion sees it: the column of VORPIX_PAGES_DESIGN and the table
// of the units that name it, its code as an SQL literal, whether an administrator's current
// website lies in it, and the tables its rows are deleted from with their code columns.
struct DesignUnit {
    const char* column;
    const char* table;
    std::string literal;
    std::function<bool(const std::string& currentSite)> holds;
    std::span<const std::pair<const char*, const char*>> rows;
    due::Kind folders;  // the work its folders owe the deletion (DueWork.h), recorded in the unit
    // Its audit entry, written in the unit, given the name of its row as the unit reads it.
    std::function<void(platform::ado::Connection& unit, const std::string& name)> audit = {};
};

// The checks and the deletion a site and a language share: "-2" while another administrator works
// in it, "-3" while a design page uses it, "-4" for the last one; otherwise its rows and the module
// rows they leave without a parent go in one unit, with the item of the work its folders owe and
// the audit entry, and the answer is "" with the item's token in `token`. The checks run in that
// unit, which holds the key `table` (as adding and saving one do).
std::string deleteDesignUnit(const std::shared_ptr<platform::ado::Connection>& own, std::int16_t loginId,
                             const DesignUnit& unit, const std::string& code, std::string& token);

// The folders of a language on one server's folder made to agree with the database: with its row,
// its folders in every site (and the website's copies of admin.css and config.xml); without one,
// those folders and its folder of search copies are gone. followSite does the same for a site:
// with its row (and a content language), its folders and those of each of its websites with
// their copies; without one, its folders and its search copies are gone. Folders are made level
// by level, and one already there (made by another change at the same moment) is success. True
// when every step took (a folder that cannot be reached takes none); each step is tried.
bool followLanguage(const platform::asp::Application& application, const platform::com::Variant& conn,
                    const files::ServerFolder& folder, const std::string& lang);
bool followSite(const platform::asp::Application& application, const platform::com::Variant& conn,
                const files::ServerFolder& folder, const std::string& site);

// What a deletion does once its rows are committed (folders, settings, the audit entry): every
// step is attempted in order, also after one failed; the answer is "" when all succeeded and
// "-99" when any raised. ResponseEnd is passed on at once.
std::string afterDeletion(std::initializer_list<std::function<void()>> steps);

}  // namespace vorpix::sites
