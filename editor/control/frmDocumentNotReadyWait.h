// frmDocumentNotReadyWait.h - the question the editing surface asks when the document is still
// not complete after the maximum load time: wait up to two more minutes, or not.
//
// One instance is kept by the surface and shown modally each time. Its texts are fixed; the
// dialog takes no part in the locale tables. Closing it any other way than with a button leaves
// the answer set before it was shown (Init), which the surface passes as "Do not wait".
#pragma once

#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"

namespace scrivane {

class frmDocumentNotReadyWait : public platform::ui::Form {
public:
    explicit frmDocumentNotReadyWait(platform::ui::MessageLoop& loop);

    platform::ui::Frame& Frame1 = Add<platform::ui::Frame>("Frame1");
    platform::ui::Label& ldlNotReadyDesc = Add<platform::ui::Label>("ldlNotReadyDesc", &Frame1);
    platform::ui::Label& ldlWarnng = Add<platform::ui::Label>("ldlWarnng", &Frame1);
    platform::ui::Label& lblContinueQuestion = Add<platform::ui::Label>("lblContinueQuestion", &Frame1);
    platform::ui::CommandButton& OKButton = Add<platform::ui::CommandButton>("OKButton");
    platform::ui::CommandButton& CancelButton = Add<platform::ui::CommandButton>("CancelButton");

    void Init(bool pleaseWait) { pleaseWait_ = pleaseWait; }
    bool PleaseWait() const { return pleaseWait_; }
    void PleaseWait(bool on) { pleaseWait_ = on; }

private:
    bool pleaseWait_ = false;
};

}  // namespace scrivane
