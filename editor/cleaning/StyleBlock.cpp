// StyleBlock.cpp - STYLE elements moved between head and body in the document's text.
#include "editor/cleaning/StyleBlock.h"

#include <exception>

#include "editor/foundation/ParseHtml.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace vb = platform::vb;
using modParseHtml::FindMatchingEndTag;
using modParseHtml::FindStartTag;

namespace {

const char* const kCrLf = "\r\n";

bool Dropped(const std::string& element) {
    // The spell checker's mark sheet; the document writes "disabled" first, as the old browser did.
    return element == "<STYLE></STYLE>" || element == "<STYLE title=SPAN.nvMisspelled disabled></STYLE>" ||
           element == "<STYLE disabled title=SPAN.nvMisspelled></STYLE>";
}

// The head's STYLE elements cut out of `head`: `before` and `after` are the head's text around
// the last cut; false when nothing was gathered.
bool GatherStyles(std::string head, std::string& gathered, std::string& before, std::string& after) {
    bool any = false;
    for (long s; (s = FindStartTag(1, head, "style")) > 0;) {
        const long e = FindMatchingEndTag(s, head, "style");
        if (e == 0) break;
        const std::string element = vb::Mid(head, s, e + 8 - s);
        before = vb::Left(head, s - 1);
        after = vb::Mid(head, e + 8);
        head = before + after;
        if (Dropped(element)) continue;
        gathered += element;
        any = true;
    }
    return any;
}

}  // namespace

std::string CStyleBlock::ServiceName() const {
    std::string name = CServiceBase::ServiceName();
    return name.empty() ? "CStyleBlock" : name;
}

std::string CStyleBlock::styleBlock(const std::string& doc) {
    try {
        const long h = FindStartTag(1, doc, "head");
        if (h == 0) return doc;
        // A head without its end tag would take the body with it.
        const long headEndTag = vb::InStr(h, doc, "</head>", vb::CompareMode::Text);
        if (headEndTag == 0) return doc;
        const long headEnd = headEndTag + 6;  // its last character
        std::string gathered, headBefore, headAfter;
        if (!GatherStyles(vb::Mid(doc, h, headEnd - h + 1), gathered, headBefore, headAfter)) return doc;

        std::string open, close;
        if (!wrapperWritten_) {
            open = "<DIV ID=\"" + id_ + "\">";
            close = "</DIV>";
            wrapperWritten_ = true;
        }
        const long b = FindStartTag(1, doc, "body");
        if (b == 0) return {};
        const long t = vb::InStr(b, doc, ">");
        const long c = t ? FindMatchingEndTag(t, doc, "body") : 0;
        if (t == 0 || c == 0 || b <= headEnd) return doc;

        const std::string before = vb::Left(doc, h - 1);
        // What stands between the head's end and the body start tag (line breaks, a comment, a
        // server block of the site's page) is kept in its place: leaving it out would lose part of
        // the writer's document on every read of its HTML.
        const std::string between = vb::Mid(doc, headEnd + 1, b - headEnd - 1);
        const std::string bodyTag = vb::Mid(doc, b, t - b + 1);
        const std::string content = vb::Mid(doc, t + 1, c - t - 1);
        const std::string tail = vb::Mid(doc, c);
        if (inBody_)
            return before + headBefore + headAfter + between + bodyTag + kCrLf + gathered + kCrLf + open + content +
                   close + kCrLf + tail;
        return before + headBefore + gathered + headAfter + between + bodyTag + open + content + close + tail;
    } catch (const std::exception&) {
        return doc;
    }
}

std::string CStyleBlock::CopyStyleBlockInHead(const std::string& doc) {
    try {
        const long b = FindStartTag(1, doc, "body");
        if (b == 0) return doc;
        const long e = FindMatchingEndTag(b, doc, "body");
        if (e == 0) return doc;
        std::string body = vb::Mid(doc, b, e + 7 - b);
        std::string moved;
        for (long from = 1, s; (s = FindStartTag(from, body, "style")) > 0; from = s) {
            const long end = FindMatchingEndTag(s, body, "style");
            if (end == 0) break;
            moved += vb::Mid(body, s, end + 8 - s);
            body = vb::Left(body, s - 1) + vb::Mid(body, end + 8);
        }
        if (moved.empty()) return doc;
        const std::string text = vb::Left(doc, b - 1) + body + vb::Mid(doc, e + 7);
        // The end tag that closes the head's own start tag.
        const long headStart = FindStartTag(1, text, "head");
        const long h = headStart ? FindMatchingEndTag(headStart, text, "head")
                                 : vb::InStr(text, "</head>", vb::CompareMode::Text);
        if (h == 0) return doc;
        return vb::Left(text, h - 1) + moved + vb::Mid(text, h);
    } catch (const std::exception&) {
        return doc;
    }
}

}  // namespace scrivane
