// frmAbout.cpp - the About box's controls, its load handler, the locale's picture and the link.
#include "editor/foundation/frmAbout.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>

#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/Framework.h"
#include "platform/com/PassedOver.h"
#include "platform/win32/Process.h"

namespace scrivane {

namespace ui = platform::ui;

namespace {

// Builds the About box in code and fills in its changing parts later. Both constructors bind the
// controls and call build, which sets the layout, the fixed texts and the event handlers. The load
// handler writes the caption and title from Version, so Localize has to come after loading or its
// texts for those two would be overwritten. A click on the link goes through OpenDocument, which
// prefers the opener callback to starting a process.
std::shared_ptr<ui::Font> font(double size, bool bold = false, bool underline = false) {
    auto f = std::make_shared<ui::Font>();
    f->size = size;
    f->bold = bold;
    f->underline = underline;
    return f;
}

constexpr std::int32_t kBlue = 0x00FF0000;   // 0x00BBGGRR
constexpr std::int32_t kGrey = 0x00808080;
constexpr std::int32_t kWhiteColor = 0x00FFFFFF;

}  // namespace

// Called from the member initialiser lists, so it relies only on the form's base part, which is
// already constructed by then.
ui::Label& frmAbout::line(frmAbout& form, int index) { return form.AddAt<ui::Label>("Line1", index); }

frmAbout::frmAbout()
    : picIcon(Add<ui::PictureBox>("picIcon")),
      lblTitle(Add<ui::Label>("lblTitle")),
      lblDescription(Add<ui::Label>("lblDescription")),
      lblCopyright(Add<ui::Label>("lblCopyright")),
      lblURL(Add<ui::Label>("lblURL")),
      lblMessage(Add<ui::Label>("lblMessage")),
      Line1_0(line(*this, 0)),
      Line1_1(line(*this, 1)),
      cmdOK(Add<ui::CommandButton>("cmdOK")) {
    build();
}

frmAbout::frmAbout(ui::MessageLoop& loop)
    : ui::Form(loop),
      picIcon(Add<ui::PictureBox>("picIcon")),
      lblTitle(Add<ui::Label>("lblTitle")),
      lblDescription(Add<ui::Label>("lblDescription")),
      lblCopyright(Add<ui::Label>("lblCopyright")),
      lblURL(Add<ui::Label>("lblURL")),
      lblMessage(Add<ui::Label>("lblMessage")),
      Line1_0(line(*this, 0)),
      Line1_1(line(*this, 1)),
      cmdOK(Add<ui::CommandButton>("cmdOK")) {
    build();
}

void frmAbout::build() {
    Tag("abt");
    BorderStyle(ui::FormBorder::FixedDialog);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    StartUp(ui::StartUpPosition::CenterScreen);
    Move(0, 0, 5730, 3675);

    picIcon.Move(120, 120, 1335, 1710);
    picIcon.BorderStyle(0);
    lblTitle.Move(1680, 120, 3885, 465);
    lblTitle.Font(font(13.5, true));
    lblTitle.Tag("abtTitle");
    lblDescription.Move(1680, 600, 3765, 405);
    lblDescription.Font(font(12));
    lblDescription.Caption("On-line WYSIWYG Editor");
    lblDescription.Tag("abtEd");
    lblCopyright.Move(1680, 960, 3405, 240);
    lblCopyright.Caption(kAboutNotice);
    lblCopyright.Tag("abtCopy");
    lblURL.Move(1680, 1560, 3945, 195);
    lblURL.Font(font(8.25, false, true));
    lblURL.ForeColor(kBlue);
    lblURL.Caption(kAboutURL);
    lblURL.Tag("abtURL");
    lblMessage.Move(120, 1920, 5535, 255);
    lblMessage.Font(font(8.25, true));
    lblMessage.TextAlign(ui::Alignment::Center);
    // The etched separator across the box: grey, and white just under it.
    Line1_0.Move(120, 3120, 5560, 15);
    Line1_0.BackColor(kGrey);
    // 3120 + 15 = 3135, so the white line starts exactly where the grey one ends.
    Line1_1.Move(120, 3135, 5560, 15);
    Line1_1.BackColor(kWhiteColor);
    cmdOK.Move(4245, 3240, 1260, 345);
    cmdOK.Caption("OK");
    cmdOK.Tag("stdOK");
    // Default and Cancel together let Enter and Escape both close the box through this button's
    // click.
    cmdOK.Default(true);
    cmdOK.Cancel(true);

    OnLoad.connect([this] { onLoad(); });
    cmdOK.OnClick.connect([this] { Unload(); });
    // The caption is read at the click, so if the locale has replaced this label's text, the new
    // text is what gets opened.
    lblURL.OnClick.connect([this] { OpenDocument(lblURL.Caption(), 1); });
}

void frmAbout::onLoad() {
    std::string product = Version.ProductName;
    Caption("About " + product);
    lblTitle.Caption(product + " v" + std::to_string(Version.Major) + "." + std::to_string(Version.Minor) + ".0." +
                     std::to_string(Version.Revision));
}

void frmAbout::Localize(CFramework& framework) {
    LoadLocalePicture(framework);
    if (CLocale* locale = framework.Locale()) locale->LocalizeForm(*this);
}

void frmAbout::LoadLocalePicture(CFramework& framework) {
    try {
        CLocale* locale = framework.Locale();
        CConfigStore* config = framework.Config();
        if (!locale || !config) return;
        std::string name = locale->LocalizeString("abtImg", "");
        if (name.empty()) return;
        std::string file = config->MakeAvailableFilePathEx(name, nullptr, false, false);
        if (file.empty() || file == "default") return;
        // A missing path or a directory ends here, before the picture already in the control is
        // touched.
        if (!std::filesystem::is_regular_file(file)) return;
        picIcon.Picture(std::make_shared<ui::Picture>(ui::Picture{file, {}}));
    } catch (const std::exception&) {
        platform::com::passOver("the about box is shown without its picture");
    }
}

void frmAbout::OpenDocument(const std::string& document, std::int16_t showCommand) {
    try {
        // An opener takes over completely and no process is started. Only the opener receives
        // showCommand; the xdg-open branch makes no use of it.
        if (opener) {
            opener(document, showCommand);
            return;
        }
        // The desktop's handler, started without a shell: the address is one argument.
        platform::win32::runAndWait({"xdg-open", document}, std::chrono::seconds(10));
    } catch (const std::exception&) {
        platform::com::passOver("the document is not opened");
    }
}

}  // namespace scrivane
