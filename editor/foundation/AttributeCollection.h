// AttributeCollection.h - CAttributeCollection: the attributes of one HTML element, keyed by name.
//
// Members are shared CAttribute objects in the order added, keyed (without regard to case) by the
// key given to Add (the attribute's NodeName wherever the collection adds members itself); a
// member added with an empty key is reached by position only. Filled from attribute text or an
// element of the edited document, combined with another collection, written back as HTML or XHTML
// attribute text or onto the element.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "editor/foundation/Attribute.h"
#include "editor/foundation/HtmlElement.h"
#include "editor/foundation/KeyedStore.h"

namespace scrivane {

class CAttributeCollection {
public:
    using AttributePtr = std::shared_ptr<CAttribute>;

    // Appends under `key` (none when empty); nothing when the attribute is null or the key is
    // taken.
    void Add(AttributePtr attribute, std::string_view key);
    // Removes the member held under the attribute's NodeName, then Add: the newcomer goes last.
    void AddReplace(AttributePtr attribute, std::string_view key);
    // Null when there is none.
    AttributePtr Item(long position) const;
    AttributePtr Item(std::string_view key) const;
    long Count() const { return store_.Count(); }
    // Raises error 9 (position) or 5 (key) for a missing member.
    void Remove(long position) { store_.Remove(position); }
    void Remove(std::string_view key) { store_.Remove(key); }
    void Clear() { store_.Clear(); }
    auto begin() const { return store_.begin(); }
    auto end() const { return store_.end(); }

    // A new collection sharing the same CAttribute objects, each under its NodeName.
    CAttributeCollection duplicate() const;
    // name(value) name(value) ... for tracing.
    std::string DebugText() const;
    // The written attributes joined: a bare one when its value is "True", a valued one when its
    // value is not empty. Each text begins with a space.
    std::string toHtml() const;
    std::string toXhtml() const;

    // Parses attribute text (name=value, name = 'value', bare names, separated by white space) and
    // adds each attribute with AddReplace; a name met twice keeps the later value. Errors are
    // trapped.
    void AddFromHtml(std::string_view htmlText);
    // AddFromHtml of the attribute text of the element's start tag, after style sizes of IMG and
    // table tags have been moved into attributes.
    void AddFromHTMLElement(const IHTMLElement& element);
    // Writes every attribute onto the element: a bare one set (value "True") or removed, a valued
    // one set, an empty one removed ("style" and "class" through cssText and className). Errors are
    // trapped per attribute.
    void UpdateHTMLElement(IHTMLElement& element) const;
    // Keeps only the attributes whose names `other` also holds; with `matchValues` only those whose
    // values are also equal without regard to case. Errors are trapped.
    void Intersect(const CAttributeCollection& other, bool matchValues);

private:
    std::string StartTagAttributeText(const IHTMLElement& element, std::string& outerHtml, long& start,
                                      long& length) const;
    KeyedStore<AttributePtr> store_;
};

}  // namespace scrivane
