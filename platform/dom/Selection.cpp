// Selection.cpp - caret, text and control selections.
#include "platform/dom/Selection.h"

#include <algorithm>

#include "platform/dom/EdgeSpaces.h"

#include "platform/com/ComError.h"
#include "platform/dom/Document.h"
#include "platform/dom/DocumentCommands.h"
#include "platform/dom/EdgeSpaces.h"
#include "platform/dom/ElementInfo.h"
#include "platform/dom/InlineFormat.h"
#include "platform/dom/Islands.h"
#include "platform/dom/LinkEdges.h"
#include "platform/dom/Placeholders.h"
#include "platform/dom/RangeEdit.h"
#include "platform/dom/TextRange.h"

namespace platform::dom {
namespace com = platform::com;

ElementPtr ControlRange::item(long index) const {
    if (index < 0 || index >= length()) com::raise(com::err::SubscriptOutOfRange);
    return elements_[static_cast<std::size_t>(index)];
}

void ControlRange::add(ElementPtr element) {
    if (element) elements_.push_back(std::move(element));
}

ElementPtr ControlRange::commonParentElement() const {
    if (elements_.empty()) return nullptr;
    if (elements_.size() == 1) return elements_.front();
    for (Node* n = elements_.front()->parentNode(); n; n = n->parentNode()) {
        bool all = true;
        for (auto& e : elements_)
            if (!n->contains(e.get())) all = false;
        if (all && n->isElement()) return std::static_pointer_cast<Element>(n->shared_from_this());
    }
    return nullptr;
}

void ControlRange::select() { document_->selection().selectControls(elements_); }

bool ControlRange::execCommand(std::string_view name, bool showUI, const com::Variant& value) {
    select();
    return document_->execCommand(name, showUI, value);
}

Selection::Selection(Document& document) : document_(document), range_(document.createLiveRange()) {}

SelectionType Selection::kind() const {
    if (!controls_.empty()) return SelectionType::Control;
    return range_->collapsed() ? SelectionType::None : SelectionType::Text;
}

std::string Selection::type() const {
    switch (kind()) {
    case SelectionType::Control: return "Control";
    case SelectionType::Text: return "Text";
    default: return "None";
    }
}

std::shared_ptr<TextRange> Selection::createRange() {
    if (kind() == SelectionType::Control) return nullptr;
    auto r = document_.createLiveRange();
    *r = *range_;
    return std::make_shared<TextRange>(document_.self(), r);
}

std::shared_ptr<ControlRange> Selection::createControlRange() {
    if (kind() != SelectionType::Control) return nullptr;
    // Drop elements that have left the document since they were selected.
    std::vector<ElementPtr> live;
    for (auto& e : controls_)
        if (document_.contains(e.get())) live.push_back(e);
    return std::make_shared<ControlRange>(document_.self(), live);
}

void Selection::empty() {
    if (!controls_.empty()) {
        range_->selectNode(*controls_.front());
        controls_.clear();
    }
    range_->collapse(true);
    clearPending();
    set.raise();
}

void Selection::clear() {
    Document::Batch batch(document_);
    if (!controls_.empty()) {
        auto gone = controls_;
        controls_.clear();
        range_->selectNode(*gone.front());
        range_->collapse(true);
        for (auto& e : gone) e->remove();
        return;
    }
    deleteSelected();
}

void Selection::deleteSelected(const Node* kept) {
    if (range_->collapsed()) return;
    Text* first = firstSelectedText(*range_);
    std::vector<const InlineFormat*> formats;
    if (first)
        for (const auto& f : inlineFormats())
            if (inFormat(first, f.format)) formats.push_back(&f.format);
    NodePtr end = range_->end.node;
    deleteContents(*range_);
    // The format elements the deletion emptied go, at both its ends; the caret keeps the
    // formats of the first character deleted for what is typed next, as the engine does.
    pruneEmptied(*end, kept);
    if (range_->start.node) pruneEmptied(*range_->start.node, kept);
    if (!first || !range_->start.node) return;
    clearPending();
    for (const auto& f : inlineFormats()) {
        const bool wanted = std::find(formats.begin(), formats.end(), &f.format) != formats.end();
        const bool there = inFormat(range_->start.node.get(), f.format);
        if (wanted && !there) pending_.push_back(f.format.write);
        if (!wanted && there) pendingOff_.push_back(f.format.counts);
    }
}

void Selection::setRange(const BoundaryPoint& start, const BoundaryPoint& end) {
    controls_.clear();
    BoundaryPoint before = range_->start;
    range_->set(start, end);
    keepIslandsWhole(*range_);
    // Formats waiting at a caret wait as long as the caret stays where it was.
    if (!(range_->start == before) || !range_->collapsed()) clearPending();
    set.raise();
}

void Selection::selectControls(std::vector<ElementPtr> elements) {
    controls_ = std::move(elements);
    clearPending();
    if (!controls_.empty() && controls_.front()->parentNode()) range_->selectNode(*controls_.front());
    set.raise();
}

void Selection::reset() {
    controls_.clear();
    clearPending();
    if (Element* body = document_.body()) range_->start = range_->end = {body->shared_from_this(), 0};
    else range_->start = range_->end = {document_.shared_from_this(), 0};
    set.raise();
}

namespace {

bool isBlockChild(const Node* n) {
    return n && n->isElement() && info::isBlock(static_cast<const Element*>(n)->localName()) &&
           !static_cast<const Element*>(n)->is("table") && !static_cast<const Element*>(n)->is("hr");
}

// A caret between two blocks of the body (or of a cell): what is typed there goes into the block
// after it, at its start, or into the block before it, at its end, rather than into the body
// between them.
void intoBlock(Range& r) {
    Node* at = r.start.node.get();
    if (!at || at->isText() || !at->isElement()) return;
    const auto& children = at->childNodes();
    const std::size_t i = r.start.offset;
    Node* after = i < children.size() ? children[i].get() : nullptr;
    Node* before = i > 0 && i <= children.size() ? children[i - 1].get() : nullptr;
    if ((after && !isBlockChild(after)) || (before && !isBlockChild(before)) || (!after && !before)) return;
    for (Node* block = after ? after : before; isBlockChild(block);) {
        Node* inner = after ? block->firstChild() : block->lastChild();
        if (!isBlockChild(inner)) {
            if (inner && inner->isText()) r.start = {inner->self(), after ? 0 : inner->nodeLength()};
            else r.start = {block->self(), after ? 0 : block->childNodes().size()};
            r.end = r.start;
            return;
        }
        block = inner;
    }
}

}  // namespace

void Selection::typeText(std::string_view text) {
    Document::Batch batch(document_);
    if (!controls_.empty()) clear();
    keepIslandsWhole(*range_);
    // Typed over a selection that begins at a link's first place and ends inside it, the text
    // takes the place of the link's text: the link stays, as the engine keeps it. A selection that
    // takes the whole link and more deletes the link with the rest.
    Element* link = !text.empty() && !range_->collapsed() ? linkStartingAt(range_->start) : nullptr;
    if (link && !link->contains(range_->end.node.get())) link = nullptr;
    // So does a selection of letters inside one link, its last ones too.
    if (!link && !text.empty() && !range_->collapsed())
        if (Element* around = ancestorNamed(range_->start.node.get(), {"a"});
            around && around->hasAttribute("href") && around->contains(range_->end.node.get()))
            link = around;
    NodePtr keepLink = link ? link->self() : nullptr;
    deleteSelected(link);
    if (text.empty()) return;
    const bool intoLink = link && link->parentNode() && range_->collapsed() && link->contains(range_->start.node.get());
    if (range_->collapsed() && !intoLink) {
        intoBlock(*range_);
        range_->start = range_->end = besideLinkEdge(range_->start);
    }
    // Where the last typing ended, what it typed is no placeholder to take (a space typed in an
    // empty line is a lone no-break space, as the one that holds an empty line open).
    const auto last = lastTyped_.node.lock();
    if (!(last && range_->collapsed() && range_->start.node == last && range_->start.offset == lastTyped_.offset))
        takePlaceholder(*range_);
    // A space typed after spaces the page does not show (a line's hidden trailing space) is the
    // first space shown there: they count for nothing and go.
    if (range_->collapsed() && range_->start.node->isText() && (text.front() == ' ' || text.rfind("\xC2\xA0", 0) == 0)) {
        auto& at = static_cast<Text&>(*range_->start.node);
        std::size_t from = range_->start.offset;
        while (from > 0 && at.data()[from - 1] == ' ' && !spaceShows(at, from - 1)) --from;
        if (from < range_->start.offset) {
            at.deleteData(from, range_->start.offset - from);
            range_->start = range_->end = {at.self(), from};
        }
    }
    // Typing into a text node extends it rather than making a new one.
    if (pending_.empty() && pendingOff_.empty() && pendingFont_.empty() && range_->start.node->isText()) {
        auto& node = static_cast<Text&>(*range_->start.node);
        const std::size_t from = range_->start.offset;
        node.insertData(from, text);
        // The live range stays before the inserted text; move the caret past it.
        std::size_t caret = from + text.size();
        spellTypedSpaces(node, from, caret);
        if (caret == node.length()) spellSpacesAfterTyped(node, from);
        range_->start = range_->end = {node.self(), caret};
        lastTyped_ = {node.self(), caret};
        return;
    }
    auto node = document_.createTextNode(std::string(text));
    insertNodesAt(range_->start, {node});
    // The formats switched off leave it; those switched on wrap it, innermost last switched on.
    for (const auto& names : pendingOff_) takeOutOf(*node, names);
    auto wrap = [&](const ElementPtr& wrapper) {
        node->parentNode()->insertBefore(wrapper, node.get());
        wrapper->appendChild(node);
    };
    ElementPtr outermost;
    for (const auto& name : pending_) wrap(outermost = document_.createElement(name));
    if (!pendingFont_.empty()) {
        auto font = document_.createElement("font");
        for (const auto& setting : pendingFont_) {
            if (setting.style) font->style().setProperty(setting.name, setting.value);
            else font->setAttribute(setting.name, setting.value);
        }
        wrap(font);
    }
    // Typed beside an element of a format switched on, the text joins it: no two bold elements
    // stand side by side.
    if (outermost && pendingFont_.empty()) joinTouching(*outermost);
    // The spaces that ended the line before the text, spelt to show there, are between words now.
    Node* typed = node.get();
    const Element* line = lineBlockOf(node.get());
    while (typed->parentNode() && typed->parentNode() != line && !typed->previousSibling()) typed = typed->parentNode();
    if (Node* before = typed->previousSibling(); before && before->isText() && before != node.get()) {
        std::size_t end = before->nodeLength();
        if (end > 0) spellSpacesAround(static_cast<Text&>(*before), end);
    }
    if (node->parentNode()) {
        std::size_t caret = node->length();
        spellTypedSpaces(*node, 0, caret);
        spellSpacesAfterTyped(*node, 0);
        range_->start = range_->end = {node, caret};
        lastTyped_ = {node, caret};
    }
    clearPending();
}

}  // namespace platform::dom
