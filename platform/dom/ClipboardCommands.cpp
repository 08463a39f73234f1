// ClipboardCommands.cpp - Cut, Copy and Paste through the clipboard.
#include "platform/com/Ascii.h"
#include "platform/dom/Clipboard.h"
#include "platform/dom/CommandSteps.h"
#include "platform/dom/Document.h"
#include "platform/dom/ElementInfo.h"
#include "platform/dom/HtmlWriter.h"
#include "platform/dom/InlineFormat.h"
#include "platform/dom/Placeholders.h"
#include "platform/dom/RangeEdit.h"
#include "platform/dom/Selection.h"
#include "platform/dom/TextRange.h"

namespace platform::dom {
namespace com = platform::com;

Clipboard& Clipboard::instance() {
    static Clipboard clipboard;
    return clipboard;
}

namespace {

bool hasSelection(Document& d, Range& r) {
    return !r.collapsed() || (&r == &d.selection().range() && d.selection().kind() == SelectionType::Control);
}

// The selection as it shows: an end at the very start of a block the selection only reaches (a
// line selected with Home and Shift+Down ends in the next block) ends before that block, so that
// a copy carries no empty copy of it.
void endBeforeUntouchedBlock(Range& r) {
    while (!r.collapsed() && r.end.offset == 0) {
        // The end stands at the start of this node: up to the block it starts, through nodes that
        // begin their parents.
        Element* block = nullptr;
        for (Node* c = r.end.node.get(); c; c = c->parentNode()) {
            if (c->isElement() && info::isBlock(static_cast<Element*>(c)->localName())) {
                block = static_cast<Element*>(c);
                break;
            }
            if (c->previousSibling()) return;
        }
        if (!block || block->is("body") || block->contains(r.start.node.get()) || !block->parentNode()) return;
        r.end = pointBefore(*block);
    }
}

bool copy(Document& d, Range& r) {
    if (&r == &d.selection().range() && d.selection().kind() == SelectionType::Control) {
        std::string html;
        for (auto& e : d.selection().controls()) html += e->outerHTML();
        Clipboard::instance().set(html, {});
        Clipboard::instance().copied.raise();
        return true;
    }
    if (r.collapsed()) return false;
    auto live = d.createLiveRange();
    *live = r;
    endBeforeUntouchedBlock(*live);
    TextRange range(d.self(), live);
    // A copy holds what the selection shows: inside one block (a cell, a heading, a paragraph)
    // its inline content only, so that a paste puts in no second block, cell or row. A list
    // item's text goes with its item, as the engine copies it.
    Element* block = lineBlockOf(live->start.node.get());
    const bool oneBlock = block && block == lineBlockOf(live->end.node.get()) && !block->is("li");
    Clipboard::instance().set(oneBlock ? range.htmlTextWithin(block) : range.htmlText(), range.text());
    Clipboard::instance().copied.raise();
    return true;
}

// What a paste puts in: the desktop's clipboard may hold a whole document (a word processor's, a
// browser's), of which the part between its fragment markers goes in, else its body's content.
std::string pastedFragment(const std::string& html) {
    const std::string lower = com::asciiLowerCopy(html);
    const std::size_t start = lower.find("<!--startfragment-->"), end = lower.find("<!--endfragment-->");
    if (start != std::string::npos && end != std::string::npos && end > start)
        return html.substr(start + 20, end - start - 20);
    std::size_t body = lower.find("<body");
    while (body != std::string::npos && body + 5 < lower.size() && std::isalnum(static_cast<unsigned char>(lower[body + 5])))
        body = lower.find("<body", body + 5);
    if (body == std::string::npos) return html;
    const std::size_t open = lower.find('>', body);
    if (open == std::string::npos) return html;
    const std::size_t close = lower.find("</body", open);
    return html.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

// Typing after a paste goes on in the format its last text has, as after typing that text: the
// caret goes into the inline elements that end right before it.
void intoFormatBefore(Range& r) {
    if (!r.collapsed() || !r.start.node) return;
    BoundaryPoint p = r.start;
    while (p.node->isElement() && p.offset > 0 && p.offset <= p.node->childNodes().size()) {
        Node& before = *p.node->childNodes()[p.offset - 1];
        if (before.isText()) {
            p = {before.self(), before.nodeLength()};
            break;
        }
        if (!before.isElement()) break;
        const auto& e = static_cast<const Element&>(before);
        if (isAtom(e) || isHidden(e) || info::isBlock(e.localName()) || isNamed(e, {"td", "th", "tr", "table", "a"})) break;
        p = {before.self(), before.childNodes().size()};
    }
    if (p.node != r.start.node) r.start = r.end = p;
}

// After a pasted table the caret goes on at the end of its last cell, as the engine puts it: the
// place after the table is bare text of the body (or of a cell or a quotation), where typing
// would make no block.
void intoTableBefore(Range& r) {
    if (!r.collapsed() || !r.start.node || !r.start.node->isElement()) return;
    const auto& children = r.start.node->childNodes();
    const std::size_t at = r.start.offset;
    if (at == 0 || at > children.size() || !children[at - 1]->isElement()) return;
    Element& table = static_cast<Element&>(*children[at - 1]);
    if (!table.is("table")) return;
    Element* cell = nullptr;
    for (Node* n = &table; n; n = n->nextInTree(&table))
        if (n->isElement() && isNamed(static_cast<Element&>(*n), {"td", "th"})) cell = static_cast<Element*>(n);
    if (cell) r.start = r.end = {cell->self(), cell->childNodes().size()};
}

}  // namespace

void putTransferred(Document& d, Range& r, const std::string& html, const std::string& text) {
    auto live = d.createLiveRange();
    *live = r;
    TextRange range(d.self(), live);
    if (!html.empty()) range.pasteHTML(pastedFragment(html));
    else range.pasteText(text);
    r = *live;
    if (!html.empty()) intoTableBefore(r);
    if (!html.empty() || !text.empty()) intoFormatBefore(r);
}

void registerClipboardCommands(CommandTable& table) {
    table["copy"].enabled = hasSelection;
    table["copy"].run = [](Document& d, Range& r, const com::Variant&) { return copy(d, r); };
    table["cut"].enabled = hasSelection;
    table["cut"].run = [](Document& d, Range& r, const com::Variant&) {
        if (!copy(d, r)) return false;
        if (&r == &d.selection().range()) {
            d.selection().clear();
            // A block whose whole text went keeps its line, as after Delete.
            Range& caret = d.selection().range();
            if (caret.start.node)
                if (Element* block = lineBlockOf(caret.start.node.get())) keepLineShown(*block);
        }
        return true;
    };
    table["paste"].enabled = [](Document&, Range&) { return !Clipboard::instance().empty(); };
    table["paste"].run = [](Document& d, Range& r, const com::Variant&) {
        const Clipboard& c = Clipboard::instance();
        if (&r == &d.selection().range() && d.selection().kind() == SelectionType::Control) d.selection().clear();
        // A format switched off at the caret is off for what is pasted there, as for what is
        // typed: the paste goes in at a place split out of the format's elements.
        auto& off = d.selection().pendingOff();
        std::shared_ptr<Text> mark;
        if (&r == &d.selection().range() && r.collapsed() && r.start.node && !off.empty()) {
            mark = d.createTextNode("");
            insertNodesAt(r.start, {mark});
            for (const auto& names : off) takeOutOf(*mark, names);
            r.start = r.end = {mark, 0};
            off.clear();
        }
        putTransferred(d, r, c.html(), c.text());
        if (mark && mark->parentNode() && mark->length() == 0 && r.start.node != mark && r.end.node != mark) mark->remove();
        return true;
    };
}

}  // namespace platform::dom
