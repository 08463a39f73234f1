// LinkDialog.cpp - the link dialog: a type chosen puts its scheme in front of the address.
#include "platform/dom/dialogs/LinkDialog.h"

#include "platform/vb/Strings.h"

namespace platform::dom::dialogs {

namespace ui = platform::ui;

namespace {
constexpr const char* kTypes[] = {"(other)", "file:", "ftp:", "http:", "https:", "mailto:", "news:"};
constexpr const char* kTargets[] = {"", "_blank", "_parent", "_self", "_top"};

// The scheme prefix of a type ("mailto:" alone, the others with "//").
std::string prefixOf(const std::string& type) { return type == "mailto:" || type == "news:" ? type : type + "//"; }
}  // namespace

LinkDialog::LinkDialog(ui::MessageLoop& loop)
    : PromptDialog(loop, "Hyperlink", 6000, 2400),
      cboType(Add<ui::ComboBox>("cboType")),
      txtURL(Add<ui::TextBox>("txtURL")),
      cboTarget(Add<ui::ComboBox>("cboTarget")) {
    RowLabel("lblType", "Type:", 120);
    cboType.Style(ui::ComboStyle::DropdownList);
    cboType.Move(kFieldLeft, 120, 1800, 315);
    for (const char* t : kTypes) cboType.AddItem(t);
    cboType.ListIndex(0);
    RowLabel("lblURL", "URL:", 540);
    txtURL.Move(kFieldLeft, 540, 4140, 315);
    RowLabel("lblTarget", "Target frame:", 960);
    cboTarget.Move(kFieldLeft, 960, 1800, 315);
    for (const char* t : kTargets) cboTarget.AddItem(t);
    cboType.OnClick.connect([this] { typeChosen(); });
}

void LinkDialog::Fill(const LinkPrompt& link) {
    txtURL.Text(link.url);
    cboTarget.Text(link.target);
    int type = 0;
    for (int i = 1; i < static_cast<int>(std::size(kTypes)); ++i)
        if (link.url.rfind(kTypes[i], 0) == 0) type = i;
    cboType.ListIndex(type);
    // The address is what a writer types first: it takes the keys, whole, to be typed over.
    txtURL.SetFocus();
    txtURL.SelStart(0);
    txtURL.SelLength(platform::vb::Len(txtURL.Text()));
}

LinkPrompt LinkDialog::Read() const { return LinkPrompt{txtURL.Text(), cboTarget.Text()}; }

void LinkDialog::typeChosen() {
    if (cboType.ListIndex() <= 0) return;
    const std::string type = kTypes[cboType.ListIndex()];
    std::string url = txtURL.Text();
    if (url.rfind(type, 0) == 0) return;
    // Another scheme already written is replaced with its slashes.
    if (const auto colon = url.find(':'); colon != std::string::npos && colon < 8) {
        url.erase(0, colon + 1);
        while (!url.empty() && url.front() == '/') url.erase(0, 1);
    }
    txtURL.Text(prefixOf(type) + url);
}

}  // namespace platform::dom::dialogs
