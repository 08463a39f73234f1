// frmTable.h - frmTable, the table dialog: insert a table (mode 1), the properties of the
// selected table (mode 2) or of the selected cells (mode 3).
//
// Every HTML attribute it edits is bound to one control by a field (CVisualAttribute); a field
// whose attribute the selected cells do not share stays indeterminate and is left out of what the
// dialog hands back, so each cell keeps its own value. The dialog never touches the document: the
// table feature presets it with SetAttributes, shows it and writes what GetAttributes answers.
// The counts, border, padding and spacing boxes keep their numbers in range (CNumBox); the width
// box follows its unit buttons. Attributes handed in without a field ("class") are kept and handed
// back first. In the insert mode the user's last choices are the next insertion's defaults
// (Scrivane/Defaults "TableProperties", "TableRows", "TableCols"), written when the form unloads
// after OK. The alignment lists come from the "table" feature's configuration (selections "align"
// and "valign"), else from the built-in lists. OK and Cancel hide it, the close box is Cancel.
// Every step ignores its own failure and goes on; nothing is reported to the user.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/commands/ColorBox.h"
#include "editor/commands/NumBox.h"
#include "editor/commands/OptionBox.h"
#include "editor/commands/VisualAttribute.h"
#include "editor/foundation/AttributeCollection.h"
#include "editor/foundation/FrameworkForm.h"
#include "editor/foundation/ImageChooser.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/TextBox.h"

namespace platform::win32 {
class Registry;
}

namespace scrivane {

class frmTable : public platform::ui::Form, public IFrameworkForm {
public:
    enum Mode : std::int32_t { InsertTable = 1, TableProperties = 2, CellProperties = 3 };

    explicit frmTable(platform::ui::MessageLoop* loop = nullptr);
    ~frmTable() override;

    // Prepares the loaded dialog for one mode: captions, layout, the fields and (insert mode) the
    // user's defaults.
    void Init(std::int32_t mode, CFramework& framework);
    // "rows" and "cols" set the counts, an attribute with a field sets the field, any other is
    // kept for the element. With reset a field whose attribute is missing becomes indeterminate,
    // without it keeps its value.
    void SetAttributes(const CAttributeCollection* attributes, bool reset);
    // The kept attributes (none when `fresh`), then every determinate field's attribute in field
    // order; a style's width is cut out so it cannot override the width attribute.
    CAttributeCollection GetAttributes(bool fresh);
    bool Cancelled() const { return !confirmed_; }
    // The background-image box shows the file the user chose through the media dialogs.
    void RefreshImageSelection();
    // The picture chooser bound to the background-image rows; none without a media side.
    IImageChooser* ImageChooser() const { return imageChooser_.get(); }
    void Localize(CFramework& framework) override;

    std::int32_t DialogMode() const { return mode_; }
    const std::vector<std::unique_ptr<CVisualAttribute>>& Fields() const { return fields_; }
    CVisualAttribute* Field(const std::string& attributeName) const;
    const COptionBox& HAlignBox() const { return hAlign_; }
    const COptionBox& VAlignBox() const { return vAlign_; }

    platform::ui::Frame& fraSizeSpan;
    platform::ui::Label& lblRows;
    platform::ui::TextBox& NumRows;
    platform::ui::Label& lblCols;
    platform::ui::TextBox& NumCols;
    platform::ui::Frame& Frame2;
    platform::ui::Label& lblWidth;
    platform::ui::TextBox& TableWidth;
    platform::ui::OptionButton& optNotSpecified;
    platform::ui::OptionButton& optPercent;
    platform::ui::OptionButton& optPixels;
    platform::ui::CheckBox& chkWordWrap;
    platform::ui::Label& lblHAlign;
    platform::ui::ComboBox& HAlign;
    platform::ui::Label& lblVAlign;
    platform::ui::ComboBox& VAlign;
    platform::ui::Frame& fraBorders;
    platform::ui::CheckBox& chkDefaultBorderColor;
    platform::ui::Label& lblBorderColor;
    platform::ui::PictureBox& boxBorderColor;
    platform::ui::Label& lblBorderSize;
    platform::ui::TextBox& BorderSize;
    platform::ui::Label& lblCellPadding;
    platform::ui::TextBox& CellPadding;
    platform::ui::Label& lblCellSpacing;
    platform::ui::TextBox& CellSpacing;
    platform::ui::Frame& Frame3;
    platform::ui::Label& lblBgColor;
    platform::ui::PictureBox& boxBgColor;
    platform::ui::CheckBox& chkBgColorUnassigned;
    platform::ui::Label& lblURL;
    platform::ui::TextBox& txtURL;
    platform::ui::ComboBox& cboSelect;
    platform::ui::CommandButton& cmdSelect;
    platform::ui::CommonDialog& CommonDialog1;
    platform::ui::CommandButton& cmdOk;
    platform::ui::CommandButton& cmdCancel;
    platform::ui::PictureBox& picUnassignedColor;

private:
    void build();
    void Loaded();
    void Unloading();
    void AddField(const std::string& name, IDialogField* helper, platform::ui::Control* control, const std::string& value,
                  std::int32_t enabledValue = 1);
    void FillAlignmentLists(CFramework& framework);
    void LoadConfiguredAlignments(CFramework& framework, bool& alignFound, bool& valignFound);
    void UnitChosen(int unit);
    void WidthChanged();
    void BindImageChooser(CFramework& framework);
    void FitBackgroundRows(bool imageShown);
    int Unit() const;

    CNumBox rowBox_, colBox_, borderBox_, paddingBox_, spacingBox_;
    COptionBox hAlign_, vAlign_;
    CColorBox borderColor_, bgColor_;
    CAttributeCollection others_;
    std::vector<std::unique_ptr<CVisualAttribute>> fields_;
    std::int32_t mode_ = 0;
    bool confirmed_ = false;
    bool widthRule_ = false;  // the width rule is writing the box
    platform::win32::Registry* settings_ = nullptr;
    std::unique_ptr<IImageChooser> imageChooser_;
};

}  // namespace scrivane
