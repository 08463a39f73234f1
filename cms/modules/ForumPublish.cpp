// ForumPublish.cpp - publishing one forum or the forums of a website, with the removal of the
// forums marked deleted and of their topics and reactions.
#include "cms/modules/Forum.h"

#include "cms/core/Quoting.h"
#include "cms/rights/AdminTasks.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Connection;
using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::com::Variant;

namespace {

// Copies forum settings from the design to the live table, for one forum by recordset or for a
// whole website and language by SQL, and deletes forums marked deleted along with their content.
// Both ways take their columns from this list, so a setting that is missing here never goes live
// through publish. forum_deleted and forum_modified are left out because publish uses them on the
// design rows only. answerPublish is given the right to check and the work to do, and the work
// answers with "" or "-2".
const char* const kForumColumns[] = {"forum_id",           "forum_site",           "forum_lang",
                                     "forum_reference",    "forum_name",           "forum_desc",
                                     "forum_hotPeriod",    "forum_reactionsOnline", "forum_archiveAfter",
                                     "forum_archiveVisible", "forum_sendEmail",    "forum_emailFrom",
                                     "forum_emailSubject", "forum_pageSize"};

std::string columnList() {
    std::string list;
    for (const char* c : kForumColumns) list += (list.empty() ? "" : ", ") + std::string(c);
    return list;
}

}  // namespace

std::string Forum::publish(std::int16_t forumId, std::string_view site, std::string_view lang) {
    const std::string s = vb::LCase(vb::Trim(site));
    const std::string l = vb::LCase(vb::Trim(lang));
    return answerPublish(rights::AdminTask::Forums, s, [&](Connection& c) -> std::string {
        // The recordsets share the connection of the Execute calls, so what they write belongs to
        // the same unit of work and is rolled back with it.
        const Variant conn(c.shared_from_this());
        if (forumId != 0) {
            const std::string N = std::to_string(forumId);
            Recordset design;
            // The forum must belong to the website the right was checked for.
            design.Open("select * from VORPIX_FORUM_DESIGN where forum_id = " + N + " and forum_site = '" +
                            sqlQuote(s) + "' and forum_lang = '" + sqlQuote(l) + "'",
                        conn, CursorType::Dynamic, LockType::Pessimistic);
            if (design.Eof()) return "-2";
            if (vb::CInt(design.Fields("forum_deleted").Value()) == 1) {
                // The recordset was opened with pessimistic locking on the very row that is
                // deleted below, so it is closed first.
                design.Close();
                c.Execute("delete from VORPIX_FORUM_REACTIONS where reaction_forumId = " + N);
                c.Execute("delete from VORPIX_FORUM_TOPICS where topic_forumId = " + N);
                c.Execute("delete from VORPIX_FORUM_LIVE where forum_id = " + N);
                c.Execute("delete from VORPIX_FORUM_DESIGN where forum_id = " + N);
                return "";
            }
            {
                Recordset live;
                live.Open("select * from VORPIX_FORUM_LIVE where forum_id = " + N, conn, CursorType::Dynamic,
                          LockType::Pessimistic);
                // A forum published for the first time gets a new live row, a known one is
                // overwritten in place. forum_id is among the copied columns, which gives the new
                // row its key.
                if (live.Eof()) live.AddNew();
                for (const char* column : kForumColumns) live.Fields(column) = design.Fields(column).Value();
                live.Update();
            }
            design.Fields("forum_modified") = Variant(std::int16_t(0));
            design.Update();
            return "";
        }
        const std::string where = siteLangWhere(s, l, "forum_site", "forum_lang");
        // This subselect is evaluated anew in each statement that uses it, so reactions and topics
        // have to go while the marked design rows still exist. Once those are deleted it finds
        // nothing, and the content would stay behind.
        const std::string deleted = "(select forum_id from VORPIX_FORUM_DESIGN" + where + " and forum_deleted = 1)";
        c.Execute("delete from VORPIX_FORUM_REACTIONS where reaction_forumId in " + deleted);
        c.Execute("delete from VORPIX_FORUM_TOPICS where topic_forumId in " + deleted);
        c.Execute("delete from VORPIX_FORUM_DESIGN" + where + " and forum_deleted = 1");
        c.Execute("update VORPIX_FORUM_DESIGN set forum_modified = 0" + where);
        // Emptying the live rows of the website first also removes the forums just deleted from
        // the design, which the insert no longer brings back.
        c.Execute("delete from VORPIX_FORUM_LIVE" + where);
        c.Execute("insert into VORPIX_FORUM_LIVE (" + columnList() + ") select " + columnList() +
                  " from VORPIX_FORUM_DESIGN" + where);
        return "";
    });
}

}  // namespace vorpix
