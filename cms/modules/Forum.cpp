// Forum.cpp - the forum list and the reaction tree of a topic.
#include "cms/modules/Forum.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "cms/core/DayTime.h"
#include "cms/core/Quoting.h"
#include "cms/core/VariantTable.h"
#include "cms/files/Image.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::CursorType;
using platform::ado::Recordset;
using platform::com::guarded;
using platform::com::Variant;

namespace {

// Reads the forums of a website into a table and draws a topic's reactions as HTML.
// getReactionTree walks the reactions from last to first, fills a line template for each and puts
// it in front of those already drawn; getNode adds the tree images by means of levels_, which
// remembers the depths that have a line further down. levels_ outlives a call, so each drawing
// resets it, and the icon size has to be read before getNode uses it. fill replaces a marker
// wherever it occurs, in any case and in text put in earlier, so titles are encoded first.
std::string fill(std::string_view text, std::string_view marker, std::string_view with) {
    return vb::Replace(text, marker, with, 1, -1, vb::CompareMode::Text);
}

// A stored "yyyymmdd" shown as day/month/year.
std::string shownDate(std::string_view day) {
    // "20240307" gives "07", "03" and "2024", shown as 07/03/2024; an empty day comes out as two
    // bare slashes.
    return vb::Right(day, 2) + "/" + vb::Mid(day, 5, 2) + "/" + vb::Left(day, 4);
}

}  // namespace

Forum::Forum() : Forum(platform::asp::GetObjectContext()) {}

Forum::Forum(std::shared_ptr<platform::asp::ObjectContext> context) : ModuleFrame(std::move(context)) {}

Variant Forum::getForumList(std::string_view site, std::string_view lang, std::string_view mode) {
    return guarded("Error in function getForumList !", [&]() -> Variant {
        std::string m = vb::UCase(vb::Trim(mode));
        if (m.empty()) m = "L";
        const bool withMark = m == "D";
        Recordset rs;
        // Either mode reads the design table without filtering on forum_deleted, so mode "L" also
        // lists forums marked deleted, only without the column that tells them apart.
        rs.Open("select * from VORPIX_FORUM_DESIGN" +
                    siteLangWhere(vb::LCase(vb::Trim(site)), vb::LCase(vb::Trim(lang)), "forum_site", "forum_lang") +
                    " order by forum_name",
                conn_);
        VariantTable list(withMark ? 4 : 3);
        for (; !rs.Eof(); rs.MoveNext()) {
            const std::size_t r = list.addRow();
            list.at(0, r) = rs.Fields("forum_id").Value();
            list.at(1, r) = rs.Fields("forum_name").Value();
            if (withMark) list.at(2, r) = rs.Fields("forum_deleted").Value();
        }
        if (list.rows() == 0) return Variant(std::string());
        return list.toVariant();
    });
}

std::string Forum::getReactionTree(std::int16_t forumId, std::int16_t topicId, std::int16_t reactionId,
                                   std::string_view mode) {
    return guarded("Error in function getReactionTree !", [&]() -> std::string {
        const std::string m = vb::UCase(mode);
        // Marks left by an earlier tree would make this tree's last nodes look as if a sibling
        // followed them.
        levels_.assign(2, 0);
        const std::string F = std::to_string(forumId), T = std::to_string(topicId);
        const std::string open = "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\"><tr>";
        const std::string topicLine =
            open + "<td colspan=\"2\" nowrap><a href=\"javascript:view(" + F + "," + T +
            ",0)\" class=\"forum_topicTitle\" onmouseover=\"status='';return true\" nowrap><title></a><span "
            "class=\"forum_topicDate\"> - <date> </span><new></td></tr></table>";
        auto reactionLine = [&](const char* suffix) {
            return open + "<td nowrap><node></td><td width=\"100%\" nowrap>&nbsp;<a href=\"javascript:view(" + F + "," +
                   T + ",<reactionId>)\" class=\"forum_reactionTitle" + suffix +
                   "\" onmouseover=\"status='';return true\" nowrap><title></a><span class=\"forum_reactionDate" +
                   suffix + "\"> - <date> </span><new></td></tr></table>";
        };
        const std::string plainLine = reactionLine(""), highlightedLine = reactionLine("_hl");
        iconDimensions();

        double hotPeriod = 0;
        {
            Recordset rs;
            rs.Open(std::string("select forum_hotPeriod from ") + (m == "L" ? "VORPIX_FORUM_LIVE" : "VORPIX_FORUM_DESIGN") +
                        " where forum_id = " + F,
                    conn_);
            if (rs.Eof()) return "";
            hotPeriod = vb::CDbl(rs.Fields("forum_hotPeriod").Value());
        }
        // Days are compared as text, which follows the calendar because the year comes first and
        // the width is fixed. With a hot period of 7 on 10 March 2024 the threshold is 20240303:
        // an entry of that day still gets the mark, one of 20240302 does not. An empty day sorts
        // below the threshold and gets none.
        const std::string threshold = dayText(vb::DateAdd("d", -hotPeriod, vb::Now()));
        auto newMark = [&](const std::string& day) {
            return day < threshold ? std::string() : std::string("&nbsp;<img src=\"images/new.gif\">");
        };

        std::string topic;
        {
            Recordset rs;
            rs.Open("select * from VORPIX_FORUM_TOPICS where topic_forumId = " + F + " and topic_id = " + T, conn_);
            if (rs.Eof()) return "";
            const std::string day = vb::Trim(vb::TextOf(rs.Fields("topic_dateCreation").Value()));
            topic = fill(topicLine, "<title>", htmlEncode(vb::Trim(vb::TextOf(rs.Fields("topic_title").Value()))));
            topic = fill(topic, "<date>", shownDate(day));
            topic = fill(topic, "<new>", newMark(day));
        }

        Recordset rs;
        // Sorting by reference puts a reaction before those whose reference extends its own, so
        // parents come before their replies. The walk below starts at the end and needs a cursor
        // that can move backwards.
        rs.Open("select * from VORPIX_FORUM_REACTIONS where reaction_forumId = " + F + " and reaction_topicId = " + T +
                    " and reaction_online = 1 order by reaction_reference",
                conn_, CursorType::Dynamic);
        // Without online reactions the whole answer is empty; the topic line built above is
        // dropped too.
        if (rs.Eof()) return "";
        std::string lines;
        // From the last reaction up, so each line knows whether a sibling follows it.
        for (rs.MoveLast(); !rs.Bof(); rs.MovePrevious()) {
            const std::int16_t id = vb::CInt(rs.Fields("reaction_id").Value());
            const std::string day = vb::Trim(vb::TextOf(rs.Fields("reaction_date").Value()));
            std::string line = id == reactionId ? highlightedLine : plainLine;
            line = fill(line, "<reactionId>", std::to_string(id));
            line = fill(line, "<title>", htmlEncode(vb::Trim(vb::TextOf(rs.Fields("reaction_title").Value()))));
            line = fill(line, "<date>", shownDate(day));
            line = fill(line, "<new>", newMark(day));
            line = fill(line, "<node>", getNode(vb::Trim(vb::TextOf(rs.Fields("reaction_reference").Value())),
                                                iconWidth_, iconHeight_));
            lines = line + lines;
        }
        return "<table class=\"forum_bgcolor\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\" width=\"100%\"><tr><td>" +
               topic + lines + "</td></tr></table>";
    });
}

// Works only when called from the bottom line upwards, since levels_[d] is 1 when a line at depth
// d was drawn below under the same parent. For the references 001, 001001, 001002 and 002 the
// calls run in reverse: 002 gets tree_lastnode, 001002 gets tree_vertline and tree_lastnode,
// 001001 gets tree_vertline and tree_node, and 001 gets tree_node.
std::string Forum::getNode(std::string_view reference, std::int16_t width, std::int16_t height) {
    return guarded("Error in function getNode !", [&]() -> std::string {
        // Each level takes three characters of the reference: a length of 6 gives depth 2. An
        // empty reference has depth 0 and draws no image.
        const std::int16_t depth = vb::CInt(Variant(std::round(vb::Len(reference) / 3.0)));
        redimLevels(depth);
        auto image = [&](const char* name) {
            return "<img src='images/" + std::string(name) + ".gif' width='" + std::to_string(width) + "' height='" +
                   std::to_string(height) + "'>";
        };
        std::string node;
        for (int i = 1; i < depth; ++i) node += image(levels_[i] == 0 ? "tree_blank" : "tree_vertline");
        if (depth >= 1) node += image(levels_[depth] == 0 ? "tree_lastnode" : "tree_node");
        // Deeper marks belong to the replies of this reaction, all drawn by now. Left standing,
        // they would tie the replies of the reaction above to them.
        for (std::size_t i = static_cast<std::size_t>(std::max<int>(depth, 0)) + 1; i < levels_.size(); ++i) levels_[i] = 0;
        if (depth >= 0) levels_[depth] = 1;
        return node;
    });
}

void Forum::redimLevels(std::int16_t depth) {
    guarded("Error in function redimLevels !", [&] {
        // Only grows the list, so marks already set survive; new depths start at 0.
        if (depth >= 0 && static_cast<std::size_t>(depth) + 1 > levels_.size())
            levels_.resize(static_cast<std::size_t>(depth) + 1, 0);
    });
}

void Forum::iconDimensions() {
    guarded("Error in function iconDimensions !", [&] {
        // The root path is joined without a separator and so has to end in one. The size of this
        // one image is used for all tree images.
        const std::string file = vb::TextOf(application_->Value("vorpix_root_path")) + "vorpix_forum/images/tree_blank.gif";
        if (!std::filesystem::is_regular_file(file))
            throw platform::com::ComError(53, "File not found: " + file);
        Image icon;
        icon.setFilename(file);
        iconWidth_ = vb::CInt(Variant(icon.width()));
        iconHeight_ = vb::CInt(Variant(icon.height()));
    });
}

}  // namespace vorpix
