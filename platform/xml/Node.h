// Node.h - a node of a parsed XML document: navigation, reading, editing, XPath selection and
// serialisation, with the element and attribute faces.
//
// A Node is a small handle (like an interface pointer of the old DOM): copies refer to the same
// node, a default-constructed Node is "no node" and tests false. Handles keep their tree alive,
// and a node taken out of the tree (removeChild, replaceChild, setText on its parent) stays
// valid, detached, for as long as any handle or the tree needs it; nothing is ever freed under
// a handle.
//
// Names and values are UTF-8. Node names follow the DOM: an element's or attribute's qualified
// name, "#text", "#cdata-section", "#comment", "#document", "#document-fragment", a processing
// instruction's target. The XML declaration of a parsed source is the first child of the
// document, a processing instruction named "xml" (as the old DOM showed it).
//
// Reading members of a "no node" answer empty values. Edits that the tree does not allow (a
// node from another document, inserting a node into itself or its descendants, a child for a
// node that cannot have one) raise ComError (err::Hierarchy). XPath expressions that do not
// compile, or do not select nodes, raise ComError (err::XPath).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::xml {

namespace detail {
struct Tree;
struct NodeAccess;
}  // namespace detail

// The DOM's node type numbers.
enum class NodeType {
    None = 0,
    Element = 1,
    Attribute = 2,
    Text = 3,
    CData = 4,
    EntityReference = 5,
    Entity = 6,
    ProcessingInstruction = 7,
    Comment = 8,
    Document = 9,
    DocumentType = 10,
    DocumentFragment = 11,
    Notation = 12,
};

class Element;
class Attribute;
class Document;
class NodeList;

class Node {
public:
    Node() = default;

    explicit operator bool() const { return node_ != nullptr; }
    bool operator==(const Node& other) const { return node_ == other.node_; }

    NodeType type() const;
    std::string nodeName() const;
    // The name without its prefix; the prefix alone; the namespace URI (empty when none).
    std::string localName() const;
    std::string prefix() const;
    std::string namespaceUri() const;

    // The text of the node: for an element or the document every descendant text joined; for an
    // attribute its value; for text, comments and processing instructions their content.
    std::string text() const;
    // Element or document: replaces the children by one text node (none for an empty text).
    // Other nodes: sets the content.
    void setText(std::string_view text);
    // The DOM's nodeValue: content of text, comment, CDATA, processing instruction and attribute
    // nodes; empty for elements and documents.
    std::string nodeValue() const;

    // Navigation. An attribute has no parent (see Attribute::ownerElement) and no children here.
    Node parentNode() const;
    Node firstChild() const;
    Node lastChild() const;
    Node nextSibling() const;
    Node previousSibling() const;
    bool hasChildNodes() const;
    // The live list of the children.
    NodeList childNodes() const;
    Document ownerDocument() const;

    // Editing. The node to insert may be new (created by the document) or taken from elsewhere
    // in the same document; it is moved. Answer the inserted (or removed) node. Adjacent text
    // nodes are never merged, so every handle keeps its node.
    Node appendChild(const Node& child);
    Node insertBefore(const Node& child, const Node& reference);
    Node removeChild(const Node& child);
    Node replaceChild(const Node& newChild, const Node& oldChild);
    // A copy in the same document, detached; deep copies the descendants too.
    Node cloneNode(bool deep) const;

    // XPath 1.0 with this node as context; prefixes are those the document was given
    // (Document::setSelectionNamespaces). selectNodes answers the nodes in document order.
    Node selectSingleNode(std::string_view xpath) const;
    NodeList selectNodes(std::string_view xpath) const;

    // The node's markup (an element with its descendants, an attribute as name="value"); the
    // document's markup is Document::xml.
    std::string xml() const;

    // The element and attribute faces: a "no node" when this node is not of that kind.
    Element toElement() const;
    Attribute toAttribute() const;

protected:
    friend struct detail::NodeAccess;
    std::shared_ptr<detail::Tree> tree_;
    void* node_ = nullptr;  // the library's node
};

class Element : public Node {
public:
    Element() = default;

    std::string tagName() const { return nodeName(); }
    // The value of the attribute of that qualified name ("a", "p:a", "xmlns", "xmlns:p");
    // nothing when the element has no such attribute.
    std::optional<std::string> getAttribute(std::string_view name) const;
    // The value, or `fallback` when the attribute is absent.
    std::string attribute(std::string_view name, std::string_view fallback = {}) const;
    bool hasAttribute(std::string_view name) const { return getAttribute(name).has_value(); }
    // Sets (or adds) the attribute; a prefix in scope puts it in that namespace; "xmlns" and
    // "xmlns:p" declare a namespace.
    void setAttribute(std::string_view name, std::string_view value);
    // Removes the attribute when present; nothing otherwise.
    void removeAttribute(std::string_view name);
    Attribute getAttributeNode(std::string_view name) const;
    // The attributes in document order (namespace declarations are not among them).
    std::vector<Attribute> attributes() const;
    // The namespace URI bound to `prefix` here (empty prefix: the default namespace); empty
    // when the prefix is not bound.
    std::string lookupNamespaceUri(std::string_view prefix) const;
    // The element children only.
    std::vector<Element> childElements() const;

private:
    friend class Node;
    friend struct detail::NodeAccess;
};

class Attribute : public Node {
public:
    Attribute() = default;

    std::string name() const { return nodeName(); }
    std::string value() const { return text(); }
    void setValue(std::string_view value) { setText(value); }
    Element ownerElement() const;

private:
    friend class Node;
    friend struct detail::NodeAccess;
};

// A list of nodes with the old DOM's own cursor (nextNode/reset). A child list is live: it
// follows the edits of its parent; a selection is the nodes found at the time of the call.
class NodeList {
public:
    NodeList() = default;

    long length() const;
    // 0-based; "no node" out of range.
    Node item(long index) const;
    // The next node of the list's cursor, "no node" past the end; reset rewinds.
    Node nextNode();
    void reset();

    std::vector<Node> toVector() const;
    // Range-for over a snapshot of the nodes.
    std::vector<Node>::const_iterator begin() const;
    std::vector<Node>::const_iterator end() const;

private:
    friend class Node;
    friend struct detail::NodeAccess;
    Node parent_;               // a live child list when set
    std::vector<Node> items_;   // a selection (or the snapshot behind begin/end)
    mutable std::vector<Node> snapshot_;
    long cursor_ = 0;
    Node current_;              // cursor of a live list
    bool started_ = false;
};

}  // namespace platform::xml
