// Element.h - an element of the document: tag name, attributes in order, style, markup access.
//
// Tag names: known HTML elements answer their name in upper case ("P", "TABLE"), as the old
// browser did; unknown and custom elements ("o:p", "cms:field") answer the name as written. The
// attribute list keeps the order in which the element got its attributes; names compare without
// regard to case. The markup members (innerHTML, outerHTML, innerText, outerText and the adjacent
// inserts) read through HtmlWriter and write through HtmlReader, and raise ComError 5 (invalid
// procedure call) where the browser refused: outerHTML or outerText set on an element without a
// parent, BeforeBegin/AfterEnd without a parent, innerHTML set on an element that takes no
// content (BR, IMG, ...).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/NameIndex.h"
#include "platform/dom/ElementInfo.h"
#include "platform/dom/AttrList.h"
#include "platform/dom/Node.h"
#include "platform/dom/StyleDeclaration.h"

namespace platform::dom {

class Element : public Node {
public:
    Element(std::weak_ptr<Document> document, std::string name);
    // The name's lower-case form and what it is given, as a reader that has them already makes it,
    // with its attributes (one name once each): an element made so has had no attributes before.
    Element(std::weak_ptr<Document> document, std::string name, std::string lowerName, info::NameInfo what,
            AttrList attributes);

    std::string nodeName() const override { return tagName(); }
    std::string tagName() const;
    // Lower-case name ("p", "o:p"); what comparisons use.
    const std::string& localName() const { return local_; }
    // The name as written in the source or given to createElement.
    const std::string& writtenName() const { return name_; }
    // True for the elements of HTML 4 and the old browser's own (FONT, CENTER, MARQUEE, ...).
    bool isKnown() const { return info_.id != 0; }
    // What the name is (ElementInfo.h), looked up once when the element is made.
    const info::NameInfo& nameInfo() const { return info_; }
    bool is(std::string_view lowerName) const { return local_ == lowerName; }
    // The browser's automation type name: "HTMLTable", "HTMLTableCell", "HTMLAnchorElement", ...
    std::string typeName() const;

    // Written "<name ... />" in the source; kept for unknown elements, whose empty form the
    // writer repeats.
    bool selfClosing() const { return selfClosing_; }
    void setSelfClosing(bool value) { selfClosing_ = value; }
    // Read beyond the reader's nesting limit: placed beside the innermost element it could hold
    // (HtmlReader.h) and written, as it was read, without its end tag, so that the markup written
    // reads back to the same tree.
    bool beyondNesting() const { return beyondNesting_; }
    void setBeyondNesting(bool value) { beyondNesting_ = value; }
    // Made by the reader where the markup left it out (a table's TBODY around rows written
    // straight into the TABLE): written without its own tags while it has no attributes, so that
    // a page read and written back gets no tags its writer did not put there.
    bool implied() const { return implied_; }
    void setImplied(bool value) { implied_ = value; }

    // In their order; what they give (AttrView) holds until the element's attributes change.
    const AttrList& attributes() const { return attrs_; }
    std::optional<std::string> getAttribute(std::string_view name) const;
    // Empty when missing.
    std::string attribute(std::string_view name) const { return getAttribute(name).value_or(std::string()); }
    bool hasAttribute(std::string_view name) const { return findAttr(name) != npos; }
    // An existing attribute keeps its place and name and gets the value; a new one goes last.
    void setAttribute(std::string_view name, std::string_view value);
    void setAttribute(AttrView attr);
    // A Boolean attribute: present without a value (true) or removed (false).
    void setBooleanAttribute(std::string_view name, bool present);
    bool removeAttribute(std::string_view name);
    // All attributes at once, in this order (an undo puts back what they were).
    void setAttributes(AttrList attributes);

    std::string id() const { return attribute("id"); }
    std::string className() const { return attribute("class"); }
    StyleDeclaration style() { return StyleDeclaration(*this); }

    // Child elements, in order; every descendant element in document order; descendants by tag
    // name (any case; "*" for all).
    std::vector<ElementPtr> children() const;
    std::vector<ElementPtr> all() const;
    std::vector<ElementPtr> getElementsByTagName(std::string_view name) const;

    std::string innerHTML() const;
    void setInnerHTML(std::string_view html);
    std::string outerHTML() const;
    void setOuterHTML(std::string_view html);
    std::string innerText() const;
    // Replaces the content by the text; line breaks become BR elements, as in the browser.
    void setInnerText(std::string_view text);
    std::string outerText() const { return innerText(); }
    void setOuterText(std::string_view text);
    // where: "BeforeBegin", "AfterBegin", "BeforeEnd", "AfterEnd" (any case); else error 5.
    void insertAdjacentHTML(std::string_view where, std::string_view html);
    void insertAdjacentText(std::string_view where, std::string_view text);

    // Takes no children (BR, IMG, INPUT, ...).
    bool isVoid() const { return info_.has(info::Void); }

protected:
    NodePtr cloneSelf() const override;

private:
    // The place of the attribute in attrs_, or npos.
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::size_t findAttr(std::string_view name) const;
    void addAttr(AttrView attr);
    void insertNodes(std::string_view where, std::vector<NodePtr> nodes);

    std::string name_;
    std::string local_;
    info::NameInfo info_;  // the writer and the reader ask it of every element
    bool selfClosing_ = false;
    bool beyondNesting_ = false;
    bool implied_ = false;
    AttrList attrs_;
    // The places in attrs_ by name, made once an element has many attributes, so that a lookup
    // does not walk them all; emptied when a removal moves the places.
    mutable platform::com::NameIndex attrIndex_;
};

}  // namespace platform::dom
