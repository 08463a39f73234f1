// FontDialog.cpp - the font dialog's fields, its sample and the colour it asks for.
#include "platform/dom/dialogs/FontDialog.h"

#include <cstdio>

namespace platform::dom::dialogs {

namespace ui = platform::ui;

namespace {

// Families every desktop resolves, the first words of the usual web font lists.
constexpr const char* kFaces[] = {"Arial",        "Courier New", "Georgia",    "Helvetica", "Tahoma",
                                  "Times New Roman", "Trebuchet MS", "Verdana", "monospace", "sans-serif",
                                  "serif"};
// A row's index is the font size itself: Fill hands a size straight to ListIndex and Read takes
// the index back. The rows must therefore stay in the order 0 to 7 and line up with kPoints.
constexpr const char* kSizes[] = {"(not set)", "1 (8 pt)",  "2 (10 pt)", "3 (12 pt)",
                                  "4 (14 pt)", "5 (18 pt)", "6 (24 pt)", "7 (36 pt)"};
// Sample heights by font size: size 3 draws at kPoints[3], 12 points. Entry 0 keeps the sample
// readable at 10 points while no size is set.
constexpr double kPoints[] = {10, 8, 10, 12, 14, 18, 24, 36};
constexpr std::pair<const char*, const char*> kColors[] = {
    {"Black", "#000000"}, {"Gray", "#808080"},   {"Silver", "#C0C0C0"}, {"White", "#FFFFFF"}, {"Maroon", "#800000"},
    {"Red", "#FF0000"},   {"Purple", "#800080"}, {"Fuchsia", "#FF00FF"}, {"Green", "#008000"}, {"Lime", "#00FF00"},
    {"Olive", "#808000"}, {"Yellow", "#FFFF00"}, {"Navy", "#000080"},   {"Blue", "#0000FF"},  {"Teal", "#008080"},
    {"Aqua", "#00FFFF"}};

// "#RRGGBB" as an OLE colour; -1 when the text is no such code.
std::int32_t oleOf(const std::string& code) {
    unsigned v = 0;
    if (code.size() != 7 || code[0] != '#' || std::sscanf(code.c_str() + 1, "%6x", &v) != 1) return -1;
    // An OLE colour keeps red in its lowest byte, so red and blue change places: "#FF8000" gives v
    // = 0xFF8000 and returns 0x0080FF. Black returns 0, so a caller tests for a negative result,
    // not for zero.
    return static_cast<std::int32_t>(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
}

// A colour's name in the list stands for its code.
std::string codeOf(const std::string& text) {
    for (const auto& [name, code] : kColors)
        if (text == name) return code;
    // A typed code and an empty text both pass through unchanged; "Red" would have left the loop
    // as "#FF0000".
    return text;
}

}  // namespace

// Lists are filled and starting values set before the handlers are connected, so none of that can
// run showSample on half-built fields.
FontDialog::FontDialog(ui::MessageLoop& loop, std::shared_ptr<ui::ColorChooser> colors)
    : PromptDialog(loop, "Font", 5400, 4080),
      cboFace(Add<ui::ComboBox>("cboFace")),
      cboSize(Add<ui::ComboBox>("cboSize")),
      cboColor(Add<ui::ComboBox>("cboColor")),
      cmdColor(Add<ui::CommandButton>("cmdColor")),
      chkBold(Add<ui::CheckBox>("chkBold")),
      chkItalic(Add<ui::CheckBox>("chkItalic")),
      chkUnderline(Add<ui::CheckBox>("chkUnderline")),
      chkStrike(Add<ui::CheckBox>("chkStrike")),
      lblSample(Add<ui::Label>("lblSample")),
      colors_(std::move(colors)) {
    RowLabel("lblFace", "Font:", 120);
    cboFace.Move(kFieldLeft, 120, 3480, 315);
    for (const char* f : kFaces) cboFace.AddItem(f);
    RowLabel("lblSize", "Size:", 540);
    cboSize.Style(ui::ComboStyle::DropdownList);
    cboSize.Move(kFieldLeft, 540, 1800, 315);
    for (const char* s : kSizes) cboSize.AddItem(s);
    cboSize.ListIndex(0);
    RowLabel("lblColor", "Color:", 960);
    cboColor.Move(kFieldLeft, 960, 2400, 315);
    for (const auto& c : kColors) cboColor.AddItem(c.first);
    cmdColor.Caption("Other...");
    cmdColor.Move(kFieldLeft + 2520, 960, 960, 315);
    cmdColor.Enabled(colors_ != nullptr);
    chkBold.Caption("Bold");
    chkBold.Move(kFieldLeft, 1410, 1600, 255);
    chkItalic.Caption("Italic");
    chkItalic.Move(kFieldLeft + 1740, 1410, 1600, 255);
    chkUnderline.Caption("Underline");
    chkUnderline.Move(kFieldLeft, 1740, 1600, 255);
    chkStrike.Caption("Strikethrough");
    chkStrike.Move(kFieldLeft + 1740, 1740, 1740, 255);
    RowLabel("lblSampleCaption", "Sample:", 2160);
    lblSample.Move(kFieldLeft, 2160, 3480, 720);
    lblSample.BorderStyle(1);
    lblSample.Caption("AaBbYyZz");

    // These two boxes accept typed text as well as a picked row, so both events refresh the
    // sample; the size box is a plain list and needs the click alone.
    for (ui::ComboBox* box : {&cboFace, &cboColor}) {
        box->OnChange.connect([this] { showSample(); });
        box->OnClick.connect([this] { showSample(); });
    }
    cboSize.OnClick.connect([this] { showSample(); });
    for (ui::CheckBox* box : {&chkBold, &chkItalic, &chkUnderline, &chkStrike}) box->OnClick.connect([this] { showSample(); });
    cmdColor.OnClick.connect([this] { pickColor(); });
    showSample();
}

void FontDialog::Fill(const FontPrompt& font) {
    cboFace.Text(font.face);
    // A size outside 1 to 7 falls back to row 0, "(not set)", so 9 is shown as no size.
    cboSize.ListIndex(font.size >= 1 && font.size <= 7 ? font.size : 0);
    std::string colour = font.color;
    // The match is exact, so "#FF0000" shows as Red while "#ff0000" stays a code. Once replaced by
    // a name, the text can match no later entry, as the codes all begin with '#'.
    for (const auto& [name, code] : kColors)
        if (colour == code) colour = name;
    cboColor.Text(colour);
    chkBold.Value(font.bold ? ui::check::Checked : ui::check::Unchecked);
    chkItalic.Value(font.italic ? ui::check::Checked : ui::check::Unchecked);
    chkUnderline.Value(font.underline ? ui::check::Checked : ui::check::Unchecked);
    chkStrike.Value(font.strikethrough ? ui::check::Checked : ui::check::Unchecked);
    showSample();
}

FontPrompt FontDialog::Read() const {
    FontPrompt font;
    font.face = cboFace.Text();
    // Row 0 and a negative index both read as 0, meaning no size.
    font.size = cboSize.ListIndex() > 0 ? cboSize.ListIndex() : 0;
    font.color = codeOf(cboColor.Text());
    font.bold = chkBold.Value() == ui::check::Checked;
    font.italic = chkItalic.Value() == ui::check::Checked;
    font.underline = chkUnderline.Value() == ui::check::Checked;
    font.strikethrough = chkStrike.Value() == ui::check::Checked;
    return font;
}

void FontDialog::showSample() {
    const FontPrompt font = Read();
    auto f = std::make_shared<ui::Font>();
    f->name = font.face.empty() ? "Sans" : font.face;
    f->size = kPoints[font.size >= 1 && font.size <= 7 ? font.size : 0];
    f->bold = font.bold;
    f->italic = font.italic;
    f->underline = font.underline;
    lblSample.Font(f);
    const std::int32_t ole = oleOf(font.color);
    lblSample.ForeColor(ole < 0 ? ui::color::Default : ole);
}

void FontDialog::pickColor() {
    if (!colors_) return;
    ui::ColorRequest request;
    request.title = "Color";
    // Text that is no colour gives -1, which is raised to 0 so that the chooser opens on black.
    request.initial = std::max(oleOf(codeOf(cboColor.Text())), 0);
    auto choice = colors_->choose(request);
    if (!choice) return;
    // Room for '#', six digits and the terminating null.
    char code[8];
    const auto c = static_cast<unsigned>(choice->color);
    // The reverse of oleOf, lowest byte first: 0x0080FF is written as "#FF8000".
    std::snprintf(code, sizeof code, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    cboColor.Text(code);
    showSample();
}

}  // namespace platform::dom::dialogs
