// WordMarkup.h - Word's own markers taken out of a document's body, for the clean the user asks
// for on Word HTML (the question after a paste, "Clean HTML Code").
//
// What goes: class names beginning "Mso" (the class attribute with them when nothing else is
// left), style properties whose names begin "mso-" (the style attribute with them when nothing
// else is left) and the language marks Word puts on its SPAN elements; a SPAN left without any
// attribute is replaced by its content (Word's spacing runs and language spans among them). The
// rest of the markup, the page's own classes, styles and spans, stays as written. Word's content is
// what carries one of its markers or stands inside an element that does; the language marks go
// first, before the Word HTML filter turns list paragraphs into items and so leaves their spans
// outside the paragraphs that marked them as Word's.
#pragma once

namespace platform::dom {
class Element;
}

namespace scrivane::modWordFilter {

// Before the Word HTML filter: the language marks of Word's spans (bare spans unwrapped).
void TakeOutWordLanguageMarks(platform::dom::Element& body);
// After it: the Mso classes and mso- properties (spans of Word's left bare unwrapped).
void TakeOutWordMarkup(platform::dom::Element& body);

}  // namespace scrivane::modWordFilter
