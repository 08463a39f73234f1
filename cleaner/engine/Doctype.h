// Doctype.h - the HTML versions a DOCTYPE can name, and reading the one a document declares.
//
// The lexer asks FindGivenVersion for every DOCTYPE it returns; the rewriting of the DOCTYPE after
// clean-up uses the same version table.
#pragma once

#include <cstdint>
#include <string_view>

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
// "<!DOCTYPE html>" (any case, blanks around the word): the declaration that names no version.
bool IsBareHtmlDoctype(const LexerState& lexer, const DocNode* doctype);
bool DoctypeWordsUpperCase(const LexerState& lexer, const DocNode* doctype);

// Under XML output: a first child of the root that is an "xml" processing instruction is kept;
// one further down the top level is moved to the front (a second declaration is no XML);
// otherwise one with the text xml version="1.0" is inserted.
void AddXmlDeclaration(LexerState& lexer, DocNode* root);
// A processing instruction whose target is "xml", and the first such child of the root.
bool IsXmlDeclarationNode(const LexerState& lexer, const DocNode* node);
DocNode* FindXmlDeclaration(const LexerState& lexer, DocNode* root);
// Under XML output, just before printing: the root's XML declaration moves to the front and is
// rewritten when XML could not read it or it names an encoding the output does not write; one
// DOCTYPE stays, the first at the top before the root element if XML reads it, every other goes.
void PrepareXmlProlog(LexerState& lexer, DocNode* root);

// The XHTML 1.0 namespace, the system identifier of one of its DTDs ("strict", "transitional" or
// "frameset"), and the generator mark's product text and maker's address.
inline constexpr const char* kXhtmlNamespace = "http://www.w3.org/1999/xhtml";
const char* XhtmlDtdIdentifier(const char* dtd);
// The system identifier of the HTML 4.01 DTD of a version (strict, loose or frameset); null for
// the versions that have none (HTML 3.2, HTML 2.0).
const char* Html4DtdIdentifier(std::uint32_t version);
inline constexpr const char* kGeneratorProduct = "Scrivane 2.0";
inline constexpr const char* kGeneratorMakerAddress = "https://www.vorpix.example/scrivane/";

// The lowest of the versions 1, 2, 4, 8, 16 still possible for the content, 0 when none.
std::uint32_t LowestCandidateVersion(const LexerState& lexer);
// The version the content fits; a declared version the content does not fit reports
// DoctypeMismatch and gives the lowest candidate.
std::uint32_t InferredVersion(LexerState& lexer);
// The name of the inferred version (its XHTML name when html carried xmlns), or null.
const char* HtmlVersionName(LexerState& lexer);

// Rewrites the DOCTYPE for HTML output by the doctype mode (omit, auto, strict, loose, user).
bool FixDoctype(LexerState& lexer, DocNode* root);
// The XHTML 1.0 DOCTYPE and namespace for XHTML output.
bool SetXhtmlDoctype(LexerState& lexer, DocNode* root);
// The html element's xmlns becomes `value` (NamespaceMismatch when it held another value).
void SetXhtmlNamespace(LexerState& lexer, DocNode* root, std::string_view value);
// Under nvclean-mark: a generator meta naming the product, unless the head already has one.
void AddGeneratorMeta(LexerState& lexer, DocNode* root);

}  // namespace scrivane::cleaner
