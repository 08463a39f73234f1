// CaretPlace.h - the caret as a place in the page's text, found again in the page rebuilt from an
// edited source.
//
// A place is the text before it, without its blanks (which the way through the source and the
// cleaning rewrite freely): the page rebuilt from the source has the caret after the same text.
// Blanks right before the place and a place at the start of a text (after a tag) are kept as
// marks, so that the caret comes back after the blank and in the element it stood in. What the
// place is measured in is the body's text nodes, in document order.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::dom {
class Document;
}

namespace scrivane {

struct TextPlace {
    std::string before;         // the body's text before the place, without its blanks
    bool afterBlank = false;    // a blank stands right before the place
    bool startOfText = false;   // no text stands between the place and the tag before it
};

// The place of the selection's start in the body; nothing without a body or a selection in it.
std::optional<TextPlace> PlaceOfCaret(platform::dom::Document& document);

// The place in the page of a caret `caret` bytes into the page's source (the body's markup, or a
// whole document, whose text before its body counts for nothing), as the page reads that markup.
// The document makes the nodes read, and keeps none of them.
TextPlace PlaceInSource(platform::dom::Document& document, std::string_view source, std::size_t caret);

// True when the body's text begins with the text before the place.
bool TextBeforeUnchanged(platform::dom::Document& document, const TextPlace& place);

// Puts the caret at the place in the body (after the whole text where it is shorter); false when
// the body holds no text, the selection then left as it is.
bool PutCaretAt(platform::dom::Document& document, const TextPlace& place);

}  // namespace scrivane
