// frmCustomTagProperties.cpp - the tag properties dialog: its controls, the list of kinds, the
// locking and enabling rules, and OK writing the selected kind.
#include "editor/customtags/frmCustomTagProperties.h"

#include <optional>

#include "editor/commands/DialogForm.h"
#include "editor/control/StepRunner.h"
#include "editor/customtags/CustomTagDialogs.h"
#include "editor/customtags/CustomTagsColl.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace ui = platform::ui;
namespace vb = platform::vb;
using steps::Try;

namespace {

// Edits one tag kind at a time through a form whose fields are loaded from the kind and written
// back on OK. Init reads the configuration switches, has FillList fill the list and selects the
// current kind; ShowSelectedKind copies the selected kind into the controls, and OkPressed copies
// the controls back. The visible list is sorted, so its rows carry an index into a hidden list of
// tag names, which SelectedName follows. Locked judges the selected row, and TypeRule and
// GlyphRule do nothing while it holds. Init must run first, as it sets the source of the kinds and
// the permission to change them.
struct TypeEntry {
    const char* key;
    const char* text;
};
// The order is the numbering: a kind's TagType is used directly as the row in listTypes, so type 2
// is "Vertical". TypeRule also relies on "Non-Empty" being row 1. Reordering the entries would
// change the meaning of stored types.
constexpr TypeEntry kTagTypes[] = {
    {"typeEmpty", "Empty"}, {"typeNonEmpty", "Non-Empty"}, {"typeVert", "Vertical"}, {"typeHorz", "Horizontal"}};

void SetChecked(ui::CheckBox& box, bool on) { box.Value(on ? ui::check::Checked : ui::check::Unchecked); }
// Any value other than Checked counts as off.
bool IsChecked(const ui::CheckBox& box) { return box.Value() == ui::check::Checked; }

void PlaceLabel(ui::Label& label, const std::string& caption, const std::string& tag, int left, int top, int width,
                ui::Alignment align = ui::Alignment::Left) {
    label.Caption(caption);
    label.Tag(tag);
    label.TextAlign(align);
    label.Move(left, top, width, 255);
}

void Check(ui::CheckBox& box, const std::string& caption, const std::string& tag, int left, int top, int width) {
    box.Caption(caption);
    box.Tag(tag);
    box.Move(left, top, width, 255);
}

// A 16-bit whole number as the runtime rounds it; nothing for a text that is no number or too large.
std::optional<std::int16_t> WholeNumber(const std::string& text) {
    try {
        // The result is limited to 16 bits, so "40000" exceeds 32767 and gives nothing; OkPressed
        // then keeps the kind's old size instead of failing.
        return vb::CInt(platform::com::Variant(text));
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

// Members are initialised in the order the header declares them, whatever the order here. A frame
// must therefore be declared before the controls that take its address as their parent.
frmCustomTagProperties::frmCustomTagProperties(ui::MessageLoop* loop)
    : ui::Form(loop),
      Frame1(Add<ui::Frame>("Frame1")),
      listTags(Add<ui::ListBox>("listTags", &Frame1)),
      lblSelectedTag(Add<ui::TextBox>("lblSelectedTag", &Frame1)),
      listRealTagNames(Add<ui::ListBox>("listRealTagNames")),
      frameTagProp(Add<ui::Frame>("frameTagProp")),
      lblType(Add<ui::Label>("lblType", &frameTagProp)),
      listTypes(Add<ui::ComboBox>("listTypes", &frameTagProp)),
      lblStyle(Add<ui::Label>("lblStyle", &frameTagProp)),
      txtStyleInfo(Add<ui::TextBox>("txtStyleInfo", &frameTagProp)),
      lblDStyle(Add<ui::Label>("lblDStyle", &frameTagProp)),
      txtDStyleInfo(Add<ui::TextBox>("txtDStyleInfo", &frameTagProp)),
      chkTagVisible(Add<ui::CheckBox>("chkTagVisible", &frameTagProp)),
      chkTagEditable(Add<ui::CheckBox>("chkTagEditable", &frameTagProp)),
      chkTagRender(Add<ui::CheckBox>("chkTagRender", &frameTagProp)),
      frameGlyphInfo(Add<ui::Frame>("frameGlyphInfo")),
      chkGlyphVisible(Add<ui::CheckBox>("chkGlyphVisible", &frameGlyphInfo)),
      lblGlyphSource(Add<ui::Label>("lblGlyphSource", &frameGlyphInfo)),
      txtGlyphSource(Add<ui::TextBox>("txtGlyphSource", &frameGlyphInfo)),
      lblGlyphWidth(Add<ui::Label>("lblGlyphWidth", &frameGlyphInfo)),
      txtGlyphWidth(Add<ui::TextBox>("txtGlyphWidth", &frameGlyphInfo)),
      lblGlyphHeight(Add<ui::Label>("lblGlyphHeight", &frameGlyphInfo)),
      txtGlyphHeight(Add<ui::TextBox>("txtGlyphHeight", &frameGlyphInfo)),
      OKButton(Add<ui::CommandButton>("OKButton")),
      CancelButton(Add<ui::CommandButton>("CancelButton")) {
    build();
}

// Runs once, from the constructor, when all controls exist. The edges are lined up by hand: the
// property frame ends at 2520 + 4485 = 7005, as does Cancel at 5835 + 1170, and the left and glyph
// frames both end at 3255 (60 + 3195 and 1980 + 1275). Changing one size means changing its
// partners.
void frmCustomTagProperties::build() {
    MakeDialogForm(*this, "Custom Tag Properties", "tagPropDlg", ui::StartUpPosition::CenterOwner, 0, 0, 7140, 4185);
    Frame1.Caption("&Tags");
    Frame1.Tag("tagTags");
    Frame1.Move(120, 60, 2295, 3195);
    listTags.Sorted(true);
    listTags.Move(120, 270, 2055, 2790);
    // Takes the same place as listTags; FillList shows one or the other, this box when a single
    // kind is offered.
    lblSelectedTag.BackColor(ui::color::ButtonFace);
    lblSelectedTag.Locked(true);
    lblSelectedTag.Visible(false);
    lblSelectedTag.Move(120, 270, 2055, 315);
    listRealTagNames.Visible(false);

    frameTagProp.Caption("Tag Properties");
    frameTagProp.Tag("tagProps");
    frameTagProp.Move(2520, 60, 4485, 1815);
    PlaceLabel(lblType, "T&ype", "tagType", 120, 270, 1455);
    listTypes.Style(ui::ComboStyle::DropdownList);
    listTypes.Move(120, 540, 1455, 315);
    Check(chkTagVisible, "&Show Name", "tagVisible", 120, 960, 1455);
    // This box and chkTagRender share one position and both start hidden. Even while hidden they
    // carry the kind's values from ShowSelectedKind to OkPressed, so OK writes them too.
    Check(chkTagEditable, "&Editable Contents", "tagEditable", 120, 1290, 1455);
    chkTagEditable.Visible(false);
    Check(chkTagRender, "&Render Contents", "tagRender", 120, 1290, 1455);
    chkTagRender.Visible(false);
    PlaceLabel(lblStyle, "Tag &Name Style Directives", "tagStyle", 1680, 270, 2685);
    txtStyleInfo.Move(1680, 540, 2685, 315);
    PlaceLabel(lblDStyle, "&Data Content Style Directives", "tagDStyle", 1680, 960, 2685);
    txtDStyleInfo.Move(1680, 1230, 2685, 315);

    frameGlyphInfo.Caption("Glyph Information");
    frameGlyphInfo.Tag("tagGInfo");
    frameGlyphInfo.Move(2520, 1980, 4485, 1275);
    Check(chkGlyphVisible, "Show &Glyph", "tagGVisible", 120, 270, 1800);
    PlaceLabel(lblGlyphSource, "&Location", "tagLoc", 120, 600, 855, ui::Alignment::Right);
    txtGlyphSource.Move(1080, 570, 3285, 315);
    PlaceLabel(lblGlyphWidth, "&Width", "tagWd", 120, 930, 855, ui::Alignment::Right);
    txtGlyphWidth.Move(1080, 900, 855, 315);
    PlaceLabel(lblGlyphHeight, "&Height", "tagHt", 2160, 930, 1095, ui::Alignment::Right);
    txtGlyphHeight.Move(3360, 900, 1005, 315);

    PlaceButton(OKButton, "OK", "stdOK", 4560, 3360, 1170);
    PlaceButton(CancelButton, "Cancel", "stdCancel", 5835, 3360, 1170);
    CancelHides(*this, OKButton, CancelButton);

    listTags.OnClick.connect([this] { ShowSelectedKind(); });
    listTypes.OnClick.connect([this] { TypeRule(); });
    listTypes.OnChange.connect([this] { TypeRule(); });
    chkGlyphVisible.OnClick.connect([this] { GlyphRule(IsChecked(chkGlyphVisible)); });
    OKButton.OnClick.connect([this] { OkPressed(); });
    // The form object outlives an opening, so the borrowed pointers are dropped here and Init must
    // supply them again.
    OnUnload.connect([this](std::int16_t&) {
        domFilter_ = nullptr;
        locale_ = nullptr;
    });
}

void frmCustomTagProperties::Localize(CFramework& framework) {
    if (CLocale* locale = framework.Locale()) locale->LocalizeForm(*this);
}

CCustomTagsColl* frmCustomTagProperties::Kinds() const {
    return CustomTagsOf(domFilter_);
}

// Resets the state before the first exit, so a refused opening leaves changesAllowed_ false and
// OkPressed writes nothing.
bool frmCustomTagProperties::Init(CConfigStore* config, CDOMFilterService* domFilter, CPath*, CLocale* locale,
                                  const std::string& currentTag, bool onlyThisTag, bool forceAllowChange,
                                  bool protectActive) {
    okClicked_ = false;
    changesAllowed_ = false;
    locale_ = locale;
    lblSelectedTag.Text("");
    currentText_.clear();
    protectCurrent_ = protectActive;
    listTypes.Clear();
    for (const TypeEntry& t : kTagTypes) listTypes.AddItem(locale ? locale->LocalizeString(t.key, t.text) : t.text);
    if (!config) return false;
    // Selects the element, then reads the selection back; a different name means the configuration
    // has no such element.
    config->Feature("customtag");
    if (config->Feature() != "customtag") return false;
    if (!config->OptionSwitch("enabled", true, "tagpropdlg")) return false;
    // forceAllowChange wins over the configuration: the switch is not even read when it is set.
    changesAllowed_ = forceAllowChange || config->OptionSwitch("allowchange", true, "tagpropdlg");
    bool single = onlyThisTag;
    if (!single) {
        Try([&] { single = !config->OptionSwitch("listall", true, "tagpropdlg"); });
    }
    domFilter_ = domFilter;
    Try([&] { FillList(currentTag, single); });
    // Sets the general state first; ShowSelectedKind later narrows it for the selected kind.
    EnableControls(changesAllowed_);
    if (single && !currentText_.empty()) ShowSelectedKind();
    // Selects row after row until one shows the current kind's text. If none matches, the last row
    // stays selected; an empty list leaves no selection.
    for (int i = 0; i < listTags.ListCount(); ++i) {
        listTags.ListIndex(i);
        if (listTags.List(i) == currentText_) break;
    }
    TypeRule();
    return true;
}

// Both modes fill the two lists, so SelectedName, Locked and OkPressed work the same way whether
// the list is visible or not. Without a collection the lists stay empty.
void frmCustomTagProperties::FillList(const std::string& currentTag, bool single) {
    listTags.Clear();
    listRealTagNames.Clear();
    lblSelectedTag.Text("");
    CCustomTagsColl* kinds = Kinds();
    if (!kinds) return;
    // Adds to both lists before linking, since NewIndex refers to the latest addition. With "B"
    // added before "A", the names stay at 0 and 1 while the sorted list shows "A" with link 1 and
    // "B" with link 0. The name list must stay unsorted, or the links would point to wrong names.
    auto link = [&](const std::string& shown, const std::string& name) {
        listRealTagNames.AddItem(name);
        listTags.AddItem(shown);
        listTags.ItemData(listTags.NewIndex(), listRealTagNames.NewIndex());
    };
    if (single) {
        listTags.Visible(false);
        lblSelectedTag.Visible(true);
        // An unknown tag leaves currentText_ empty, which tells Init that there is no kind to
        // show.
        if (!kinds->Exists(currentTag)) return;
        CustomTagPtr kind = kinds->Item(currentTag);
        currentText_ = kind->ShortDescription(45);
        lblSelectedTag.Text(currentText_);
        link(currentText_, kind->TagName());
        listTags.ListIndex(0);
        return;
    }
    lblSelectedTag.Visible(false);
    listTags.Visible(true);
    // The collection counts from 1, unlike the list boxes.
    for (long i = 1; i <= kinds->Count(); ++i) {
        CustomTagPtr kind = kinds->Item(i);
        if (!kind || kinds->IsHiddenKind(*kind)) continue;
        link(kind->ShortDescription(45), kind->TagName());
        // Must use the same length limit, 45, as the row's text, because Init and Locked find the
        // current kind by comparing the two.
        if (kind->TagName() == currentTag) currentText_ = kind->ShortDescription(45);
    }
}

// Gives an empty name when nothing is selected or the link lies outside the name list; callers
// then check the name with Exists.
std::string frmCustomTagProperties::SelectedName() const {
    const int index = listTags.ListIndex();
    if (index < 0) return {};
    const std::int32_t link = listTags.ItemData(index);
    return link >= 0 && link < listRealTagNames.ListCount() ? listRealTagNames.List(link) : std::string();
}

// Protection applies only while the current kind's row is selected; without permission to change,
// every row is locked.
bool frmCustomTagProperties::Locked() const {
    const int index = listTags.ListIndex();
    const bool current = index >= 0 && listTags.List(index) == currentText_;
    return (protectCurrent_ && current) || !changesAllowed_;
}

void frmCustomTagProperties::EnableControls(bool on) {
    const std::int32_t back = on ? ui::color::WindowBackground : ui::color::ButtonFace;
    for (ui::Control* c : std::initializer_list<ui::Control*>{&listTypes, &txtStyleInfo, &txtDStyleInfo,
                                                              &txtGlyphSource, &txtGlyphWidth, &txtGlyphHeight}) {
        c->BackColor(back);
        c->Enabled(on);
    }
    for (ui::Control* c :
         std::initializer_list<ui::Control*>{&chkTagVisible, &chkTagRender, &chkTagEditable, &chkGlyphVisible})
        c->Enabled(on);
    // Must follow the loops, which enable the glyph fields regardless of the check box.
    if (on) GlyphRule(IsChecked(chkGlyphVisible));
}

void frmCustomTagProperties::GlyphRule(bool on) {
    // Without this exit, ticking rules could enable fields that EnableControls has just disabled
    // for a locked kind.
    if (Locked()) return;
    for (ui::Control* c : std::initializer_list<ui::Control*>{&txtGlyphSource, &txtGlyphWidth, &txtGlyphHeight}) {
        c->Enabled(on);
        c->BackColor(on ? ui::color::WindowBackground : ui::color::ButtonFace);
    }
}

void frmCustomTagProperties::TypeRule() {
    if (Locked()) return;
    // Row 1 is "Non-Empty". Only the box's enabling changes; its tick stays and is still written
    // on OK.
    chkTagVisible.Enabled(listTypes.ListIndex() != 1);
}

void frmCustomTagProperties::ShowSelectedKind() {
    if (listTags.ListIndex() < 0) return;
    // Evaluated at each selection, since moving from a protected current kind to another one can
    // unlock the fields.
    EnableControls(!Locked());
    CCustomTagsColl* kinds = Kinds();
    const std::string name = SelectedName();
    // Uses the same key as the frame's Tag, and is fetched anew each time so that tag names do not
    // pile up in the caption.
    const std::string frameText = locale_ ? locale_->LocalizeString("tagProps", "Tag &Properties") : "Tag &Properties";
    if (!kinds || !kinds->Exists(name)) {
        frameTagProp.Caption(frameText);
        return;
    }
    CustomTagPtr kind = kinds->Item(name);
    frameTagProp.Caption(frameText + " : " + kind->TagName());
    if (!kind->TagAllowEdit()) chkTagEditable.Visible(true);
    if (kind->TagType() >= 0 && kind->TagType() < listTypes.ListCount()) listTypes.ListIndex(kind->TagType());
    txtStyleInfo.Text(kind->TagStyle());
    txtDStyleInfo.Text(kind->DataStyle());
    SetChecked(chkTagVisible, kind->TagShowName());
    SetChecked(chkTagRender, kind->TagRender());
    SetChecked(chkTagEditable, kind->TagAllowEdit());
    SetChecked(chkGlyphVisible, kind->TagShowIcon());
    txtGlyphSource.Text(kind->TagIcon());
    txtGlyphWidth.Text(std::to_string(kind->TagWidth()));
    txtGlyphHeight.Text(std::to_string(kind->TagHeight()));
    // Both rules read controls filled just above, so they come last. EnableControls ran while the
    // glyph box still held the previous kind's value; if that was ticked and this one is not,
    // GlyphRule disables the three fields now.
    TypeRule();
    GlyphRule(IsChecked(chkGlyphVisible));
}

void frmCustomTagProperties::OkPressed() {
    if (changesAllowed_) {
        // Set whenever changes are allowed, even if the selected name is not in the collection and
        // nothing gets written.
        okClicked_ = true;
        CCustomTagsColl* kinds = Kinds();
        const std::string name = SelectedName();
        if (kinds && kinds->Exists(name)) {
            CustomTagPtr kind = kinds->Item(name);
            Try([&] {
                if (listTypes.ListIndex() >= 0) kind->TagType(listTypes.ListIndex());
            });
            Try([&] { kind->TagStyle(txtStyleInfo.Text()); });
            Try([&] { kind->DataStyle(txtDStyleInfo.Text()); });
            kind->TagShowName(IsChecked(chkTagVisible));
            kind->TagRender(IsChecked(chkTagRender));
            kind->TagAllowEdit(IsChecked(chkTagEditable));
            kind->TagShowIcon(IsChecked(chkGlyphVisible));
            kind->TagIcon(txtGlyphSource.Text());
            if (auto w = WholeNumber(txtGlyphWidth.Text())) kind->TagWidth(*w);
            if (auto h = WholeNumber(txtGlyphHeight.Text())) kind->TagHeight(*h);
        }
    }
    // Hides rather than unloads, so the caller can still read OkClicked.
    if (Visible()) Hide();
}

}  // namespace scrivane
