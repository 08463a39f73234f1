// TextRange.h - the browser's text range over the document: a live range with the members the
// editor uses (text and HTML of the range, pasting, moving by characters and words, finding text,
// comparing end points, running commands on it).
//
// Made by Selection::createRange, Document::bodyRange and duplicate. It stays valid while the
// document changes (its Range is live). Units of move/moveStart/moveEnd/expand: "character",
// "word", "sentence" (treated as word), "textedit" (the whole body); an unknown unit raises
// ComError 5.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Variant.h"
#include "platform/dom/Element.h"
#include "platform/dom/Range.h"

namespace platform::dom {

class Document;

class TextRange {
public:
    TextRange(std::shared_ptr<Document> document, std::shared_ptr<Range> range);

    Range& range() { return *range_; }
    const Range& range() const { return *range_; }
    Document& document() const { return *document_; }

    // The element that holds the whole range (the body when nothing smaller does).
    ElementPtr parentElement() const;
    // The range's markup. A range that covers all of an element's content includes that element
    // (a selected bold word gives "<B>word</B>"), as the old browser gave it.
    std::string htmlText() const;
    // The same, widened over no element but those inside `limit`.
    std::string htmlTextWithin(const Node* limit) const;
    std::string text() const;
    // Replaces the range's content by the text; the range collapses after it.
    void setText(std::string_view text);
    // The same as a paste of plain text puts it in: its runs of spaces and its tabs show as
    // where they were copied (spelt as typed spaces are, a tab in an element that keeps it).
    void pasteText(std::string_view text);
    void pasteHTML(std::string_view html);
    // Puts the nodes in as pasteHTML puts in those it reads: for a caller that has them made.
    void pasteNodes(const std::vector<NodePtr>& nodes);
    void moveToElementText(Element& element);
    void collapse(bool toStart = true);
    // Makes this range the document's selection.
    void select();
    // flags: 2 whole word, 4 match case. Searches from the start within the range, or, when the
    // range is collapsed, to the end of the body (count > 0) or back to its start (count < 0).
    bool findText(std::string_view text, long count = 0, long flags = 0);
    std::shared_ptr<TextRange> duplicate() const;
    long move(std::string_view unit, long count = 1);
    long moveStart(std::string_view unit, long count = 1);
    long moveEnd(std::string_view unit, long count = 1);
    bool expand(std::string_view unit);
    // how: "StartToStart", "StartToEnd", "EndToStart", "EndToEnd" (this range's point first).
    long compareEndPoints(std::string_view how, const TextRange& other) const;
    void setEndPoint(std::string_view how, const TextRange& other);
    bool isEqual(const TextRange& other) const;
    // The other range lies within this one, ends included.
    bool inRange(const TextRange& other) const;
    // Asks the document's views to bring the range into sight (Document::scrollRequested).
    void scrollIntoView(bool alignToTop = true);

    bool execCommand(std::string_view name, bool showUI = false, const platform::com::Variant& value = {});
    bool queryCommandEnabled(std::string_view name);
    bool queryCommandState(std::string_view name);
    platform::com::Variant queryCommandValue(std::string_view name);

private:
    long moveEdge(bool startEdge, std::string_view unit, long count);
    void putText(std::string_view text, bool shown);
    // Down from the range's start (within the range when it is not collapsed), or up from it.
    bool findAlong(const std::string& want, bool matchCase, bool wholeWord, bool down);
    std::shared_ptr<Document> document_;
    std::shared_ptr<Range> range_;
};

}  // namespace platform::dom
