// CleanFilters.cpp - the text filters of the clean steps: the spell checker's style block, Word
// 2000 markup, the tag reduction, the leading paragraph and the configuration's removal lists.
#include <initializer_list>

#include "editor/cleaning/CleanHtml.h"
#include "editor/cleaning/HTMLDocument.h"
#include "editor/cleaning/MarkupText.h"
#include "editor/control/StepRunner.h"
#include "editor/foundation/AttributeCollection.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/ParseHtmlInternal.h"
#include "editor/foundation/StringFunctions.h"
#include "platform/com/NoCase.h"

namespace scrivane {

using steps::Try;
namespace rm = modStringFunctions;

namespace {

// Case counts here, unlike in markup::FindNoCase, so the caller's spelling of a sign matters.
bool contains(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

// Word writes processing instructions only to declare its namespaces; a page's own (a server
// script such as <?php ... ?>, an XML declaration) are not its and stay.
bool IsWordInstruction(std::string_view text, std::size_t at, std::size_t end) {
    const std::string_view body = text.substr(at + 2, end - at - 2);
    std::size_t i = 0;
    while (i < body.size() && (body[i] == ' ' || body[i] == '\t' || body[i] == '\r' || body[i] == '\n')) ++i;
    const std::string_view target = body.substr(i);
    // A result of 0 means that the instruction begins with the name; the same name further in does
    // not count. The schema address may stand anywhere in it.
    return markup::FindNoCase(target, "xml:namespace") == 0 || markup::FindNoCase(target, "mso-") == 0 ||
           body.find("schemas-microsoft-com") != std::string_view::npos;
}

// Removes every "<" + prefix ... next ">" stretch (prefixes in this order); a processing
// instruction only when it is Word's; then the tags of Word's smart tags.
void RemoveWordTags(std::string& text) {
    // Each prefix gets its own pass over what the pass before it left. Only the opening characters
    // are compared, so whatever name follows the prefix, the tag goes and the text between the
    // tags stays.
    for (const char* prefix : {"?", "v:", "/v:", "o:", "/o:", "w:", "/w:"}) {
        const std::string open = std::string("<") + prefix;
        std::string out;
        std::size_t from = 0, at = markup::FindNoCase(text, open);
        if (at == std::string::npos) continue;
        out.reserve(text.size());
        while (at != std::string::npos) {
            const std::size_t end = text.find('>', at + open.size());
            // A tag without a closing '>' ends the pass, and the rest is copied unchanged below.
            if (end == std::string::npos) break;
            if (prefix[0] == '?' && !IsWordInstruction(text, at, end)) {
                // A page's own instruction is copied along with its '>', so the search goes on
                // behind it and does not meet it again.
                out.append(text, from, end + 1 - from);
            } else {
                out.append(text, from, at - from);
            }
            from = end + 1;
            at = markup::FindNoCase(text, open, from);
        }
        out.append(text, from, std::string::npos);
        text = std::move(out);
    }
    // Word's smart tags (st1:place, st2:...) are its markup too: their tags go, their text stays.
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        std::size_t i = at + 1;
        if (i < text.size() && text[i] == '/') ++i;
        if (i + 2 > text.size() || (text[i] != 's' && text[i] != 'S') || (text[i + 1] != 't' && text[i + 1] != 'T')) continue;
        i += 2;
        const std::size_t digits = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        // At least one digit and then a colon must follow "st". This keeps strong and style, which
        // share the first two letters: after "st" they have no digit.
        if (i == digits || i >= text.size() || text[i] != ':') continue;
        const std::size_t close = text.find('>', i);
        if (close == std::string::npos) break;
        out.append(text, from, at - from);
        from = close + 1;
        at = close;
    }
    // Each removal sets from to at least 1, so 0 means that there is nothing to rebuild.
    if (from == 0) return;
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

// The markers of Word's markup are ASCII: they are replaced byte by byte (see MarkupText.h).
void ReplaceNoCaseCounting(std::string& text, std::string_view lowerSearch, std::string_view replacement, long& count) {
    count += markup::ReplaceNoCase(text, lowerSearch, replacement);
}

}  // namespace

void CCleanHtml::RemoveSpellCheckStyle(std::string& html) {
    const std::size_t mark = markup::FindNoCase(html, "span.nvmisspelled");
    if (mark == std::string::npos) return;
    // The nearest '<' before the marker has to open a style element. If anything else stands
    // there, as when the page's text merely mentions the marker, the text is left alone.
    const std::size_t open = html.rfind('<', mark);
    if (open == std::string::npos || markup::FindNoCase(html, "<style", open) != open) return;
    const std::size_t close = markup::FindNoCase(html, "</style>", open);
    if (close == std::string::npos) return;
    // The 8 is the length of the closing style tag, which goes with the block.
    html.erase(open, close + 8 - open);
}

// Any one sign is enough. With a protect flag on, the signs it covers no longer count by
// themselves, but the others still do. The forced flag comes from the vml pass of
// RemoveWord2000Content, which may have removed the very signs looked for here.
bool CCleanHtml::IsWord2000(const std::string& html) {
    if (forcedWord2000_) return true;
    for (const char* sign : {"<meta name=ProgId content=Word.Document>", "o:p", "<o:", "<v:", "<w:"})
        if (contains(html, sign)) return true;
    if (!protectWord2000Classes_ && (contains(html, "class=Mso") || contains(html, "class=\"Mso"))) return true;
    if (!protectWord2000_ && contains(html, "mso-fareast-font-family")) return true;
    return contains(html, "schemas-microsoft-com") || contains(html, "supportEmptyParas");
}

// This works in two kinds of pass. With vml on, it drops the vml stretches and sets the forced
// flag, so that IsWord2000 still answers true afterwards. With vml off, it keeps images, filters
// styles and classes as far as the protect flags allow, and clears the flag. The result reflects
// only the replacements counted in changed, not tags or attributes taken out by other steps.
bool CCleanHtml::RemoveWord2000Content(std::string& html, bool vml) {
    Status("clnWord2000", "Removing extra Word 2000 content...");
    long changed = 0;
    ReplaceNoCaseCounting(html, "<o:p></o:p>", "", changed);
    if (vml) {
        rm::RemoveMarkerPairs(html, "<![if !vml]>", "<![endif]>");
        if (domFilter_) Try([&] { domFilter_->FilterAttribute(html, "v:shapes", ""); });
    } else {
        // These renames must come before RemoveWordTags, which would otherwise delete the image
        // tag for its "v:" prefix. Renamed to IMG, it survives with its attributes.
        ReplaceNoCaseCounting(html, "v:imagedata", "IMG", changed);
        ReplaceNoCaseCounting(html, "o:title", "origname", changed);
    }
    RemoveWordTags(html);
    if (contains(html, "supportEmptyParas")) {
        long n = 0;
        // The form with two carriage returns is first brought to the form with a space, since the
        // three replacements after it look only for that one.
        ReplaceNoCaseCounting(html, "<![if\r\r!supportemptyparas]>", "<![if !supportEmptyParas]>", n);
        ReplaceNoCaseCounting(html, "<![if !supportemptyparas]>&nbsp;<![endif]>", "&nbsp;", n);
        ReplaceNoCaseCounting(html, "<![if !supportemptyparas]> <![endif]>", "&nbsp;", n);
        ReplaceNoCaseCounting(html, "<![if !supportemptyparas]><![endif]>", "", n);
    }
    if (vml) {
        forcedWord2000_ = true;
        return changed > 0;
    }
    if (!protectWord2000_) {
        if (domFilter_) Try([&] { domFilter_->FilterAttribute(html, "style", ""); });
        long n = 0;
        // The placeholder turns into style only after the filter on style has run; turned earlier,
        // it would be handed to that filter too.
        ReplaceNoCaseCounting(html, "tempstyleforwordfiltering", "style", n);
    }
    if (!protectWord2000Classes_ && domFilter_) Try([&] { domFilter_->FilterAttribute(html, "class", "Mso*"); });
    forcedWord2000_ = false;
    return changed > 0;
}

// The work has two stages: filters on the text first, then, if an option asks for it, filters on a
// DOM built from that text in an offscreen document. Without config_ or locale_ nothing happens,
// and without domFilter_ only the status is shown.
void CCleanHtml::ReduceTags(std::string& html) {
    if (!config_ || !locale_) return;
    config_->Feature("features");
    const bool reduce = config_->OptionSwitch("reducetags", false, "clean");
    config_->Feature("features");
    const bool preferFont = config_->OptionSwitch("preferfonttag", false, "clean");
    Status("clnFiltTag", "Cleaning tags...");
    if (!domFilter_) return;
    if (reduce) Try([&] { domFilter_->FilterEmptyAndAdjacentTags(html); });
    Try([&] { domFilter_->FilterStyleToAttributes(html); });
    // Turning styles into attributes does not depend on the options, but the way through the DOM
    // does. With both off, the text is not parsed and written out again.
    if (!reduce && !preferFont) return;
    CHTMLDocument offscreen(framework_ ? framework_->Loop() : nullptr, [this] { Progress(); });
    Try([&] { domFilter_->ReadyHtmlForDOM(html); });
    Try([&] { offscreen.InsertBodyHTML(html); });
    const auto body = offscreen.body();
    if (body && preferFont) Try([&] { domFilter_->FilterSpanTags(body); });
    if (body && reduce) {
        Try([&] { domFilter_->FilterFontTags(body, CAttributeCollection(), false); });
        Try([&] { domFilter_->FilterFormatTags(body, false, false); });
    }
    Try([&] { offscreen.RetrieveBodyHTML(html); });
}

void CCleanHtml::ContinueParagraph(std::string& html) {
    if (!config_) return;
    config_->Feature("features");
    if (!config_->OptionSwitch("continueparagraph", false, "standard")) return;
    const Chars t = text::toChars(html);
    auto beginsWithin = [&](CharsView name, long characters) {
        // Positions are 1-based and count characters, so a few blanks or a short tag may come
        // before the paragraph.
        for (long i = 1; i <= characters && i <= static_cast<long>(t.size()); ++i)
            if (htmlscan::IsTagAt(i, t, name)) return true;
        return false;
    };
    // P is tried first. In a text that opens with a bare div tag and then a p tag, the p tag
    // begins at character 6, past its limit of 5, so DIV is chosen. Only that first element loses
    // its tags; its content stays.
    const char* name = beginsWithin(U"p", 5) ? "P" : beginsWithin(U"div", 7) ? "DIV" : nullptr;
    if (name) RemoveTags(html, name, false, true, 1);
}

namespace {

// Both ends are included: 3 through 5 erases three characters from index 2 on. Callers must pass a
// from of at least 1.
void EraseThrough(Chars& t, long from, long through) {
    t.erase(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(through - from + 1));
}

// RemoveTags on code points (see CleanHtml.h); positions are 1-based.
void RemoveTagsIn(Chars& t, CharsView name, bool whole, bool firstOnly, long start) {
    // A position of 0 means "not found" in the searches below, so a start below 1 is refused.
    if (name.empty() || start < 1) return;
    if (whole) {
        long at = start;
        for (long p = htmlscan::FindStartTag(at, t, name, 0); p; p = htmlscan::FindStartTag(at, t, name, 0)) {
            const long endTag = htmlscan::FindMatchingEndTag(p, t, name);
            // Without a matching end tag only the start tag is erased, so the rest of the text is
            // not lost.
            const long through = endTag ? htmlscan::FindTagEnd(endTag, t) : htmlscan::FindTagEnd(p, t);
            if (!through) {
                // The start tag has no end, so nothing can be erased; moving one character on
                // keeps the loop from finding it again.
                at = p + 1;
                continue;
            }
            EraseThrough(t, p, through);
            // The text has closed up, and the next tag may now begin at p itself.
            at = p;
            if (firstOnly) break;
        }
        return;
    }
    if (firstOnly) {
        const long p = htmlscan::FindStartTag(start, t, name, 0);
        if (!p) return;
        // The end tag goes first, because erasing the start tag would shift its position. For a
        // single letter in a p element, the end tag is at 5: characters 5 through 8 go, then 1
        // through 3, and the letter is left.
        if (const long endTag = htmlscan::FindMatchingEndTag(p, t, name))
            EraseThrough(t, endTag, endTag + static_cast<long>(name.size()) + 2);
        if (const long through = htmlscan::FindTagEnd(p, t)) EraseThrough(t, p, through);
        return;
    }
    long at = start;
    for (long p = htmlscan::FindStartTag(at, t, name, 0); p; p = htmlscan::FindStartTag(at, t, name, 0)) {
        const long through = htmlscan::FindTagEnd(p, t);
        if (through) {
            EraseThrough(t, p, through);
            at = p;
        } else {
            at = p + 1;
        }
    }
    // The end tags are taken out as plain text, without pairing them with the start tags removed
    // above, and start plays no part in it.
    Chars endTag = U"</" + Chars(name) + U">";
    long count = 0;
    rm::ReplaceAll(t, endTag, U"", false, count, CompareMode::Text, false);
}

}  // namespace

// The text is turned into code points for the work and back into UTF-8 after it, so start counts
// characters, not bytes.
void CCleanHtml::RemoveTags(std::string& html, const std::string& name, bool whole, bool firstOnly, long start) {
    if (name.empty()) return;
    Chars t = text::toChars(html);
    RemoveTagsIn(t, text::toChars(name), whole, firstOnly, start);
    html = text::toUtf8(t);
}

void CCleanHtml::RemoveBareTags(std::string& html, const std::string& name) {
    if (name.empty()) return;
    Chars t = text::toChars(html);
    const Chars n = text::toChars(name);
    long p = htmlscan::FindStartTag(1, t, n, 0);
    while (p && p < static_cast<long>(t.size())) {
        // A bare tag has its '>' right after the name. For font at position 1, that is character 1
        // + 1 + 4 = 6. The tag goes together with its matching end tag, while a tag with
        // attributes keeps both.
        if (text::at(t, p + 1 + static_cast<long>(n.size())) == U'>') {
            RemoveTagsIn(t, n, false, true, p);
            p = htmlscan::FindStartTag(p, t, n, 0);
        } else {
            const long through = htmlscan::FindTagEnd(p, t);
            // An unfinished tag ends the search; what was removed before it is still written back.
            if (!through) break;
            p = htmlscan::FindStartTag(through, t, n, 0);
        }
    }
    html = text::toUtf8(t);
}

void CCleanHtml::RemoveEndTags(std::string& html, const std::string& name) {
    if (name.empty()) return;
    // The search text must be in lower case for ReplaceNoCase, whatever the case in the
    // configuration.
    markup::ReplaceNoCase(html, "</" + platform::com::asciiLowerCopy(name) + ">", "");
}

void CCleanHtml::RemoveListItemEndTags(std::string& html) {
    std::string out;
    std::size_t copied = 0;
    for (std::size_t at = markup::FindNoCase(html, "</li>"); at != std::string::npos;
         at = markup::FindNoCase(html, "</li>", at + 5)) {
        std::size_t next = at + 5;
        while (next < html.size() && (html[next] == ' ' || html[next] == '\t' || html[next] == '\r' || html[next] == '\n'))
            ++next;
        // An end tag stays if a comment or a script block follows it, even after blanks. At the
        // end of the text both comparisons fail, so a last end tag is removed.
        if (html.compare(next, 4, "<!--") == 0 || html.compare(next, 2, "<%") == 0) continue;
        out.append(html, copied, at - copied);
        copied = at + 5;
    }
    // Any removal sets copied to at least 5, so 0 leaves the text as it was.
    if (copied == 0) return;
    out.append(html, copied, std::string::npos);
    html = std::move(out);
}

void CCleanHtml::ApplyRemoveLists(std::string& html) {
    // Whole elements go first, while their tags still mark where the content begins and ends. A
    // name that is also in the tagonly list therefore loses its content too.
    for (const auto& name : ConfigList("features/clean/remove/tagelement")) RemoveTags(html, name, true, false, 1);
    for (const auto& name : ConfigList("features/clean/remove/tagonly")) RemoveTags(html, name, false, false, 1);
    for (const auto& name : ConfigList("features/clean/remove/tagWoAttr")) RemoveBareTags(html, name);
}

void CCleanHtml::ApplyEndTagList(std::string& html) {
    for (const auto& name : ConfigList("features/clean/remove/endtag")) RemoveEndTags(html, name);
}

void CCleanHtml::ApplyAttributeList(std::string& html) {
    // Attributes are removed only through the filter service; without one the list has no effect.
    if (!domFilter_) return;
    for (const auto& name : ConfigList("features/clean/remove/attribute"))
        Try([&] { domFilter_->FilterAttribute(html, name, ""); });
}

}  // namespace scrivane
