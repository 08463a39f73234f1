// QtRuntime.h - what a program with windows starts with: the Qt application, the message loop
// that shows its forms, and the Qt message box, file dialog and colour dialog.
//
//   platform::ui::qt::QtRuntime runtime(argc, argv);
//   frmSetup form(runtime.Loop(), runtime.Prompt());
//   form.Show();
//   return runtime.Run();  // until no form of the program is visible
//
// HasDisplay tells a program whether windows can be shown at all (a display, or a Qt platform
// chosen through QT_QPA_PLATFORM such as "offscreen"); without one a program runs its forms
// headless on a TestMessageLoop instead. This header names no Qt type.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/ColorDialog.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/FontList.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/QtMessageLoop.h"

namespace platform::ui::qt {

class QtRuntime {
public:
    QtRuntime(int& argc, char** argv);
    ~QtRuntime();

    static bool HasDisplay();

    QtMessageLoop& Loop() { return *loop_; }
    std::shared_ptr<platform::ui::Prompt> Prompt() { return prompt_; }
    std::shared_ptr<FileChooser> Chooser() { return chooser_; }
    std::shared_ptr<ColorChooser> Colors() { return colors_; }
    std::shared_ptr<FontList> Fonts() { return fonts_; }
    // Runs the loop until no form is visible; answers the program's exit code (0).
    int Run();

private:
    struct App;
    std::unique_ptr<App> app_;
    std::unique_ptr<QtMessageLoop> loop_;
    std::shared_ptr<platform::ui::Prompt> prompt_;
    std::shared_ptr<FileChooser> chooser_;
    std::shared_ptr<ColorChooser> colors_;
    std::shared_ptr<FontList> fonts_;
};

// Message boxes as Qt message boxes: the style's buttons and icon, the default button first.
class QtPrompt : public platform::ui::Prompt {
public:
    std::int32_t messageBox(const std::string& prompt, std::int32_t style, const std::string& title) override;
    // Qt's input dialog with OK and Cancel.
    std::string inputBox(const std::string& prompt, const std::string& title, const std::string& defaultText) override;
};

// The common colour dialog as Qt's colour dialog, its custom colours those of the request.
class QtColorChooser : public ColorChooser {
public:
    std::optional<ColorChoice> choose(const ColorRequest& request) override;
    // Called with the dialog's window once it is set up, before it runs (tests picture and
    // answer it there).
    std::function<void(void* dialogWidget)> Shown;
};

// The installed fonts as Qt's font database lists them.
class QtFontList : public FontList {
public:
    std::vector<std::string> Names() const override;
};

// The common file dialog as Qt's file dialog.
class QtFileChooser : public FileChooser {
public:
    std::optional<FileChoice> choose(const FileDialogRequest& request) override;
};

}  // namespace platform::ui::qt
