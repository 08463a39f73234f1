// DifferentialShapeCases.cpp - the editing differential's cases drawn from a grammar of the
// model's own shapes: each kind of block (paragraph, heading, preformatted text, quotation, a
// list's item and a nested one, a term and a definition, a cell of a table with spans, a cell of
// a nested table, a division that says its direction and language) holding each kind of inline
// content (plain, right-to-left, Indic, Thai and accented text, a format, code, a link, a link
// with an element beside its edge, a picture, an empty element beside text, a word the writer
// may not edit), the caret or a selection at the content's edges and inside it, and the keys a
// writer presses there. The kinds are crossed in a fixed rotation, not all with all, so that
// every kind meets every other and the count stays what the test's time affords.
#include "editor/container/tests/qt/DifferentialCases.h"

#include <string>
#include <vector>

namespace scrivane::container::testing {
namespace {

// A block: its markup around the content "#", and the blocks beside it.
struct Block {
    const char* name;
    const char* markup;
};
const Block kBlocks[] = {
    {"a paragraph", "<p>#</p><p>next</p>"},
    {"a heading", "<h2>#</h2><p>next</p>"},
    {"preformatted text", "<pre>#</pre><p>next</p>"},
    {"a quotation", "<blockquote>#</blockquote><p>next</p>"},
    {"a list item", "<ul><li>one</li><li>#</li></ul><p>next</p>"},
    {"a nested item", "<ol><li>one<ol><li>#</li></ol></li><li>two</li></ol>"},
    {"a term", "<dl><dt>#</dt><dd>def</dd></dl>"},
    {"a definition", "<dl><dt>term</dt><dd>#</dd></dl><p>next</p>"},
    {"a cell beside a column span",
     "<table border=\"1\"><tbody><tr><td colspan=\"2\">wide</td></tr><tr><td>#</td><td>z</td></tr></tbody></table>"},
    {"a cell beside a row span",
     "<table border=\"1\"><tbody><tr><td rowspan=\"2\">tall</td><td>#</td></tr><tr><td>z</td></tr></tbody></table>"},
    {"a cell of a nested table",
     "<table border=\"1\"><tbody><tr><td>out<table border=\"1\"><tbody><tr><td>#</td><td>in</td></tr></tbody></table></td>"
     "<td>z</td></tr></tbody></table>"},
    {"a right-to-left division", "<div dir=\"rtl\">#</div><p>next</p>"},
    {"a paragraph in French", "<p lang=\"fr\">#</p><p>next</p>"},
};

// Inline content: "{" and "}" stand for the edges of the part the caret and the selection are
// placed against.
struct Content {
    const char* name;
    const char* markup;
};
const Content kContents[] = {
    {"plain text", "ab {cd} ef"},
    {"right-to-left text", "\xD7\xA9\xD7\x9C {\xD7\x95\xD7\x9D} ab"},
    {"Arabic beside Latin", "ab {\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7} cd"},
    {"Devanagari", "ab {\xE0\xA4\x95\xE0\xA4\xBF\xE0\xA4\xA4\xE0\xA4\xBE} cd"},
    {"Thai", "ab {\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA} cd"},
    {"accented letters", "ab {e\xCC\x81te\xCC\x81} cd"},
    {"a bold word", "ab <b>{cd}</b> ef"},
    {"code", "ab <code>{cd}</code> ef"},
    {"a link", "ab <a href=\"x.html\">{cd}</a> ef"},
    {"a link beside a picture", "ab <img src=\"p.gif\" width=\"8\" height=\"8\"><a href=\"x.html\">{cd}</a> ef"},
    {"a picture", "ab {<img src=\"p.gif\" width=\"8\" height=\"8\">} cd"},
    {"an empty element beside text", "ab <span class=\"m\"></span>{cd} ef"},
    {"a word the writer may not edit", "ab {<span contenteditable=\"false\">fixed</span>} cd"},
    {"a picture alone", "{<img src=\"p.gif\" width=\"8\" height=\"8\">}"},
};

// Where the caret or the selection stands against the part.
struct Mark {
    const char* name;
    const char* open;   // put at "{"
    const char* close;  // put at "}"
};
const Mark kMarks[] = {
    {"before", "|", ""},
    {"after", "", "|"},
    {"over", "[", "]"},
};

const char* const kKeys[] = {
    "{Backspace}x", "{Delete}x", "{Return}x", "{S-Return}x", "x", "{C-b}x", "{S-Right}{Delete}x",
};

std::string placed(const Content& c, const Mark& m) {
    std::string s = c.markup;
    s.replace(s.find('{'), 1, m.open);
    s.replace(s.find('}'), 1, m.close);
    return s;
}

std::vector<Case> shapeCases() {
    std::vector<Case> cases;
    const std::size_t blocks = std::size(kBlocks), contents = std::size(kContents), marks = std::size(kMarks),
                      keys = std::size(kKeys);
    // Every block with every content, two placings each, marks and keys in rotation.
    std::size_t turn = 0;
    for (std::size_t b = 0; b < blocks; ++b)
        for (std::size_t c = 0; c < contents; ++c)
            for (int round = 0; round < 2; ++round, ++turn) {
                const Mark& m = kMarks[(b + c + round) % marks];
                const char* k = kKeys[(turn * 3 + b) % keys];
                std::string start = kBlocks[b].markup;
                start.replace(start.find('#'), 1, placed(kContents[c], m));
                Case x;
                x.name = std::string("shapes: ") + k + " " + m.name + " " + kContents[c].name + " in " + kBlocks[b].name;
                x.start = start;
                x.keys = k;
                cases.push_back(std::move(x));
            }
    return cases;
}

const bool added = AddCases("shapes", shapeCases);

}  // namespace
}  // namespace scrivane::container::testing
