// Doctype.h - the HTML versions a DOCTYPE can name, and reading the one a document declares.
//
// The lexer asks FindGivenVersion for every DOCTYPE it returns; the rewriting of the DOCTYPE after
// clean-up uses the same version table.
#pragma once

#include <cstdint>

namespace scrivane::cleaner {

class LexerState;
struct DocNode;

struct HtmlVersionRow {
    const char* htmlName;
    const char* xhtmlName;
    const char* xhtmlDtd;  // "strict", "transitional" or "frameset"
    std::uint32_t version;
};

// The eight rows, in the order lookups by version take them.
const HtmlVersionRow* HtmlVersionTable();
inline constexpr int kHtmlVersionRows = 8;

// The version the DOCTYPE declares (0 when not recognised); upper-cases SYSTEM and PUBLIC in the
// text and sets the lexer's badDocType when neither follows "html ".
std::uint32_t FindGivenVersion(LexerState& lexer, DocNode* doctype);
// False when one of SYSTEM, PUBLIC, //DTD, //W3C, //EN first occurs in another letter case.
bool DoctypeWordsUpperCase(const LexerState& lexer, const DocNode* doctype);

// Under XML output: a first child of the root that is an "xml" processing instruction is kept;
// otherwise one with the text xml version="1.0" is inserted.
void AddXmlDeclaration(LexerState& lexer, DocNode* root);

}  // namespace scrivane::cleaner
