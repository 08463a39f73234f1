// Selection.h - the document's selection: a caret, a text selection or selected controls.
//
// type() answers "None" for a caret, "Text" for selected text and "Control" for selected
// elements (an image, a table) as the old browser did. createRange gives a TextRange for None and
// Text and nothing for Control; createControlRange gives the selected elements. The caret also
// carries the inline formats switched on at it (bold at a caret applies to what is typed next).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/com/EventSource.h"
#include "platform/com/Variant.h"
#include "platform/dom/Element.h"
#include "platform/dom/Range.h"

namespace platform::dom {

class Document;
class TextRange;

enum class SelectionType { None, Text, Control };

class ControlRange {
public:
    ControlRange(std::shared_ptr<Document> document, std::vector<ElementPtr> elements)
        : document_(std::move(document)), elements_(std::move(elements)) {}
    long length() const { return static_cast<long>(elements_.size()); }
    // Raises ComError 9 outside 0 .. length-1.
    ElementPtr item(long index) const;
    void add(ElementPtr element);
    // The nearest element that holds every selected element (the element itself for one).
    ElementPtr commonParentElement() const;
    void select();
    bool execCommand(std::string_view name, bool showUI = false, const platform::com::Variant& value = {});
    const std::vector<ElementPtr>& elements() const { return elements_; }

private:
    std::shared_ptr<Document> document_;
    std::vector<ElementPtr> elements_;
};

class Selection {
public:
    explicit Selection(Document& document);

    SelectionType kind() const;
    std::string type() const;
    std::shared_ptr<TextRange> createRange();
    std::shared_ptr<ControlRange> createControlRange();
    // Type "None": the caret at the start of the selection.
    void empty();
    // Deletes the selected content (or the selected elements). What is typed at the caret then
    // takes the inline formats of the first character deleted.
    void clear();

    // The live range of a caret or text selection.
    Range& range() { return *range_; }
    void setRange(const BoundaryPoint& start, const BoundaryPoint& end);
    void selectControls(std::vector<ElementPtr> elements);
    const std::vector<ElementPtr>& controls() const { return controls_; }
    // Caret at the start of the body.
    void reset();

    // Inline formats waiting at the caret ("strong", "em", "u", ...), cleared when the caret
    // moves: switched on for what is typed next, and switched off for it (the names that count as
    // each format switched off, as a format's `counts`), so that bold can be turned off inside
    // bold text.
    std::vector<std::string>& pendingFormats() { return pending_; }
    std::vector<std::vector<std::string>>& pendingOff() { return pendingOff_; }
    // Font settings waiting at the caret, cleared with the formats: what is typed next stands in
    // a FONT with these attributes (or, with `style`, these properties of its style).
    struct FontSetting {
        std::string name;
        std::string value;
        bool style = false;
    };
    std::vector<FontSetting>& pendingFont() { return pendingFont_; }
    // Inserts typed text at the selection (replacing selected text), applying pending formats:
    // the text typed stands outside the elements of the formats switched off (split around it)
    // and inside new elements of those switched on and of the font settings. Typed into a block that holds only the
    // placeholder that keeps its empty line shown, the text takes the placeholder's place.
    void typeText(std::string_view text);

    // Raised after the selection was set (setRange, selectControls, empty, reset), so that a view
    // shows a selection code made without changing the document. The moves the tree's changes
    // make come with the document's `changed` instead.
    platform::com::EventSource<> set;

private:
    // `kept`: a link whose whole text the selection began at and typing replaces, which stays.
    void deleteSelected(const Node* kept = nullptr);
    void clearPending() {
        pending_.clear();
        pendingOff_.clear();
        pendingFont_.clear();
    }

    Document& document_;
    std::shared_ptr<Range> range_;
    std::vector<ElementPtr> controls_;
    std::vector<std::string> pending_;
    std::vector<std::vector<std::string>> pendingOff_;
    std::vector<FontSetting> pendingFont_;
    // Where the last typed text ended.
    struct {
        std::weak_ptr<Node> node;
        std::size_t offset = 0;
    } lastTyped_;
};

}  // namespace platform::dom
