// ControlHost.h - hosted controls and their container: the property bag, the container's
// ambient properties and notifications, the extender, and the host that creates hosted
// controls by ProgID.
//
// A hosted control derives from UserControl and answers the container's events by overriding
// InitProperties (a new instance), ReadProperties / WriteProperties (load and save through a
// PropertyBag), Resized, EnterFocus and ExitFocus. It tells the container that a property
// changed with PropertyChanged(name), so the container knows the bag must be saved again. Its
// extender (Name, Left, Top, Width, Height, Visible, Align, Move, ZOrder, SetFocus) is the
// control itself, as the container sees it. Constituent controls (the box a wrapper control
// wraps) are added to the form inside the user control with Constituent<T>(), once the control
// is on a form (in Sited()).
//
// ControlHost plays the container for the hosted controls of one form: Add creates the control
// from the factory registered under the ProgID (an unknown ProgID raises 711 "Invalid class
// string"), puts it on the form, and runs InitProperties, or ReadProperties when a saved bag is
// given. Save runs WriteProperties into a fresh bag.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/com/NoCase.h"
#include "platform/com/Variant.h"
#include "platform/ui/Form.h"

namespace platform::ui {

// Named values that a control saves and loads; names match without regard to case. A value
// equal to its default is not stored, and reading a missing name answers the default.
class PropertyBag {
public:
    platform::com::Variant ReadProperty(std::string_view name, const platform::com::Variant& defaultValue = {}) const;
    void WriteProperty(std::string_view name, const platform::com::Variant& value,
                       const platform::com::Variant& defaultValue = {});
    bool Contains(std::string_view name) const;
    // Names in the order first written.
    const std::vector<std::string>& Names() const { return order_; }

private:
    std::map<std::string, platform::com::Variant, platform::com::NoCaseLess> values_;
    std::vector<std::string> order_;
};

struct AmbientProperties {
    std::shared_ptr<platform::ui::Font> Font = std::make_shared<platform::ui::Font>();
    std::int32_t BackColor = color::WindowBackground;
    std::int32_t ForeColor = color::WindowText;
    bool UserMode = true;  // false only while a designer edits the form
    std::string DisplayName;
    std::int32_t LocaleID = 0x0409;
};

// What the container offers a hosted control.
class ControlSite {
public:
    virtual ~ControlSite() = default;
    virtual const AmbientProperties& Ambient() const = 0;
    virtual void PropertyChanged(Control& control, std::string_view name) = 0;
    // The object that holds the control (an HTML document when a page hosts it) and its type name.
    virtual platform::com::ObjectRef ParentObject() const { return nullptr; }
    virtual std::string ParentTypeName() const { return {}; }
};

// 0 none, 1 top, 2 bottom, 3 left, 4 right: where the container docks the control.
enum class Align { None = 0, Top = 1, Bottom = 2, Left = 3, Right = 4 };

class UserControl : public Control {
public:
    explicit UserControl(std::string name = {}, int index = -1)
        : Control(ControlKind::UserControl, std::move(name), index) {}

    // Container events.
    virtual void InitProperties() {}
    virtual void ReadProperties(PropertyBag& /*bag*/) {}
    virtual void WriteProperties(PropertyBag& /*bag*/) {}
    virtual void Resized() {}
    virtual void EnterFocus() {}
    virtual void ExitFocus() {}
    // The control is on a form now (constituents can be added).
    virtual void Sited() {}
    // The control's late-bound face, for hosts that call it by member name; null when it has none.
    virtual platform::com::ObjectRef Object() { return nullptr; }

    ControlSite* Site() const { return site_; }
    void Site(ControlSite* site) { site_ = site; }
    // The container's ambient properties (defaults when the control has no site).
    const AmbientProperties& Ambient() const;
    void PropertyChanged(std::string_view name) {
        if (site_) site_->PropertyChanged(*this, name);
    }
    Control& Extender() { return *this; }
    platform::ui::Align Align() const { return align_; }
    void Align(platform::ui::Align a) { align_ = a; changed(Prop::Geometry); }

    void Move(int left, int top, int width, int height) override;

protected:
    // Adds a constituent control inside this one, named "<this name>.<name>".
    template <typename T>
    T& Constituent(const std::string& name) {
        VERIFY(Parent() != nullptr);
        return Parent()->Add<T>(Name() + "." + name, this);
    }

private:
    ControlSite* site_ = nullptr;
    platform::ui::Align align_ = platform::ui::Align::None;
};

class ControlHost : public ControlSite {
public:
    using Factory = std::function<std::shared_ptr<UserControl>(std::string name)>;

    explicit ControlHost(Form& form) : form_(form) {}

    void Register(std::string progId, Factory factory) { factories_[std::move(progId)] = std::move(factory); }
    // Creates, sites and initialises a control (see the file comment).
    UserControl& Add(std::string_view progId, std::string name, Control* container = nullptr,
                     PropertyBag* saved = nullptr);
    void Remove(UserControl& control);
    UserControl* Find(std::string_view name) const;
    PropertyBag Save(UserControl& control);

    AmbientProperties& Ambient() { return ambient_; }
    const AmbientProperties& Ambient() const override { return ambient_; }
    void PropertyChanged(Control& control, std::string_view name) override { OnPropertyChanged.raise(control, name); }
    void ParentObject(platform::com::ObjectRef parent, std::string typeName) {
        parent_ = std::move(parent);
        parentType_ = std::move(typeName);
    }
    platform::com::ObjectRef ParentObject() const override { return parent_; }
    std::string ParentTypeName() const override { return parentType_; }

    // A hosted control reported a changed property.
    Event<Control&, std::string_view> OnPropertyChanged;

private:
    Form& form_;
    std::map<std::string, Factory, platform::com::NoCaseLess> factories_;
    std::vector<UserControl*> hosted_;
    AmbientProperties ambient_;
    platform::com::ObjectRef parent_;
    std::string parentType_;
};

}  // namespace platform::ui
