// ModuleText.cpp - picture sizes, month names, item texts and links of the content modules.
#include "cms/modules/ModuleText.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "cms/pageserver/cServer.h"
#include "platform/ado/Recordset.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix::modules {

namespace vb = platform::vb;
using platform::com::Variant;

namespace {

// Every `find` (ASCII markup) replaced without regard to case. An ASCII text folds byte by byte,
// so it is searched as it stands; any other is decoded and folded as the text comparison does.
std::string replaceText(std::string_view text, std::string_view find, std::string_view with) {
    // An empty find must not reach the search below: it would match at every position without
    // moving on, and the loop would not end.
    if (!platform::com::isAscii(text) || !platform::com::isAscii(find) || find.empty()) return vb::Replace(text, find, with, 1, -1, vb::CompareMode::Text);
    auto hitAt = [&](std::size_t from) {
        // Compares by adding to the position instead of subtracting from the text's size, which is
        // unsigned and would wrap around when the text is shorter than the find.
        for (std::size_t at = from; at + find.size() <= text.size(); ++at) {
            std::size_t i = 0;
            while (i < find.size() && platform::com::asciiLower(text[at + i]) == platform::com::asciiLower(find[i])) ++i;
            if (i == find.size()) return at;
        }
        return std::string_view::npos;
    };
    std::size_t hit = hitAt(0);
    if (hit == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    // The search goes on behind the hit in the source text, so inserted text is not searched
    // again. "a<BR>b" with "<br>" to "|br|": hit at 1, "a|br|" written, from becomes 5, and the
    // tail "b" is added after the loop.
    for (; hit != std::string_view::npos; hit = hitAt(from)) {
        out.append(text, from, hit - from).append(with);
        from = hit + find.size();
    }
    out.append(text, from);
    return out;
}

// Whether replaceText of every find holding `sign` leaves the text as it stands: an ASCII text
// without that sign (any other may be rewritten by its decoding).
bool keptAsIs(std::string_view text, char sign) { return platform::com::isAscii(text) && text.find(sign) == std::string_view::npos; }

}  // namespace

ImageSize imageSize(const Variant& conn, std::string_view site, std::string_view file, std::int16_t limitWidth,
                    std::int16_t limitHeight) {
    platform::ado::Recordset rs;
    rs.Open("select img_width, img_height from VORPIX_IMAGES where img_site = '" + sqlQuote(site) +
                "' and img_filename = N'" + sqlQuote(file) + "'",
            conn);
    ImageSize size;
    // Without a row all three sizes stay 0; Newsflash::fillItems reads a column width of 0 as "no
    // picture address".
    if (rs.Eof()) return size;
    const double width = vb::CDbl(rs.Fields("img_width").Value());
    const double height = vb::CDbl(rs.Fields("img_height").Value());
    double widthFactor = 1, heightFactor = 1;
    if (limitWidth > 0) {
        // The column takes the whole limit even when the picture is narrower; without a limit it
        // takes the picture's own width.
        size.colWidth = limitWidth;
        // Divides only when the width exceeds a positive limit, so a stored width of 0 is no
        // divisor. The height below follows the same rule.
        if (limitWidth < width) widthFactor = limitWidth / width;
    } else {
        size.colWidth = vb::CInt(Variant(width));
    }
    if (limitHeight > 0 && limitHeight < height) heightFactor = limitHeight / height;
    // The smaller factor meets both limits. A 400 x 200 picture with limits 100 and 100 has
    // factors 0.25 and 0.5; 0.25 gives 100 x 50.
    const double factor = std::min(widthFactor, heightFactor);
    // Cut down before CInt, which rounds to the nearest number and could lift a size above its
    // limit.
    size.width = vb::CInt(Variant(std::floor(factor * width)));
    size.height = vb::CInt(Variant(std::floor(factor * height)));
    return size;
}

std::string monthLabel(const std::shared_ptr<platform::asp::ObjectContext>& context, const Variant& conn,
                       std::string_view lang, std::int16_t month) {
    cServer vocabulary(context);
    vocabulary.connect(conn);
    // Month 1 asks for text 2821 and month 12 for 2832. The month is not checked here, so callers
    // answer for its range.
    const double label = vb::CInt(Variant(std::int32_t(2820) + month));
    std::string text = vb::TextOf(vocabulary.getVocab(lang, label));
    if (text.empty()) text = vb::TextOf(vocabulary.getVocab("en", label));
    return text;
}

// The allowed tags are hidden from the encoder as bar marks and put back after it: "<B>x</B> & y"
// becomes "|b|x|/b| & y", then "|b|x|/b| &amp; y", then "<b>x</b> &amp; y". Tags therefore come
// out in lower case.
std::string descriptionHtml(std::string_view description, bool htmlAllowed, const Encoder& encode) {
    std::string text(description);
    if (!htmlAllowed) {
        static const std::pair<const char*, const char*> protect[] = {
            {"<br>", "|br|"}, {"<b>", "|b|"}, {"</b>", "|/b|"}, {"<u>", "|u|"},
            {"</u>", "|/u|"}, {"<i>", "|i|"}, {"</i>", "|/i|"}};
        if (!keptAsIs(text, '<'))
            for (const auto& [tag, mark] : protect) text = replaceText(text, tag, mark);
        text = encode(text);
        static const std::pair<const char*, const char*> restore[] = {
            {"|b|", "<b>"}, {"|/b|", "</b>"}, {"|u|", "<u>"}, {"|/u|", "</u>"},
            {"|i|", "<i>"}, {"|/i|", "</i>"}, {"|br|", "<br>"}};
        if (!keptAsIs(text, '|'))
            for (const auto& [mark, tag] : restore) text = replaceText(text, mark, tag);
        // Has to follow the encoding, which would otherwise escape the ampersand of "&nbsp;". Four
        // blanks become "&nbsp; &nbsp; ", so the browser does not fold them and the line can still
        // break.
        text = vb::Replace(text, "  ", "&nbsp; ");
    }
    // Done for both kinds of text, and after the encoding, so that the new tags stay tags.
    text = vb::Replace(text, "\r\n", "<br>");
    if (!text.empty()) text += "&nbsp;";
    return text;
}

std::string linkTextHtml(std::string_view text, bool htmlAllowed, const Encoder& encode) {
    if (htmlAllowed) return std::string(text);
    // Works like descriptionHtml with a single tag: hidden, encoded around, put back.
    return vb::Replace(encode(replaceText(text, "<br>", "|br|")), "|br|", "<br>");
}

// The number test comes first: " 12 " gives "page(12)", while "Report.PDF" gives
// "file(Report.PDF)". An empty result tells the caller that the item has no link.
std::string linkNotation(std::string_view value) {
    const std::string link = vb::Trim(value);
    if (link.empty()) return link;
    if (tree::isNumericIdent(link)) return "page(" + link + ")";
    if (platform::com::iequals(vb::Left(link, 4), "http")) return link;
    return "file(" + link + ")";
}

}  // namespace vorpix::modules
