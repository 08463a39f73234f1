// frmCustomTagAttributes.cpp - the tag attributes dialog: its controls, the used and offered
// lists over one value store, the schema's required attributes and valid values, and the text
// of the attributes it answers.
#include "editor/customtags/frmCustomTagAttributes.h"

#include "editor/commands/DialogForm.h"
#include "editor/control/StepRunner.h"
#include "editor/customtags/CustomTagDialogs.h"
#include "editor/customtags/CustomTagsColl.h"
#include "editor/customtags/xml/CXMLService.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/HtmlElem.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/StringFunctions.h"
#include "platform/vb/Strings.h"
#include "platform/xml/Escape.h"

namespace scrivane {

namespace ui = platform::ui;
namespace vb = platform::vb;
using steps::Try;

// Edits a tag's attributes by moving rows between a used and an offered list, both linked through
// ItemData to values in the hidden listAttrValues. Init resets the form, then reads the tag's own
// attributes and after them the schema's offers, so that values already set win over schema
// defaults. One editor serves the selected used row: editorOwner_ holds that row's index, and
// valueEdited_ says that its text is still to be stored. Handlers therefore commit the editor
// before they load another row into it. After the dialog is accepted, AttributeString builds the
// result from the used list.
frmCustomTagAttributes::frmCustomTagAttributes(ui::MessageLoop* loop)
    : ui::Form(loop),
      Label1(Add<ui::Label>("Label1")),
      listActiveAttributes(Add<ui::ListBox>("listActiveAttributes")),
      txtNewAttribute(Add<ui::TextBox>("txtNewAttribute")),
      labelOffered(Add<ui::Label>("labelOffered")),
      listValidAttributes(Add<ui::ListBox>("listValidAttributes")),
      cmdNewAttribute(Add<ui::CommandButton>("cmdNewAttribute")),
      cmdAddAttribute(Add<ui::CommandButton>("cmdAddAttribute")),
      cmdDelete(Add<ui::CommandButton>("cmdDelete")),
      lblValue(Add<ui::Label>("lblValue")),
      editAttributeValueText(Add<ui::TextBox>("editAttributeValueText")),
      editAttributeValueSel(Add<ui::ComboBox>("editAttributeValueSel")),
      listAttrValues(Add<ui::ListBox>("listAttrValues")),
      OKButton(Add<ui::CommandButton>("OKButton")),
      CancelButton(Add<ui::CommandButton>("CancelButton")) {
    build();
}

void frmCustomTagAttributes::build() {
    MakeDialogForm(*this, "Custom Tag Attributes", "tagAttrDlg", ui::StartUpPosition::CenterOwner, 0, 0, 7560, 2310);
    Label1.Caption("&Used Attributes");
    Label1.Tag("lblUsedAttr");
    Label1.TextAlign(ui::Alignment::Center);
    Label1.Move(120, 60, 2400, 255);
    // A sorted list puts a new row where its text belongs, so the code asks NewIndex for the row
    // after AddItem. Row numbers held from before an insert can be out of date.
    listActiveAttributes.Sorted(true);
    listActiveAttributes.Move(120, 330, 2400, 990);
    txtNewAttribute.BackColor(0x0000FFFF);
    txtNewAttribute.Visible(false);
    txtNewAttribute.Move(120, 330, 2400, 285);
    labelOffered.Caption("&Offered Attributes");
    labelOffered.Tag("lblOfferAttr");
    labelOffered.TextAlign(ui::Alignment::Center);
    labelOffered.Move(3960, 60, 2160, 255);
    listValidAttributes.Sorted(true);
    listValidAttributes.Move(3960, 330, 2160, 990);
    PlaceButton(cmdNewAttribute, "&New", "tagNew", 2640, 330, 1200);
    PlaceButton(cmdAddAttribute, "&Add", "tbrAdd", 2640, 720, 1200);
    PlaceButton(cmdDelete, "&Remove", "tbrRem", 2640, 1110, 1200);
    lblValue.Caption("&Value");
    lblValue.Tag("tagValue");
    lblValue.Move(2640, 1545, 1200, 255);
    // The text box and the drop-down list share this rectangle; ShowValue makes one of them
    // visible according to listMode_.
    editAttributeValueText.Move(120, 1500, 2400, 315);
    editAttributeValueSel.Style(ui::ComboStyle::DropdownCombo);
    editAttributeValueSel.Move(120, 1500, 2400, 315);
    editAttributeValueSel.Visible(false);
    // The value store stays hidden and unsorted: the other lists keep its row numbers in ItemData,
    // so reordering or removing rows here would make them point at other values. NewValueEntry
    // appends to it, and Init clears it together with the lists that link to it.
    listAttrValues.Visible(false);
    PlaceButton(OKButton, "OK", "stdOK", 6240, 330, 1170);
    PlaceButton(CancelButton, "Cancel", "stdCancel", 6240, 780, 1170);
    CancelHides(*this, OKButton, CancelButton);

    listActiveAttributes.OnClick.connect([this] { UsedClicked(); });
    listValidAttributes.OnClick.connect([this] { ButtonMode(2); });
    cmdAddAttribute.OnClick.connect([this] { AddClicked(); });
    cmdDelete.OnClick.connect([this] { RemoveClicked(); });
    cmdNewAttribute.OnClick.connect([this] { NewClicked(); });
    txtNewAttribute.OnKeyUp.connect([this](std::int16_t& key, std::int16_t) {
        // Both keys end the entry alike: a typed name is taken, and an empty one just drops the
        // placeholder row.
        if (key == 27 || key == 13) {
            EndNameEntry();
        } else if (key == 187) {
            // "=" ends the name: the character goes and the value may be typed.
            const std::string text = txtNewAttribute.Text();
            // Key-up comes after the character has reached the box, so "id=" is cut back to "id".
            // The test for empty text keeps Left from being asked for -1 characters.
            if (!text.empty()) txtNewAttribute.Text(vb::Left(text, vb::Len(text) - 1));
            editAttributeValueText.Enabled(true);
            editAttributeValueSel.Enabled(true);
        }
    });
    txtNewAttribute.OnLostFocus.connect([this] { EndNameEntry(); });
    // These handlers only note that the editor differs from the store. Text in the box is written
    // later, when another row is chosen, added or named, when the row is removed, or on OK.
    editAttributeValueText.OnChange.connect([this] { valueEdited_ = true; });
    editAttributeValueSel.OnChange.connect([this] { valueEdited_ = true; });
    editAttributeValueSel.OnClick.connect([this] { valueEdited_ = true; });
    editAttributeValueSel.OnLostFocus.connect([this] {
        // Leaving the drop-down list untouched must not store anything, because StoreValue also
        // takes the required mark off the entry.
        if (!valueEdited_) return;
        CommitPendingEdit();
        valueEdited_ = false;
    });
    OKButton.OnClick.connect([this] { OkPressed(); });
    OnUnload.connect([this](std::int16_t&) { Release(); });
}

void frmCustomTagAttributes::Localize(CFramework& framework) {
    if (CLocale* locale = framework.Locale()) locale->LocalizeForm(*this);
}

// Drops the borrowed service pointers and the schema's offers when the form unloads. The used list
// and the value store are left alone, because AttributeString reads them after the dialog has
// closed.
void frmCustomTagAttributes::Release() {
    listValidAttributes.Clear();
    offered_.clear();
    domFilter_ = nullptr;
    xml_ = nullptr;
}

CCustomTagsColl* frmCustomTagAttributes::Collection() const {
    return CustomTagsOf(domFilter_);
}

// Mode 2 allows adding the selected offered row and mode 1 removing the selected used row; 0 turns
// both buttons off, which is also how a required attribute is kept from being removed.
void frmCustomTagAttributes::ButtonMode(int mode) {
    cmdAddAttribute.Enabled(mode == 2);
    cmdDelete.Enabled(mode == 1);
}

bool frmCustomTagAttributes::Init(const CCustomTag& tag, CConfigStore* config, CDOMFilterService* domFilter, CPath*,
                                  CLocale*, CXMLService* xmlService, bool forceShow) {
    try {
        okClicked_ = false;
        nameEntry_ = valueEdited_ = listMode_ = false;
        // With -1 no row owns the editor, so the first commit after a reset writes nothing into
        // the rows about to be read.
        editorOwner_ = -1;
        txtNewAttribute.Visible(false);
        listActiveAttributes.Clear();
        listAttrValues.Clear();
        listValidAttributes.Clear();
        offered_.clear();
        std::string prefix;
        // The schema is asked by the local name; the split-off prefix is not used further.
        const std::string localName = modHtmlElem::SplitNamespacePrefix(tag.TagName(), prefix);
        domFilter_ = domFilter;
        xml_ = xmlService;
        ShowValue("");
        ButtonMode(0);
        std::string title = Caption();
        // The form is reused, so the part added by the last opening is cut first. "Custom Tag
        // Attributes : a" becomes "Custom Tag Attributes : b" and does not grow with each tag.
        const auto cut = title.find(" : ");
        if (cut != std::string::npos) title = title.substr(0, cut);
        Caption(title + " : " + tag.ShortDescription(45));
        // The used attributes must be listed first: OfferAttribute looks each schema attribute up
        // among them to decide whether it is still on offer or already has a value to keep.
        ReadUsedAttributes(tag);
        ReadOfferedAttributes(localName);

        bool schema = false;
        Try([&] { schema = xml_ && xml_->SchemaExists("*"); });
        // Both lists are empty and no new name can be entered, so there is nothing to ask and the
        // dialog accepts itself unseen. A caller that passes forceShow opts out of this.
        if (schema && !forceShow && listActiveAttributes.ListCount() == 0 && listValidAttributes.ListCount() == 0 &&
            !cmdNewAttribute.Visible()) {
            Try([&] {
                xml_->CurrentElement(localName);
                if (xml_->CurrentElement() == localName) {
                    OkPressed();
                    okClicked_ = true;
                }
            });
        }
        bool allowed = false;
        if (config) {
            // The feature is selected and then read back; the dialog's options are consulted only
            // when the store confirms the selection. A null store counts as not allowed.
            config->Feature("customtag");
            if (config->Feature() == "customtag" && config->OptionSwitch("enabled", true, "tagattrdlg")) {
                allowed = true;
                if (!config->OptionSwitch("allownew", true, "tagattrdlg")) cmdNewAttribute.Visible(false);
                if (!config->OptionSwitch("allowdelete", true, "tagattrdlg")) cmdDelete.Visible(false);
                if (!config->OptionSwitch("allowchange", true, "tagattrdlg")) {
                    editAttributeValueText.Enabled(false);
                    editAttributeValueSel.Enabled(false);
                }
            }
        }
        if (!allowed) {
            // The attributes prepared above stay in the lists, so with a schema loaded the caller
            // can take AttributeString although nothing was shown.
            okClicked_ = schema;
            return false;
        }
        // The value of the attribute chosen is what a writer types first: it has the keys when
        // the dialog comes up, whole, to be typed over.
        if (listActiveAttributes.ListIndex() >= 0) {
            ui::Control& value = listMode_ ? static_cast<ui::Control&>(editAttributeValueSel) : editAttributeValueText;
            if (value.CanFocus()) Try([&] { value.SetFocus(); });
            // The preselection applies to the text box alone. It has its own Try, so it does not
            // depend on whether the focus could be set.
            if (!listMode_) Try([&] {
                    editAttributeValueText.SelStart(0);
                    editAttributeValueText.SelLength(vb::Len(editAttributeValueText.Text()));
                });
        }
        return true;
    } catch (...) {
        return false;
    }
}

// Appends a value and returns its row, which the caller must put into the ItemData of the
// attribute's row. The entry's own ItemData holds kRequired or 0.
int frmCustomTagAttributes::NewValueEntry(const std::string& text, bool required) {
    listAttrValues.AddItem(text);
    const int index = listAttrValues.NewIndex();
    listAttrValues.ItemData(index, required ? kRequired : 0);
    return index;
}

// Follows the link from an attribute row to its value entry and tests the mark there. Since the
// mark belongs to the entry, it moves with the attribute between the two lists. A bad row or link
// counts as not required.
bool frmCustomTagAttributes::IsRequiredEntry(const ui::ListBox& list, int index) const {
    if (index < 0 || index >= list.ListCount()) return false;
    const std::int32_t entry = list.ItemData(index);
    return entry >= 0 && entry < listAttrValues.ListCount() && listAttrValues.ItemData(entry) == kRequired;
}

std::string frmCustomTagAttributes::ValueOf(const ui::ListBox& list, int index) const {
    if (index < 0 || index >= list.ListCount()) return {};
    const std::int32_t entry = list.ItemData(index);
    return entry >= 0 && entry < listAttrValues.ListCount() ? listAttrValues.List(entry) : std::string();
}

void frmCustomTagAttributes::ReadUsedAttributes(const CCustomTag& tag) {
    CCustomTagsColl* tags = Collection();
    if (!tags) return;
    const std::string decoded = tags->DecodeElementAttributes(tag.Attributes(), 1);
    // The attribute text is wrapped in the start tag of a made-up element so that the collection
    // can parse it as tag markup. The answer is one flat list that alternates names and values.
    const std::string list = tags->ExtractAttributes("<zzz " + decoded + ">", "", 1, "|");
    if (list.empty()) return;
    const std::vector<std::string> parts = vb::Split(list, "|");
    // The condition equals i < parts.size(), so a last name without a value is still read. For
    // three parts, i takes 0 and 2, and the attribute at 2 gets an empty value.
    for (std::size_t i = 0; i + 1 <= parts.size(); i += 2) {
        const std::string name = vb::Trim(parts[i]);
        if (name.empty()) continue;
        // The list shows the value a reader gets, not its references.
        const std::string value =
            i + 1 < parts.size() ? platform::xml::decodeReferences(UnquoteAttributeValue(parts[i + 1])) : std::string();
        // The value was unquoted before its references were decoded. In the other order, a decoded
        // quote at the edge of "&quot;a&quot;" could be taken for a delimiter and lost.
        const int entry = NewValueEntry(value, false);
        listActiveAttributes.AddItem(name);
        listActiveAttributes.ItemData(listActiveAttributes.NewIndex(), entry);
    }
    if (listActiveAttributes.ListCount() > 0) listActiveAttributes.ListIndex(0);
}

void frmCustomTagAttributes::ReadOfferedAttributes(const std::string& localName) {
    if (!xml_) return;
    Try([&] {
        if (!xml_->SchemaExists("*")) return;
        xml_->CurrentElement(localName);
        if (xml_->ErrorCode() != 0) return;
        // The items are asked for with their flag markers, since those tell required attributes
        // and default values apart further down.
        StringList items = xml_->ValidAttributes(false);
        if (!items) return;
        for (const std::string& item : *items) {
            StringList values;
            // The inner Try confines a failure to one attribute's values: it is then offered with
            // no values and edited as free text.
            Try([&] { values = xml_->ValidValues(item, false); });
            std::string name = item;
            // The service gets a copy of the item because the name it leaves there is what is
            // listed, while ValidValues was asked with the item as it came.
            const bool required = xml_->IsRequiredAttribute(name);
            OfferAttribute(name, values ? *values : std::vector<std::string>{}, required);
        }
    });
}

// Works on its own copy and ignores the answer: the call is made for the markers that
// IsDefaultValue takes off its argument. Without a service the value comes back unchanged.
std::string frmCustomTagAttributes::BareValue(std::string value) const {
    if (xml_) xml_->IsDefaultValue(value);
    return value;
}

void frmCustomTagAttributes::OfferAttribute(const std::string& name, const std::vector<std::string>& values,
                                            bool required) {
    if (name.empty()) return;
    // This runs once per attribute, so the arrows are added only when missing: "&Add" becomes "<--
    // &Add" once, and the next call finds the "<" in front.
    if (cmdAddAttribute.Caption().rfind("<", 0) != 0) cmdAddAttribute.Caption("<--  " + cmdAddAttribute.Caption());
    const std::string del = cmdDelete.Caption();
    if (del.empty() || del.back() != '>') cmdDelete.Caption(del + "  -->");
    listValidAttributes.Visible(true);
    cmdAddAttribute.Visible(true);
    labelOffered.Visible(true);
    // The values are kept with their markers; ShowEditorFor strips them through BareValue when it
    // shows them.
    offered_.emplace_back(name, values);

    // The first value the service calls a default is prepared, otherwise the first value of all.
    // With "left" and "right" and no default, "left" is prepared; with no values it stays empty.
    std::string prepared;
    for (std::string v : values)
        if (xml_ && xml_->IsDefaultValue(v)) {
            prepared = v;
            break;
        }
    if (prepared.empty() && !values.empty()) prepared = BareValue(values.front());

    const int used = listActiveAttributes.FindItem(name);
    // A row counts as the same attribute only if its text is identical, so a looser match by
    // FindItem still leaves the schema's name on offer.
    if (used < 0 || listActiveAttributes.List(used) != name) {
        const int entry = NewValueEntry(prepared, required);
        listValidAttributes.AddItem(name);
        listValidAttributes.ItemData(listValidAttributes.NewIndex(), entry);
        // A required attribute goes into use at once by the same path as a click: its new row is
        // selected and AddClicked moves it.
        if (required) {
            listValidAttributes.ListIndex(listValidAttributes.NewIndex());
            AddClicked();
        }
        return;
    }
    // The attribute is already in use, so its value stays. If it is required, its entry gets the
    // mark, and an entry is made first when the link is not valid.
    if (!required) return;
    std::int32_t entry = listActiveAttributes.ItemData(used);
    if (entry < 0 || entry >= listAttrValues.ListCount()) {
        entry = NewValueEntry(prepared, true);
        listActiveAttributes.ItemData(used, entry);
    }
    listAttrValues.ItemData(entry, kRequired);
    // The row was selected before its valid values and mark were known, so the editor and buttons
    // are brought up to date.
    if (listActiveAttributes.ListIndex() == used) UsedClicked();
}

void frmCustomTagAttributes::UsedClicked() {
    const int index = listActiveAttributes.ListIndex();
    if (index < 0) return ShowValue("");
    ButtonMode(IsRequiredEntry(listActiveAttributes, index) ? 0 : 1);
    // The editor still holds the previous row's text, which must be stored before ShowEditorFor
    // replaces it or changes listMode_, since EditorText reads by that mode. The value shown next
    // is looked up after the commit, so clicking the same row again shows its new text.
    CommitPendingEdit();
    ShowEditorFor(listActiveAttributes.List(index), ValueOf(listActiveAttributes, index));
}

// Stores an edited text into the row that owned the editor, then hands ownership to the row
// selected now, even when there was nothing to store.
void frmCustomTagAttributes::CommitPendingEdit() {
    if (valueEdited_ && editorOwner_ != -1) StoreValue(editorOwner_, EditorText());
    editorOwner_ = listActiveAttributes.ListIndex();
}

void frmCustomTagAttributes::StoreValue(int usedIndex, const std::string& text) {
    valueEdited_ = false;
    if (usedIndex < 0 || usedIndex >= listActiveAttributes.ListCount()) return;
    const std::int32_t entry = listActiveAttributes.ItemData(usedIndex);
    if (entry < 0 || entry >= listAttrValues.ListCount()) {
        // An empty text needs no entry here, because ValueOf already answers empty for a row
        // without a valid link.
        if (!text.empty()) listActiveAttributes.ItemData(usedIndex, NewValueEntry(text, false));
        return;
    }
    // A new entry: an edited value no longer carries the required mark.
    listAttrValues.List(entry, text);
    listAttrValues.ItemData(entry, 0);
}

const std::vector<std::string>* frmCustomTagAttributes::OfferedValues(const std::string& name) const {
    for (const auto& [n, values] : offered_)
        if (n == name) return &values;
    return nullptr;
}

// Chooses the editor by the number of valid values: two or more give the drop-down list, while
// one, none or an attribute the schema did not offer give the text box. listMode_ must be settled
// before ShowValue, which shows the control it names.
void frmCustomTagAttributes::ShowEditorFor(const std::string& name, const std::string& value) {
    listMode_ = false;
    const std::vector<std::string>* values = OfferedValues(name);
    if (!values) return ShowValue(value);
    listMode_ = values->size() > 1;
    editAttributeValueSel.Clear();
    if (listMode_) {
        int selected = -1;
        for (const std::string& v : *values) {
            editAttributeValueSel.AddItem(BareValue(v));
            // Stored values carry no markers, so the comparison is made on the stripped form.
            if (BareValue(v) == value) selected = editAttributeValueSel.NewIndex();
        }
        ShowValue(selected >= 0 ? editAttributeValueSel.List(selected) : std::string());
        if (selected >= 0) editAttributeValueSel.ListIndex(selected);
        // Choosing the row in code can raise the same events as a user's choice, so the edit flag
        // is cleared again at the end.
        valueEdited_ = false;
        return;
    }
    std::string shown = value;
    // A sole valid value is filled in for an empty attribute. It is only shown at this point, not
    // stored.
    if (shown.empty() && values->size() == 1) shown = BareValue(values->front());
    ShowValue(shown);
}

void frmCustomTagAttributes::ShowValue(const std::string& text) {
    editAttributeValueText.Text(text);
    editAttributeValueSel.Text(text);
    editAttributeValueSel.Visible(listMode_);
    editAttributeValueText.Visible(!listMode_);
    // Cleared last, so that change events raised by the two assignments above do not pass for a
    // user's edit.
    valueEdited_ = false;
}

std::string frmCustomTagAttributes::EditorText() const {
    return listMode_ ? editAttributeValueSel.Text() : editAttributeValueText.Text();
}

void frmCustomTagAttributes::AddClicked() {
    ButtonMode(0);
    // The pending text is stored while editorOwner_ still fits; the insert below can shift the
    // rows of the sorted list.
    if (listActiveAttributes.ListIndex() >= 0) CommitPendingEdit();
    const int offered = listValidAttributes.ListIndex();
    if (offered < 0) return;
    const std::string name = listValidAttributes.List(offered);
    if (name.empty()) return;
    // The link is read before the row goes and is given to the new row, so the value and its
    // required mark move along without being copied.
    const std::int32_t entry = listValidAttributes.ItemData(offered);
    listValidAttributes.RemoveItem(offered);
    listActiveAttributes.AddItem(name);
    const int added = listActiveAttributes.NewIndex();
    listActiveAttributes.ItemData(added, entry);
    listActiveAttributes.ListIndex(added);
    ShowEditorFor(name, ValueOf(listActiveAttributes, added));
    editorOwner_ = added;
    ButtonMode(IsRequiredEntry(listActiveAttributes, added) ? 0 : 1);
}

void frmCustomTagAttributes::RemoveClicked() {
    ButtonMode(0);
    const int used = listActiveAttributes.ListIndex();
    if (used < 0) return;
    // Stored whether edited or not, so that adding the attribute back later brings up the text
    // last seen in the editor.
    StoreValue(used, EditorText());
    const std::string name = listActiveAttributes.List(used);
    const std::int32_t entry = listActiveAttributes.ItemData(used);
    listActiveAttributes.RemoveItem(used);
    listValidAttributes.AddItem(name);
    listValidAttributes.ItemData(listValidAttributes.NewIndex(), entry);
    if (listActiveAttributes.ListCount() == 0) {
        listActiveAttributes.ListIndex(-1);
        editorOwner_ = -1;
        listMode_ = false;
        ShowValue("");
        cmdDelete.Enabled(false);
        return;
    }
    // The row above takes over, or the new first row if the first was removed: removing row 2
    // selects row 1, removing row 0 selects row 0.
    const int next = used > 0 ? used - 1 : 0;
    listActiveAttributes.ListIndex(next);
    editorOwner_ = next;
    ShowEditorFor(listActiveAttributes.List(next), ValueOf(listActiveAttributes, next));
}

void frmCustomTagAttributes::NewClicked() {
    if (valueEdited_) {
        // The pending edit goes into the store before the placeholder row is inserted and moves
        // the rows below it.
        CommitPendingEdit();
        valueEdited_ = false;
    }
    nameEntry_ = true;
    listMode_ = false;
    // The blank row makes room at the top of the sorted list, where the name box is laid over it.
    listActiveAttributes.AddItem(" ");
    ShowValue("");
    txtNewAttribute.Move(listActiveAttributes.Left(), listActiveAttributes.Top(), listActiveAttributes.Width(), 285);
    txtNewAttribute.Text("");
    txtNewAttribute.Visible(true);
    Try([&] { txtNewAttribute.SetFocus(); });
}

void frmCustomTagAttributes::EndNameEntry() {
    if (!nameEntry_) return;
    // Cleared before the box is hidden: hiding it can raise OnLostFocus, which calls this method
    // again, and the guard above then ends that second call.
    nameEntry_ = false;
    const std::string name = CleanAttributeName(txtNewAttribute.Text());
    txtNewAttribute.Text(name);
    txtNewAttribute.Visible(false);
    const int blank = listActiveAttributes.FindItem(" ");
    if (!name.empty()) {
        const int entry = NewValueEntry("", false);
        // The placeholder goes before the name is added; removing it afterwards could shift the
        // row that NewIndex reported.
        if (blank >= 0) listActiveAttributes.RemoveItem(blank);
        listActiveAttributes.AddItem(name);
        const int added = listActiveAttributes.NewIndex();
        listActiveAttributes.ItemData(added, entry);
        listActiveAttributes.ListIndex(added);
        ShowEditorFor(name, "");
        editorOwner_ = added;
    } else if (blank >= 0) {
        listActiveAttributes.RemoveItem(blank);
    }
    editAttributeValueText.Enabled(true);
    editAttributeValueSel.Enabled(true);
}

void frmCustomTagAttributes::OkPressed() {
    // A press while a name is being typed does not close the dialog; the entry has to end first.
    if (nameEntry_) {
        editAttributeValueText.Enabled(true);
        editAttributeValueSel.Enabled(true);
        return;
    }
    // Forces the commit even without an edit. A sole valid value such as "yes", which
    // ShowEditorFor only displayed, thus gets stored for the row in the editor.
    valueEdited_ = true;
    CommitPendingEdit();
    okClicked_ = true;
    // Init also calls this before the form is shown, when there is nothing to hide.
    if (Visible()) Hide();
}

std::string frmCustomTagAttributes::AttributeString(bool encode) const {
    try {
        if (listActiveAttributes.ListCount() == 0) return {};
        std::string text;
        // A used id with the value x adds id="x" and a blank. The values come from the store, so
        // an edit not yet committed is missing from the text.
        for (int i = 0; i < listActiveAttributes.ListCount(); ++i)
            text += listActiveAttributes.List(i) + "=" + platform::xml::quoteAttribute(ValueOf(listActiveAttributes, i)) + " ";
        return encode ? CCustomTagsColl::EncodeElementAttributes(text) : text;
    } catch (...) {
        return {};
    }
}

std::string frmCustomTagAttributes::CleanAttributeName(const std::string& text) {
    // Positions count from 1. For " my attr " first ends at 2 and last at 8, giving "my_attr".
    // Blank or empty text leaves first beyond last, so the result is empty.
    long first = 1, last = vb::Len(text);
    while (first <= last && modStringFunctions::IsWhiteSpace(vb::Mid(text, first, 1))) ++first;
    while (last >= first && modStringFunctions::IsWhiteSpace(vb::Mid(text, last, 1))) --last;
    std::string out;
    for (long i = first; i <= last; ++i) {
        const std::string c = vb::Mid(text, i, 1);
        out += modStringFunctions::IsWhiteSpace(c) ? "_" : c;
    }
    return out;
}

std::string frmCustomTagAttributes::UnquoteAttributeValue(const std::string& value) {
    // An unquoted value returns trimmed, and a quote at its end stays: 5" is left as it is.
    // Otherwise the first quote goes, then a closing one of either kind; a lone quote gives empty
    // text.
    std::string v = vb::Trim(value);
    if (v.empty() || (v[0] != '\'' && v[0] != '"')) return v;
    v.erase(0, 1);
    if (!v.empty() && (v.back() == '\'' || v.back() == '"')) v.pop_back();
    return v;
}

}  // namespace scrivane
