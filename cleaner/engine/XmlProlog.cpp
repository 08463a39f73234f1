// XmlProlog.cpp - the XML declaration first and one DOCTYPE XML reads, before XML output prints.
#include "cleaner/engine/Doctype.h"

#include <vector>

#include "cleaner/engine/CoreText.h"
#include "cleaner/engine/Lexer.h"
#include "cleaner/engine/TreeOps.h"
#include "cleaner/engine/XmlSafety.h"

namespace scrivane::cleaner {

namespace {

std::string_view nodeText(const LexerState& lexer, const DocNode* n) {
    return std::string_view(lexer.text).substr(n->textStart, n->textEnd - n->textStart);
}

}  // namespace

bool IsXmlDeclarationNode(const LexerState& lexer, const DocNode* node) {
    if (!node || node->kind != NodeKind::ProcessingInstruction) return false;
    std::string_view t = nodeText(lexer, node);
    return t.substr(0, 3) == "xml" && (t.size() == 3 || t[3] == ' ' || t[3] == '\t' || t[3] == '\n' || t[3] == '?');
}

DocNode* FindXmlDeclaration(const LexerState& lexer, DocNode* root) {
    for (DocNode* n = root ? root->firstChild : nullptr; n; n = n->next)
        if (IsXmlDeclarationNode(lexer, n)) return n;
    return nullptr;
}

namespace {

// Whether a declared encoding reads the bytes the output encoding writes.
bool encodingFits(std::string_view name, CharEncoding out) {
    auto is = [name](std::string_view n) { return TextEqualsNoCase(name, n); };
    auto starts = [name](std::string_view p) {
        return name.size() >= p.size() && TextEqualsNoCase(name.substr(0, p.size()), p);
    };
    switch (out) {
    case CharEncoding::Utf8: return is("utf-8") || is("utf8");
    case CharEncoding::Latin1: return is("iso-8859-1") || is("latin1") || is("iso_8859-1") || is("l1");
    case CharEncoding::Ascii:
    case CharEncoding::MacRoman:
        // The printer writes nothing but ASCII here.
        return is("utf-8") || is("utf8") || is("us-ascii") || is("ascii") || starts("iso-8859-") || starts("windows-125");
    case CharEncoding::Raw:
    case CharEncoding::Iso2022: return true;  // bytes written as they are: the input's word stands
    }
    return true;
}

// The declaration's text as the output needs it: kept when it already reads right.
std::string declarationFor(std::string_view text, CharEncoding out) {
    const bool valid = IsXmlDeclarationText(text);
    std::string_view version = valid ? DeclarationValue(text, "version") : std::string_view();
    std::string_view encoding = valid ? DeclarationValue(text, "encoding") : std::string_view();
    std::string_view standalone = valid ? DeclarationValue(text, "standalone") : std::string_view();
    const bool encodingOk = encoding.empty() ? out != CharEncoding::Latin1 : encodingFits(encoding, out);
    // A standalone document may use no entity the DTD declares; the printer may write names.
    if (valid && encodingOk && standalone != "yes") return std::string(text);
    std::string wanted = "xml version=\"" + std::string(version.empty() ? "1.0" : version) + "\"";
    if (out == CharEncoding::Latin1) wanted += " encoding=\"ISO-8859-1\"";
    else if (!encoding.empty() && encodingOk) wanted += " encoding=\"" + std::string(encoding) + "\"";
    if (standalone == "no") wanted += " standalone=\"no\"";
    return wanted;
}

void collectDoctypes(DocNode* node, std::vector<DocNode*>& found) {
    for (DocNode* n = node->firstChild; n; n = n->next) {
        if (n->kind == NodeKind::DocType) found.push_back(n);
        if (n->firstChild) collectDoctypes(n, found);
    }
}

}  // namespace

void PrepareXmlProlog(LexerState& lexer, DocNode* root) {
    if (!root) return;
    if (DocNode* decl = FindXmlDeclaration(lexer, root)) {
        if (decl != root->firstChild) {
            RemoveFromTree(decl);
            InsertAtStart(root, decl);
        }
        std::string_view text = nodeText(lexer, decl);
        if (!text.empty() && text.back() == '?') text.remove_suffix(1);  // read under assume-xml-procins
        std::string wanted = declarationFor(text, lexer.opts().charEncoding);
        if (wanted != text) {
            decl->textStart = lexer.textLength();
            AppendTextString(lexer, wanted);
            decl->textEnd = lexer.textLength();
        }
    }
    // One DOCTYPE, at the top before the root element, in a form XML reads; every other goes.
    std::vector<DocNode*> doctypes;
    collectDoctypes(root, doctypes);
    DocNode* kept = nullptr;
    for (DocNode* n = root->firstChild; n && !kept; n = n->next) {
        if (n->tag) break;
        if (n->kind == NodeKind::DocType && IsXmlDoctypeText(nodeText(lexer, n))) kept = n;
    }
    for (DocNode* d : doctypes)
        if (d != kept) RemoveAndDelete(d);
}

}  // namespace scrivane::cleaner
