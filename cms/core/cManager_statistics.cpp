// cManager_statistics.cpp - hit totals and the day-by-day statistics page.
#include "cms/core/cManager.h"

#include <algorithm>
#include <vector>

#include "cms/core/HTMLTemplate.h"
#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/SqlText.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::Variant;

// Reads the hit log for one page, either as a single sum or as an HTML page listing days under
// their months. Both methods first turn the page identifier into a node path and give 0 or an
// empty text when tree::length of it is below 5. statistics collects the days newest first, finds
// the greatest count for scaling the bars, and then fills the blocks of statDetail.html. One
// pattern template serves the month, item and total blocks in turn, its text set anew before each
// use.
double cManager::getNumberOfViews(std::string_view pageIdent) {
    return platform::com::guarded("Error in function getNumberOfViews !", [&]() -> double {
        std::string path = identity::nodeIdOf(conn_, pageIdent);
        if (tree::length(path) < 5) return 0;
        // A live page of type F adds up the node ids that begin with its path; other types count
        // their own node alone.
        std::string where = getPageType(path, "L") == "F" ? "nodeId like " + platform::ado::likePrefix(path)
                                                           : "nodeId = '" + sqlQuote(path) + "'";
        Recordset rs;
        rs.Open("select sum(hits) as total from VORPIX_LOGGING where " + where, conn_);
        // A sum over no rows still returns one row, holding null, so the null test is what yields
        // 0 for a page without hits.
        if (rs.Eof() || rs.Fields("total").Value().isNull()) return 0;
        return vb::CDbl(rs.Fields("total").Value());
    });
}

std::string cManager::statistics(std::string_view pageIdent, std::string_view fromDay, std::string_view fromMonth,
                                 std::string_view fromYear, std::string_view toDay, std::string_view toMonth,
                                 std::string_view toYear, std::int16_t statType) {
    std::string path = identity::nodeIdOf(conn_, pageIdent);
    if (tree::length(path) < 5) return "";
    const std::string title = getPageTitle(path, "L");

    HTMLTemplate page(context_);
    HTMLTemplate pattern(context_);
    std::string folder = session_ ? vb::TextOf(session_->Value("vorpix_adminTemplates_dir")) : adminTemplatesDir_;
    page.load(folder + "statDetail.html");

    // Both columns get the name hitCount, so the reading loop need not know which one was chosen.
    std::string sql = std::string("select distinct nodeId, yyyymmdd, yyyy, mm, dd, ") +
                      (statType == 0 ? "uniqueHits" : "hits") + " as hitCount from VORPIX_LOGGING where nodeId = '" +
                      sqlQuote(path) + "'";
    // A bound counts only when its three parts are given. They are joined and compared as
    // yyyymmdd, so month and day need two digits: "2024", "03", "05" gives "20240305".
    if (!fromDay.empty() && !fromMonth.empty() && !fromYear.empty())
        sql += " and yyyymmdd >= '" + sqlQuote(std::string(fromYear) + std::string(fromMonth) + std::string(fromDay)) +
               "'";
    if (!toDay.empty() && !toMonth.empty() && !toYear.empty())
        sql += " and yyyymmdd <= '" + sqlQuote(std::string(toYear) + std::string(toMonth) + std::string(toDay)) + "'";
    // The month grouping below relies on this order, since it compares a day just with the group
    // currently open.
    sql += " order by yyyymmdd desc";

    struct Day {
        int yyyy, mm, dd;
        double hits;
    };
    std::vector<Day> days;
    {
        Recordset rs;
        rs.Open(sql, conn_, platform::ado::CursorType::Dynamic);
        for (; !rs.Eof(); rs.MoveNext())
            days.push_back({vb::CInt(rs.Fields("yyyy").Value()), vb::CInt(rs.Fields("mm").Value()),
                            vb::CInt(rs.Fields("dd").Value()), vb::CDbl(rs.Fields("hitCount").Value())});
    }
    if (days.empty()) return "";
    double greatest = 0;
    for (const auto& d : days) greatest = std::max(greatest, d.hits);

    const std::string monthPattern = page.extractBlock("month");
    const std::string itemPattern = page.extractBlock("item");
    const std::string totalPattern = page.extractBlock("total");
    auto number = [](double v) { return vb::doubleText(v); };

    std::string list;
    bool open = false;
    int groupMonth = 0, groupYear = 0;
    double sum = 0;
    // Uses the running sum, so it has to be called before sum is reset for the next month.
    auto emitTotal = [&] {
        pattern.setStrVal(totalPattern);
        pattern.replaceTag("total", number(sum));
        list += pattern.strVal();
    };
    for (const auto& d : days) {
        if (d.hits <= 0) continue;
        if (!open || d.mm != groupMonth || d.yyyy != groupYear) {
            if (open) emitTotal();
            open = true;
            groupMonth = d.mm;
            groupYear = d.yyyy;
            sum = 0;
            pattern.setStrVal(monthPattern);
            std::string heading = getMonth(static_cast<std::int16_t>(d.mm)) + " " + std::to_string(d.yyyy);
            pattern.replaceTag("month", server_ ? server_->HTMLEncode(heading) : heading);
            list += pattern.strVal();
        }
        // Weekday counts from Sunday as 1, which makes 7 Saturday.
        int weekday = vb::Weekday(vb::DateSerial(d.yyyy, d.mm, d.dd));
        pattern.setStrVal(itemPattern);
        pattern.replaceTag("dayType", weekday == 1 || weekday == 7 ? "weekend" : "day");
        pattern.replaceTag("day", (d.dd < 10 ? "0" : "") + std::to_string(d.dd));
        pattern.replaceTag("hits", number(d.hits));
        // The busiest day gets width 145 and the others a share of it: 50 hits against a greatest
        // of 200 give 36.25, rounded to 36. Days without hits were skipped above, so greatest is
        // above zero here.
        pattern.replaceTag("width", number(vb::Round(145.0 * d.hits / greatest)));
        list += pattern.strVal();
        sum += d.hits;
    }
    // The last month has no following month to trigger its total. If no day had hits, no group was
    // opened and there is nothing to close.
    if (open) emitTotal();

    page.replaceBlock("list", list);
    page.replaceTag("title", server_ ? server_->HTMLEncode(title) : title);
    page.removeTags();
    return page.strVal();
}

}  // namespace vorpix
