// ControlHost.cpp - the property bag and the hosting of controls by ProgID.
#include "platform/ui/ControlHost.h"

#include "platform/com/ComError.h"
#include "platform/vb/Compare.h"

namespace platform::ui {

using platform::com::Variant;

// Stores a control's named properties and runs hosted controls through their life on a form. Add()
// finds the factory, sites the control, puts it on the form and then initialises it or loads its
// saved bag; Save() collects its properties into a new bag. hosted_ holds plain pointers, so
// Remove() must take a control out of it.
Variant PropertyBag::ReadProperty(std::string_view name, const Variant& defaultValue) const {
    auto it = values_.find(std::string(name));
    return it == values_.end() ? defaultValue : it->second;
}

void PropertyBag::WriteProperty(std::string_view name, const Variant& value, const Variant& defaultValue) {
    std::string key(name);
    auto it = values_.find(key);
    // An empty default counts as no default, so the value is then stored whatever it is.
    const bool isDefault = !defaultValue.isEmpty() && vb::valuesEqual(value, defaultValue);
    if (isDefault) {
        if (it != values_.end()) {
            values_.erase(it);
            // order_ keeps the spelling first written, which may differ in case from key.
            std::erase_if(order_, [&](const std::string& n) { return com::NoCaseEqual{}(n, key); });
        }
        return;
    }
    // Rewriting a stored name keeps its place in the order.
    if (it == values_.end()) order_.push_back(key);
    values_[key] = value;
}

bool PropertyBag::Contains(std::string_view name) const { return values_.count(std::string(name)) != 0; }

const AmbientProperties& UserControl::Ambient() const {
    static const AmbientProperties defaults;
    return site_ ? site_->Ambient() : defaults;
}

void UserControl::Move(int left, int top, int width, int height) {
    // Compared before the base call overwrites the old size; a pure move does not call Resized().
    const bool resized = width != Width() || height != Height();
    Control::Move(left, top, width, height);
    if (resized) Resized();
}

UserControl& ControlHost::Add(std::string_view progId, std::string name, Control* container, PropertyBag* saved) {
    auto it = factories_.find(std::string(progId));
    if (it == factories_.end()) throw com::ComError(711, "ControlHost", "Invalid class string");
    std::shared_ptr<UserControl> control = it->second(std::move(name));
    VERIFY(control != nullptr);
    // Taken first, because control is moved from below.
    UserControl& ref = *control;
    // The site is set before Sited() and the property calls, so they can already use Ambient().
    // Sited() follows Adopt() because constituents need a parent form.
    ref.Site(this);
    form_.Adopt(std::move(control), container);
    hosted_.push_back(&ref);
    ref.Sited();
    if (saved)
        ref.ReadProperties(*saved);
    else
        ref.InitProperties();
    return ref;
}

void ControlHost::Remove(UserControl& control) {
    // Unlisted and unsited first, while the reference is sure to be valid: the form may drop the
    // last owner.
    std::erase(hosted_, &control);
    control.Site(nullptr);
    form_.Remove(control);
}

UserControl* ControlHost::Find(std::string_view name) const {
    // Names match by exact case here, unlike ProgIDs, and the earliest added wins.
    for (UserControl* c : hosted_)
        if (c->Name() == name) return c;
    return nullptr;
}

PropertyBag ControlHost::Save(UserControl& control) {
    PropertyBag bag;
    control.WriteProperties(bag);
    return bag;
}

}  // namespace platform::ui
