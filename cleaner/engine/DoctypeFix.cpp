// DoctypeFix.cpp - the version a document fits, the DOCTYPE written for it and the generator mark.
#include <string>

#include "cleaner/engine/AttrDictionary.h"
#include "cleaner/engine/CoreText.h"
#include "cleaner/engine/Doctype.h"
#include "cleaner/engine/Lexer.h"
#include "cleaner/engine/Messages.h"
#include "cleaner/engine/TreeOps.h"

namespace scrivane::cleaner {

namespace {

// Settles which HTML version a page fits and writes the matching DOCTYPE, XHTML namespace and
// generator mark into its tree. The choice rests on two lexer fields: versions, the mask of
// versions the content still fits, and declaredVersion, which is 0 when the page's own DOCTYPE was
// absent or not recognised. FixDoctype and SetXhtmlDoctype combine these with the doctype option
// and pass the finished text to setDoctypeText, which appends it to the lexer's buffer and points
// the node at it. Both use SetXhtmlNamespace for documents they treat as XHTML.
constexpr std::uint32_t kVersionBits[] = {1, 2, 4, 8, 16};

// True for exactly one of the five bits. A combined mask such as 3 fails, and so does 0, so a
// declaration counts only when it names a single version.
bool isVersionBit(std::uint32_t v) {
    for (std::uint32_t b : kVersionBits)
        if (v == b) return true;
    return false;
}

const HtmlVersionRow* rowOfVersion(std::uint32_t version) {
    const HtmlVersionRow* rows = HtmlVersionTable();
    for (int i = 0; i < kHtmlVersionRows; ++i)
        if (rows[i].version == version) return &rows[i];
    return nullptr;
}

// Gives the DOCTYPE node (made as the root's first child when there is none) the text, written at
// the end of the lexer's text buffer.
void setDoctypeText(LexerState& lexer, DocNode* root, DocNode* doctype, const std::string& text) {
    if (!doctype) {
        doctype = CreateNode(lexer.store);
        doctype->kind = NodeKind::DocType;
        InsertAtStart(root, doctype);
    }
    // The start is taken before the append and the end after it, so the node covers just the new
    // text. Any earlier DOCTYPE text stays in the buffer, no longer referred to by this node.
    doctype->textStart = lexer.textLength();
    AppendTextString(lexer, text);
    doctype->textEnd = lexer.textLength();
}

// Only the first character is tested: an identifier that already opens with a quote is taken as
// complete, and an empty one becomes a pair of quotes.
std::string quoted(const std::string& identifier) {
    if (!identifier.empty() && identifier[0] == '"') return identifier;
    return "\"" + identifier + "\"";
}

// The system identifier on a line of its own after the public one, indented where it fits.
std::string systemIdentifierText(std::string_view systemId, std::int64_t wrap) {
    // The 6 is four spaces and two quotes. The 37 characters of the HTML 4.01 strict identifier
    // need 43 columns, so they are indented from a wrap of 44 on; a wrap of 0 never indents.
    std::string text = static_cast<std::int64_t>(systemId.size()) + 6 < wrap ? "\n    \"" : "\n\"";
    text += systemId;
    text += "\"";
    return text;
}

}  // namespace

const char* Html4DtdIdentifier(std::uint32_t version) {
    if (version == VersionHtml40Strict) return "http://www.w3.org/TR/html4/strict.dtd";
    if (version == VersionHtml40Loose) return "http://www.w3.org/TR/html4/loose.dtd";
    if (version == VersionHtml40Frameset) return "http://www.w3.org/TR/html4/frameset.dtd";
    return nullptr;
}

const char* XhtmlDtdIdentifier(const char* dtd) {
    // The argument must not be null, and a word other than the two tested here gives the strict
    // DTD.
    std::string_view d(dtd);
    if (d == "transitional") return "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd";
    if (d == "frameset") return "http://www.w3.org/TR/xhtml1/DTD/xhtml1-frameset.dtd";
    return "http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd";
}

std::uint32_t LowestCandidateVersion(const LexerState& lexer) {
    // Bits are tried from 1 upwards, so a mask of 12 gives 4, and bits above 16 are ignored.
    for (std::uint32_t b : kVersionBits)
        if (lexer.versions & b) return b;
    return 0;
}

std::uint32_t InferredVersion(LexerState& lexer) {
    // With nothing declared there is nothing to contradict, so no warning is given. The mismatch
    // below is reported on every call, which HtmlVersionName passes on to its callers.
    if (lexer.declaredVersion == 0) return LowestCandidateVersion(lexer);
    if (isVersionBit(lexer.declaredVersion) && (lexer.versions & lexer.declaredVersion)) return lexer.declaredVersion;
    ReportTagWarning(lexer, nullptr, nullptr, TagMessage::DoctypeMismatch);
    return LowestCandidateVersion(lexer);
}

const char* HtmlVersionName(LexerState& lexer) {
    const HtmlVersionRow* row = rowOfVersion(InferredVersion(lexer));
    if (!row) return nullptr;
    return lexer.sawXmlns ? row->xhtmlName : row->htmlName;
}

bool FixDoctype(LexerState& lexer, DocNode* root) {
    const Options& o = lexer.opts();
    // Reported before the test for XML output, so the warning appears there too although the
    // DOCTYPE is then left alone.
    if (lexer.badDocType) ReportTagWarning(lexer, nullptr, FindDoctypeNode(root), TagMessage::DoctypeExpectedPublic);
    if (o.outputXml) return true;
    DocNode* doctype = FindDoctypeNode(root);
    std::uint32_t version = 0;
    switch (o.doctype) {
    case DoctypeMode::Omit:
        RemoveAndDelete(doctype);
        return true;
    case DoctypeMode::Strict:
    case DoctypeMode::Loose:
        // A page that declares itself "<!DOCTYPE html>" keeps it: an HTML 4 declaration without
        // its system identifier in its place would put browsers into quirks mode.
        if (IsBareHtmlDoctype(lexer, doctype)) return true;
        RemoveAndDelete(doctype);
        // The node is gone, so the pointer must be cleared: setDoctypeText then makes a new first
        // child instead of writing into a deleted node.
        doctype = nullptr;
        version = o.doctype == DoctypeMode::Strict ? VersionHtml40Strict : VersionHtml40Loose;
        break;
    case DoctypeMode::Auto:
        if (doctype) {
            // A DOCTYPE whose version was not recognised is left untouched, and false tells the
            // caller that nothing was settled. One that fits the content is kept as well, with
            // true. Only a recognised version the content contradicts, or a page without DOCTYPE,
            // goes on to the lowest candidate.
            if (lexer.declaredVersion == 0) return false;
            if (isVersionBit(lexer.declaredVersion) && (lexer.versions & lexer.declaredVersion)) return true;
        }
        version = LowestCandidateVersion(lexer);
        if (version == 0) return false;
        break;
    // The version only fills the variable here: the text comes from the option and the DTD lookup
    // is skipped.
    case DoctypeMode::User: version = VersionHtml40Strict; break;
    }
    if (o.inputXml || lexer.sawXmlns) {
        // An XHTML document printed as HTML keeps its namespace and goes without DOCTYPE.
        RemoveAndDelete(doctype);
        SetXhtmlNamespace(lexer, root, kXhtmlNamespace);
        return true;
    }
    // HTML 2.0 has an IETF identifier and is spelled out; the others take their name from the
    // version table, so a bit added to kVersionBits needs a row there too.
    std::string text = "html PUBLIC ";
    if (o.doctype == DoctypeMode::User) text += quoted(o.doctypeText.value_or(std::string()));
    else if (version == VersionHtml20) text += "\"-//IETF//DTD HTML 2.0//EN\"";
    else text += std::string("\"-//W3C//DTD ") + rowOfVersion(version)->htmlName + "//EN\"";
    // Without its system identifier an HTML 4.01 Transitional or Frameset declaration puts
    // browsers into quirks mode: a declaration written here names its DTD, as the XHTML ones do.
    if (const char* dtd = o.doctype == DoctypeMode::User ? nullptr : Html4DtdIdentifier(version))
        text += systemIdentifierText(dtd, o.wrap);
    // In auto and user mode an existing node is rewritten where it stands; only a missing or
    // deleted one is created at the front.
    setDoctypeText(lexer, root, doctype, text);
    return true;
}

bool SetXhtmlDoctype(LexerState& lexer, DocNode* root) {
    const Options& o = lexer.opts();
    DocNode* doctype = FindDoctypeNode(root);
    // This is the one path that returns true; it leaves the namespace as it was.
    if (o.doctype == DoctypeMode::Omit) {
        RemoveAndDelete(doctype);
        return true;
    }
    std::string publicId, systemId;
    // In auto mode strict wins whenever its bit is still set, even if looser versions fit too.
    bool strict = o.doctype == DoctypeMode::Strict ||
                  (o.doctype == DoctypeMode::Auto && (lexer.versions & VersionHtml40Strict));
    if (o.doctype == DoctypeMode::User) {
        publicId = o.doctypeText.value_or(std::string());
    } else if (strict) {
        publicId = "-//W3C//DTD XHTML 1.0 Strict//EN";
        systemId = XhtmlDtdIdentifier("strict");
    } else {
        publicId = "-//W3C//DTD XHTML 1.0 Transitional//EN";
        systemId = XhtmlDtdIdentifier("transitional");
    }
    SetXhtmlNamespace(lexer, root, kXhtmlNamespace);
    std::string text = "html PUBLIC " + quoted(publicId) + systemIdentifierText(systemId, o.wrap);
    setDoctypeText(lexer, root, doctype, text);
    return false;
}

void SetXhtmlNamespace(LexerState& lexer, DocNode* root, std::string_view value) {
    DocNode* html = FindHtmlElement(root, lexer.tags());
    if (!html) return;
    if (NodeAttribute* xmlns = AttributeByName(html, "xmlns")) {
        // An xmlns without a value counts as different, so it is reported and filled in as well.
        if (!xmlns->value || *xmlns->value != value) {
            ReportTagWarning(lexer, html, html, TagMessage::NamespaceMismatch);
            xmlns->value = std::string(value);
        }
        return;
    }
    NodeAttribute* a = html->store->newAttribute();
    a->setName("xmlns");
    a->value = std::string(value);
    a->quote = '"';
    // The old list is hooked on before the head is replaced, otherwise the element would lose its
    // other attributes.
    a->next = html->attributes;
    html->attributes = a;
}

void AddGeneratorMeta(LexerState& lexer, DocNode* root) {
    DocNode* head = FindHeadElement(root, lexer.tags());
    if (!head) return;
    const TagDef* meta = lexer.T().meta;
    for (DocNode* n = head->firstChild; n; n = n->next) {
        if (!meta || n->tag != meta) continue;
        const NodeAttribute* name = AttributeByName(n, "name");
        const NodeAttribute* content = AttributeByName(n, "content");
        // Only a mark that begins with this product's name counts, so a second run adds nothing,
        // while another program's generator meta does not stop the mark from being added.
        if (name && name->value && TextEqualsNoCase(*name->value, "generator") && content && content->value &&
            TextStartsNoCase(*content->value, kGeneratorProduct))
            return;
    }
    DocNode* mark = MakeImpliedElement(lexer, "meta");
    AppendAttribute(mark, "content", std::string(kGeneratorProduct) + ", " + kGeneratorMakerAddress);
    AppendAttribute(mark, "name", "generator");
    InsertAtEnd(head, mark);
}

}  // namespace scrivane::cleaner
