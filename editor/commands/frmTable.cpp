// frmTable.cpp - the table dialog's controls, its fields per mode, the alignment lists, the width
// box's unit rule and the insert defaults kept for the user.
#include "editor/commands/frmTable.h"

#include <cmath>

#include "editor/commands/DialogForm.h"
#include "editor/commands/SavedDefaultsInternal.h"
#include "editor/control/StepRunner.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/EditorClasses.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Html.h"
#include "editor/foundation/Locale.h"
#include "platform/com/Variant.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/win32/Registry.h"

namespace scrivane {

namespace ui = platform::ui;
namespace vb = platform::vb;
using platform::com::Variant;
using steps::Try;

namespace {

// The caption does double duty: it is the fallback text shown when the locale has none for the
// key, and it is the HTML keyword stored as the entry's value. It must therefore stay a valid
// attribute value and must not be translated here.
struct BuiltInChoice {
    const char* key;
    const char* caption;
};
constexpr BuiltInChoice kHAligns[] = {{"tblHAL", "left"}, {"tblHAC", "center"}, {"tblHAR", "right"}, {"tblHAJ", "justify"}};
constexpr BuiltInChoice kVAligns[] = {{"tblVAT", "top"}, {"tblVAM", "middle"}, {"tblVAB", "bottom"}, {"tblVABL", "baseline"}};


// An empty text answers false, so back() is never called on an empty string.
bool EndsWithPercent(const std::string& text) { return !text.empty() && text.back() == '%'; }

}  // namespace

// The members are references, bound in the order the header declares them and not in the order of
// this list. A frame must therefore be declared ahead of the controls that take its address as
// their container. The three option buttons form one control array, optWidthUnits, whose indexes
// 0, 1 and 2 are the unit numbers that Unit() returns and UnitChosen() takes.
frmTable::frmTable(ui::MessageLoop* loop)
    : ui::Form(loop),
      fraSizeSpan(Add<ui::Frame>("fraSizeSpan")),
      lblRows(Add<ui::Label>("lblRows", &fraSizeSpan)),
      NumRows(Add<ui::TextBox>("NumRows", &fraSizeSpan)),
      lblCols(Add<ui::Label>("lblCols", &fraSizeSpan)),
      NumCols(Add<ui::TextBox>("NumCols", &fraSizeSpan)),
      Frame2(Add<ui::Frame>("Frame2")),
      lblWidth(Add<ui::Label>("lblWidth", &Frame2)),
      TableWidth(Add<ui::TextBox>("TableWidth", &Frame2)),
      optNotSpecified(AddAt<ui::OptionButton>("optWidthUnits", 0, &Frame2)),
      optPercent(AddAt<ui::OptionButton>("optWidthUnits", 1, &Frame2)),
      optPixels(AddAt<ui::OptionButton>("optWidthUnits", 2, &Frame2)),
      chkWordWrap(Add<ui::CheckBox>("chkWordWrap", &Frame2)),
      lblHAlign(Add<ui::Label>("lblHAlign", &Frame2)),
      HAlign(Add<ui::ComboBox>("HAlign", &Frame2)),
      lblVAlign(Add<ui::Label>("lblVAlign", &Frame2)),
      VAlign(Add<ui::ComboBox>("VAlign", &Frame2)),
      fraBorders(Add<ui::Frame>("fraBorders")),
      chkDefaultBorderColor(Add<ui::CheckBox>("chkDefaultBorderColor", &fraBorders)),
      lblBorderColor(Add<ui::Label>("lblBorderColor", &fraBorders)),
      boxBorderColor(Add<ui::PictureBox>("boxBorderColor", &fraBorders)),
      lblBorderSize(Add<ui::Label>("lblBorderSize", &fraBorders)),
      BorderSize(Add<ui::TextBox>("BorderSize", &fraBorders)),
      lblCellPadding(Add<ui::Label>("lblCellPadding", &fraBorders)),
      CellPadding(Add<ui::TextBox>("CellPadding", &fraBorders)),
      lblCellSpacing(Add<ui::Label>("lblCellSpacing", &fraBorders)),
      CellSpacing(Add<ui::TextBox>("CellSpacing", &fraBorders)),
      Frame3(Add<ui::Frame>("Frame3")),
      lblBgColor(Add<ui::Label>("lblBgColor", &Frame3)),
      boxBgColor(Add<ui::PictureBox>("boxBgColor", &Frame3)),
      chkBgColorUnassigned(Add<ui::CheckBox>("chkBgColorUnassigned", &Frame3)),
      lblURL(Add<ui::Label>("lblURL", &Frame3)),
      txtURL(Add<ui::TextBox>("txtURL", &Frame3)),
      cboSelect(Add<ui::ComboBox>("cboSelect", &Frame3)),
      cmdSelect(Add<ui::CommandButton>("cmdSelect", &Frame3)),
      CommonDialog1(Add<ui::CommonDialog>("CommonDialog1")),
      cmdOk(Add<ui::CommandButton>("cmdOk")),
      cmdCancel(Add<ui::CommandButton>("cmdCancel")),
      picUnassignedColor(Add<ui::PictureBox>("picUnassignedColor")) {
    // Called from the body, where every control reference is already bound.
    build();
}

frmTable::~frmTable() {
    // The fields hold the helpers and controls: they go first.
    fields_.clear();
}

// Does only what needs no framework: positions, starting texts and event connections. The number
// and colour helpers are bound later in Loaded(), the alignment lists in Localize(), and whatever
// depends on the mode in Init().
void frmTable::build() {
    MakeDialogForm(*this, "Table", "tbl", ui::StartUpPosition::CenterScreen, 0, 0, 7815, 6495);
    struct Place {
        ui::Control& control;
        const char* caption;
        const char* key;
        int left, top, width, height;
    };
    // Positions inside a frame count from that frame, which is why lblRows, lblWidth and
    // lblBgColor can all stand at 240, 480. The captions of fraSizeSpan, lblRows and lblCols are
    // only starting values, as Init() sets them again for each mode.
    const Place places[] = {
        {fraSizeSpan, "Size / Span", "x", 120, 120, 4335, 1455},
        {lblRows, "&Rows Spanned:", "tblRS", 240, 480, 2055, 255},
        {NumRows, "", "x", 2400, 360, 855, 375},
        {lblCols, "&Columns Spanned:", "tblCS", 240, 960, 2055, 255},
        {NumCols, "", "x", 2400, 840, 855, 375},
        {Frame2, "Layout", "tblLay", 120, 1680, 4335, 2775},
        {lblWidth, "&Width:", "tblWd", 240, 480, 2055, 255},
        {TableWidth, "", "x", 2400, 360, 855, 375},
        {optNotSpecified, "&Not Specified", "tblNS", 2400, 840, 1815, 255},
        {optPercent, "Pe&rcent", "tblPct", 2400, 1080, 1815, 255},
        {optPixels, "Pi&xels", "tblPx", 2400, 1320, 1815, 255},
        {chkWordWrap, "Wor&d Wrap", "tblWrap", 240, 1320, 2055, 375},
        {lblHAlign, "Horizontal &Alignment:", "tblHA", 240, 1800, 2055, 255},
        {HAlign, "", "x", 2400, 1680, 1695, 315},
        {lblVAlign, "&Vertical Alignment:", "tblVA", 240, 2280, 2055, 255},
        {VAlign, "", "x", 2400, 2160, 1695, 315},
        {fraBorders, "Borders", "tblBord", 4560, 1680, 3135, 2775},
        {chkDefaultBorderColor, "Use D&efault Color", "tblDC", 240, 360, 2775, 255},
        {lblBorderColor, "B&order Color:", "tblBC", 240, 840, 1935, 255},
        {boxBorderColor, "", "x", 2160, 720, 855, 375},
        {lblBorderSize, "&Border Size:", "tblBS", 240, 1320, 1935, 255},
        {BorderSize, "", "x", 2160, 1200, 855, 375},
        {lblCellPadding, "Cell &Padding:", "tblCPad", 240, 1800, 1935, 255},
        {CellPadding, "", "x", 2160, 1680, 855, 375},
        {lblCellSpacing, "Cell &Spacing:", "tblCSp", 240, 2280, 1935, 255},
        {CellSpacing, "", "x", 2160, 2160, 855, 375},
        {Frame3, "Custom Background", "tblCBg", 120, 4560, 7575, 1815},
        {lblBgColor, "Bac&kground Color:", "tblBgC", 240, 480, 2055, 255},
        {boxBgColor, "", "x", 2400, 360, 855, 375},
        {chkBgColorUnassigned, "&Unassigned", "tblUA", 3600, 360, 3855, 375},
        {lblURL, "Background &Image:", "tblBgImg", 240, 960, 2055, 255},
        {txtURL, "", "x", 2400, 840, 5055, 375},
        {cboSelect, "", "x", 2400, 1320, 3375, 315},
        {cmdSelect, "&From File...", "tblFile", 5880, 1320, 1575, 375},
        {picUnassignedColor, "", "x", 4680, 1080, 855, 375},
    };
    for (const Place& p : places) {
        // Text boxes, lists and picture boxes share this table with the labels, so the caption is
        // set only on a control that has one.
        if (p.control.HasCaption()) p.control.Caption(p.caption);
        p.control.Tag(p.key);
        p.control.Move(p.left, p.top, p.width, p.height);
    }
    // The starting values are written before the handlers below are connected, so neither the
    // width rule nor the unit rule runs while the form is being built.
    NumRows.Text("2");
    NumCols.Text("2");
    BorderSize.Text("0");
    CellPadding.Text("1");
    CellSpacing.Text("2");
    optNotSpecified.Value(true);
    chkWordWrap.Value(ui::check::Checked);
    chkDefaultBorderColor.Value(ui::check::Checked);
    chkBgColorUnassigned.Value(ui::check::Checked);
    boxBorderColor.BackColor(0x000000);
    boxBgColor.BackColor(0xFFFFFF);
    HAlign.Style(ui::ComboStyle::DropdownList);
    VAlign.Style(ui::ComboStyle::DropdownList);
    cboSelect.Style(ui::ComboStyle::DropdownList);
    cboSelect.Sorted(true);
    // Of these, BindImageChooser() itself turns only lblURL visible again; the text box, the list
    // and the button are handed to the chooser.
    for (ui::Control* hidden : std::initializer_list<ui::Control*>{&lblURL, &txtURL, &cboSelect, &cmdSelect, &picUnassignedColor})
        hidden->Visible(false);
    FitBackgroundRows(false);
    PlaceButton(cmdOk, "OK", "stdOK", 6480, 240, 1215);
    PlaceButton(cmdCancel, "Cancel", "stdCancel", 6480, 720, 1215);
    // Runs before the confirming button hides the form: empty counts of a new table mean one.
    cmdOk.OnClick.connect([this] {
        if (mode_ != InsertTable) return;
        if (NumRows.Text().empty()) rowBox_.Text("1");
        if (NumCols.Text().empty()) colBox_.Text("1");
    });
    ConfirmAndCancel(*this, cmdOk, cmdCancel, confirmed_);
    OnLoad.connect([this] { Loaded(); });
    OnUnload.connect([this](std::int16_t&) { Unloading(); });
    optNotSpecified.OnClick.connect([this] { UnitChosen(0); });
    optPercent.OnClick.connect([this] { UnitChosen(1); });
    optPixels.OnClick.connect([this] { UnitChosen(2); });
    TableWidth.OnChange.connect([this] { WidthChanged(); });
    // Selecting the whole width on entry lets the first key typed replace it.
    TableWidth.OnGotFocus.connect([this] {
        TableWidth.SelStart(0);
        TableWidth.SelLength(vb::Len(TableWidth.Text()));
    });
}

// Binds the helpers to their controls. It has to run before Init(), which writes the remembered
// counts through rowBox_ and colBox_ and ties the fields to these helpers.
void frmTable::Loaded() {
    // Mode 0 is none of the dialog's modes, so a form that is loaded and unloaded without Init()
    // saves no defaults.
    mode_ = 0;
    rowBox_.Init(NumRows);
    rowBox_.SetLimits(1, 99);
    colBox_.Init(NumCols);
    colBox_.SetLimits(1, 25);
    borderBox_.Init(BorderSize, 999);
    paddingBox_.Init(CellPadding, 9999);
    spacingBox_.Init(CellSpacing, 9999);
    borderColor_.Init(boxBorderColor, &picUnassignedColor);
    borderColor_.AssignValidationObject(&chkDefaultBorderColor, Variant(std::int32_t{0}));
    bgColor_.Init(boxBgColor, &picUnassignedColor);
    bgColor_.AssignValidationObject(&chkBgColorUnassigned, Variant(std::int32_t{0}));
    // Four characters hold either a four-digit pixel count or three digits and a percent sign. The
    // width rules derive their room for digits from this limit: 4 - 1 = 3.
    TableWidth.MaxLength(4);
}

// Without an image chooser the background image rows stay hidden: the frame and the form end
// below the colour row instead of showing an empty band.
void frmTable::FitBackgroundRows(bool imageShown) {
    // Both heights shrink by the same 1815 - 975 = 840, which keeps the margin below the frame.
    // With images the frame ends at 4560 + 1815 = 6375 in a form of 6495; without them it ends at
    // 4560 + 975 = 5535 in a form of 5655. Either way 120 remain.
    Frame3.Height(imageShown ? 1815 : 975);
    Height(imageShown ? 6495 : 6495 - (1815 - 975));
}

// Init() must set mode_ before calling this, because the command name depends on it. A missing
// factory, a failing one or a chooser that is not functional all end the same way: the image rows
// stay hidden and the rest of the dialog works on.
void frmTable::BindImageChooser(CFramework& framework) {
    // The previous chooser is destroyed before another one is bound to the same controls.
    imageChooser_.reset();
    if (const auto& make = framework.Classes().ImageChooser) Try([&] { imageChooser_ = make(); });
    if (imageChooser_) {
        Try([&] { imageChooser_->Init(&framework, &txtURL, &cboSelect, &cmdSelect, &CommonDialog1, nullptr); });
        // Cells and tables announce a new image under different commands; inserting a table shares
        // the one for table properties.
        Try([&] { imageChooser_->NewSelectionCommand(mode_ == CellProperties ? "cellnewimageselection" : "tblnewimageselection"); });
    }
    const bool shown = imageChooser_ && imageChooser_->IsFunctional();
    lblURL.Visible(shown);
    FitBackgroundRows(shown);
}

void frmTable::RefreshImageSelection() {
    if (imageChooser_) Try([&] { imageChooser_->UpdateInformation(); });
}

// The defaults are saved first because GetAttributes() reads the fields, which are cleared right
// after. Cancelled dialogs and the two property modes leave the saved defaults alone.
void frmTable::Unloading() {
    if (mode_ == InsertTable && confirmed_ && settings_) {
        // A fresh collection holds only what the dialog's own fields say, so attributes kept from
        // SetAttributes() do not become defaults for the next table.
        Try([&] { settings_->SaveSetting(kDefaultsApp, kDefaultsSection, "TableProperties", GetAttributes(true).toHtml()); });
        Try([&] { settings_->SaveSetting(kDefaultsApp, kDefaultsSection, "TableRows", NumRows.Text()); });
        Try([&] { settings_->SaveSetting(kDefaultsApp, kDefaultsSection, "TableCols", NumCols.Text()); });
    }
    fields_.clear();
    others_.Clear();
    imageChooser_.reset();
}

// Must run before Init(): the alignment lists are filled only here, and Init() takes their current
// texts as the starting values of the align and valign fields.
void frmTable::Localize(CFramework& framework) {
    Try([&] { FillAlignmentLists(framework); });
    if (CLocale* locale = framework.Locale()) Try([&] { locale->LocalizeForm(*this); });
}

// Each list falls back to its built-in choices on its own, so a configuration that defines only
// "align" still gets the built-in vertical list.
void frmTable::FillAlignmentLists(CFramework& framework) {
    hAlign_.Init(HAlign, 3, &lblHAlign);
    vAlign_.Init(VAlign, 3, &lblVAlign);
    bool alignFound = false, valignFound = false;
    // One failure ends the whole configured load. If "align" fails, "valign" is not tried, both
    // flags stay false, and the built-in lists replace whatever had been added by then.
    Try([&] { LoadConfiguredAlignments(framework, alignFound, valignFound); });
    const CLocale* locale = framework.Locale();
    auto builtIn = [&](COptionBox& box, const auto& choices) {
        box.Clear();
        // The first entry has an empty text and an empty value and is the one selected, so a new
        // dialog starts with no alignment chosen. The entries after it show localized text but
        // carry the HTML keyword.
        box.AddListValue("", Variant(std::string()));
        for (const BuiltInChoice& c : choices) box.AddListValue(Localized(locale, c.key, c.caption), Variant(std::string(c.caption)));
        box.ListIndex(0);
    };
    if (!alignFound) builtIn(hAlign_, kHAligns);
    if (!valignFound) builtIn(vAlign_, kVAligns);
}

// A list counts as found only after its choices and its default text have been set. An exception
// on the way therefore leaves its flag false, and the caller fills that list from the built-in
// choices.
void frmTable::LoadConfiguredAlignments(CFramework& framework, bool& alignFound, bool& valignFound) {
    CConfigStore* config = framework.Config();
    if (!config) return;
    config->Feature("table");
    auto load = [&](const char* name, COptionBox& box, bool& found) {
        // A selection the configuration does not define leaves the box untouched and its flag
        // false.
        if (!config->FindOptionEx("selections", "name", name)) return;
        box.Clear();
        box.AddListChoices(&framework, "value");
        box.Text(box.DefaultText());
        found = true;
    };
    load("align", hAlign_, alignFound);
    load("valign", vAlign_, valignFound);
}

// Runs after Loaded() and Localize(). The order inside matters as well: the mode is set before the
// chooser is bound, the fields are built before any attributes are applied, and the remembered
// defaults come last so that they overwrite the starting values.
void frmTable::Init(std::int32_t mode, CFramework& framework) {
    // Fields and kept attributes of an earlier use are dropped, so the dialog can be prepared
    // again for another mode.
    others_.Clear();
    fields_.clear();
    mode_ = mode;
    settings_ = framework.Settings();
    borderColor_.ColorDialog(framework.Colors().get(), settings_);
    bgColor_.ColorDialog(framework.Colors().get(), settings_);
    const CLocale* locale = framework.Locale();
    const bool cells = mode == CellProperties;
    BindImageChooser(framework);

    Try([&] {
        Caption(mode == InsertTable       ? Localized(locale, "tblInsTbl", "Insert Table")
                : mode == TableProperties ? Localized(locale, "tblTProp", "Table Properties")
                                          : Localized(locale, "tblCProp", "Cell Properties"));
        fraSizeSpan.Caption(cells ? Localized(locale, "tblSpan", "Span") : Localized(locale, "tblSz", "Size"));
        lblRows.Caption(cells ? Localized(locale, "tblRS", "&Rows Spanned:") : Localized(locale, "tblRow", "&Rows:"));
        lblCols.Caption(cells ? Localized(locale, "tblCS", "&Columns Spanned:") : Localized(locale, "tblCol", "&Columns:"));
        // The counts are open for a new table and for cell spans. For an existing table both are
        // disabled, and the column pair is hidden as well.
        const bool tableShown = mode == TableProperties;
        lblRows.Enabled(!tableShown);
        NumRows.Enabled(!tableShown);
        lblCols.Enabled(!tableShown);
        NumCols.Enabled(!tableShown);
        lblCols.Visible(!tableShown);
        NumCols.Visible(!tableShown);
        // Each visibility is set to a computed value and not merely switched off, so preparing the
        // same form for another mode brings the controls back.
        for (ui::Control* c : std::initializer_list<ui::Control*>{&lblBorderSize, &BorderSize, &lblCellPadding, &CellPadding,
                                                                  &lblCellSpacing, &CellSpacing})
            c->Visible(!cells);
        for (ui::Control* c : std::initializer_list<ui::Control*>{&chkWordWrap, &lblVAlign, &VAlign}) c->Visible(cells);
    });

    // Stays empty in the two property modes. There the fields keep their starting values until the
    // caller presets them through SetAttributes().
    std::string defaults;
    if (mode == InsertTable && settings_) {
        // With nothing saved yet, a new table starts at full width. The counts fall back to what
        // their boxes already show, which is 2 by 2 on a newly built form.
        Try([&] { defaults = settings_->GetSetting(kDefaultsApp, kDefaultsSection, "TableProperties", "width=\"100%\""); });
        Try([&] { rowBox_.Text(settings_->GetSetting(kDefaultsApp, kDefaultsSection, "TableRows", NumRows.Text())); });
        Try([&] { colBox_.Text(settings_->GetSetting(kDefaultsApp, kDefaultsSection, "TableCols", NumCols.Text())); });
    } else if (mode == InsertTable) {
        defaults = "width=\"100%\"";
    }

    Try([&] { AddField("align", &hAlign_, nullptr, hAlign_.Text()); });
    // SetAttributes() below runs with reset, which turns every field missing from the text
    // indeterminate. Adding the list's own alignment here keeps a configured default from being
    // lost that way. An empty alignment is not added.
    Try([&] {
        CVisualAttribute* align = Field("align");
        if (align && !defaults.empty() && !align->Value().empty()) defaults += align->Attr().toHtml();
    });
    Try([&] { AddField("borderColor", &borderColor_, nullptr, ""); });
    Try([&] { AddField("bgcolor", &bgColor_, nullptr, ""); });
    Try([&] { AddField("background", nullptr, &txtURL, ""); });
    if (cells) {
        Try([&] { AddField("rowSpan", &rowBox_, nullptr, ""); });
        Try([&] { AddField("colSpan", &colBox_, nullptr, ""); });
        // The box says "Word Wrap" while the attribute is noWrap, so the sense is reversed: the
        // enabled value is 0, the unchecked state. Clearing the box is what turns noWrap on.
        Try([&] { AddField("noWrap", nullptr, &chkWordWrap, "False", 0); });
        Try([&] { AddField("valign", &vAlign_, nullptr, vAlign_.Text()); });
        Try([&] { AddField("width", nullptr, &TableWidth, ""); });
    } else {
        Try([&] { AddField("border", &borderBox_, nullptr, ""); });
        Try([&] { AddField("cellPadding", &paddingBox_, nullptr, ""); });
        Try([&] { AddField("cellSpacing", &spacingBox_, nullptr, ""); });
        // A new table keeps the width the box already shows; for an existing one the field starts
        // empty.
        Try([&] { AddField("width", nullptr, &TableWidth, mode == InsertTable ? TableWidth.Text() : std::string()); });
    }

    // With the first-use text width="100%", the width field gets its value while border,
    // cellPadding and the colours become indeterminate, so they are left out of the new table
    // until they are given a value.
    if (!defaults.empty()) {
        Try([&] {
            CAttributeCollection remembered;
            remembered.AddFromHtml(defaults);
            SetAttributes(&remembered, true);
        });
    }
}

// Binds one attribute to a helper or to a bare control; when a helper is given, the control is not
// used. enabledValue matters only for a check box, and 1 is passed in every other case. The order
// of the calls is the order in which GetAttributes() adds the attributes.
void frmTable::AddField(const std::string& name, IDialogField* helper, ui::Control* control, const std::string& value,
                        std::int32_t enabledValue) {
    auto field = std::make_unique<CVisualAttribute>();
    // The cast of a null control gives null, so calls that pass only a helper are fine here.
    const bool checkBox = dynamic_cast<ui::CheckBox*>(control) != nullptr;
    if (helper) field->Init(*helper, name, value, true, 1);
    else field->Init(control, name, value, !checkBox, checkBox ? enabledValue : 1);
    fields_.push_back(std::move(field));
}

// Names compare without regard to case, as HTML attribute names do. The pointer belongs to fields_
// and is dead once Init(), Unloading() or the destructor clears the list; null means no such
// field.
CVisualAttribute* frmTable::Field(const std::string& attributeName) const {
    for (const auto& f : fields_)
        if (vb::LCase(f->Name()) == vb::LCase(attributeName)) return f.get();
    return nullptr;
}

// Works in two passes. The first sorts the incoming attributes into counts and kept ones, the
// second fills the fields by name. A null collection counts as one without attributes: with reset
// every field turns indeterminate, without it nothing changes.
void frmTable::SetAttributes(const CAttributeCollection* attributes, bool reset) {
    if (reset) others_.Clear();
    if (attributes) {
        for (const auto& entry : *attributes) {
            const auto& attribute = entry.item;
            if (!attribute) continue;
            Try([&] {
                const std::string name = vb::LCase(attribute->NodeName());
                // "rows" and "cols" go only to the boxes and are not kept. Everything else is
                // kept, including attributes that have a field; GetAttributes() later replaces
                // those with the field's own value.
                if (name == "rows") rowBox_.Text(attribute->nodeValue());
                else if (name == "cols") colBox_.Text(attribute->nodeValue());
                else others_.AddReplace(attribute, attribute->NodeName());
            });
        }
    }
    for (const auto& field : fields_) {
        Try([&] {
            auto found = attributes ? attributes->Item(field->Name()) : nullptr;
            if (!found) {
                if (reset) field->IsIndeterminate(true);
                return;
            }
            std::string value = found->nodeValue();
            const std::string name = vb::LCase(field->Name()), lower = vb::LCase(value);
            // The two attributes name the centre differently: align uses "center" and valign
            // "middle". The other's word is translated so that it matches an entry of the list.
            if (name == "align" && lower == "middle") value = "center";
            if (name == "valign" && lower == "center") value = "middle";
            field->Value(value);
            // The field now has one known value, so an indeterminate state left by an earlier call
            // has to be lifted, or GetAttributes() would leave it out.
            field->IsIndeterminate(false);
        });
    }
}

// Starts from a duplicate, so adding the fields' values leaves others_ as it was and a second call
// starts from the same kept attributes.
CAttributeCollection frmTable::GetAttributes(bool fresh) {
    CAttributeCollection result = fresh ? CAttributeCollection() : others_.duplicate();
    for (const auto& field : fields_) {
        Try([&] {
            if (field->IsIndeterminate()) return;
            // A field's value replaces a kept attribute of the same name, so the result holds what
            // the dialog shows and not what was handed in.
            result.AddReplace(std::make_shared<CAttribute>(field->Attr()), field->Name());
        });
        if (vb::LCase(field->Name()) != "width") continue;
        Try([&] {
            auto style = result.Item("style");
            if (!style) return;
            std::string text = style->nodeValue();
            modHtml::GetStyleProperty(text, "WIDTH", 1, true);
            // The shortened style goes into a new attribute object that takes the old one's place,
            // so the object that came from the kept attributes is not rewritten.
            auto trimmed = std::make_shared<CAttribute>(*style);
            trimmed->nodeValue(text);
            result.AddReplace(trimmed, "style");
        });
    }
    return result;
}

int frmTable::Unit() const {
    if (optPercent.Value()) return 1;
    if (optPixels.Value()) return 2;
    return 0;
}

// Adapts the text to the unit button just chosen: "50" becomes "50%" under Percent and "50" again
// under Pixels, while Not Specified empties the box. An empty box gets 100% or 800 as a starting
// width.
void frmTable::UnitChosen(int unit) {
    // WidthChanged() sets the buttons itself while it holds this flag. Without the check, such a
    // click would rewrite the text that rule is still working on.
    if (widthRule_) return;
    const std::string text = TableWidth.Text();
    // One character is reserved for the percent sign, so "1200" is cut to "120" and becomes "120%"
    // within the limit of four.
    const long room = TableWidth.MaxLength() > 0 ? TableWidth.MaxLength() - 1 : 3;
    switch (unit) {
    case 0: TableWidth.Text(""); break;
    case 1:
        if (text.empty()) TableWidth.Text("100%");
        else if (!EndsWithPercent(text)) TableWidth.Text(vb::Left(text, room) + "%");
        break;
    default:
        if (text.empty()) TableWidth.Text("800");
        else if (EndsWithPercent(text)) TableWidth.Text(vb::Left(text, vb::Len(text) - 1));
        break;
    }
}

// The counterpart of UnitChosen(): the text picks the unit button, and the unit then decides how
// the text is written. It answers typing as well as values written from code, which is how a
// preset width of "50%" selects Percent.
void frmTable::WidthChanged() {
    if (widthRule_) return;
    const std::string text = TableWidth.Text();
    // An empty box means no width at all (also an indeterminate field): it stays empty.
    if (text.empty()) return;
    widthRule_ = true;
    // Clears the flag on every way out, including the early return for an unchanged text and an
    // exception from the box. A flag left set would switch off both width rules for good.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{widthRule_};
    // The sign is dropped and a text without a number counts as 0, so "-20" gives 20 and "abc"
    // gives 0. Values that are not finite or reach 1e9 also become 0, which keeps the rounding
    // within the range of long.
    double n = 0;
    Try([&] { n = std::fabs(vb::Val(text)); });
    const long whole = std::isfinite(n) && n < 1e9 ? std::lround(n) : 0;
    // A typed percent sign always selects Percent. A plain number selects Pixels only when no unit
    // was chosen; under Percent it stays a percentage and gets its sign below.
    if (EndsWithPercent(text) && !optPercent.Value()) optPercent.Value(true);
    else if (!EndsWithPercent(text) && optNotSpecified.Value()) optPixels.Value(true);
    const long room = TableWidth.MaxLength() > 0 ? TableWidth.MaxLength() - 1 : 3;
    std::string rewritten = text;
    if (Unit() == 1) rewritten = vb::Left(std::to_string(whole), room) + "%";
    else if (Unit() == 2) rewritten = std::to_string(whole);
    // An unchanged text is not written again, so ordinary typing leaves the caret alone.
    if (rewritten == text) return;
    // Typing "5" under Percent rewrites the box to "5%". The caret goes back to position 1, before
    // the sign, so a following "0" makes "50%". The minimum keeps it inside a text that became
    // shorter.
    const long caret = TableWidth.SelStart();
    TableWidth.Text(rewritten);
    TableWidth.SelStart(std::min<long>(caret, vb::Len(rewritten)));
}

}  // namespace scrivane
