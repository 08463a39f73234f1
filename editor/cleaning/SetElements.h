// SetElements.h - the members of the style catalogues: a tag with the classes rules define for
// it (CSetElementTag, keyed by tag name), and a class with its caption, equivalence group and
// declared property names (CSetElementCSS, keyed by class name).
#pragma once

#include <memory>
#include <string>

#include "editor/foundation/Set.h"

namespace scrivane {

class CSetElementCSS : public ISetElement {
public:
    std::string ElementKey() const override { return Class; }

    std::string Class;
    std::string ClassCaption;
    std::string ClassEquivTo;
    // The upper-case property names of the class's declarations (COLOR, FONT-WEIGHT, ...).
    CSet& ClassAttributes() { return attributes_; }
    const CSet& ClassAttributes() const { return attributes_; }

private:
    CSet attributes_;
};

class CSetElementTag : public ISetElement {
public:
    std::string ElementKey() const override { return TagName; }

    std::string TagName;
    // CSetElementCSS members.
    CSet& Classes() { return classes_; }
    const CSet& Classes() const { return classes_; }

private:
    CSet classes_;
};

// The member as the element class it was added as; nothing for a text or another class.
template <typename T>
std::shared_ptr<T> SetElementAs(const std::optional<SetMember>& member) {
    if (!member) return nullptr;
    auto* element = std::get_if<std::shared_ptr<ISetElement>>(&*member);
    return element ? std::dynamic_pointer_cast<T>(*element) : nullptr;
}

}  // namespace scrivane
