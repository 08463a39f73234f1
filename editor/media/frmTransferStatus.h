// frmTransferStatus.h - the "Transferring File to the Server" dialog of the automatic upload:
// what is happening, the file being posted, and the buttons Cancel (this file) and Cancel All.
//
// ExecuteUploadProcess shows the dialog modally and, from its timer's first tick, runs the task
// (the upload loop), which updates the two lines as it goes; when the task returns the dialog
// hides and the call returns. The buttons stay usable during the task because the transfer keeps
// processing window messages; a press disables both until the next file's path is set.
#pragma once

#include <string>

#include "editor/control/DhtmlEditServices.h"
#include "editor/foundation/FrameworkForm.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Timer.h"

namespace scrivane {

class frmTransferStatus : public platform::ui::Form, public IFrameworkForm {
public:
    explicit frmTransferStatus(platform::ui::MessageLoop& loop);

    // Empties the file line and disables both buttons.
    void Init();
    void ExecuteUploadProcess(IMsgDlgTask& task);
    void SetFileDescription(const std::string& text);
    // Both buttons are enabled exactly when the path is not empty.
    void SetFilePath(const std::string& text);
    void Localize(CFramework& framework) override;

    platform::ui::Label& lblFileDescription = Add<platform::ui::Label>("lblFileDescription");
    platform::ui::Label& lblFilePath = Add<platform::ui::Label>("lblFilePath");
    platform::ui::CommandButton& OKButton = Add<platform::ui::CommandButton>("OKButton");
    platform::ui::CommandButton& CancelButton = Add<platform::ui::CommandButton>("CancelButton");
    platform::ui::Timer& tmrTask = Add<platform::ui::Timer>("tmrTask");

private:
    void EnableButtons(bool on);
    IMsgDlgTask* task_ = nullptr;
};

}  // namespace scrivane
