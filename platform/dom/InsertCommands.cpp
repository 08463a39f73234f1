// InsertCommands.cpp - CreateLink, Unlink, CreateBookmark, UnBookmark, InsertImage and
// InsertHorizontalRule.
#include "platform/dom/CommandSteps.h"
#include "platform/dom/Document.h"
#include "platform/dom/InlineFormat.h"
#include "platform/dom/RangeEdit.h"
#include "platform/dom/Selection.h"

namespace platform::dom {
namespace com = platform::com;
namespace {

std::string text(const com::Variant& v) { return v.isString() ? v.asString() : std::string(); }

// A start between children steps to the child after it, so a range that begins just before a link
// finds that link. The search ends at the body, and an element of the right name without the
// attribute is passed over.
Element* enclosing(Range& r, const char* name, const char* attribute) {
    Node* n = r.start.node.get();
    if (!n->isText() && r.start.offset < n->childNodes().size()) n = n->childNodes()[r.start.offset].get();
    for (; n; n = n->parentNode())
        if (n->isElement()) {
            auto* e = static_cast<Element*>(n);
            if (e->is("body")) return nullptr;
            if (e->is(name) && e->hasAttribute(attribute)) return e;
        }
    return nullptr;
}

// A control selection applies only to the selection's own Range object; a separate range is
// handled as text even while a control is selected.
bool controlSelected(Document& d, Range& r) {
    return &r == &d.selection().range() && d.selection().kind() == SelectionType::Control;
}

// Inserts an element at the range (replacing what it covers) and answers it.
ElementPtr insertElement(Document& d, Range& r, const char* name) {
    if (controlSelected(d, r)) d.selection().clear();
    else deleteContents(r);
    auto e = d.createElement(name);
    // The range ends up collapsed just after the new element, so what is inserted next follows it.
    BoundaryPoint after = insertNodesAt(r.start, {e});
    r.start = r.end = after;
    return e;
}

}  // namespace

void registerInsertCommands(CommandTable& table) {
    table["createlink"].run = [](Document& d, Range& r, const com::Variant& v) {
        std::string url = text(v);
        // Refused before anything is touched, so an empty address leaves the document and range as
        // they were.
        if (url.empty()) return false;
        if (controlSelected(d, r)) {
            for (auto& e : d.selection().controls()) {
                // Only the direct parent is checked: a control already in a link gets the new
                // address there instead of a second link around it.
                if (Element* a = e->parentElement(); a && a->is("a")) {
                    a->setAttribute("href", url);
                    continue;
                }
                auto a = d.createElement("a");
                a->setAttribute("href", url);
                e->parentNode()->insertBefore(a, e.get());
                a->appendChild(e);
            }
            return true;
        }
        if (r.collapsed()) {
            // At a caret the address itself becomes the link's text.
            auto a = d.createElement("a");
            a->setAttribute("href", url);
            a->appendChild(d.createTextNode(url));
            BoundaryPoint after = insertNodesAt(r.start, {a});
            // The range covers the new link, so the address put in as its text is left selected.
            r.start = {a, 0};
            r.end = after;
            return true;
        }
        // Old links have to go first, because applyInline skips any text already inside an A and
        // would leave it its old address. Since the href prevents joining, each text gets its own
        // link: "one <b>two</b>" ends with two.
        removeInline(d, r, {"a"});
        applyInline(d, r, InlineFormat{"a", {"a"}, {{"href", url}}});
        return true;
    };
    table["unlink"].enabled = [](Document& d, Range& r) {
        if (controlSelected(d, r)) {
            for (auto& e : d.selection().controls())
                if (e->parentElement() && e->parentElement()->is("a")) return true;
            return false;
        }
        // Any non-collapsed range enables the command, whether or not it holds a link.
        return enclosing(r, "a", "href") != nullptr || !r.collapsed();
    };
    table["unlink"].run = [](Document& d, Range& r, const com::Variant&) {
        if (controlSelected(d, r)) {
            for (auto& e : d.selection().controls())
                if (Element* a = e->parentElement(); a && a->is("a")) unwrap(*a);
            return true;
        }
        if (r.collapsed()) {
            // Asking for href keeps a caret inside a plain bookmark from unwrapping it.
            Element* a = enclosing(r, "a", "href");
            if (!a) return false;
            unwrap(*a);
            return true;
        }
        removeInline(d, r, {"a"});
        return true;
    };
    table["createbookmark"].run = [](Document& d, Range& r, const com::Variant& v) {
        std::string name = text(v);
        if (name.empty()) return false;
        if (r.collapsed()) {
            auto a = d.createElement("a");
            a->setAttribute("name", name);
            BoundaryPoint after = insertNodesAt(r.start, {a});
            r.start = r.end = after;
            return true;
        }
        // With `counts` empty, no text is taken as already formatted, so text inside a link gets
        // the named anchor within that link.
        applyInline(d, r, InlineFormat{"a", {}, {{"name", name}}});
        return true;
    };
    table["unbookmark"].run = [](Document&, Range& r, const com::Variant&) {
        Element* a = enclosing(r, "a", "name");
        if (!a) return false;
        // An anchor that is also a link loses only its name; any other is unwrapped and its
        // content stays.
        if (a->hasAttribute("href")) a->removeAttribute("name");
        else unwrap(*a);
        return true;
    };
    table["insertimage"].run = [](Document& d, Range& r, const com::Variant& v) {
        std::string src = text(v);
        if (src.empty()) return false;
        auto img = insertElement(d, r, "img");
        img->setAttribute("src", src);
        // The image is selected as a control only when the command ran on the selection; for
        // another range the selection is left as it is.
        if (&r == &d.selection().range()) d.selection().selectControls({img});
        return true;
    };
    table["inserthorizontalrule"].run = [](Document& d, Range& r, const com::Variant&) {
        insertElement(d, r, "hr");
        return true;
    };
}

}  // namespace platform::dom
