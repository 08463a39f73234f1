// frmAbout.h - frmAbout, the editor's About box: product name and version, a short description,
// the notice line, the maker's web address as a link, a picture and OK.
//
// The control loads it through CFramework.LoadForm: the load handler sets the caption and the
// title, then Localize sets the locale's picture and lets the locale translate every control by
// its tag (so a locale text for "abt" or "abtTitle" wins over what the load handler set). The
// control may then set the picture and the message and shows the box modally. A click on the
// address opens it through the opener (the desktop's handler by default); failures are not shown.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "editor/foundation/FrameworkForm.h"
#include "editor/foundation/LibraryVersion.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"

namespace scrivane {

inline constexpr const char* kAboutNotice = "Copyright (C) Norvak. All rights reserved.";
inline constexpr const char* kAboutURL = "http://www.norvak.com/";

class frmAbout : public platform::ui::Form, public IFrameworkForm {
public:
    using Opener = std::function<void(const std::string& document, std::int16_t showCommand)>;

    frmAbout();
    explicit frmAbout(platform::ui::MessageLoop& loop);

    void Init() {}
    void Localize(CFramework& framework) override;
    // Opens a file or address with the desktop's handler ("Open"); failures are ignored.
    void OpenDocument(const std::string& document, std::int16_t showCommand);
    // The picture the locale names under "abtImg", made available locally; an empty name, the
    // answer "default" or any failure leaves the picture as it is.
    void LoadLocalePicture(CFramework& framework);

    // The version the title shows (the library's own unless a test gives another).
    LibraryVersion Version = kLibraryVersion;
    // How OpenDocument opens an address; a test puts a recorder here.
    Opener opener;

    platform::ui::PictureBox& picIcon;
    platform::ui::Label& lblTitle;
    platform::ui::Label& lblDescription;
    platform::ui::Label& lblCopyright;
    platform::ui::Label& lblURL;
    platform::ui::Label& lblMessage;
    // The etched separator: a grey line with a white one under it.
    platform::ui::Label& Line1_0;
    platform::ui::Label& Line1_1;
    platform::ui::CommandButton& cmdOK;

private:
    void build();
    void onLoad();
    // For the control array Line1 the two members have their own references.
    static platform::ui::Label& line(frmAbout& form, int index);
};

}  // namespace scrivane
