// Doctype.cpp - recognising the declared HTML version.
#include "cleaner/engine/Doctype.h"

#include <string_view>

#include "cleaner/engine/CharClasses.h"
#include "cleaner/engine/CoreText.h"
#include "cleaner/engine/Lexer.h"
#include "cleaner/engine/Messages.h"
#include "cleaner/engine/TreeOps.h"

namespace scrivane::cleaner {

namespace {

const HtmlVersionRow kRows[kHtmlVersionRows] = {
    {"HTML 4.01", "XHTML 1.0 Strict", "strict", VersionHtml40Strict},
    {"HTML 4.01 Transitional", "XHTML 1.0 Transitional", "transitional", VersionHtml40Loose},
    {"HTML 4.01 Frameset", "XHTML 1.0 Frameset", "frameset", VersionHtml40Frameset},
    {"HTML 4.0", "XHTML 1.0 Strict", "strict", VersionHtml40Strict},
    {"HTML 4.0 Transitional", "XHTML 1.0 Transitional", "transitional", VersionHtml40Loose},
    {"HTML 4.0 Frameset", "XHTML 1.0 Frameset", "frameset", VersionHtml40Frameset},
    {"HTML 3.2", "XHTML 1.0 Transitional", "transitional", VersionHtml32},
    {"HTML 2.0", "XHTML 1.0 Strict", "strict", VersionHtml20},
};

// The view points into the lexer's buffer: appending text can move the buffer and leave the view
// dangling, while changes made in place show through it.
std::string_view doctypeText(const LexerState& lexer, const DocNode* d) {
    return std::string_view(lexer.text).substr(d->textStart, d->textEnd - d->textStart);
}

}  // namespace

const HtmlVersionRow* HtmlVersionTable() { return kRows; }

bool IsBareHtmlDoctype(const LexerState& lexer, const DocNode* doctype) {
    if (!doctype) return false;
    std::string_view t = doctypeText(lexer, doctype);
    while (!t.empty() && IsWhiteChar(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
    while (!t.empty() && IsWhiteChar(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
    // The trimmed text is compared whole, so " HTML " passes, while a doctype with a public
    // identifier after the name does not.
    return TextEqualsNoCase(t, "html");
}

bool DoctypeWordsUpperCase(const LexerState& lexer, const DocNode* doctype) {
    std::string_view t = doctypeText(lexer, doctype);
    for (std::string_view word : {"SYSTEM", "PUBLIC", "//DTD", "//W3C", "//EN"}) {
        for (std::size_t i = 0; i + word.size() <= t.size(); ++i) {
            std::string_view at = t.substr(i, word.size());
            if (TextEqualsNoCase(at, word)) {
                // Only the first occurrence of each word is judged, and a word that does not occur
                // passes: "public" fails the check, a doctype without SYSTEM does not.
                if (at != word) return false;
                break;
            }
        }
    }
    return true;
}

std::uint32_t FindGivenVersion(LexerState& lexer, DocNode* doctype) {
    std::string_view t = doctypeText(lexer, doctype);
    if (!TextStartsNoCase(t, "html ")) return 0;
    // This check must come before upperInPlace, which would turn a lower-case keyword into
    // capitals and hide it.
    if (!DoctypeWordsUpperCase(lexer, doctype)) ReportTagWarning(lexer, nullptr, doctype, TagMessage::DoctypeWordsCase);
    std::string_view after = t.substr(5);
    // Rewrites the keyword in the lexer's own text. The 5 skips "html ", and as no length changes,
    // t and after stay usable.
    auto upperInPlace = [&](std::size_t length) {
        for (std::size_t i = 0; i < length; ++i) {
            char& c = lexer.text[doctype->textStart + 5 + i];
            c = ToUpperAscii(c);
        }
    };
    if (TextStartsNoCase(after, "SYSTEM ")) {
        upperInPlace(6);
        return 0;
    }
    if (TextStartsNoCase(after, "PUBLIC ")) upperInPlace(6);
    else lexer.badDocType = true;

    std::size_t quote = t.find('"');
    if (quote == std::string_view::npos) return 0;
    std::string_view rest = t.substr(quote + 1);
    // Takes what stands between the lead, which the caller has already matched, and the next
    // slash: "-//W3C//DTD HTML 4.01 Transitional//EN" gives "HTML 4.01 Transitional", the name in
    // the second row.
    auto nameAfter = [&rest](std::string_view lead) {
        std::string_view n = rest.substr(lead.size());
        return n.substr(0, n.find('/'));
    };
    if (rest.substr(0, 12) == "-//W3C//DTD ") {
        std::string_view name = nameAfter("-//W3C//DTD ");
        for (const HtmlVersionRow& r : kRows)
            if (name == r.htmlName) return r.version;
        return 0;
    }
    if (rest.substr(0, 13) == "-//IETF//DTD ") {
        if (nameAfter("-//IETF//DTD ") == "HTML 2.0") return VersionHtml20;
    }
    return 0;
}

void AddXmlDeclaration(LexerState& lexer, DocNode* root) {
    DocNode* first = root->firstChild;
    if (first && first->kind == NodeKind::ProcessingInstruction &&
        std::string_view(lexer.text).substr(first->textStart, first->textEnd - first->textStart).substr(0, 3) == "xml")
        return;
    if (DocNode* existing = FindXmlDeclaration(lexer, root)) {
        // The node is unlinked before it goes in at the front, so the declaration is moved and not
        // linked in two places.
        RemoveFromTree(existing);
        InsertAtStart(root, existing);
        return;
    }
    DocNode* pi = CreateNode(lexer.store);
    pi->kind = NodeKind::ProcessingInstruction;
    // The node holds a range of the buffer, so its start is taken before the append and its end
    // after it; the range then covers just the added declaration, without the markup delimiters.
    pi->textStart = lexer.textLength();
    AppendTextString(lexer, "xml version=\"1.0\"");
    pi->textEnd = lexer.textLength();
    InsertAtStart(root, pi);
}

}  // namespace scrivane::cleaner
