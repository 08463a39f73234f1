// HtmlWriter.h - writes the tree as markup the way the old browser wrote it.
//
// Rules taken, and why:
// - Tag names of known elements in upper case ("<P>", "</TABLE>"); the editor's text filters
//   match the old browser's output ("<FONT", "<SPAN class=", "<STYLE disabled ..."), and its
//   selection code compares htmlText with outerHTML. Unknown elements keep the name as written,
//   so custom tags come back unchanged.
// - Attributes in the element's order, as the source or the code gave them: a page read and
//   written back keeps its attributes where the writer put them.
// - Quoting: a value quoted in the source stays quoted and a Boolean attribute stays bare, so
//   that a page read and written back keeps its form. A value set through the model, or one read
//   unquoted, is written unquoted when it consists of letters, digits and "-._:#+" only (the old
//   browser's "title=SPAN.nvMisspelled", "width=100"); otherwise in double quotes, or in
//   apostrophes when it holds a double quote and no apostrophe. "&" is written "&amp;" and the
//   chosen quote as a reference.
// - Text: "&", "<", ">" as references and U+00A0 as "&nbsp;"; other characters as UTF-8. Text of
//   SCRIPT, STYLE, XMP and the like is written exactly as held. No white space or line breaks are
//   added; a document read and written back keeps its layout.
// - A whole document: the nodes before the HTML element (DOCTYPE, comments), the HTML element,
//   and anything after it.
#pragma once

#include <string>

namespace platform::dom {

class Document;
class Element;
class Node;

class HtmlWriter {
public:
    static std::string outerHTML(const Node& node);
    static std::string innerHTML(const Node& node);
    static std::string documentHTML(const Document& document);
    static void write(std::string& out, const Node& node);
    static std::string startTag(const Element& element);
    static std::string escapeText(std::string_view text);
};

}  // namespace platform::dom
