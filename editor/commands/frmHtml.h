// frmHtml.h - frmHtml, the HTML dialog: one multi-line box with the markup to insert or to put in
// place of the selection. The caller fills TextHTML, shows the dialog and reads the box after OK;
// OK and Cancel only hide it, the close box counts as Cancel.
#pragma once

#include "editor/foundation/FrameworkForm.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextBox.h"

namespace scrivane {

class frmHtml : public platform::ui::Form, public IFrameworkForm {
public:
    explicit frmHtml(platform::ui::MessageLoop* loop = nullptr);

    bool Cancelled() const { return !confirmed_; }
    void Init() {}
    void Localize(CFramework& framework) override;

    platform::ui::Label& lblHtml;
    platform::ui::TextBox& TextHTML;
    platform::ui::CommandButton& cmdOk;
    platform::ui::CommandButton& cmdCancel;

private:
    bool confirmed_ = false;
};

}  // namespace scrivane
