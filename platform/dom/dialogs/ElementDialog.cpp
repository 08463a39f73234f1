// ElementDialog.cpp - the attribute list of the properties dialog.
#include "platform/dom/dialogs/ElementDialog.h"

#include <algorithm>
#include <cctype>

namespace platform::dom::dialogs {

namespace ui = platform::ui;

namespace {
// Attribute names as the document writes them: letters, digits, "-", "_" and ":".
bool validName(const std::string& name) {
    // isalnum is undefined for negative values, which bytes above 127 can be as plain char, so
    // each is cast first.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':';
    });
}
}  // namespace

ElementDialog::ElementDialog(ui::MessageLoop& loop)
    : PromptDialog(loop, "Properties", 6000, 4200),
      lblElement(Add<ui::Label>("lblElement")),
      lstAttributes(Add<ui::ListBox>("lstAttributes")),
      txtName(Add<ui::TextBox>("txtName")),
      txtValue(Add<ui::TextBox>("txtValue")),
      cmdSet(Add<ui::CommandButton>("cmdSet")),
      cmdRemove(Add<ui::CommandButton>("cmdRemove")) {
    lblElement.Move(120, 120, 5700, 255);
    lstAttributes.Move(120, 420, 5700, 1680);
    RowLabel("lblName", "Attribute:", 2220);
    txtName.Move(kFieldLeft, 2220, 1800, 315);
    RowLabel("lblValue", "Value:", 2640);
    txtValue.Move(kFieldLeft, 2640, 4140, 315);
    cmdSet.Caption("Set");
    // Set ends at 1920 + 1080 = 3000 from kFieldLeft, leaving a gap of 60 before Remove, which
    // ends at 4140, level with the value box's right edge.
    cmdSet.Move(kFieldLeft + 1920, 2220, 1080, 315);
    cmdRemove.Caption("Remove");
    cmdRemove.Move(kFieldLeft + 3060, 2220, 1080, 315);
    lstAttributes.OnClick.connect([this] { chosen(); });
    cmdSet.OnClick.connect([this] { set(); });
    cmdRemove.OnClick.connect([this] { remove(); });
}

void ElementDialog::Fill(const ElementPrompt& element) {
    // set and remove change this member, and Read returns it with the edits made so far.
    element_ = element;
    lblElement.Caption("Attributes of the " + element.tagName + " element:");
    list();
    // The attribute's name is what a writer types first; the list above shows what is there.
    txtName.SetFocus();
}

void ElementDialog::list() {
    lstAttributes.Clear();
    // Rows follow the order of the attributes, because chosen uses the row number as an index into
    // them. Any change to the attributes must therefore be followed by a call to list.
    for (const auto& [name, value] : element_.attributes) lstAttributes.AddItem(name + "=" + value);
}

void ElementDialog::chosen() {
    const int i = lstAttributes.ListIndex();
    // With no row chosen the index is negative, and both text boxes keep what they hold.
    if (i < 0 || i >= static_cast<int>(element_.attributes.size())) return;
    // Name and value come from the stored pair, not from the row's text, so a value that itself
    // contains "=" arrives whole.
    txtName.Text(element_.attributes[static_cast<std::size_t>(i)].first);
    txtValue.Text(element_.attributes[static_cast<std::size_t>(i)].second);
}

void ElementDialog::set() {
    const std::string name = txtName.Text();
    // An empty or malformed name changes nothing, and the typed text stays in the boxes.
    if (!validName(name)) return;
    auto it = std::find_if(element_.attributes.begin(), element_.attributes.end(),
                           [&](const auto& a) { return a.first == name; });
    // A new name goes to the end of the list; a known one keeps its place and takes the new value,
    // which may be empty.
    if (it == element_.attributes.end()) element_.attributes.emplace_back(name, txtValue.Text());
    else it->second = txtValue.Text();
    list();
}

void ElementDialog::remove() {
    const std::string name = txtName.Text();
    // Every entry with exactly this name goes; a name that matches none leaves the attributes as
    // they were.
    element_.attributes.erase(std::remove_if(element_.attributes.begin(), element_.attributes.end(),
                                             [&](const auto& a) { return a.first == name; }),
                              element_.attributes.end());
    list();
}

}  // namespace platform::dom::dialogs
