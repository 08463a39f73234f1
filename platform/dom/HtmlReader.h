// HtmlReader.h - reads markup into the tree the way a browser reads real pages, losing nothing.
//
// Rules taken (a browser's, kept simple and predictable):
// - Input is first made well-formed text: every byte that is not part of valid UTF-8 and every NUL
//   becomes U+FFFD, so the model only ever holds valid UTF-8.
// - Unknown and custom tags ("<cms:field>", "<o:p>") become elements with the name as written;
//   an unknown tag written "<x ... />" is empty and is written back that way.
// - Server blocks ("<% ... %>"), processing instructions, declarations and conditional marks
//   ("<![if ...]>") are kept as RawMarkup, also a server block standing in a tag as an attribute
//   or inside an attribute value; comments as Comment; SCRIPT, STYLE, XMP and XML content as text
//   exactly as written.
// - End tags are implied where browsers imply them (an open P before a block, LI before LI, cells
//   and rows), and table rows get their TBODY as in the old browser's tree. An end tag that closes
//   nothing is dropped for known elements (it carries nothing) and kept as RawMarkup for unknown
//   ones. A tag, server block or declaration cut off by the end of the input is kept as text.
// - Elements nest at most kMaxDepth deep; deeper ones are placed beside the innermost (as
//   browsers do), so the tree never grows deep enough to exhaust the stack. Such an element is
//   marked (Element::beyondNesting) and written without its end tag; from the first one on, until
//   the end tags of all of them have come, every end tag is kept as written and no end tag is
//   implied; those still open at the end of the input get their end tags there, as markup. So
//   the markup written reads back to the same tree.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dom/Node.h"

namespace platform::dom {

class HtmlReader {
public:
    static constexpr std::size_t kMaxDepth = 512;

    // Replaces the document's content by the document read from `html`; the result always has
    // an HTML element with a HEAD and a BODY (or a FRAMESET).
    static void readDocument(Document& document, std::string_view html);
    // Nodes read as the content of an element named `contextName` would be, owned by `document`
    // and not yet attached.
    static std::vector<NodePtr> readFragment(Document& document, std::string_view contextName, std::string_view html);
    // The input cleaning of the first rule.
    static std::string cleanInput(std::string_view html);
};

}  // namespace platform::dom
