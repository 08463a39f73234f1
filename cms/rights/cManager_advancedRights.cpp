// cManager_advancedRights.cpp - administration function rights: whether a login may view or
// edit a function, the function tree with one role's rights, titles, and the edit right over the
// tasks of AdminTasks.h.
#include "cms/core/cManager.h"

#include <vector>

#include "cms/core/Quoting.h"
#include "cms/core/VariantTable.h"
#include "cms/rights/AdminTasks.h"
#include "cms/rights/RightsInternal.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::guarded;
using platform::com::Variant;

// Answers in two steps: the function's own row in VORPIX_ADVANCED must offer the right, then some
// role of the login must grant it in a row that counts for the function's level. An empty flag
// asks for either right. An empty user name means the session's own login, which is how mayDo
// calls it.
bool cManager::checkAdvRights(std::string_view flag, std::int16_t advId, std::string_view site, std::string_view lang,
                              std::string_view username) {
    return guarded("Error in function checkAdvRights  !", [&]() -> bool {
        // Tests the session's user name, not the username argument, and comes before any lookup,
        // so for "sa" the answer is true even when advId has no row.
        if (platform::com::iequals(username_, "sa")) return true;
        const std::string f = vb::LCase(vb::Trim(flag));
        const std::string s = vb::LCase(vb::Trim(site));
        const std::string l = vb::LCase(vb::Trim(lang));
        const std::string user = vb::Trim(username);
        // The session's own rights last only as long as its web session holds the login.
        if (user.empty() && !sessionHoldsLogin()) return false;
        // getLoginId gives -1 for a name without a login row, and the role query below then runs
        // for login -1.
        const std::int16_t login = user.empty() ? loginId_ : getLoginId(user);

        int level = 0;
        bool view = false, edit = false;
        {
            Recordset rs;
            rs.Open("select advLevel, advView, advEdit from VORPIX_ADVANCED where advId = " + std::to_string(advId),
                    conn_);
            if (rs.Eof()) return false;
            level = vb::CInt(rs.Fields("advLevel").Value());
            view = vb::CInt(rs.Fields("advView").Value()) == 1;
            edit = vb::CInt(rs.Fields("advEdit").Value()) == 1;
        }
        // A right the function does not offer is refused before the roles are read: with advView 1
        // and advEdit 0, "edit" ends here whatever a role's row says.
        if ((f == "view" && !view) || (f == "edit" && !edit) || (f.empty() && !view && !edit)) return false;
        if (f != "view" && f != "edit" && !f.empty()) return false;

        // One join brings the rows of all the login's roles for this function. They only add up: a
        // single granting row is enough, and a row without the right takes nothing away from
        // another.
        std::string sql = "select b.viewAccess, b.editAccess from VORPIX_ROLES_LOGINS a "
                          "inner join VORPIX_ADVANCED_RIGHTS b on b.roleId = a.roleId where a.loginId = " +
                          std::to_string(login) + " and b.advId = " + std::to_string(advId);
        // The level decides which rows count. At level 0 the site and lang arguments play no part.
        // At level 1 a row with an empty site holds for every website. Above that both parts may
        // be empty: for "shop" and "en", rows stored as ('', ''), ('shop', ''), ('', 'en') and
        // ('shop', 'en') all count. levelCondition builds the same rule for getRoleAdvancedRights,
        // so the two must change together.
        if (level == 0) {
            sql += " and b.site = '' and b.lang = ''";
        } else if (level == 1) {
            sql += " and (b.site = '' or b.site= '" + sqlQuote(s) + "') and b.lang = ''";
        } else {
            sql += " and (b.site = '' or b.site= '" + sqlQuote(s) + "') and (b.lang = '' or b.lang= '" + sqlQuote(l) +
                   "')";
        }
        Recordset rs;
        rs.Open(sql, conn_);
        for (; !rs.Eof(); rs.MoveNext()) {
            bool viewAccess = vb::CInt(rs.Fields("viewAccess").Value()) == 1;
            bool editAccess = vb::CInt(rs.Fields("editAccess").Value()) == 1;
            if ((f.empty() && (viewAccess || editAccess)) || (f == "view" && viewAccess) || (f == "edit" && editAccess))
                return true;
        }
        return false;
    });
}

namespace {

// hasChildren of a function: another function of its level has a reference beginning with its own.
constexpr const char* kHasChildren =
    "case when (select count(*) from VORPIX_ADVANCED b where b.advLevel = a.advLevel and b.advReference like "
    "a.advReference + '%') <= 1 then 0 else 1 end hasChildren ";

// advTitle holds the number of a vocabulary entry as text, not the title itself: " 215 " gives
// 215, which the callers pass to getVocab.
std::int16_t titleLabel(const Variant& advTitle) { return vb::CInt(Variant(vb::Trim(vb::TextOf(advTitle)))); }

// Without a web session the language is empty, and getVocab is called with that.
std::string interfaceLanguage(const std::shared_ptr<platform::asp::Session>& session) {
    return session ? vb::TextOf(session->Value("vorpix_current_interface")) : std::string();
}

// NULL reads as not set; it is tested first, so CDbl never receives it.
bool isOne(const Recordset& rs, std::string_view field) {
    const Variant& v = rs[field].Value();
    return !v.isNull() && vb::CDbl(v) == 1;
}

// The rows of VORPIX_ADVANCED_RIGHTS (without alias) that count for a function of the level.
std::string levelCondition(int level, const std::string& site, const std::string& lang) {
    // Each result begins with " and", so it can only follow a where clause that already has a
    // condition.
    if (level == 0) return " and site = '' and lang = ''";
    if (level == 1) return " and (site = '' or site = '" + sqlQuote(site) + "') and lang = ''";
    return " and (site = '' or site = '" + sqlQuote(site) + "') and (lang = '' or lang = '" + sqlQuote(lang) + "')";
}

}  // namespace

// Gives an empty text when the function has no row.
std::string cManager::getAdvTitle(std::int16_t advId) {
    return guarded("Error in function getAdvTitle  !", [&]() -> std::string {
        Recordset rs;
        rs.Open("select advTitle from VORPIX_ADVANCED where advId = " + std::to_string(advId), conn_);
        if (rs.Eof()) return "";
        return vb::TextOf(getVocab(interfaceLanguage(session_), titleLabel(rs["advTitle"].Value()), 1));
    });
}

// Lists the functions with the highest level first, by reference within a level. Columns 6 and 7
// are edit and view here, while getRoleAdvancedRights has hasChildren in 6, view in 7 and edit in
// 8, so a reader of one table cannot read the other by the same indexes.
Variant cManager::getAdvList() {
    return guarded("Error in function getAdvList !", [&]() -> Variant {
        struct Row {
            Variant id, level, title, edit, view, audit;
            std::string reference, icon, program;
        };
        std::vector<Row> rows;
        {
            Recordset rs;
            rs.Open("select * from VORPIX_ADVANCED order by advLevel desc, advReference", conn_);
            // The braces fill Row by position, the Variant members first and then the texts, so
            // reordering its members means reordering these values.
            for (; !rs.Eof(); rs.MoveNext())
                rows.push_back({rs["advId"].Value(), rs["advLevel"].Value(), rs["advTitle"].Value(),
                                rs["advEdit"].Value(), rs["advView"].Value(), rs["advAudit"].Value(),
                                rights::trimmedText(rs, "advReference"), rights::trimmedText(rs, "advIcon"),
                                rights::trimmedText(rs, "advProgram")});
        }
        // With no functions the result is an empty text, not a table without rows; callers have to
        // tell the two apart.
        if (rows.empty()) return Variant("");
        const std::string language = interfaceLanguage(session_);
        VariantTable table(9);
        for (const auto& r : rows) {
            auto row = table.addRow();
            table.at(0, row) = r.id;
            table.at(1, row) = r.level;
            table.at(2, row) = Variant(r.reference);
            table.at(3, row) = Variant(vb::TextOf(getVocab(language, titleLabel(r.title), 1)));
            table.at(4, row) = Variant(r.icon);
            table.at(5, row) = Variant(r.program);
            table.at(6, row) = r.edit;
            table.at(7, row) = r.view;
            table.at(8, row) = r.audit;
        }
        return table.toVariant();
    });
}

Variant cManager::getRoleAdvancedRights(std::int16_t roleId, std::string_view site, std::string_view lang,
                                        std::int16_t order) {
    return guarded("Error in function getRoleAdvancedRights  !", [&]() -> Variant {
        const std::string s = vb::Trim(site);
        const std::string l = vb::LCase(vb::Trim(lang));
        struct Row {
            std::int16_t id, level;
            std::string reference, icon, program;
            Variant title, hasChildren;
            bool view, edit;
        };
        std::vector<Row> rows;
        {
            Recordset rs;
            // The alias a is required by kHasChildren, which compares against a.advLevel and
            // a.advReference. Its count includes the function itself, so 1 means no children and 2
            // or more means some. Order 1 puts the highest level first, any other value the
            // lowest.
            rs.Open(std::string("select a.advId, a.advLevel, a.advReference, a.advTitle, a.advIcon, a.advProgram, "
                                "a.advView, a.advEdit, ") +
                        kHasChildren + "from VORPIX_ADVANCED a" +
                        (order == 1 ? " order by a.advLevel desc, a.advReference" : " order by a.advLevel, a.advReference"),
                    conn_);
            for (; !rs.Eof(); rs.MoveNext())
                rows.push_back({vb::CInt(rs["advId"].Value()), vb::CInt(rs["advLevel"].Value()),
                                rights::trimmedText(rs, "advReference"), rights::trimmedText(rs, "advIcon"),
                                rights::trimmedText(rs, "advProgram"), rs["advTitle"].Value(),
                                Variant(vb::CInt(rs["hasChildren"].Value())),
                                isOne(rs, "advView"), isOne(rs, "advEdit")});
        }
        if (rows.empty()) return Variant("");
        const std::string language = interfaceLanguage(session_);
        VariantTable table(9);
        for (const auto& r : rows) {
            auto row = table.addRow();
            // Each state is -1 when the function does not offer the right, 0 when it does but the
            // role lacks it, and 1 when the role has it. With advView 1, advEdit 0 and a row
            // granting both, the result is 1 and -1.
            std::int16_t viewState = r.view ? 0 : -1;
            std::int16_t editState = r.edit ? 0 : -1;
            // A function that offers neither right needs no query; the others cost one each.
            if (viewState != -1 || editState != -1) {
                Recordset rs;
                rs.Open("select viewAccess, editAccess from VORPIX_ADVANCED_RIGHTS where advId = " +
                            std::to_string(r.id) + " and roleId = " + std::to_string(roleId) +
                            levelCondition(r.level, s, l),
                        conn_);
                // Several rows may count, such as one for every website and one for this website.
                // A state can only rise from 0 to 1, so their order does not matter.
                for (; !rs.Eof(); rs.MoveNext()) {
                    if (isOne(rs, "viewAccess") && viewState == 0) viewState = 1;
                    if (isOne(rs, "editAccess") && editState == 0) editState = 1;
                }
            }
            table.at(0, row) = Variant(r.id);
            table.at(1, row) = Variant(r.level);
            table.at(2, row) = Variant(r.reference);
            table.at(3, row) = Variant(vb::TextOf(getVocab(language, titleLabel(r.title), 1)));
            table.at(4, row) = Variant(r.icon);
            table.at(5, row) = Variant(r.program);
            table.at(6, row) = r.hasChildren;
            table.at(7, row) = Variant(viewState);
            table.at(8, row) = Variant(editState);
        }
        return table.toVariant();
    });
}

// Finds the functions whose advProgram is the task's program and asks checkAdvRights for the edit
// right on each until one grants it. Without a login id even "sa" is refused, and a task whose
// program no function names is refused to everyone but "sa".
bool cManager::mayDo(rights::AdminTask task, std::string_view site) {
    if (loginId_ <= 0) return false;
    if (platform::com::iequals(username_, "sa")) return true;
    if (!sessionHoldsLogin()) return false;
    // The ids are collected first, so checkAdvRights opens its own recordsets only after this one
    // has gone out of scope.
    std::vector<std::int16_t> functions;
    {
        Recordset rs;
        rs.Open("select advId from VORPIX_ADVANCED where advProgram = '" + sqlQuote(rights::taskProgram(task)) +
                    "' order by advId",
                conn_);
        for (; !rs.Eof(); rs.MoveNext()) functions.push_back(vb::CInt(rs["advId"].Value()));
    }
    // The empty user name selects the session's login. The empty language means that, for
    // functions above level 1, only role rows with an empty lang count.
    for (std::int16_t advId : functions)
        if (checkAdvRights("edit", advId, site, "", "")) return true;
    return false;
}

}  // namespace vorpix
