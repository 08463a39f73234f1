// ImageChooser.h - IImageChooser, what a dialog of the editor's commands needs of the media
// side's picture chooser: bound to the dialog's location box, picture list, choose button and file
// dialog, it offers the media-file service's pictures and announces the user's choice with a
// command of the dialog's naming. The media code plugs the chooser in (CEditorClasses).
#pragma once

#include <string>

namespace platform::ui {
class ComboBox;
class CommandButton;
class CommonDialog;
class Control;
class TextBox;
}  // namespace platform::ui

namespace scrivane {

class CFramework;

class IImageChooser {
public:
    virtual ~IImageChooser() = default;
    // Binds the controls (each optional) and the framework's media-file service; shows the
    // location box and the choose button when that service exists; false when it could not.
    virtual bool Init(CFramework* framework, platform::ui::TextBox* location, platform::ui::ComboBox* list,
                      platform::ui::CommandButton* choose, platform::ui::CommonDialog* dialog,
                      platform::ui::Control* preview) = 0;
    // True when there is a media-file service to choose through.
    virtual bool IsFunctional() const = 0;
    // The service's current file location into the location box.
    virtual void UpdateInformation() = 0;
    // The command the media feature raises once the file chosen through the choose button is in.
    virtual void NewSelectionCommand(const std::string& command) = 0;
};

}  // namespace scrivane
