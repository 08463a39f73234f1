// StylesheetSelection.cpp - the apply-style helper's reading of the selection.
#include "editor/cleaning/Stylesheet.h"

#include <exception>

#include "editor/control/DhtmlEdit.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"
#include "platform/dom/TextRange.h"

namespace scrivane {

namespace {

// Answers questions about the editor's current selection: the element it sits in, its HTML, its
// text, its range, and whether a given element lies in it. Each reader asks SelectionOf afresh, so
// no selection is kept between calls, and then looks at the kind, because a control selection is
// read through its controls and the others through a text range. Without an editor or a document
// the answers are null, empty text or false.
platform::dom::Selection* SelectionOf(CDhtmlEdit* editor) {
    try {
        auto doc = editor ? editor->dom() : nullptr;
        return doc ? &doc->selection() : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace

platform::dom::ElementPtr CStylesheet::SelElement() {
    try {
        auto* sel = SelectionOf(editor_);
        if (!sel) return nullptr;
        if (sel->kind() == platform::dom::SelectionType::Control)
            return sel->createControlRange()->commonParentElement();
        auto range = sel->createRange();
        return range ? range->parentElement() : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::string CStylesheet::SelRawHTML() {
    try {
        auto* sel = SelectionOf(editor_);
        if (!sel) return {};
        if (sel->kind() == platform::dom::SelectionType::Control) {
            // The outer HTML includes the parent's own tag, while a text selection below gives
            // just the HTML of its range.
            auto parent = sel->createControlRange()->commonParentElement();
            return parent ? parent->outerHTML() : std::string();
        }
        auto range = sel->createRange();
        return range ? range->htmlText() : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

std::string CStylesheet::SelText() {
    try {
        auto* sel = SelectionOf(editor_);
        // Only a Text selection has text to give; SelRange is wider and refuses just the Control
        // kind.
        if (!sel || sel->kind() != platform::dom::SelectionType::Text) return {};
        auto range = sel->createRange();
        return range ? range->text() : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

std::shared_ptr<platform::dom::TextRange> CStylesheet::SelRange() {
    try {
        auto* sel = SelectionOf(editor_);
        if (!sel || sel->kind() == platform::dom::SelectionType::Control) return nullptr;
        return sel->createRange();
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool CStylesheet::SelIsSelectedElement(platform::dom::Element& element) {
    auto* sel = SelectionOf(editor_);
    if (sel && sel->kind() == platform::dom::SelectionType::Control) return true;
    return SelContainsElement(element);
}

bool CStylesheet::SelContainsElement(platform::dom::Element& element) {
    try {
        auto* sel = SelectionOf(editor_);
        if (!sel) return false;
        if (sel->kind() == platform::dom::SelectionType::Control) {
            // Controls are compared by address, so an element nested inside a selected control
            // does not match.
            for (const auto& control : sel->controls())
                if (control.get() == &element) return true;
            return false;
        }
        if (sel->kind() != platform::dom::SelectionType::Text) return false;
        auto range = sel->createRange();
        // moveToElementText moves the range it is called on, so a copy is moved and the
        // selection's range stays in place for the comparison.
        auto inner = range->duplicate();
        inner->moveToElementText(element);
        return range->inRange(*inner);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace scrivane
