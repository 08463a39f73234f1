// Node.cpp - navigation, reading and editing of nodes over libxml2's tree.
#include "platform/xml/Node.h"

#include <libxml/xmlsave.h>

#include "platform/com/ComError.h"
#include "platform/xml/Document.h"
#include "platform/xml/XmlInternal.h"

namespace platform::xml {

using detail::fromXml;
using detail::NodeAccess;
using detail::toXml;
using platform::com::ComError;

namespace {

xmlNodePtr rawNode(const Node& n) { return NodeAccess::raw(n); }

// The name as written in markup, "p:a". A default namespace has no prefix, so its elements answer
// the bare name.
std::string qualifiedName(const xmlChar* name, xmlNsPtr ns) {
    std::string n = fromXml(name);
    if (ns && ns->prefix) return fromXml(ns->prefix) + ":" + n;
    return n;
}

bool canHaveChildren(xmlNodePtr n) {
    return n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE || n->type == XML_DOCUMENT_FRAG_NODE;
}

// Being noreturn, it lets callers use it as a guard and rely on the tested condition in the lines
// after it.
[[noreturn]] void hierarchy(const std::string& what) { throw ComError(err::Hierarchy, "platform.xml", what); }

// Links `child` (already unlinked) under `parent` before `ref` (or last), without the merging of
// adjacent text nodes that libxml2's own insertion functions do.
void link(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr ref) {
    child->parent = parent;
    // Appending: a parent without children has a null `last`, and then `children` must point at
    // the new node too.
    if (!ref) {
        child->next = nullptr;
        child->prev = parent->last;
        if (parent->last)
            parent->last->next = child;
        else
            parent->children = child;
        parent->last = child;
    } else {
        // parent->last needs no change here, since `ref` still follows the new node.
        child->next = ref;
        child->prev = ref->prev;
        if (ref->prev)
            ref->prev->next = child;
        else
            parent->children = child;
        ref->prev = child;
    }
}

// Replaces all children by one text node. The old children are handed to the tree with
// keepDetached rather than freed, because handles may still refer to them.
void setChildrenText(const detail::TreeRef& tree, xmlNodePtr n, std::string_view text) {
    xmlNodePtr c = n->children;
    while (c) {
        // Read before unlinking, because xmlUnlinkNode clears the node's sibling pointers.
        xmlNodePtr next = c->next;
        xmlUnlinkNode(c);
        tree->keepDetached(c);
        c = next;
    }
    // An empty text leaves the node with no children at all instead of an empty text node.
    if (!text.empty()) {
        // The length is passed because a string_view need not end in a zero byte.
        xmlNodePtr t = xmlNewDocTextLen(tree->doc, reinterpret_cast<const xmlChar*>(text.data()), static_cast<int>(text.size()));
        if (t) link(n, t, nullptr);
    }
}

// Sets an attribute's value as literal text (never parsed for entity references).
void setAttrValue(const detail::TreeRef& tree, xmlAttrPtr attr, std::string_view value) {
    std::string v(value);
    // On an element, xmlSetNsProp finds the attribute by name and namespace and changes its value
    // in place, so the node and the handles to it stay.
    if (attr->parent) {
        xmlSetNsProp(attr->parent, attr->ns, attr->name, toXml(v));
        return;
    }
    // An attribute taken off its element has no parent for xmlSetNsProp to work on, so its value
    // node is rebuilt by hand. The old value can be freed because firstChild never hands out an
    // attribute's children.
    if (attr->children) xmlFreeNodeList(attr->children);
    attr->children = attr->last = nullptr;
    xmlNodePtr t = xmlNewDocText(tree->doc, toXml(v));
    if (t) {
        t->parent = reinterpret_cast<xmlNodePtr>(attr);
        attr->children = attr->last = t;
    }
}

// Compares the name as written, prefix included, not the namespace URI: "p:a" does not find "q:a"
// even where both prefixes mean the same namespace. Null and nodes other than elements answer
// null, so callers need not test first.
xmlAttrPtr findAttr(xmlNodePtr el, std::string_view name) {
    if (!el || el->type != XML_ELEMENT_NODE) return nullptr;
    for (xmlAttrPtr a = el->properties; a; a = a->next)
        if (qualifiedName(a->name, a->ns) == name) return a;
    return nullptr;
}

// "xmlns" -> "" (the default namespace), "xmlns:p" -> "p"; nothing for other names.
std::optional<std::string> declaredPrefix(std::string_view name) {
    if (name == "xmlns") return std::string();
    // "xmlns:" with nothing after it is not a declaration; the size test sends it on as an
    // ordinary name.
    if (name.size() > 6 && name.substr(0, 6) == "xmlns:") return std::string(name.substr(6));
    return std::nullopt;
}

xmlNsPtr findNsDef(xmlNodePtr el, const std::string& prefix) {
    // Looks only at the declarations on this very element; xmlSearchNs is the one that climbs to
    // the ancestors.
    for (xmlNsPtr ns = el->nsDef; ns; ns = ns->next) {
        std::string p = fromXml(ns->prefix);
        if (p == prefix) return ns;
    }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// NodeAccess

Node detail::NodeAccess::make(const TreeRef& tree, xmlNodePtr node) {
    Node n;
    // A null node yields an empty handle without the tree, so a "no node" does not keep a document
    // alive.
    if (node) {
        n.tree_ = tree;
        n.node_ = node;
    }
    return n;
}

Element detail::NodeAccess::makeElement(const TreeRef& tree, xmlNodePtr node) {
    Element e;
    // The type test is what makes toElement answer "no node" for other kinds; Element's methods
    // rely on it when they read `properties` and `nsDef`.
    if (node && node->type == XML_ELEMENT_NODE) {
        e.tree_ = tree;
        e.node_ = node;
    }
    return e;
}

Attribute detail::NodeAccess::makeAttribute(const TreeRef& tree, xmlNodePtr node) {
    Attribute a;
    if (node && node->type == XML_ATTRIBUTE_NODE) {
        a.tree_ = tree;
        a.node_ = node;
    }
    return a;
}

NodeList detail::NodeAccess::liveChildren(const Node& parent) {
    NodeList list;
    // Only the parent is stored, and NodeList's methods tell a live list from a selection by
    // testing it. The children of a "no node" therefore act as an empty selection.
    list.parent_ = parent;
    return list;
}

NodeList detail::NodeAccess::selection(std::vector<Node> nodes) {
    NodeList list;
    list.items_ = std::move(nodes);
    return list;
}

// ---------------------------------------------------------------------------------------------
// Node: reading

NodeType Node::type() const {
    xmlNodePtr n = rawNode(*this);
    if (!n) return NodeType::None;
    // libxml2 has more kinds than the DOM, such as the declarations inside a DTD; those answer
    // None.
    switch (n->type) {
    case XML_ELEMENT_NODE: return NodeType::Element;
    case XML_ATTRIBUTE_NODE: return NodeType::Attribute;
    case XML_TEXT_NODE: return NodeType::Text;
    case XML_CDATA_SECTION_NODE: return NodeType::CData;
    case XML_ENTITY_REF_NODE: return NodeType::EntityReference;
    case XML_ENTITY_NODE: return NodeType::Entity;
    case XML_PI_NODE: return NodeType::ProcessingInstruction;
    case XML_COMMENT_NODE: return NodeType::Comment;
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return NodeType::Document;
    case XML_DOCUMENT_TYPE_NODE:
    case XML_DTD_NODE: return NodeType::DocumentType;
    case XML_DOCUMENT_FRAG_NODE: return NodeType::DocumentFragment;
    case XML_NOTATION_NODE: return NodeType::Notation;
    default: return NodeType::None;
    }
}

std::string Node::nodeName() const {
    xmlNodePtr n = rawNode(*this);
    if (!n) return {};
    switch (n->type) {
    case XML_ELEMENT_NODE: return qualifiedName(n->name, n->ns);
    // An attribute node is really an xmlAttr, so its namespace is read through that type.
    case XML_ATTRIBUTE_NODE: return qualifiedName(n->name, reinterpret_cast<xmlAttrPtr>(n)->ns);
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return "#document";
    case XML_DOCUMENT_FRAG_NODE: return "#document-fragment";
    // For a processing instruction this is its target.
    default: return fromXml(n->name);
    }
}

std::string Node::localName() const {
    xmlNodePtr n = rawNode(*this);
    if (!n) return {};
    // Other kinds have no prefix to drop, so they answer the same as nodeName, "#text" for
    // instance.
    if (n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) return fromXml(n->name);
    return nodeName();
}

std::string Node::prefix() const {
    xmlNodePtr n = rawNode(*this);
    if (!n) return {};
    if (n->type == XML_ELEMENT_NODE && n->ns) return fromXml(n->ns->prefix);
    if (n->type == XML_ATTRIBUTE_NODE && reinterpret_cast<xmlAttrPtr>(n)->ns)
        return fromXml(reinterpret_cast<xmlAttrPtr>(n)->ns->prefix);
    return {};
}

std::string Node::namespaceUri() const {
    xmlNodePtr n = rawNode(*this);
    if (!n) return {};
    if (n->type == XML_ELEMENT_NODE && n->ns) return fromXml(n->ns->href);
    if (n->type == XML_ATTRIBUTE_NODE && reinterpret_cast<xmlAttrPtr>(n)->ns)
        return fromXml(reinterpret_cast<xmlAttrPtr>(n)->ns->href);
    return {};
}

std::string Node::text() const {
    xmlNodePtr n = rawNode(*this);
    if (!n) return {};
    // xmlNodeGetContent allocates a new string that the caller owns, hence the copy and the
    // xmlFree. It may also answer null.
    xmlChar* c = xmlNodeGetContent(n);
    std::string s = fromXml(c);
    if (c) xmlFree(c);
    return s;
}

std::string Node::nodeValue() const {
    xmlNodePtr n = rawNode(*this);
    if (!n) return {};
    switch (n->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
    case XML_ATTRIBUTE_NODE: return text();
    default: return {};
    }
}

void Node::setText(std::string_view value) {
    xmlNodePtr n = rawNode(*this);
    if (!n) return;
    switch (n->type) {
    case XML_ELEMENT_NODE:
    case XML_DOCUMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE:
        // The document shares this case only to be refused; elements and fragments go on to have
        // their children replaced.
        if (n->type == XML_DOCUMENT_NODE) hierarchy("A document cannot hold text.");
        setChildrenText(tree_, n, value);
        break;
    case XML_ATTRIBUTE_NODE: setAttrValue(tree_, reinterpret_cast<xmlAttrPtr>(n), value); break;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: {
        std::string v(value);
        // For these kinds libxml2 stores the content literally, without reading entity references,
        // and the node itself stays, so handles keep pointing at it.
        xmlNodeSetContent(n, toXml(v));
        break;
    }
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// Node: navigation

namespace {
bool navigable(xmlNodePtr n) {
    // Attributes, entity references (whose children belong to the entity) and the DTD's
    // declarations are not walked into.
    return n && n->type != XML_ATTRIBUTE_NODE && n->type != XML_ENTITY_REF_NODE && n->type != XML_DTD_NODE &&
           n->type != XML_ENTITY_DECL;
}
}  // namespace

Node Node::parentNode() const {
    xmlNodePtr n = rawNode(*this);
    // libxml2 keeps an attribute's element in `parent`, but in the DOM an attribute has no parent;
    // ownerElement reads that same field.
    if (!n || n->type == XML_ATTRIBUTE_NODE) return {};
    return NodeAccess::make(tree_, n->parent);
}

Node Node::firstChild() const {
    xmlNodePtr n = rawNode(*this);
    return navigable(n) ? NodeAccess::make(tree_, n->children) : Node();
}

Node Node::lastChild() const {
    xmlNodePtr n = rawNode(*this);
    return navigable(n) ? NodeAccess::make(tree_, n->last) : Node();
}

Node Node::nextSibling() const {
    xmlNodePtr n = rawNode(*this);
    // An attribute's `next` is the element's next attribute, which the DOM does not count as a
    // sibling.
    if (!n || n->type == XML_ATTRIBUTE_NODE || n->type == XML_DOCUMENT_NODE) return {};
    return NodeAccess::make(tree_, n->next);
}

Node Node::previousSibling() const {
    xmlNodePtr n = rawNode(*this);
    if (!n || n->type == XML_ATTRIBUTE_NODE || n->type == XML_DOCUMENT_NODE) return {};
    return NodeAccess::make(tree_, n->prev);
}

// Goes through firstChild, so kinds that are not walked into answer false even where libxml2 holds
// children for them.
bool Node::hasChildNodes() const { return static_cast<bool>(firstChild()); }

NodeList Node::childNodes() const { return NodeAccess::liveChildren(*this); }

Document Node::ownerDocument() const {
    if (!tree_) return Document();
    return NodeAccess::makeDocument(tree_);
}

Element Node::toElement() const { return NodeAccess::makeElement(tree_, rawNode(*this)); }
Attribute Node::toAttribute() const { return NodeAccess::makeAttribute(tree_, rawNode(*this)); }

// ---------------------------------------------------------------------------------------------
// Node: editing

Node Node::appendChild(const Node& child) { return insertBefore(child, Node()); }

// Every check comes before the first change, so a refused insertion leaves the tree as it was.
Node Node::insertBefore(const Node& child, const Node& reference) {
    xmlNodePtr parent = rawNode(*this);
    xmlNodePtr c = rawNode(child);
    xmlNodePtr ref = rawNode(reference);
    if (!parent || !c) hierarchy("No node was given to insert.");
    // Linking a node from another tree would leave it belonging to one document and hanging in
    // another.
    if (NodeAccess::tree(child) != tree_) hierarchy("The node to insert belongs to another document.");
    if (!canHaveChildren(parent)) hierarchy("This node cannot have children.");
    if (c->type == XML_ATTRIBUTE_NODE || c->type == XML_DOCUMENT_NODE || c->type == XML_DTD_NODE)
        hierarchy("This kind of node cannot be inserted.");
    if (ref && ref->parent != parent) hierarchy("The reference node is not a child of this node.");
    // Climbs from the new parent to the top. Meeting `c` on the way means the parent is `c` or
    // lies inside it, and linking would close a loop.
    for (xmlNodePtr a = parent; a; a = a->parent)
        if (a == c) hierarchy("A node cannot be inserted into itself or its descendants.");
    if (parent->type == XML_DOCUMENT_NODE) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE || c->type == XML_ENTITY_REF_NODE)
            hierarchy("A document cannot hold text.");
        if (c->type == XML_ELEMENT_NODE) {
            xmlNodePtr root = xmlDocGetRootElement(tree_->doc);
            // The root itself may be moved within the document, for example to stand before a
            // comment; only a second element is refused.
            if (root && root != c) hierarchy("A document has only one document element.");
        }
    }
    // The node already stands where it is wanted. Going on would unlink it and then link it before
    // itself.
    if (ref == c) return child;
    // A node with a parent is taken out of its old place. One without a parent is held in the
    // tree's `detached` set and must leave it, since from now on it belongs to its parent.
    if (c->parent)
        xmlUnlinkNode(c);
    else
        tree_->detached.erase(c);
    link(parent, c, ref);
    // A moved element may use namespaces declared on its former ancestors. This rebinds it and its
    // descendants to declarations in scope here, adding them where needed.
    if (c->type == XML_ELEMENT_NODE) xmlReconciliateNs(tree_->doc, c);
    return child;
}

Node Node::removeChild(const Node& child) {
    xmlNodePtr parent = rawNode(*this);
    xmlNodePtr c = rawNode(child);
    // Attributes need their own test because their `parent` is the element, so the comparison
    // alone would let them through.
    if (!parent || !c || c->parent != parent || c->type == XML_ATTRIBUTE_NODE)
        hierarchy("The node to remove is not a child of this node.");
    xmlUnlinkNode(c);
    // The unlinked node no longer belongs to any parent; the tree keeps it for the handles that
    // still refer to it.
    tree_->keepDetached(c);
    return child;
}

Node Node::replaceChild(const Node& newChild, const Node& oldChild) {
    // Without this, insertBefore would leave the node in place and removeChild would then take it
    // out.
    if (newChild == oldChild) return oldChild;
    xmlNodePtr o = rawNode(oldChild);
    // Tested before anything moves, so a wrong `oldChild` does not leave the new node inserted.
    if (!o || o->parent != rawNode(*this)) hierarchy("The node to replace is not a child of this node.");
    // The new node goes in first because the old one, still in place, marks the position.
    insertBefore(newChild, oldChild);
    return removeChild(oldChild);
}

Node Node::cloneNode(bool deep) const {
    xmlNodePtr n = rawNode(*this);
    if (!n) return {};
    if (n->type == XML_DOCUMENT_NODE) hierarchy("A document is copied by loading its markup.");
    xmlNodePtr copy = xmlDocCopyNode(n, tree_->doc, deep ? 1 : 0);
    if (!copy) hierarchy("The node could not be copied.");
    // The copy has no parent yet, so the tree holds it until insertBefore links it somewhere.
    tree_->keepDetached(copy);
    return NodeAccess::make(tree_, copy);
}

// ---------------------------------------------------------------------------------------------
// Node: markup

std::string Node::xml() const {
    xmlNodePtr n = rawNode(*this);
    if (!n) return {};
    if (n->type == XML_DOCUMENT_NODE) return NodeAccess::makeDocument(tree_).xml();
    // The declaration is kept as a processing instruction named "xml" and is put together by hand:
    // content version="1.0" gives <?xml version="1.0"?>.
    if (n->type == XML_PI_NODE && fromXml(n->name) == "xml") return "<?xml " + text() + "?>";
    xmlBufferPtr buf = xmlBufferCreate();
    if (!buf) return {};
    // Level 0 and format 0: no indentation is added, so the markup has just the white space the
    // tree holds.
    xmlNodeDump(buf, tree_->doc, n, 0, 0);
    // Copied out by length before the buffer and its content are freed.
    std::string s(reinterpret_cast<const char*>(xmlBufferContent(buf)), static_cast<std::size_t>(xmlBufferLength(buf)));
    xmlBufferFree(buf);
    // libxml2 writes an attribute as it stands within a tag, with a space in front; that space is
    // dropped.
    if (n->type == XML_ATTRIBUTE_NODE && !s.empty() && s.front() == ' ') s.erase(0, 1);
    return s;
}

// ---------------------------------------------------------------------------------------------
// Element and Attribute

std::optional<std::string> Element::getAttribute(std::string_view name) const {
    xmlNodePtr n = rawNode(*this);
    if (!n) return std::nullopt;
    // libxml2 keeps namespace declarations in the element's `nsDef`, apart from its attributes, so
    // these names need their own lookup.
    if (auto prefix = declaredPrefix(name)) {
        if (xmlNsPtr ns = findNsDef(n, *prefix)) return fromXml(ns->href);
        return std::nullopt;
    }
    xmlAttrPtr a = findAttr(n, name);
    if (!a) return std::nullopt;
    return NodeAccess::makeAttribute(tree_, reinterpret_cast<xmlNodePtr>(a)).value();
}

std::string Element::attribute(std::string_view name, std::string_view fallback) const {
    auto v = getAttribute(name);
    // An attribute that is present but empty answers "", not the fallback.
    return v ? *v : std::string(fallback);
}

void Element::setAttribute(std::string_view name, std::string_view value) {
    xmlNodePtr n = rawNode(*this);
    if (!n) return;
    std::string v(value);
    if (auto prefix = declaredPrefix(name)) {
        // Changing the URI in place means that every node bound to this declaration follows to the
        // new namespace.
        if (xmlNsPtr ns = findNsDef(n, *prefix)) {
            // The declaration owns its URI string, so the old one is freed and a copy of the new
            // one put in its place.
            if (ns->href) xmlFree(const_cast<xmlChar*>(ns->href));
            ns->href = xmlStrdup(toXml(v));
        } else {
            // A null prefix declares the default namespace. Nodes already in the tree are not
            // rebound by the new declaration.
            xmlNewNs(n, toXml(v), prefix->empty() ? nullptr : toXml(*prefix));
        }
        return;
    }
    // An existing attribute is sought first by its written name, so it keeps its node and
    // namespace and only the value changes.
    if (xmlAttrPtr a = findAttr(n, name)) {
        setAttrValue(tree_, a, value);
        return;
    }
    std::string qname(name);
    std::size_t colon = qname.find(':');
    if (colon != std::string::npos) {
        std::string p = qname.substr(0, colon), local = qname.substr(colon + 1);
        // With "p" bound here or on an ancestor, "p:a" becomes attribute "a" in that namespace.
        // The prefix "xml" is found without any declaration.
        if (xmlNsPtr ns = xmlSearchNs(tree_->doc, n, toXml(p))) {
            xmlSetNsProp(n, ns, toXml(local), toXml(v));
            return;
        }
    }
    // Plain names end here, and so do prefixed ones whose prefix is not bound: the whole "p:a" is
    // then the name, in no namespace, and findAttr still finds it under that name.
    xmlSetNsProp(n, nullptr, toXml(qname), toXml(v));
}

void Element::removeAttribute(std::string_view name) {
    xmlNodePtr n = rawNode(*this);
    xmlAttrPtr a = findAttr(n, name);
    if (!a) return;
    xmlUnlinkNode(reinterpret_cast<xmlNodePtr>(a));
    // The attribute is unlinked but not freed, so an Attribute handle to it can still read and set
    // its value.
    tree_->keepDetached(reinterpret_cast<xmlNodePtr>(a));
}

Attribute Element::getAttributeNode(std::string_view name) const {
    return NodeAccess::makeAttribute(tree_, reinterpret_cast<xmlNodePtr>(findAttr(rawNode(*this), name)));
}

std::vector<Attribute> Element::attributes() const {
    std::vector<Attribute> out;
    xmlNodePtr n = rawNode(*this);
    if (!n) return out;
    for (xmlAttrPtr a = n->properties; a; a = a->next)
        out.push_back(NodeAccess::makeAttribute(tree_, reinterpret_cast<xmlNodePtr>(a)));
    return out;
}

std::string Element::lookupNamespaceUri(std::string_view prefix) const {
    xmlNodePtr n = rawNode(*this);
    if (!n) return {};
    std::string p(prefix);
    // A null prefix asks for the default namespace. The search starts at this element and climbs
    // through its ancestors.
    xmlNsPtr ns = xmlSearchNs(tree_->doc, n, p.empty() ? nullptr : toXml(p));
    return ns ? fromXml(ns->href) : std::string();
}

std::vector<Element> Element::childElements() const {
    std::vector<Element> out;
    xmlNodePtr n = rawNode(*this);
    if (!n) return out;
    for (xmlNodePtr c = n->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) out.push_back(NodeAccess::makeElement(tree_, c));
    return out;
}

Element Attribute::ownerElement() const {
    xmlNodePtr n = rawNode(*this);
    // An attribute that was removed has no parent, so makeElement gets null and answers "no node".
    return n ? NodeAccess::makeElement(tree_, n->parent) : Element();
}

// ---------------------------------------------------------------------------------------------
// NodeList

long NodeList::length() const {
    if (!parent_) return static_cast<long>(items_.size());
    long count = 0;
    // A live list keeps no count; each call walks the children anew and so sees every edit.
    for (Node c = parent_.firstChild(); c; c = c.nextSibling()) ++count;
    return count;
}

Node NodeList::item(long index) const {
    if (index < 0) return {};
    if (!parent_) return index < static_cast<long>(items_.size()) ? items_[static_cast<std::size_t>(index)] : Node();
    Node c = parent_.firstChild();
    // Counts from the first child on each call, so a loop over item(i) walks the children again
    // and again; nextNode or toVector needs a single walk.
    for (long i = 0; c && i < index; ++i) c = c.nextSibling();
    return c;
}

Node NodeList::nextNode() {
    if (!parent_) {
        if (cursor_ < static_cast<long>(items_.size())) return items_[static_cast<std::size_t>(cursor_++)];
        return {};
    }
    // started_ tells "not begun" from "past the end", since current_ is empty in both. Past the
    // end the cursor stays there until reset.
    if (!started_) {
        started_ = true;
        current_ = parent_.firstChild();
    } else if (current_) {
        // The step starts from the current node as it is now, so nodes inserted after it are still
        // met, while taking it out of the tree ends the walk.
        current_ = current_.nextSibling();
    }
    return current_;
}

void NodeList::reset() {
    // Clears the cursor of both kinds of list: the index of a selection and the node of a live
    // one.
    cursor_ = 0;
    started_ = false;
    current_ = Node();
}

std::vector<Node> NodeList::toVector() const {
    if (!parent_) return items_;
    std::vector<Node> out;
    for (Node c = parent_.firstChild(); c; c = c.nextSibling()) out.push_back(c);
    return out;
}

std::vector<Node>::const_iterator NodeList::begin() const {
    // The snapshot is taken here and end() only reads it, so begin() must be called first, as
    // range-for does. A further begin() on the same list replaces the snapshot and invalidates the
    // iterators given out before. Edits during the loop do not disturb it.
    snapshot_ = toVector();
    return snapshot_.cbegin();
}

std::vector<Node>::const_iterator NodeList::end() const { return snapshot_.cend(); }

}  // namespace platform::xml
