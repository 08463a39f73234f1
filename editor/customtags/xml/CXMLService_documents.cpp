// CXMLService_documents.cpp - XML documents and their editing page: the prolog and root start tag
// kept while the body is edited, the page made on load and the document made back on save, and
// the XSLT transforms of loading and saving.
#include "editor/customtags/xml/CXMLService.h"

#include "editor/customtags/xml/MarkupAsRead.h"

#include <algorithm>

#include "editor/foundation/Html.h"
#include "editor/foundation/ParseHtml.h"
#include "platform/dom/Entities.h"
#include "platform/vb/Strings.h"
#include "platform/xml/Document.h"
#include "platform/xml/XslTemplate.h"

namespace scrivane {

namespace vb = platform::vb;

namespace {

const std::string kNewLine = "\r\n";
const std::string kXhtmlSystemId = "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\"";
const std::string kDocTypeStart = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" ";

long Skip(const std::string& t, long p) { return p < 1 ? 0 : modHtml::SkipWhiteSpace(t, p); }

long TagEnd(const std::string& t, long p) {
    if (p < 1 || p > vb::Len(t)) return 0;
    return modParseHtml::FindTagEnd(p, t);
}

std::string TagName(const std::string& t, long p) {
    if (p < 1 || p > vb::Len(t)) return {};
    return modParseHtml::GetTagToken(p, t);
}

long MatchingEnd(const std::string& t, long p, const std::string& name) {
    if (p < 1 || p > vb::Len(t)) return 0;
    return modParseHtml::FindMatchingEndTag(p, t, name);
}

// The first element of that name (any case) at or after `from`; 0 when none.
long ElementAt(const std::string& t, long from, const std::string& name) {
    if (from < 1) return 0;
    const long at = vb::InStr(from, t, "<" + name, vb::CompareMode::Text);
    return at > 0 && vb::LCase(TagName(t, at)) == name ? at : 0;
}

}  // namespace

const std::string& CXMLService::DefaultHeader() {
    static const std::string text = "<?xml version=\"1.0\"?>" + kNewLine + kDocTypeStart + kNewLine + " " + kXhtmlSystemId +
                                    ">" + kNewLine;
    return text;
}

const std::string& CXMLService::OneLineDocType() {
    static const std::string text = kDocTypeStart + kXhtmlSystemId + ">";
    return text;
}

const std::string& CXMLService::PageStartTag() {
    static const std::string text = "<html xmlns=\"http://www.w3.org/1999/xhtml\">";
    return text;
}

long CXMLService::SkipLeadingComments(const std::string& t, long c) const {
    while (c >= 1 && vb::Mid(t, c, 4) == "<!--") {
        const long end = TagEnd(t, c);
        if (end == 0) return 0;
        c = Skip(t, end + 1);
    }
    return c;
}

bool CXMLService::HoldsHtmlAt(const std::string& t, long c) const { return ElementAt(t, c, "html") > 0; }

long CXMLService::DeclarationEnd(const std::string& t, long p) const {
    if (vb::Mid(t, p, 9) != "<!DOCTYPE") return TagEnd(t, p);
    // Past quoted texts and, inside the subset, past comments and processing instructions too.
    const std::size_t n = t.size();
    std::size_t i = static_cast<std::size_t>(p - 1) + 9;
    bool subset = false;
    while (i < n) {
        const char c = t[i];
        if (c == '"' || c == '\'') {
            const std::size_t close = t.find(c, i + 1);
            if (close == std::string::npos) return 0;
            i = close + 1;
        } else if (subset && t.compare(i, 4, "<!--") == 0) {
            const std::size_t close = t.find("-->", i + 4);
            if (close == std::string::npos) return 0;
            i = close + 3;
        } else if (subset && t.compare(i, 2, "<?") == 0) {
            const std::size_t close = t.find("?>", i + 2);
            if (close == std::string::npos) return 0;
            i = close + 2;
        } else if (c == '[' && !subset) {
            subset = true;
            ++i;
        } else if (c == ']' && subset) {
            subset = false;
            ++i;
        } else if (c == '>' && !subset) {
            return static_cast<long>(i + 1);
        } else {
            ++i;
        }
    }
    return 0;
}

void CXMLService::ReadEntities(const std::string& d) {
    const std::size_t open = d.find('['), close = d.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close < open) return;
    const std::string subset = d.substr(open + 1, close - open - 1);
    for (std::size_t at = subset.find("<!ENTITY"); at != std::string::npos; at = subset.find("<!ENTITY", at + 8)) {
        std::size_t i = at + 8;
        const auto blanks = [&] {
            while (i < subset.size() && (subset[i] == ' ' || subset[i] == '\t' || subset[i] == '\r' || subset[i] == '\n')) ++i;
        };
        blanks();
        // A parameter entity is the subset's own.
        if (i < subset.size() && subset[i] == '%') continue;
        const std::size_t nameStart = i;
        while (i < subset.size() && subset[i] != ' ' && subset[i] != '\t' && subset[i] != '\r' && subset[i] != '\n') ++i;
        const std::string name = subset.substr(nameStart, i - nameStart);
        blanks();
        // Only a value of its own: an external entity (SYSTEM, PUBLIC) is never read.
        if (name.empty() || i >= subset.size() || (subset[i] != '"' && subset[i] != '\'')) continue;
        const std::size_t end = subset.find(subset[i], i + 1);
        if (end == std::string::npos) break;
        entities_.emplace_back(name, subset.substr(i + 1, end - i - 1));
    }
}

long CXMLService::ParseProlog(const std::string& t) {
    const long p0 = Skip(t, 1);
    const long c = SkipLeadingComments(t, p0);
    if (c <= 0) return 0;
    if (vb::Mid(t, c, 5) == "<?xml") {
        if (HoldsHtmlAt(t, c)) {
            isXmlDocument_ = false;
            return 0;
        }
        isXmlDocument_ = true;
        entities_.clear();
        long end = TagEnd(t, c);
        if (end == 0) return 0;
        long q = end + 1;
        for (;;) {
            const long next = Skip(t, q);
            const std::string two = vb::Mid(t, next, 2);
            if (two != "<!" && two != "<?") break;
            end = DeclarationEnd(t, next);
            if (end == 0) return 0;
            if (vb::Mid(t, next, 9) == "<!DOCTYPE") ReadEntities(vb::Mid(t, next, end - next + 1));
            q = Skip(t, end + 1);
        }
        xmlHeader_ = vb::Mid(t, p0, q - p0);
        const long r = Skip(t, q);
        const long e = TagEnd(t, r) + 1;
        if (r > 0 && e > 1) {
            rootName_ = TagName(t, r);
            rootTag_ = vb::Mid(t, r, e - r);
        }
        return q;
    }
    if (!showRootTag_ && isXmlDocument_ && TagName(t, c) == rootName_) {
        const long end = TagEnd(t, c);
        if (end > 0) rootTag_ = vb::Mid(t, c, end - c + 1);
    }
    return 0;
}

std::string CXMLService::XmlHeader() {
    if (xmlHeader_.empty()) return DefaultHeader() + kNewLine;
    std::string text = xmlHeader_ + kNewLine;
    if (!rootTag_.empty() && !showRootTag_) text += rootTag_ + kNewLine;
    return text;
}

void CXMLService::RootTag(const std::string& tag) {
    if (showRootTag_) return SetError(7, "Cannot set the root tag.  The root tag is displayed for editing.");
    if (!isXmlDocument_) return SetError(7, "Cannot set the root tag.  We do not have an XML document.");
    if (vb::Trim(tag).empty()) return SetError(7, "Cannot set the root tag.  The given root tag is empty.");
    if (TagName(tag, Skip(tag, 1)) != rootName_)
        return SetError(8, "The specified root tag does not match what was set.");
    rootTag_ = tag;
    ClearError();
}

bool CXMLService::XmlToXhtml(std::string& d) {
    const long c = SkipLeadingComments(d, Skip(d, 1));
    // A root-shown document that lost its prolog in the source view gets the stored one back.
    if (c > 0 && vb::Mid(d, c, 5) != "<?xml" && showRootTag_ && isXmlDocument_ && !HoldsHtmlAt(d, c))
        d = XmlHeader() + d;
    const long b = ParseProlog(d);
    if (b == 0) return false;
    isXmlDocument_ = true;
    readXml_ = d;
    // The editing page is read as HTML: a document type's internal subset stays in the stored
    // prolog alone (the saved document gets it back), and what its entities stand for is in
    // the page's text.
    std::string h = xmlHeader_;
    if (const std::size_t type = h.find("<!DOCTYPE"); type != std::string::npos) {
        const long end = DeclarationEnd(h, static_cast<long>(type) + 1);
        const std::size_t open = h.find('[', type);
        if (end > 0 && open != std::string::npos && open < static_cast<std::size_t>(end)) {
            std::size_t from = open;
            while (from > type && h[from - 1] == ' ') --from;
            h.erase(from, static_cast<std::size_t>(end) - 1 - from);
        }
    }
    if (h.find("DOCTYPE") == std::string::npos) h += OneLineDocType();
    std::string body;
    if (showRootTag_ || rootName_.empty()) {
        body = vb::Mid(d, b);
    } else {
        const long r = Skip(d, b);
        const long s = TagEnd(d, r) + 1;
        const long t = MatchingEnd(d, r, rootName_);
        // A root without its end tag: the text stays as it is.
        if (s <= 1 || t < s) return true;
        body = vb::Mid(d, s, t - s);
    }
    ExpandEntities(body);
    d = h + kNewLine + PageStartTag() + kNewLine + "<body>" + kNewLine + body + kNewLine + "</body>" + kNewLine + "</html>";
    return true;
}

void CXMLService::ExpandEntities(std::string& text) const {
    if (entities_.empty()) return;
    // An entity whose value names entities is expanded round by round, within a bound: a chain
    // of them doubling at each step would otherwise grow without end.
    const std::size_t limit = std::max<std::size_t>(text.size() * 4, 1 << 20);
    for (int round = 0; round < 8; ++round) {
        bool more = false;
        std::string out;
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '&') {
                const std::size_t semi = text.find(';', i + 1);
                if (semi != std::string::npos) {
                    const std::string name = text.substr(i + 1, semi - i - 1);
                    const auto e = std::find_if(entities_.begin(), entities_.end(), [&](const auto& v) { return v.first == name; });
                    if (e != entities_.end()) {
                        out += e->second;
                        i = semi;
                        more = true;
                        if (out.size() > limit) return;
                        continue;
                    }
                }
            }
            out += text[i];
        }
        text = std::move(out);
        if (!more) return;
    }
}

bool CXMLService::XhtmlToXml(std::string& d) {
    if (xmlHeader_.empty()) xmlHeader_ = DefaultHeader();
    const long s = Skip(d, 1);
    std::string content;
    const long y = ElementAt(d, s, "body");
    if (ElementAt(d, s, "html") > 0 && y > 0) {
        const long start = TagEnd(d, y) + 1;
        const long end = MatchingEnd(d, y, "body");
        if (start <= 1 || end < start) return false;
        content = vb::Mid(d, start, end - start);
    } else {
        const long c = SkipLeadingComments(d, s);
        if (c <= 0 || vb::Mid(d, c, 5) == "<?xml") return false;
        content = vb::Mid(d, s);
    }
    const long p = Skip(content, 1);
    const std::string n = TagName(content, p);
    // The prolog's own line break at its end (after a document type) is the one that ends it: a
    // second would add an empty line at every save.
    std::string header = xmlHeader_;
    while (!header.empty() && (header.back() == '\n' || header.back() == '\r')) header.pop_back();
    // Without a known root there is no start tag to wrap the content in.
    if (rootName_.empty() || (showRootTag_ && n == rootName_)) {
        d = MarkupAsRead(readXml_, header + kNewLine + content);
        return true;
    }
    if (!showRootTag_ && !rootName_.empty() && n == rootName_) {
        // The root element was typed into the body: its own content is what the root holds.
        const long start = TagEnd(content, p) + 1;
        const long end = MatchingEnd(content, p, rootName_);
        if (start > 1 && end >= start) content = vb::Mid(content, start, end - start);
    }
    d = MarkupAsRead(readXml_, header + kNewLine + rootTag_ + kNewLine + content + "</" + rootName_ + ">");
    return true;
}

std::string CXMLService::SourceError(const std::string& source) {
    if (!isXmlDocument_) return {};
    const long first = Skip(source, 1);
    // An HTML page typed in place of the XML is taken as a page, not checked as XML.
    if (first < 1 || HoldsHtmlAt(source, first)) return {};
    std::string document = source;
    const std::string header = xmlHeader_;
    // The source's own text is checked, lines as it has them: not laid out as the file was read.
    std::string read = std::move(readXml_);
    readXml_.clear();
    XhtmlToXml(document);
    readXml_ = std::move(read);
    xmlHeader_ = header;
    // The page's own named references (a no-break space the editor writes into an empty
    // element) are known to the editing page, so they do not count against the text.
    std::string checked;
    for (std::size_t i = 0; i < document.size(); ++i) {
        if (document[i] == '&') {
            const std::size_t semi = document.find(';', i + 1);
            if (semi != std::string::npos && semi - i <= 10) {
                const std::string name = document.substr(i + 1, semi - i - 1);
                const char32_t code = platform::dom::entities::lookup(name);
                if (code != 0 && name != "amp" && name != "lt" && name != "gt" && name != "quot" && name != "apos") {
                    checked += "&#" + std::to_string(static_cast<unsigned long>(code)) + ";";
                    i = semi;
                    continue;
                }
            }
        }
        checked += document[i];
    }
    platform::xml::Document parsed;
    if (parsed.loadXml(checked)) return {};
    ReadParseError(parsed);
    // The line as the user sees it in the source: the text starts where its first tag stands in
    // the document (after the prolog the conversion put before it).
    const std::string from = source.substr(static_cast<std::size_t>(first - 1));
    const std::size_t at = document.find(from);
    if (at != std::string::npos) {
        const auto lines = [](const std::string& t, std::size_t end) {
            return static_cast<std::int32_t>(std::count(t.begin(), t.begin() + static_cast<long>(end), '\n'));
        };
        errorLine_ = std::max<std::int32_t>(1, errorLine_ - lines(document, at) + lines(source, first - 1));
    }
    return BuildErrorDescEng();
}

bool CXMLService::LoadForTransform(platform::xml::Document& doc, const std::string& location) const {
    return doc.load(location, {}, AccessFor(location));
}

std::string CXMLService::TransformDocument(std::string& d, const std::string& xslt) {
    ClearError();
    transformFailure_.clear();
    if (!transformsEnabled_) return d;
    if (vb::Trim(xslt).empty()) {
        transformFailure_ = "no style sheet is named";
        return {};
    }
    // The reason of the error record as one line without its full stop, else `otherwise`.
    const auto failure = [this](const std::string& otherwise) {
        const std::string reason = errorCode_ != 0 && errorReason_ != "None" ? errorReason_ : otherwise;
        std::string why;
        for (char c : reason) {
            if (c == '\r' || c == '\n') c = ' ';
            if (c != ' ' || (!why.empty() && why.back() != ' ')) why += c;
        }
        while (!why.empty() && (why.back() == ' ' || why.back() == '.')) why.pop_back();
        return why;
    };
    platform::xml::Document data;
    platform::xml::Document style;
    bool loaded = false;
    // A style sheet given as text is not taken: only a location is.
    if (!IsMarkup(xslt)) {
        try {
            loaded = LoadForTransform(style, ResolveLocation(xslt));
        } catch (...) {
            SetRuntimeError();
        }
    }
    if (!loaded) {
        std::string why = failure("");
        if (why.empty()) why = style.parseError().reason;
        while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == ' ' || why.back() == '.')) why.pop_back();
        transformFailure_ = "the style sheet " + xslt + " could not be read" + (why.empty() ? std::string() : ": " + why);
        SetError(1, "");
        return d;
    }
    if (d.empty()) {
        d = DocumentTemplate("");
        if (d.empty()) d = "<?xml version='1.0'?><root></root>";
    }
    loaded = false;
    try {
        if (IsMarkup(d)) {
            if (vb::LCase(vb::Left(d, 5)) != "<?xml") {
                loaded = data.loadXml("<?xml version=\"1.0\"?>" + d);
                if (!loaded) loaded = data.loadXml("<?xml version=\"1.0\"?><html><body>" + d + "</body></html>");
            } else {
                loaded = data.loadXml(d);
            }
        } else {
            loaded = LoadForTransform(data, ResolveLocation(d));
        }
    } catch (...) {
        SetRuntimeError();
    }
    if (!loaded) {
        std::string why = failure("");
        if (why.empty()) why = data.parseError().reason;
        while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == ' ' || why.back() == '.')) why.pop_back();
        transformFailure_ = "the document is not well-formed XML" + (why.empty() ? std::string() : ": " + why);
        SetError(3, "");
        return d;
    }
    std::string result;
    try {
        result = platform::xml::transformNode(data, style);
    } catch (...) {
        SetRuntimeError();
    }
    if (!result.empty()) return result;
    transformFailure_ = failure("the transformation gave no document");
    if (errorCode_ == 0) ReadParseError(data);
    return {};
}

}  // namespace scrivane
