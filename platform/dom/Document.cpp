// Document.cpp - the document node, lookups and live-range bookkeeping.
#include "platform/dom/Document.h"

#include <algorithm>

#include "platform/dom/ChangeRecord.h"
#include "platform/dom/ElementInfo.h"
#include "platform/dom/HtmlReader.h"
#include "platform/dom/HtmlWriter.h"
#include "platform/dom/MutationLog.h"
#include "platform/dom/Selection.h"
#include "platform/dom/StyleSheet.h"

namespace platform::dom {
namespace {

bool sameNoCase(std::string_view a, std::string_view b) { return info::sameName(a, b); }

}  // namespace

Document::Document() : Node(NodeType::Document, {}) {}
// Defined here rather than in the header because the unique_ptr member needs the complete
// Selection type to destroy it, and the header only declares that class.
Document::~Document() = default;

// Built in two steps: the shared_ptr must own the document before anything asks for self(), and
// the selection must exist before the reader fills the tree. The selection is reset last, once
// there is a tree to point into.
std::shared_ptr<Document> Document::create() {
    // Plain new, because make_shared cannot reach the protected constructor.
    std::shared_ptr<Document> d(new Document());
    d->selection_ = std::make_unique<Selection>(*d);
    HtmlReader::readDocument(*d, "");
    d->selection_->reset();
    return d;
}

// Of the document's own state only the base address goes over. The copy gets a selection of its
// own and starts without live ranges, logs, records or sheets, which belong to the tree they were
// made for.
NodePtr Document::cloneSelf() const {
    std::shared_ptr<Document> d(new Document());
    d->selection_ = std::make_unique<Selection>(*d);
    d->baseURL_ = baseURL_;
    return d;
}

Element* Document::documentElement() const {
    for (const auto& c : childNodes())
        if (c->isElement()) return static_cast<Element*>(c.get());
    return nullptr;
}

Element* Document::head() const {
    if (Element* html = documentElement())
        for (const auto& c : html->childNodes())
            if (c->isElement() && static_cast<Element*>(c.get())->is("head")) return static_cast<Element*>(c.get());
    return nullptr;
}

// Looks only among the direct children of the root element and takes the first BODY or FRAMESET
// there, so callers must be ready for null when neither is present.
Element* Document::body() const {
    if (Element* html = documentElement())
        for (const auto& c : html->childNodes())
            if (c->isElement()) {
                auto* e = static_cast<Element*>(c.get());
                if (e->is("body") || e->is("frameset")) return e;
            }
    return nullptr;
}

// The loop returns in its first pass: the first TITLE under the head counts, and any later ones
// are ignored.
std::string Document::title() const {
    if (Element* h = head())
        for (auto& t : h->getElementsByTagName("title")) return t->textContent();
    return {};
}

const std::weak_ptr<Document>& Document::nodeOwner() {
    // A weak_ptr that was never set counts as expired too, so this one test covers the first call.
    // It needs a shared_ptr to own the document already, so it cannot be used from the
    // constructor.
    if (nodeOwner_.expired()) nodeOwner_ = self();
    return nodeOwner_;
}

ElementPtr Document::createElement(std::string_view tagName) {
    return std::make_shared<Element>(nodeOwner(), std::string(tagName));
}

std::shared_ptr<Text> Document::createTextNode(std::string data) {
    return std::make_shared<Text>(nodeOwner(), std::move(data));
}

std::shared_ptr<Comment> Document::createComment(std::string data) {
    return std::make_shared<Comment>(nodeOwner(), std::move(data));
}

std::string Document::documentHTML() const { return HtmlWriter::documentHTML(*this); }

void Document::setDocumentHTML(std::string_view html) {
    // The batch is declared first so that it ends last: listeners hear of the new document once,
    // after the selection and the window's place have been reset below.
    Batch batch(*this);
    HtmlReader::readDocument(*this, html);
    // The reader also marks elements it has placed (an empty unknown one, one beyond the nesting
    // limit), which is no change of its own.
    ++changeCount_;
    selection_->reset();
    // A new document is shown from its top.
    windowTopLeft_.reset();
}

// The stored point is used only while its node is still in this document; otherwise the answer
// falls back to the start of the body, or of the document itself when there is no body.
BoundaryPoint Document::windowTopLeft() const {
    if (windowTopLeft_ && windowTopLeft_->start.node && holds(*windowTopLeft_->start.node)) return windowTopLeft_->start;
    Node* root = body();
    return {(root ? *root : const_cast<Document&>(*this)).shared_from_this(), 0};
}

void Document::setWindowTopLeft(const BoundaryPoint& point) {
    if (!windowTopLeft_) windowTopLeft_ = createLiveRange();
    // A point at a node's start is kept as the place before the node, up to the body's child that
    // holds it: what is put in at that place or taken out around it (a mark around the first word,
    // the marks taken out for a read) then leaves the same text after it, as the window shows it.
    BoundaryPoint at = point;
    const Node* root = body();
    // For example, offset 0 in a text that begins a paragraph, itself the body's second child,
    // becomes (paragraph, 0) and then (body, 1), where the nonzero offset ends the climb. The
    // climb also ends at the body itself and never goes up to the document node.
    while (at.node && at.offset == 0 && at.node.get() != root && at.node->parentNode() && at.node->parentNode() != this)
        at = {at.node->parentNode()->shared_from_this(), at.node->indexInParent()};
    windowTopLeft_->start = windowTopLeft_->end = at;
}

std::vector<ElementPtr> Document::all() const { return getElementsByTagName("*"); }

// The result is a snapshot in document order that shares ownership of its elements, so a caller
// may change the tree while going through it.
std::vector<ElementPtr> Document::getElementsByTagName(std::string_view name) const {
    std::vector<ElementPtr> out;
    bool any = name == "*";
    for (Node* n = firstChild(); n; n = n->nextInTree(this))
        if (n->isElement()) {
            auto* e = static_cast<Element*>(n);
            if (any || sameNoCase(e->localName(), name))
                out.push_back(std::static_pointer_cast<Element>(e->shared_from_this()));
        }
    return out;
}

// The first match in document order wins, and case matters here, unlike in allNamed.
ElementPtr Document::getElementById(std::string_view id) const {
    for (auto& e : all())
        if (e->id() == id) return e;
    return nullptr;
}

std::vector<ElementPtr> Document::allNamed(std::string_view name) const {
    std::vector<ElementPtr> out;
    for (auto& e : all())
        if (sameNoCase(e->id(), name) || sameNoCase(e->attribute("name"), name)) out.push_back(e);
    return out;
}

std::vector<ElementPtr> Document::anchors() const {
    std::vector<ElementPtr> out;
    for (auto& e : getElementsByTagName("a"))
        if (e->hasAttribute("name")) out.push_back(e);
    return out;
}

Selection& Document::selection() { return *selection_; }

std::vector<std::shared_ptr<StyleSheet>> Document::styleSheets() {
    std::vector<std::shared_ptr<StyleSheet>> out, kept;
    // The tree is walked in place: a page of many elements has few sheets, and each push of the
    // editing view that may have touched them asks for them again.
    for (Node* n = firstChild(); n; n = n->nextInTree(this)) {
        if (!n->isElement()) continue;
        auto* el = static_cast<Element*>(n);
        bool sheet = el->is("style") || (el->is("link") && sameNoCase(el->attribute("rel"), "stylesheet"));
        if (!sheet) continue;
        auto e = std::static_pointer_cast<Element>(el->shared_from_this());
        std::shared_ptr<StyleSheet> found;
        // Sheets are matched by the identity of their element, which is what gives callers the
        // same object on each call while the element stays in the tree.
        for (auto& s : sheets_)
            if (s->owningElement() == e) found = s;
        if (!found) found = std::make_shared<StyleSheet>(e);
        out.push_back(found);
    }
    sheets_ = out;  // sheets of removed elements are forgotten
    return out;
}

// With two sheets present, index 1 puts the new one between them, while -1 or 2 puts it at the end
// of the head. Without a head it becomes the first child of the root element.
std::shared_ptr<StyleSheet> Document::createStyleSheet(const std::string& href, long index) {
    ElementPtr e = createElement(href.empty() ? "style" : "link");
    if (!href.empty()) {
        e->setAttribute("rel", "stylesheet");
        e->setAttribute("href", href);
    }
    // Taken before the new element goes in, so that the index counts only the sheets that were
    // there already.
    auto sheets = styleSheets();
    if (index >= 0 && static_cast<std::size_t>(index) < sheets.size()) {
        Element* before = sheets[static_cast<std::size_t>(index)]->owningElement().get();
        before->parentNode()->insertBefore(e, before);
    } else if (Element* h = head()) {
        h->appendChild(e);
    } else if (Element* html = documentElement()) {
        html->insertBefore(e, html->firstChild());
    }
    auto sheet = std::make_shared<StyleSheet>(e);
    // Registered at once, so that the next styleSheets() finds this object for the element instead
    // of making a second one.
    sheets_.push_back(sheet);
    return sheet;
}

// The caller owns the range. Once the last owner lets go, its entry here expires and is dropped by
// the next pass over the ranges.
std::shared_ptr<Range> Document::createLiveRange() {
    auto r = std::make_shared<Range>();
    ranges_.push_back(r);
    return r;
}

std::shared_ptr<MutationLog> Document::createMutationLog() {
    auto log = std::make_shared<MutationLog>(self());
    logs_.push_back(log);
    return log;
}

std::shared_ptr<ChangeRecord> Document::createChangeRecord() {
    auto record = std::make_shared<ChangeRecord>();
    records_.push_back(record);
    return record;
}

namespace {

// Calls f on each one still alive, and lets go of the others.
template <typename T, typename F>
void forEachLive(std::vector<std::weak_ptr<T>>& held, F&& f) {
    // Every change of the tree passes here: the ones alive stay where they are, uncopied.
    std::size_t live = 0;
    // Compacts in place while calling: with a dead entry between two live ones, the third moves
    // into slot 1 and the list shrinks to two. The locked pointer keeps the object alive during
    // the call. f must not start another pass over the same list, since that would shrink it under
    // this loop.
    for (std::size_t i = 0; i < held.size(); ++i) {
        if (auto p = held[i].lock()) {
            f(*p);
            if (live != i) held[live] = std::move(held[i]);
            ++live;
        }
    }
    held.resize(live);
}

}  // namespace

// A node of a tree outside the document (a clone, a fragment, an element not put in yet): its
// changes change nothing of the document.
bool Document::holds(const Node& node) const {
    const Node* n = &node;
    while (n->parentNode()) n = n->parentNode();
    return n == this;
}

template <typename F>
void Document::forEachLog(F&& f) {
    forEachLive(logs_, f);
}

template <typename F>
void Document::forEachRecord(F&& f) {
    forEachLive(records_, f);
}

template <typename F>
void Document::forEachRange(F&& f) {
    forEachLive(ranges_, f);
}

// A point exactly at the index stays in front of the new node; only later ones move. After an
// insertion at 1, offset 3 becomes 4 and offset 1 stays. Ranges are put right before `changed` is
// raised, so listeners see valid points.
void Document::nodeInserted(Node& parent, std::size_t index) {
    forEachRange([&](Range& r) {
        for (BoundaryPoint* p : {&r.start, &r.end})
            if (p->node.get() == &parent && p->offset > index) ++p->offset;
    });
    forEachLog([&](MutationLog& log) { log.inserted(parent, index); });
    forEachRecord([&](ChangeRecord& record) { record.inserted(parent, index); });
    // Ranges, logs and records are served for detached trees as well; only the change count and
    // the event are kept for nodes in the document.
    if (holds(parent)) notifyChanged();
}

void Document::nodeRemoving(Node& parent, std::size_t index, Node& child, bool moving) {
    forEachLog([&](MutationLog& log) { log.removing(parent, index, child); });
    forEachRecord([&](ChangeRecord& record) { record.removing(parent, index, child); });
    forEachRange([&](Range& r) {
        for (BoundaryPoint* p : {&r.start, &r.end}) {
            if (!p->node) continue;
            if (child.contains(p->node.get())) {
                // A point inside the removed subtree falls back to the place the child had in its
                // parent. When the child is only being moved, the point stays inside and travels
                // with it.
                if (!moving) *p = {parent.shared_from_this(), index};
            }
            else if (p->node.get() == &parent && p->offset > index) --p->offset;
        }
    });
    if (holds(parent)) notifyChanged();
}

// Each entry keeps its range alive and remembers the offset as it was at this call, so later
// adjustments do not alter it. A collapsed range in the node gives two entries, one for each end.
std::vector<Document::HeldPoint> Document::pointsIn(const Node& node) {
    std::vector<HeldPoint> points;
    for (const auto& held : ranges_) {
        auto r = held.lock();
        if (!r) continue;
        for (bool end : {false, true}) {
            const BoundaryPoint& p = end ? r->end : r->start;
            if (p.node.get() == &node) points.push_back({r, end, p.offset});
        }
    }
    return points;
}

void Document::textReplacing(CharacterData& node, std::size_t offset, std::size_t count, std::string_view text) {
    forEachLog([&](MutationLog& log) { log.textReplacing(node, offset, count, text); });
    forEachRecord([&](ChangeRecord& record) { record.textReplacing(node, offset, count, text); });
}

// Replacing 3 characters at offset 2 by 1 takes a point at 7 to 5. Points at 3 to 5, within the
// removed text or at its end, go to 2, in front of the new text. A point at 2 stays, so typing at
// a point leaves it before what was typed.
void Document::textReplaced(CharacterData& node, std::size_t offset, std::size_t removed, std::size_t inserted) {
    forEachRange([&](Range& r) {
        for (BoundaryPoint* p : {&r.start, &r.end}) {
            if (p->node.get() != &node) continue;
            if (p->offset > offset + removed) p->offset = p->offset - removed + inserted;
            else if (p->offset > offset) p->offset = offset;
        }
    });
    if (holds(node)) notifyChanged();
}

// Splitting at 3 sends a point at 5 to offset 2 of the new node, while a point at 3 stays at the
// end of the first. No change is announced from here.
void Document::textSplit(Text& node, std::size_t offset, Text& next) {
    forEachRange([&](Range& r) {
        for (BoundaryPoint* p : {&r.start, &r.end})
            if (p->node.get() == &node && p->offset > offset) *p = {next.shared_from_this(), p->offset - offset};
    });
}

// Records are told before the change, while the old attributes can still be read; logs are told
// afterwards, in attributeChanged.
void Document::attributeChanging(Element& element) {
    forEachRecord([&](ChangeRecord& record) { record.attributesChanging(element); });
}

void Document::attributeChanged(Element& element) {
    forEachLog([&](MutationLog& log) { log.attributesChanged(element); });
    if (holds(element)) notifyChanged();
}

// There is no element to look up here, so the change is announced without asking whether the
// document holds it.
void Document::attributeChanged() {
    forEachLog([](MutationLog& log) { log.rulesChanged(); });
    notifyChanged();
}

void Document::notifyChanged() {
    // Counted even inside a batch, so markup kept for an earlier count is known to be stale before
    // the event is raised.
    ++changeCount_;
    if (batchDepth_ > 0) {
        pendingChange_ = true;
        return;
    }
    changed.raise();
}

Document::Batch::~Batch() {
    // Batches nest: going from depth 2 to 1 raises nothing, and only the outermost one raises the
    // event, once, if something changed. The flag is cleared first, so a listener that runs a
    // batch of its own starts with none pending.
    if (--document_.batchDepth_ == 0 && document_.pendingChange_) {
        document_.pendingChange_ = false;
        document_.changed.raise();
    }
}

}  // namespace platform::dom
