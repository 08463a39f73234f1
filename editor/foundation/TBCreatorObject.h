// TBCreatorObject.h - the late-bound face of the toolbar and menu builder, through which a page's
// script adds toolbars and commands (Scrivane.Menus and Scrivane.Toolbars), with the faces of its
// command state records and their list.
//
// The builder keeps one face for its life and cuts it off when it goes: a face a script still
// holds then raises 91 for every member, as does a state list reached through it.
#pragma once

#include "toolbar/Automation.h"

namespace scrivane {

class CTBCreator;

class TBCreatorObject : public Automation {
public:
    explicit TBCreatorObject(CTBCreator* owner) : owner_(owner) {}
    std::string typeName() const override { return "CTBCreator"; }
    const platform::com::DispatchIds& ids() const override;
    platform::com::Variant member(std::string_view name, CallKind kind,
                                  std::vector<platform::com::Variant>& args) override;

    void Detach() { owner_ = nullptr; }
    // The builder, or 91 once it is gone.
    CTBCreator& Owner() const;

private:
    CTBCreator* owner_;
};

}  // namespace scrivane
