// DhtmlEditHost.h - the editing component as a hosted control ("DHTMLEdit.DHTMLEdit.1"): the
// extender the editor control places and shows, holding the component (platform/dom) that the
// editing surface drives and a view shows.
//
// It is also the component's container as the editing surface sees it (place in twips,
// visibility, focus). Redraw asks the view to paint again. It shows the component's own dialogs
// (font, picture, link, properties) once it is given the loop to show them on.
#pragma once

#include <memory>

#include "editor/control/DhtmlEditServices.h"
#include "platform/dom/EditingComponent.h"
#include "platform/dom/dialogs/FormPrompts.h"
#include "platform/ui/ControlHost.h"

namespace scrivane {

inline constexpr const char* kDhtmlEditProgId = "DHTMLEdit.DHTMLEdit.1";

class DhtmlEditHost : public platform::ui::UserControl, public IEditorContainer {
public:
    explicit DhtmlEditHost(std::string name = {})
        : UserControl(std::move(name)), component_(std::make_shared<platform::dom::EditingComponent>()) {}

    ~DhtmlEditHost() override { component_->setPrompts(nullptr); }

    const std::shared_ptr<platform::dom::EditingComponent>& Component() const { return component_; }
    void Redraw() { Control::Refresh(); }
    // The component's dialogs shown modally on the loop, with the file and colour dialogs they
    // offer (either may be nothing).
    void Prompts(platform::ui::MessageLoop& loop, std::shared_ptr<platform::ui::FileChooser> files,
                 std::shared_ptr<platform::ui::ColorChooser> colors) {
        component_->setPrompts(nullptr);
        prompts_ = std::make_unique<platform::dom::dialogs::FormPrompts>(loop, std::move(files), std::move(colors));
        component_->setPrompts(prompts_.get());
    }
    platform::dom::dialogs::FormPrompts* Prompts() const { return prompts_.get(); }

    // IEditorContainer.
    float Left() const override { return static_cast<float>(Control::Left()); }
    float Top() const override { return static_cast<float>(Control::Top()); }
    float Width() const override { return static_cast<float>(Control::Width()); }
    bool Visible() const override { return Control::Visible(); }
    void Visible(bool on) override { Control::Visible(on); }
    void SetFocus() override { Control::SetFocus(); }
    bool CanFocus() const override { return true; }

private:
    std::shared_ptr<platform::dom::EditingComponent> component_;
    std::unique_ptr<platform::dom::dialogs::FormPrompts> prompts_;
};

// Registers the editing component's ProgID with a container.
void registerDhtmlEdit(platform::ui::ControlHost& host);

}  // namespace scrivane
