// Element.cpp - attributes and markup access of an element.
#include "platform/dom/Element.h"

#include <algorithm>

#include "platform/com/ComError.h"
#include "platform/dom/CharacterData.h"
#include "platform/dom/Document.h"
#include "platform/dom/DomText.h"
#include "platform/dom/ElementInfo.h"
#include "platform/dom/HtmlReader.h"
#include "platform/dom/HtmlWriter.h"
#include "platform/dom/InnerText.h"

namespace platform::dom {
namespace com = platform::com;
namespace {

// Reports an attribute change to the document once it is made; an element whose ownerDocument() is
// null changes without any report.
void notify(Element& e) {
    if (auto d = e.ownerDocument()) d->attributeChanged(e);
}

// Before the change: an undo keeps what the attributes were.
void notifyChanging(Element& e) {
    if (auto d = e.ownerDocument()) d->attributeChanging(e);
}

}  // namespace

// The initializers build on each other: local_ is made from name_, and info_ from local_. They run
// in the order the fields are declared in the class, so those three declarations must keep their
// order.
Element::Element(std::weak_ptr<Document> document, std::string name)
    : Node(NodeType::Element, std::move(document)), name_(std::move(name)), local_(lower(name_)),
      info_(info::lookup(local_)) {}

// Takes lowerName and what as given, without checking them against name. attrIndex_ starts empty
// even for a long attribute list; findAttr fills it at the first lookup that needs it.
Element::Element(std::weak_ptr<Document> document, std::string name, std::string lowerName, info::NameInfo what,
                 AttrList attributes)
    : Node(NodeType::Element, std::move(document)), name_(std::move(name)), local_(std::move(lowerName)), info_(what),
      attrs_(std::move(attributes)) {}

std::string Element::tagName() const {
    if (!isKnown()) return name_;
    return std::string(info::upperName(info_.id));
}

std::string Element::typeName() const { return std::string(info::typeName(local_)); }

// Below kFewNames attributes a plain walk finds the name; from there on the lookup goes through
// attrIndex_, which is built on first use. The index works with places and reads the names back
// from attrs_ through nameAt, so it holds only while no attribute changes its place.
std::size_t Element::findAttr(std::string_view name) const {
    if (attrs_.size() < platform::com::kFewNames) {
        for (std::size_t i = 0; i < attrs_.size(); ++i)
            if (info::sameName(attrs_[i].name, name)) return i;
        return npos;
    }
    auto nameAt = [this](std::size_t i) -> std::string_view { return attrs_[i].name; };
    if (attrIndex_.empty()) attrIndex_.insertAll(attrs_.size(), nameAt, [](std::size_t) {});  // the first wins
    const std::size_t at = attrIndex_.find(name, nameAt);
    return at == platform::com::NameIndex::npos ? npos : at;
}

void Element::addAttr(AttrView attr) {
    // An empty index stays empty here: findAttr builds it only when it is empty, so one holding
    // just the new name would hide the earlier attributes. The insert comes before push_back
    // because attrs_.size() is then the place the attribute will get: with 12 attributes present,
    // the new one gets place 12.
    if (!attrIndex_.empty())
        attrIndex_.insert(attr.name, attrs_.size(), [this](std::size_t i) -> std::string_view { return attrs_[i].name; });
    attrs_.push_back(attr);
}

std::optional<std::string> Element::getAttribute(std::string_view name) const {
    const std::size_t at = findAttr(name);
    if (at == npos) return std::nullopt;
    return std::string(attrs_[at].value);
}

void Element::setAttribute(std::string_view name, std::string_view value) {
    if (name.empty()) refuse();
    notifyChanging(*this);
    const std::size_t at = findAttr(name);
    if (at != npos) {
        const AttrQuoting quoting = attrs_[at].quoting;
        // A Bare attribute now has a value, so its quoting becomes Set; any other quoting stays as
        // it was.
        attrs_.setValue(at, value, quoting == AttrQuoting::Bare ? AttrQuoting::Set : quoting);
    } else {
        addAttr(AttrView(name, value, AttrQuoting::Set));
    }
    notify(*this);
}

void Element::setAttribute(AttrView attr) {
    // An empty name is ignored here, while the overload taking name and value refuses it.
    if (attr.name.empty()) return;
    notifyChanging(*this);
    const std::size_t at = findAttr(attr.name);
    if (at != npos) attrs_.set(at, attr);
    else addAttr(attr);
    notify(*this);
}

void Element::setBooleanAttribute(std::string_view name, bool present) {
    if (!present) {
        // removeAttribute does its own notifying, so the notifications below belong to the present
        // case only.
        removeAttribute(name);
        return;
    }
    notifyChanging(*this);
    const std::size_t at = findAttr(name);
    if (at != npos) attrs_.setValue(at, {}, AttrQuoting::Bare);
    else addAttr(AttrView(name, {}, AttrQuoting::Bare));
    notify(*this);
}

bool Element::removeAttribute(std::string_view name) {
    // Walks the list instead of calling findAttr, which could build an index that is cleared a few
    // lines further on. A missing name returns false before the document hears of any change.
    std::size_t at = 0;
    while (at < attrs_.size() && !info::sameName(attrs_[at].name, name)) ++at;
    if (at == attrs_.size()) return false;
    notifyChanging(*this);
    attrs_.erase(at);
    // Erasing moves the later places down: with five attributes, removing place 1 turns places 2
    // to 4 into 1 to 3. The next lookup that needs the index builds it afresh.
    attrIndex_.clear();
    notify(*this);
    return true;
}

void Element::setAttributes(AttrList attributes) {
    notifyChanging(*this);
    attrs_ = std::move(attributes);
    attrIndex_.clear();
    notify(*this);
}

std::vector<ElementPtr> Element::children() const {
    std::vector<ElementPtr> out;
    for (const auto& c : childNodes())
        if (c->isElement()) out.push_back(std::static_pointer_cast<Element>(c));
    return out;
}

std::vector<ElementPtr> Element::all() const { return getElementsByTagName("*"); }

std::vector<ElementPtr> Element::getElementsByTagName(std::string_view name) const {
    std::vector<ElementPtr> out;
    bool any = name == "*";
    // The walk starts at the first child and is bounded by this element, so the element itself is
    // not among the results, even for "*".
    for (Node* n = firstChild(); n; n = n->nextInTree(this))
        if (n->isElement()) {
            auto* e = static_cast<Element*>(n);
            if (any || info::sameName(e->local_, name))
                out.push_back(std::static_pointer_cast<Element>(e->shared_from_this()));
        }
    return out;
}

std::string Element::innerHTML() const { return HtmlWriter::innerHTML(*this); }
std::string Element::outerHTML() const { return HtmlWriter::outerHTML(*this); }
std::string Element::innerText() const { return innerTextOf(*this); }

void Element::setInnerHTML(std::string_view html) {
    if (isVoid()) refuse();
    auto document = ownerDocument();
    if (!document) refuse();
    // The markup is read before anything is removed, so if reading throws, the old content is
    // still in place.
    auto nodes = HtmlReader::readFragment(*document, local_, html);
    Document::Batch batch(*document);
    while (Node* c = lastChild()) removeChild(c);
    for (auto& n : nodes) appendChild(n);
}

void Element::setOuterHTML(std::string_view html) {
    Node* parent = parentNode();
    auto document = ownerDocument();
    if (!parent || !document || parent->nodeType() == NodeType::Document) refuse();
    // The markup is read in the context of the parent, since its nodes become the parent's
    // children; a parent that is not an element counts as "body".
    std::string context = parent->isElement() ? static_cast<Element*>(parent)->local_ : "body";
    auto nodes = HtmlReader::readFragment(*document, context, html);
    Document::Batch batch(*document);
    // The parent may hold the last reference to this element; keep holds it alive until the
    // function returns. The element goes last because it marks the place for the inserts: with
    // siblings A and B around it and new nodes x and y, the parent holds A x y this B, then A x y
    // B.
    NodePtr keep = shared_from_this();
    for (auto& n : nodes) parent->insertBefore(n, this);
    parent->removeChild(this);
}

namespace {
// Text with CR LF, CR or LF line breaks as Text nodes and BR elements.
std::vector<NodePtr> textNodes(Document& document, std::string_view text) {
    std::vector<NodePtr> out;
    std::size_t i = 0;
    std::string run;
    auto flush = [&] {
        // An empty run makes no Text node, so two breaks in a row give two adjacent BR elements.
        // The clear() after it is needed because a moved-from string has no specified content.
        if (!run.empty()) out.push_back(document.createTextNode(std::move(run)));
        run.clear();
    };
    while (i < text.size()) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            flush();
            out.push_back(document.createElement("br"));
            // CR LF counts as one break: "a\r\nb" steps from index 1 to 3 and gives a, BR, b. LF
            // followed by CR gives two BR elements.
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        } else {
            run.push_back(c);
            ++i;
        }
    }
    // The text after the last break has no break of its own to flush it.
    flush();
    return out;
}
}  // namespace

void Element::setInnerText(std::string_view text) {
    if (isVoid()) refuse();
    auto document = ownerDocument();
    if (!document) refuse();
    // The text is not parsed as markup: "<b>" ends up as three characters in a Text node.
    auto nodes = textNodes(*document, HtmlReader::cleanInput(text));
    Document::Batch batch(*document);
    while (Node* c = lastChild()) removeChild(c);
    for (auto& n : nodes) appendChild(n);
}

void Element::setOuterText(std::string_view text) {
    Node* parent = parentNode();
    auto document = ownerDocument();
    if (!parent || !document) refuse();
    // Empty text yields no nodes, so the element is then simply removed.
    auto nodes = textNodes(*document, HtmlReader::cleanInput(text));
    Document::Batch batch(*document);
    NodePtr keep = shared_from_this();
    for (auto& n : nodes) parent->insertBefore(n, this);
    parent->removeChild(this);
}

void Element::insertNodes(std::string_view where, std::vector<NodePtr> nodes) {
    auto document = ownerDocument();
    if (!document) refuse();
    Document::Batch batch(*document);
    if (info::sameName(where, "BeforeBegin") || info::sameName(where, "AfterEnd")) {
        Node* parent = parentNode();
        if (!parent || parent->nodeType() == NodeType::Document) refuse();
        // The reference node is fixed before the loop, which keeps the nodes in order. A null
        // reference, as for AfterEnd on a last child, appends at the end.
        Node* ref = info::sameName(where, "BeforeBegin") ? this : nextSibling();
        for (auto& n : nodes) parent->insertBefore(n, ref);
    } else if (info::sameName(where, "AfterBegin") || info::sameName(where, "BeforeEnd")) {
        if (isVoid()) refuse();
        // firstChild() is taken once: inserting x and y before an old first child c gives x y c,
        // whereas asking again for each node would give y x c.
        Node* ref = info::sameName(where, "AfterBegin") ? firstChild() : nullptr;
        for (auto& n : nodes) insertBefore(n, ref);
    } else {
        refuse();
    }
}

void Element::insertAdjacentHTML(std::string_view where, std::string_view html) {
    auto document = ownerDocument();
    if (!document) refuse();
    bool outside = info::sameName(where, "BeforeBegin") || info::sameName(where, "AfterEnd");
    std::string context = local_;
    // Outside the element the nodes become its siblings, so the parent's name is the context: rows
    // put after a TR are read as content of its TBODY, not of the TR. Without a parent element
    // "body" serves for reading, and insertNodes then decides whether the place is allowed.
    if (outside) context = parentElement() ? parentElement()->local_ : "body";
    insertNodes(where, HtmlReader::readFragment(*document, context, html));
}

void Element::insertAdjacentText(std::string_view where, std::string_view text) {
    auto document = ownerDocument();
    if (!document) refuse();
    std::vector<NodePtr> nodes;
    // Line breaks make no BR elements here, unlike in setInnerText. Empty text adds no node, yet
    // insertNodes still runs and refuses a bad position.
    if (!text.empty()) nodes.push_back(document->createTextNode(HtmlReader::cleanInput(text)));
    insertNodes(where, std::move(nodes));
}

NodePtr Element::cloneSelf() const {
    // Copies the element alone, without its children. The constructor works out the lower-case
    // name and the name's info again from the written name, and attrs_ is assigned directly, so
    // the document gets no attribute notifications for the copy.
    auto copy = std::make_shared<Element>(ownerDocument(), name_);
    copy->attrs_ = attrs_;
    copy->selfClosing_ = selfClosing_;
    copy->implied_ = implied_;
    return copy;
}

}  // namespace platform::dom
