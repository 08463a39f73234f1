// DhtmlSel.cpp - the selection read afresh from the document at every call.
#include "editor/commands/DhtmlSel.h"

#include <exception>

#include "editor/control/DhtmlEditServices.h"
#include "editor/foundation/DOMFilterService.h"
#include "platform/com/ComError.h"
#include "platform/com/PassedOver.h"
#include "platform/dom/Document.h"
#include "platform/dom/EditingComponent.h"
#include "platform/dom/Selection.h"
#include "platform/dom/TextRange.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace dom = platform::dom;

namespace {

// RangeOverlaps on the two ranges' points: each comparison once and only as it decides, since
// the spell walk asks it for every word (a caret's end asks what its start did).
bool PointsOverlap(const dom::Range& range, const dom::Range& other) {
    // The first two tests share this result: range starts no later than other and ends no earlier,
    // so it holds other; or range starts within other. The last line asks whether range ends
    // within other. All comparisons admit equality, so ranges that only touch overlap: with
    // offsets in one text node, 2-5 against 5-9 fails the first two tests and passes the last,
    // because 5 is at or after 5 and before 9.
    const int startToStart = dom::comparePoints(range.start, other.start);
    if (startToStart <= 0 && dom::comparePoints(other.end, range.end) <= 0) return true;
    if (startToStart >= 0 && dom::comparePoints(range.start, other.end) <= 0) return true;
    if (range.collapsed()) return false;
    return dom::comparePoints(range.end, other.start) >= 0 && dom::comparePoints(range.end, other.end) <= 0;
}

// Runs the member's body; any failure gives its empty answer.
template <typename T, typename F>
T Trapped(T empty, F&& body) {
    // The type of empty fixes what the body's result is converted to. Only exceptions derived from
    // std::exception are caught; anything else still reaches the caller.
    try {
        return body();
    } catch (const std::exception&) {
        return empty;
    }
}

}  // namespace

// The component is shared, but the hub is a plain pointer that is not owned: it must stay alive
// until TerminateReferences or a new Init replaces it.
void CDhtmlSel::Init(std::shared_ptr<dom::EditingComponent> component, IDhtmlEditFramework* framework) {
    component_ = std::move(component);
    framework_ = framework;
}

// The destructor calls this too, so it must stay harmless when run a second time.
void CDhtmlSel::TerminateReferences() {
    framework_ = nullptr;
    component_.reset();
}

// A failure of the component looks the same as being unbound. So even in the untrapped members it
// surfaces as a null document: IsSelectedElement answers false and SelectionOverlaps raises 91.
std::shared_ptr<dom::Document> CDhtmlSel::Document() const {
    try {
        if (!component_) return nullptr;
        return component_->DOM();
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Takes the document by reference, so callers must have tested the pointer from Document first.
std::string CDhtmlSel::Type(dom::Document& doc) const { return doc.selection().type(); }

bool CDhtmlSel::IsControlObject() {
    return Trapped(false, [&] {
        auto doc = Document();
        return doc && Type(*doc) == "Control";
    });
}

dom::ElementPtr CDhtmlSel::Element() {
    return Trapped(dom::ElementPtr(), [&]() -> dom::ElementPtr {
        auto doc = Document();
        if (!doc) return nullptr;
        const std::string type = Type(*doc);
        if (type == "None" || type == "Text") {
            auto range = doc->selection().createRange();
            return range ? range->parentElement() : nullptr;
        }
        if (type == "Control") return doc->selection().createControlRange()->commonParentElement();
        return nullptr;
    });
}

// For objects the markup is the outer markup of their common parent, that element's own tag
// included, not a joining of the single objects.
std::string CDhtmlSel::RawHTML() {
    return Trapped(std::string(), [&]() -> std::string {
        auto doc = Document();
        if (!doc) return {};
        const std::string type = Type(*doc);
        if (type == "None" || type == "Text") {
            auto range = doc->selection().createRange();
            return range ? range->htmlText() : std::string();
        }
        if (type == "Control") {
            auto parent = doc->selection().createControlRange()->commonParentElement();
            return parent ? parent->outerHTML() : std::string();
        }
        return {};
    });
}

std::int16_t CDhtmlSel::RawHTMLLength() {
    const long length = platform::vb::Len(RawHTML());
    // The test has to come before the narrowing: a length of 40,000 would otherwise turn into
    // -25,536. A failing document does not raise here, since RawHTML has already made it an empty
    // text of length 0.
    if (length > 32767) platform::com::raise(platform::com::err::Overflow);
    return static_cast<std::int16_t>(length);
}

std::string CDhtmlSel::HTML() {
    std::string html = RawHTML();
    // With nothing selected neither the listeners nor the filter are called.
    if (html.empty()) return html;
    try {
        // Listeners work on html itself, so what one of them changed before another threw is kept
        // and goes on to the filter.
        DocWashString.raise(html);
    } catch (const std::exception&) {
        platform::com::passOver("the markup is taken unwashed");
    }
    try {
        // The service is looked up at every call, and without a hub or a filter the washed markup
        // is returned as it is.
        if (CDOMFilterService* filter = framework_ ? framework_->DOMFilter() : nullptr) filter->FilterSourceHtml(html);
    } catch (const std::exception&) {
        platform::com::passOver("the markup is taken unfiltered");
    }
    return html;
}

std::string CDhtmlSel::Text() {
    return Trapped(std::string(), [&]() -> std::string {
        auto doc = Document();
        if (!doc || Type(*doc) != "Text") return {};
        auto range = doc->selection().createRange();
        return range ? range->text() : std::string();
    });
}

bool CDhtmlSel::IsSelectedElement(dom::Element& element) {
    auto doc = Document();
    if (!doc) return false;
    if (Type(*doc) == "Control") return true;
    auto range = doc->selection().createRange();
    if (!range) platform::com::raise(91);
    // The element's extent is set on a copy, because moveToElementText moves the range it is
    // called on and the selection's own points are still needed for the comparison.
    auto around = range->duplicate();
    around->moveToElementText(element);
    return RangeOverlapsStrictly(*range, *around);
}

std::shared_ptr<dom::TextRange> CDhtmlSel::SelectionRange() {
    return Trapped(std::shared_ptr<dom::TextRange>(), [&]() -> std::shared_ptr<dom::TextRange> {
        auto doc = Document();
        if (!doc) return nullptr;
        const std::string type = Type(*doc);
        return type == "None" || type == "Text" ? doc->selection().createRange() : nullptr;
    });
}

std::shared_ptr<dom::TextRange> CDhtmlSel::BodyRange() {
    return Trapped(std::shared_ptr<dom::TextRange>(), [&]() -> std::shared_ptr<dom::TextRange> {
        auto doc = Document();
        if (!doc || !doc->body()) return nullptr;
        // A fresh range is moved over the body, so the user's selection stays where it is.
        auto range = std::make_shared<dom::TextRange>(doc, doc->createLiveRange());
        range->moveToElementText(*doc->body());
        return range;
    });
}

bool CDhtmlSel::ContainsElement(dom::Element& element) {
    return Trapped(false, [&] {
        auto doc = Document();
        if (!doc) return false;
        const std::string type = Type(*doc);
        if (type == "Text") {
            auto range = doc->selection().createRange();
            if (!range) return false;
            auto inner = range->duplicate();
            inner->moveToElementText(element);
            return RangeContains(*range, *inner);
        }
        // Objects are compared by identity: only the common parent itself matches, not an element
        // inside it or around it. A caret falls through to false.
        if (type == "Control") return doc->selection().createControlRange()->commonParentElement().get() == &element;
        return false;
    });
}

bool CDhtmlSel::RangeContains(const dom::TextRange& outer, const dom::TextRange& inner) {
    if (outer.inRange(inner)) return true;
    // Equal ends count as contained, so a selection that covers exactly the element's text holds
    // it.
    const long starts = outer.compareEndPoints("StartToStart", inner);
    const long ends = outer.compareEndPoints("EndToEnd", inner);
    return starts <= 0 && ends >= 0;
}

bool CDhtmlSel::RangeOverlapsStrictly(const dom::TextRange& range, const dom::TextRange& other) {
    if (range.inRange(other)) return true;
    // Beyond full containment, one end of range must lie truly between the ends of other; equal
    // points give 0 and fail. Against 5-9, a range 7-12 passes by its start, while 2-5 only
    // touches and fails, although RangeOverlaps accepts it. A caret at 5 fails as well.
    const long startToEnd = range.compareEndPoints("StartToEnd", other);
    const long startToStart = range.compareEndPoints("StartToStart", other);
    if (startToEnd == -1 && startToStart == 1) return true;
    const long endToEnd = range.compareEndPoints("EndToEnd", other);
    const long endToStart = range.compareEndPoints("EndToStart", other);
    return endToEnd == -1 && endToStart == 1;
}

bool CDhtmlSel::RangeOverlaps(const dom::TextRange& range, const dom::TextRange& other) {
    return PointsOverlap(range.range(), other.range());
}

bool CDhtmlSel::SelectionOverlaps(const dom::TextRange& range) {
    auto doc = Document();
    if (!doc) platform::com::raise(91);
    // Object selections are turned away before range() is read, but only after the unbound case
    // has raised.
    if (doc->selection().kind() == dom::SelectionType::Control) return false;
    // The selection's points compared where they stand: asked for every word the spell walk passes.
    return PointsOverlap(doc->selection().range(), range.range());
}

void CDhtmlSel::ShowInViews() {
    try {
        // The selection has already moved when this runs, so a listener's failure is passed over
        // and does not undo or fail the caller's move.
        if (component_) component_->StateChanged.raise();
    } catch (const std::exception&) {
        platform::com::passOver("the views show the state at their next change");
    }
}

}  // namespace scrivane
