// ResultTemplate.cpp - the blocks and tags of a results template, filled row by row.
#include "cms/search/ResultTemplate.h"

#include <algorithm>

#include "cms/search/SearchInternal.h"
#include "platform/asp/Server.h"
#include "platform/asp/Session.h"
#include "platform/search/Query.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix::search {

namespace vb = platform::vb;
using platform::com::Variant;

namespace {

// Fills a search results template in three stages. The constructor cuts the row, the rank bar and
// the spacer out of the block, addRow renders one hit at a time and collects the text in rows_,
// and finish sets the paging and puts the rows into the block. The rows must therefore all be
// added before finish is called. The session carries the rank of a search's first hit, so that
// rows added in later requests are measured against the same base.
std::string number(double value) { return vb::doubleText(value); }

}  // namespace

ResultTemplate::ResultTemplate(std::shared_ptr<platform::asp::ObjectContext> context, const std::string& block,
                               const std::string& columnList, const std::string& sortOrder)
    : context_(context), session_(context->session()), server_(context->server()), block_(context) {
    block_.setStrVal(block);
    hasRows_ = block_.blockExists("search_result");
    // Without a "search_result" block the row text, the extra columns and the rank bars keep their
    // defaults.
    if (!hasRows_) return;
    rowText_ = block_.extractBlock("search_result");
    barUnit_ = block_.blockExists("search_rankingGraph") ? block_.extractBlock("search_rankingGraph") : "";
    spacer_ = block_.blockExists("search_spacer") ? block_.extractBlock("search_spacer") : "";
    // What remains after the fixed columns are the extra metadata columns. The list must contain
    // kFixedColumns letter for letter for the replacement to match; empty pieces left between
    // commas are skipped.
    for (const std::string& raw : vb::Split(vb::Replace(columnList, kFixedColumns, ""), ",")) {
        const std::string name = vb::Trim(raw);
        if (!name.empty()) metaNames_.push_back(name);
    }
    // Bars are shown only when the sort order begins with "rank", in either case.
    rankBars_ = vb::LCase(vb::Left(sortOrder, 4)) == "rank";
}

void ResultTemplate::addRow(platform::search::ResultSet& row, const std::string& link, bool document,
                            const std::string& extension, bool firstOfSearch) {
    // Each row fills its own template object, so rowText_ stays unchanged for the next one.
    HTMLTemplate r(context_);
    r.setStrVal(rowText_);
    r.replaceTag("search_link", link);
    const double rank = vb::CDbl(row.Field("rank"));
    r.replaceTag("search_ranking", number(rank));
    // A rank of 873 gives 175 here (174.6 rounded) and 87 on the next line.
    r.replaceTag("search_ranking5", number(vb::Round(rank / 5)));
    r.replaceTag("search_ranking10", number(vb::Round(rank / 10)));
    if (document && !extension.empty()) r.replaceTag("search_filetype", server_->HTMLEncode(vb::LCase(extension)));
    else r.replaceAllBlocks("search_filetype", "");
    if (document) {
        const double size = vb::CDbl(row.Field("size"));
        // Megabytes are worked out from the rounded kilobytes: 2621440 bytes give 2560 KB and 2.5
        // MB.
        const double kb = vb::Round(size / 1024, 1);
        r.replaceTag("search_filesize", number(size));
        r.replaceTag("search_filesizeKB", number(kb));
        r.replaceTag("search_filesizeMB", number(vb::Round(kb / 1024, 1)));
    } else {
        r.replaceAllBlocks("search_filesize", "");
    }
    if (rankBars_) {
        double base;
        if (firstOfSearch) {
            // The lower limit of 1 keeps the division below from meeting zero.
            base = std::clamp(vb::Int(rank), 1.0, 1000.0);
            session_->SetValue("vorpix_search_rankBase", Variant(base));
        } else {
            base = vb::CDbl(session_->Value("vorpix_search_rankBase"));
            // Stands in when the session holds no usable base, again so that the division has a
            // positive number.
            if (base <= 0) base = 1000;
        }
        const double ratio = rank / base;
        // The limits are exclusive: with a base of 800, rank 641 gets five bars and rank 640,
        // exactly 0.8, gets four. The lowest ranks still get one.
        const int bars = ratio > 0.8 ? 5 : ratio > 0.6 ? 4 : ratio > 0.4 ? 3 : ratio > 0.2 ? 2 : 1;
        std::string bar;
        for (int i = 0; i < bars; ++i) bar += barUnit_;
        r.replaceAllBlocks("search_rankingGraph", bar);
    } else {
        r.replaceAllBlocks("search_rankingGraph", "");
    }
    struct Text {
        const char* column;
        std::string tag, noBlock;
        bool documentOnly;
    };
    std::vector<Text> texts = {{"docTitle", "search_title", "search_noTitle", false},
                               {"docKeywords", "search_keywords", "search_noKeywords", false},
                               {"docAuthor", "search_author", "search_noAuthor", false},
                               {"docSubject", "search_subject", "search_noSubject", false},
                               {"docComments", "search_comments", "search_noComments", true},
                               {"docCompany", "search_company", "search_noCompany", true},
                               {"filename", "search_filename", "search_noFilename", true},
                               {"characterization", "search_abstract", "search_noAbstract", false}};
    // A column "docTopic" uses the tag "search_docTopic" and the block "search_nodocTopic". The
    // entries point into metaNames_, which must not change while `texts` is in use.
    for (const std::string& meta : metaNames_) texts.push_back({meta.c_str(), "search_" + meta, "search_no" + meta, false});
    for (const auto& t : texts) {
        if (t.documentOnly && !document) continue;
        const std::string value = vb::Trim(vb::TextOf(row.Field(t.column)));
        // An empty value leaves its "no" block in the row, so the template's substitute text can
        // show.
        if (value.empty()) continue;
        r.replaceTag(t.tag, server_->HTMLEncode(value));
        r.replaceAllBlocks(t.noBlock, "");
    }
    // The spacer goes only between rows: three rows have two spacers.
    rows_ = rendered_ == 0 ? r.strVal() : rows_ + spacer_ + r.strVal();
    ++rendered_;
}

std::string ResultTemplate::finish(long page, long perPage, long shown, bool previous, bool next) {
    if (previous || next) {
        if (previous) {
            block_.replaceTag("search_previousPage", number(page - 1));
        } else {
            block_.replaceAllBlocks("search_pPrevious", "");
            // The spacer parts the two links, so it goes as soon as either is missing.
            block_.replaceAllBlocks("search_pSpacer", "");
        }
        if (next) {
            block_.replaceTag("search_nextPage", number(page + 1));
        } else {
            block_.replaceAllBlocks("search_pNext", "");
            block_.replaceAllBlocks("search_pSpacer", "");
        }
    } else {
        block_.replaceAllBlocks("search_paging", "");
    }
    if (shown > 0) {
        // Both blocks are removed before the rows go in, so the removal cannot touch text inside
        // the rows.
        block_.replaceAllBlocks("search_spacer", "");
        block_.replaceAllBlocks("search_empty", "");
        // Page 3 with 10 per page and 7 shown reads from 21 to 27.
        block_.replaceTag("search_resultFrom", number(double(page - 1) * perPage + 1));
        block_.replaceTag("search_resultTo", number(double(page - 1) * perPage + shown));
        block_.replaceBlock("search_result", rows_);
    } else {
        // With no hits the "search_empty" block is left in place as the message.
        for (const char* b : {"search_resultRange", "search_spacer", "search_result"}) block_.replaceAllBlocks(b, "");
    }
    return block_.strVal();
}

}  // namespace vorpix::search
