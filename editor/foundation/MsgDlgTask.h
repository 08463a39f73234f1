// MsgDlgTask.h - IMsgDlgTask, a long task that the message dialog runs on the user-interface
// thread while it shows that something happens.
//
// ExecuteTask does the whole task and returns when done; it reports through the dialog's
// StatusMsg and Update and handles its own errors. CancelSingle stops the current item of a task
// made of several items, CancelAll the whole task; the message dialog itself never calls them
// (a dialog with cancel buttons, such as the transfer status dialog, does).
#pragma once

namespace scrivane {

class IMsgDlgTask {
public:
    virtual ~IMsgDlgTask() = default;
    virtual void ExecuteTask() = 0;
    virtual void CancelSingle() {}
    virtual void CancelAll() {}
};

}  // namespace scrivane
