// ImageDialog.cpp - the picture dialog's fields and its file choice.
#include "platform/dom/dialogs/ImageDialog.h"

namespace platform::dom::dialogs {

namespace ui = platform::ui;

namespace {
// Shows a picture's attributes in a dialog and gathers them again as an ImagePrompt. The
// constructor lays out the rows, Fill loads the controls, and Read builds the answer from them
// after the modal run; the controls hold the state, apart from the editing flag that is carried
// through unchanged. Alignment travels as an index into this table, which fills the list and is
// searched by Fill and indexed by Read, so its order is shared by all three.
constexpr const char* kAlignments[] = {"",       "left",     "right",     "top",      "middle",
                                       "bottom", "baseline", "absmiddle", "absbottom", "texttop"};
}

ImageDialog::ImageDialog(ui::MessageLoop& loop, std::shared_ptr<ui::FileChooser> files)
    : PromptDialog(loop, "Picture", 6000, 4200),
      txtSrc(Add<ui::TextBox>("txtSrc")),
      cmdBrowse(Add<ui::CommandButton>("cmdBrowse")),
      txtAlt(Add<ui::TextBox>("txtAlt")),
      cboAlign(Add<ui::ComboBox>("cboAlign")),
      txtBorder(Add<ui::TextBox>("txtBorder")),
      txtHSpace(Add<ui::TextBox>("txtHSpace")),
      txtVSpace(Add<ui::TextBox>("txtVSpace")),
      txtWidth(Add<ui::TextBox>("txtWidth")),
      txtHeight(Add<ui::TextBox>("txtHeight")),
      dlgFile(Add<ui::CommonDialog>("dlgFile")) {
    RowLabel("lblSrc", "Picture source:", 120);
    txtSrc.Move(kFieldLeft, 120, 2940, 315);
    cmdBrowse.Caption("Browse...");
    cmdBrowse.Move(kFieldLeft + 3060, 120, 1080, 315);
    cmdBrowse.Enabled(files != nullptr);
    // The pointer is moved away here, so the test that enables the button has to come first;
    // afterwards files would be null.
    dlgFile.Chooser(std::move(files));
    RowLabel("lblAlt", "Alternate text:", 540);
    txtAlt.Move(kFieldLeft, 540, 4140, 315);
    RowLabel("lblAlign", "Alignment:", 960);
    cboAlign.Style(ui::ComboStyle::DropdownList);
    cboAlign.Move(kFieldLeft, 960, 1800, 315);
    for (const char* a : kAlignments) cboAlign.AddItem(a);
    cboAlign.ListIndex(0);
    RowLabel("lblBorder", "Border thickness:", 1380);
    txtBorder.Move(kFieldLeft, 1380, 720, 315);
    RowLabel("lblHSpace", "Horizontal spacing:", 1800);
    txtHSpace.Move(kFieldLeft, 1800, 720, 315);
    ui::Label& vspace = RowLabel("lblVSpace", "Vertical:", 1800);
    // RowLabel places a label in the left column, so this one is moved beside the first field. The
    // top is 1845 because RowLabel sets labels 45 below their row, here 1800.
    vspace.Move(kFieldLeft + 900, 1845, 900, 255);
    txtVSpace.Move(kFieldLeft + 1800, 1800, 720, 315);
    RowLabel("lblWidth", "Width:", 2220);
    txtWidth.Move(kFieldLeft, 2220, 720, 315);
    ui::Label& height = RowLabel("lblHeight", "Height:", 2220);
    height.Move(kFieldLeft + 900, 2265, 900, 255);
    txtHeight.Move(kFieldLeft + 1800, 2220, 720, 315);
    cmdBrowse.OnClick.connect([this] { browse(); });
}

void ImageDialog::Fill(const ImagePrompt& image) {
    editing_ = image.editing;
    Caption(image.editing ? "Picture Properties" : "Picture");
    txtSrc.Text(image.src);
    txtAlt.Text(image.alt);
    int align = 0;
    // The comparison is exact, and a value missing from the table leaves align at 0, the blank
    // row.
    for (int i = 0; i < static_cast<int>(std::size(kAlignments)); ++i)
        if (image.align == kAlignments[i]) align = i;
    cboAlign.ListIndex(align);
    // A negative number means not given: TextOf shows it as an empty field, and NumberOf turns
    // that back into -1. A border of 0 stays "0".
    txtBorder.Text(TextOf(image.border));
    txtHSpace.Text(TextOf(image.hspace));
    txtVSpace.Text(TextOf(image.vspace));
    txtWidth.Text(TextOf(image.width));
    txtHeight.Text(TextOf(image.height));
}

ImagePrompt ImageDialog::Read() const {
    ImagePrompt image;
    image.editing = editing_;
    image.src = txtSrc.Text();
    image.alt = txtAlt.Text();
    // The guard keeps a negative index out of the table and gives the blank alignment for row 0.
    image.align = cboAlign.ListIndex() > 0 ? kAlignments[cboAlign.ListIndex()] : "";
    image.border = NumberOf(txtBorder.Text());
    image.hspace = NumberOf(txtHSpace.Text());
    image.vspace = NumberOf(txtVSpace.Text());
    image.width = NumberOf(txtWidth.Text());
    image.height = NumberOf(txtHeight.Text());
    return image;
}

void ImageDialog::browse() {
    dlgFile.Filter = "Pictures (*.gif;*.jpg;*.jpeg;*.png)|*.gif;*.jpg;*.jpeg;*.png|All Files (*.*)|*.*";
    dlgFile.FilterIndex = 1;
    dlgFile.FileName = txtSrc.Text();
    if (dlgFile.ShowOpen()) txtSrc.Text(dlgFile.FileName);
}

}  // namespace platform::dom::dialogs
