// DhtmlSel.h - CDhtmlSel: the one reader of the user's current selection in the WYSIWYG editing
// surface.
//
// It holds two references only, the editing component and the hub through which it reaches the
// "DOMFilter" service; every call asks the document afresh for its selection (nothing is cached)
// and answers by the selection's type ("None" a caret, "Text" a stretch of text, "Control" whole
// objects). The editing surface makes one, binds it with Init, hands it out as its Selection and
// unbinds it with TerminateReferences. An unbound object answers false, nothing or "" from every
// member except SelectionOverlaps, which raises.
//
// Three error styles, member by member: the trapped members turn any failure of the document into
// their empty answer; HTML skips a failing step and answers the text as far as it got; the
// untrapped ones (IsSelectedElement, RawHTMLLength, the three range tests, SelectionOverlaps) let
// a failure reach the caller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/EventSource.h"
#include "platform/dom/Element.h"

namespace platform::dom {
class Document;
class EditingComponent;
class TextRange;
}  // namespace platform::dom

namespace scrivane {

class IDhtmlEditFramework;

class CDhtmlSel {
public:
    CDhtmlSel() = default;
    ~CDhtmlSel() { TerminateReferences(); }
    CDhtmlSel(const CDhtmlSel&) = delete;
    CDhtmlSel& operator=(const CDhtmlSel&) = delete;

    // Raised by HTML with the selection's markup before it is filtered; listeners may rewrite it.
    platform::com::EventSource<std::string&> DocWashString;

    // Binds the component and the hub whose "DOMFilter" service HTML uses (either may be nothing).
    void Init(std::shared_ptr<platform::dom::EditingComponent> component, IDhtmlEditFramework* framework);
    void TerminateReferences();
    bool Bound() const { return component_ != nullptr; }

    // Public members.
    bool IsControlObject();
    // The element holding the caret or the whole text; for objects their common parent.
    platform::dom::ElementPtr Element();
    // The selection's markup prepared for output (event, then the filter's FilterSourceHtml).
    std::string HTML();
    std::string Text();
    // An object selection counts for every element; otherwise the selection must reach strictly
    // into the element's text.
    bool IsSelectedElement(platform::dom::Element& element);

    // Internal members.
    // A caret or text selection as a range; nothing for objects.
    std::shared_ptr<platform::dom::TextRange> SelectionRange();
    std::shared_ptr<platform::dom::TextRange> BodyRange();
    // The length in characters of RawHTML; above 32,767 raises 6 (overflow).
    std::int16_t RawHTMLLength();
    // The selection's markup exactly as the document gives it.
    std::string RawHTML();
    // A text selection wholly holding the element's text, or the element itself selected.
    bool ContainsElement(platform::dom::Element& element);
    static bool RangeContains(const platform::dom::TextRange& outer, const platform::dom::TextRange& inner);
    static bool RangeOverlapsStrictly(const platform::dom::TextRange& range, const platform::dom::TextRange& other);
    static bool RangeOverlaps(const platform::dom::TextRange& range, const platform::dom::TextRange& other);
    // False for objects; raises when unbound.
    bool SelectionOverlaps(const platform::dom::TextRange& range);
    // A feature moved the selection through a range (a find, a bookmark gone to): the views of
    // the component show it now, as they do after a command.
    void ShowInViews();

private:
    std::shared_ptr<platform::dom::Document> Document() const;
    // The selection's type and range for a caret or text; raises when unbound.
    std::string Type(platform::dom::Document& doc) const;

    std::shared_ptr<platform::dom::EditingComponent> component_;
    IDhtmlEditFramework* framework_ = nullptr;
};

}  // namespace scrivane
