// FormFields.cpp - what the user does in a form control of the page reaches its markup: a text
// field's value, a box's tick, a list's chosen option.
#include "platform/dom/EditingComponent.h"

#include "platform/com/NoCase.h"
#include "platform/dom/Document.h"
#include "platform/dom/Element.h"

namespace platform::dom {

void EditingComponent::fieldInput(const ElementPtr& field, const FieldState& state) {
    if (!field) return;
    typing_ = false;
    if (field->is("select")) {
        long index = 0;
        for (const auto& option : field->all())
            if (option->is("option")) option->setBooleanAttribute("selected", index++ == state.selectedIndex);
    } else if (field->is("textarea")) {
        while (field->firstChild()) field->removeChild(field->firstChild());
        field->appendChild(document_->createTextNode(state.value));
    } else if (field->is("input")) {
        const std::string type = field->attribute("type");
        if (com::iequals(type, "checkbox") || com::iequals(type, "radio")) {
            // An option button ticked unticks the others of its group, as the page did.
            if (state.checked && com::iequals(type, "radio") && !field->attribute("name").empty())
                for (const auto& other : document_->all())
                    if (other != field && other->is("input") && com::iequals(other->attribute("type"), "radio") &&
                        other->attribute("name") == field->attribute("name"))
                        other->setBooleanAttribute("checked", false);
            field->setBooleanAttribute("checked", state.checked);
        } else {
            field->setAttribute("value", state.value);
        }
    } else {
        return;
    }
    onfieldinput.raise(field);
    StateChanged.raise();
}

}  // namespace platform::dom
