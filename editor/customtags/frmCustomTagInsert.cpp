// frmCustomTagInsert.cpp - the insert custom tag dialog: the listed kinds, a new kind's name,
// deletions held until Insert, and the attributes asked for the chosen kind.
#include "editor/customtags/frmCustomTagInsert.h"

#include "editor/commands/DialogForm.h"
#include "editor/control/StepRunner.h"
#include "editor/customtags/CustomTagDialogs.h"
#include "editor/customtags/CustomTagsColl.h"
#include "editor/customtags/frmCustomTagAttributes.h"
#include "editor/customtags/frmCustomTagProperties.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/StringFunctions.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace ui = platform::ui;
namespace vb = platform::vb;
using steps::Try;

// Lets the user pick, add or delete kinds of custom tags and answers the chosen name with its
// attribute text. Rows of the visible list show descriptions and link through ItemData to the real
// names in the hidden listRealTagNames; NameOf follows that link. A new name is cleaned and must
// be accepted in the properties dialog to stay listed, whereas a deletion is just a mark until
// InsertPressed carries it out. InsertPressed then runs the attributes dialog, whose OK becomes
// this dialog's own. Init must succeed first, since it supplies the services these steps use.
frmCustomTagInsert::frmCustomTagInsert(ui::MessageLoop* loop)
    : ui::Form(loop),
      frameTags(Add<ui::Frame>("frameTags")),
      listCustomTags(Add<ui::ListBox>("listCustomTags", &frameTags)),
      listRealTagNames(Add<ui::ListBox>("listRealTagNames")),
      textNewTag(Add<ui::TextBox>("textNewTag", &frameTags)),
      cmdNewTag(Add<ui::CommandButton>("cmdNewTag", &frameTags)),
      cmdDelete(Add<ui::CommandButton>("cmdDelete", &frameTags)),
      cmdProperties(Add<ui::CommandButton>("cmdProperties", &frameTags)),
      OKButton(Add<ui::CommandButton>("OKButton")),
      CancelButton(Add<ui::CommandButton>("CancelButton")) {
    build();
}

void frmCustomTagInsert::build() {
    MakeDialogForm(*this, "Insert Custom Tag", "tagInsDlg", ui::StartUpPosition::CenterOwner, 0, 0, 6030, 3195);
    frameTags.Caption("&Tags");
    frameTags.Tag("tagTags");
    frameTags.Move(120, 60, 4455, 2595);
    listCustomTags.Sorted(true);
    listCustomTags.Move(120, 270, 2895, 2175);
    // Holds the real names and is left unsorted, because the visible rows refer to it by row
    // number.
    listRealTagNames.Visible(false);
    textNewTag.BackColor(0x0000FFFF);
    textNewTag.Visible(false);
    textNewTag.Move(120, 270, 2895, 285);
    PlaceButton(cmdNewTag, "&New", "tagNew", 3135, 270, 1200);
    PlaceButton(cmdDelete, "&Delete", "tagDel", 3135, 720, 1200);
    PlaceButton(cmdProperties, "&Properties", "tagProp", 3135, 1170, 1200);
    PlaceButton(OKButton, "&Insert", "tagInsert", 4695, 150, 1170);
    PlaceButton(CancelButton, "Cancel", "stdCancel", 4695, 600, 1170);
    CancelHides(*this, OKButton, CancelButton);

    listCustomTags.OnClick.connect([this] {
        const bool any = listCustomTags.ListIndex() >= 0;
        cmdDelete.Enabled(any);
        cmdProperties.Enabled(any);
    });
    cmdNewTag.OnClick.connect([this] { NewClicked(); });
    cmdDelete.OnClick.connect([this] { DeleteClicked(); });
    cmdProperties.OnClick.connect([this] {
        const int index = listCustomTags.ListIndex();
        if (index >= 0) OpenProperties(NameOf(index));
    });
    textNewTag.OnKeyUp.connect([this](std::int16_t& key, std::int16_t) {
        if (key == 27 || key == 13) EndNameEntry();
    });
    textNewTag.OnLostFocus.connect([this] { EndNameEntry(); });
    OKButton.OnClick.connect([this] {
        // Enter while a name is typed ends the name, not the dialog.
        if (nameEntry_) return EndNameEntry();
        InsertPressed();
    });
    // The services are borrowed, so their pointers are dropped on unload. The chosen name and
    // attribute text stay for the caller to read.
    OnUnload.connect([this](std::int16_t&) {
        editor_ = nullptr;
        config_ = nullptr;
        domFilter_ = nullptr;
        path_ = nullptr;
        locale_ = nullptr;
        xml_ = nullptr;
        framework_ = nullptr;
    });
}

void frmCustomTagInsert::Localize(CFramework& framework) {
    if (CLocale* locale = framework.Locale()) locale->LocalizeForm(*this);
}

CCustomTagsColl* frmCustomTagInsert::Kinds() const {
    return CustomTagsOf(domFilter_);
}

bool frmCustomTagInsert::Init(CDhtmlEdit* editor, CConfigStore* config, CDOMFilterService* domFilter, CPath* path,
                              CLocale* locale, CXMLService* xmlService, CFramework* framework,
                              const std::vector<OfferedTag>* offered) {
    // The last answer is cleared before any check can fail, so a refused opening does not leave an
    // earlier choice standing.
    okClicked_ = false;
    selectedTag_.clear();
    attributes_text_.clear();
    deletionsPending_ = false;
    nameEntry_ = false;
    framework_ = framework;
    if (!config) return false;
    // The feature is selected and read back; if the store does not confirm it, the dialog is
    // refused before any service pointer is taken over.
    config->Feature("customtag");
    if (config->Feature() != "customtag") return false;
    if (!config->OptionSwitch("enabled", true, "taginsdlg")) return false;
    Try([&] {
        if (!config->OptionSwitch("allownew", true, "taginsdlg")) cmdNewTag.Visible(false);
    });
    Try([&] {
        if (!config->OptionSwitch("allowdelete", true, "taginsdlg")) cmdDelete.Visible(false);
    });
    Try([&] {
        if (!config->OptionSwitch("allowprop", true, "taginsdlg")) cmdProperties.Visible(false);
    });
    editor_ = editor;
    config_ = config;
    domFilter_ = domFilter;
    path_ = path;
    locale_ = locale;
    xml_ = xmlService;
    // The list is filled once domFilter_ is set, because Kinds goes through it. A failure here
    // still lets the dialog open with the rows read so far.
    Try([&] { FillList(offered); });
    ResetSelection();
    textNewTag.Text("");
    textNewTag.Visible(false);
    return true;
}

void frmCustomTagInsert::FillList(const std::vector<OfferedTag>* offered) {
    listCustomTags.Clear();
    listRealTagNames.Clear();
    auto add = [this](const std::string& name, const std::string& shown) {
        listRealTagNames.AddItem(name);
        listCustomTags.AddItem(shown);
        // The visible list is sorted, so both row numbers are taken from NewIndex right after the
        // two inserts.
        listCustomTags.ItemData(listCustomTags.NewIndex(), listRealTagNames.NewIndex());
    };
    // A list passed in by the caller replaces the collection's kinds altogether, even when it is
    // empty.
    if (offered) {
        for (const OfferedTag& tag : *offered) add(tag.tagName, tag.shown);
        return;
    }
    CCustomTagsColl* kinds = Kinds();
    if (!kinds) return;
    // The collection counts from 1, unlike the list boxes. Kinds it reports as hidden are left
    // out.
    for (long i = 1; i <= kinds->Count(); ++i) {
        CustomTagPtr kind = kinds->Item(i);
        if (!kind || kinds->IsHiddenKind(*kind)) continue;
        add(kind->TagName(), kind->ShortDescription(45));
    }
}

void frmCustomTagInsert::ResetSelection() {
    if (listCustomTags.ListCount() > 0) {
        listCustomTags.ListIndex(0);
        listCustomTags.ListIndex(-1);
    }
    // The buttons are turned off here directly, whether or not the selection changes above raise a
    // click.
    cmdDelete.Enabled(false);
    cmdProperties.Enabled(false);
}

std::string frmCustomTagInsert::NameOf(int index) const {
    if (index < 0 || index >= listCustomTags.ListCount()) return {};
    const std::int32_t link = listCustomTags.ItemData(index);
    // A link outside the name list, such as the -1 of the placeholder row, gives an empty name.
    return link >= 0 && link < listRealTagNames.ListCount() ? listRealTagNames.List(link) : std::string();
}

void frmCustomTagInsert::NewClicked() {
    nameEntry_ = true;
    // Insert stops being the default button while a name is typed, so that Enter belongs to the
    // name box; EndNameEntry sets it back.
    OKButton.Default(false);
    listCustomTags.AddItem(" ");
    listCustomTags.ItemData(listCustomTags.NewIndex(), -1);
    textNewTag.Move(listCustomTags.Left(), listCustomTags.Top(), listCustomTags.Width(), 285);
    textNewTag.Text("");
    textNewTag.Visible(true);
    Try([&] { textNewTag.SetFocus(); });
}

void frmCustomTagInsert::EndNameEntry() {
    if (!nameEntry_) return;
    // Both Enter and the loss of focus lead here, and hiding the box can cause the latter.
    // Clearing the flag first makes a second call return at once.
    nameEntry_ = false;
    OKButton.Default(true);
    const std::string name = CleanTagName(textNewTag.Text());
    textNewTag.Text(name);
    textNewTag.Visible(false);
    const int blank = listCustomTags.FindItem(" ");
    // The placeholder is removed before anything else, so it is gone even when the name is empty
    // or already known.
    if (blank >= 0 && listCustomTags.List(blank) == " ") listCustomTags.RemoveItem(blank);
    if (name.empty()) return;
    for (int i = 0; i < listRealTagNames.ListCount(); ++i) {
        if (listRealTagNames.List(i) != name) continue;
        // A known name: its entry is selected (when it is still listed); no kind is added.
        for (int e = 0; e < listCustomTags.ListCount(); ++e)
            if (NameOf(e) == name) {
                listCustomTags.ListIndex(e);
                break;
            }
        return;
    }
    listRealTagNames.AddItem(name);
    const int link = listRealTagNames.NewIndex();
    listCustomTags.AddItem(name);
    const int entry = listCustomTags.NewIndex();
    listCustomTags.ItemData(entry, link);
    listCustomTags.ListIndex(entry);
    // The kind is created before the properties dialog opens, since that dialog is given just the
    // name.
    if (CCustomTagsColl* kinds = Kinds()) Try([&] { kinds->AddDefaultTag(name, ""); });
    if (OpenProperties(name)) {
        for (int e = 0; e < listCustomTags.ListCount(); ++e)
            if (NameOf(e) == name) listCustomTags.ListIndex(e);
    } else {
        // The properties were not accepted, so the row is looked up by name again and taken off
        // the visible list.
        for (int e = 0; e < listCustomTags.ListCount(); ++e)
            if (NameOf(e) == name) {
                listCustomTags.RemoveItem(e);
                break;
            }
        ResetSelection();
    }
}

void frmCustomTagInsert::DeleteClicked() {
    const int index = listCustomTags.ListIndex();
    if (index < 0) return;
    deletionsPending_ = true;
    const std::string shown = listCustomTags.List(index);
    // Rows that show the same text are deleted together. Going from the end keeps the remaining
    // indexes valid: with matches at 1 and 2, row 2 goes first and row 1 has not moved.
    for (int e = listCustomTags.ListCount() - 1; e >= 0; --e) {
        if (listCustomTags.List(e) != shown) continue;
        const std::int32_t link = listCustomTags.ItemData(e);
        // The name is marked and not removed, because removing it would shift the rows that other
        // links point to. The kind itself stays in the collection until Insert.
        if (link >= 0 && link < listRealTagNames.ListCount()) listRealTagNames.ItemData(link, kDeleted);
        listCustomTags.RemoveItem(e);
    }
    ResetSelection();
}

bool frmCustomTagInsert::OpenProperties(const std::string& name) {
    if (!properties_) return false;
    if (framework_) Try([&] { framework_->LoadForm(*properties_); });
    // A missing dialog or a refused Init answers false just like a cancel, and EndNameEntry then
    // drops the new name.
    if (!properties_->Init(config_, domFilter_, path_, locale_, name, true, true, false)) return false;
    if (showModal_) showModal_(*properties_);
    return properties_->OkClicked();
}

void frmCustomTagInsert::InsertPressed() {
    const int index = listCustomTags.ListIndex();
    // With no row selected the dialog closes unaccepted, and the marked deletions are not carried
    // out.
    if (index < 0) {
        okClicked_ = false;
        Hide();
        return;
    }
    if (deletionsPending_) {
        Try([&] {
            CCustomTagsColl* kinds = Kinds();
            if (!kinds) return;
            for (int i = 0; i < listRealTagNames.ListCount(); ++i)
                if (listRealTagNames.ItemData(i) == kDeleted && kinds->Exists(listRealTagNames.List(i)))
                    kinds->Remove(listRealTagNames.List(i));
        });
    }
    selectedTag_ = NameOf(index);
    // A temporary tag with nothing but the name is enough: the attributes dialog reads it during
    // Init and keeps no reference to it.
    CCustomTag tag;
    tag.TagName(selectedTag_);
    okClicked_ = false;
    if (attributes_) {
        Try([&] {
            // The dialog is shown only if Init allows it and has not already accepted by itself.
            // Init can also answer false with OkClicked set, so the outcome is read from OkClicked
            // below and not from Init.
            if (attributes_->Init(tag, config_, domFilter_, path_, locale_, xml_, false) && !attributes_->OkClicked())
                if (showModal_) showModal_(*attributes_);
        });
        okClicked_ = attributes_->OkClicked();
        // The encoded form is taken, and only after an OK; otherwise the attribute text stays
        // empty as Init left it.
        if (okClicked_) attributes_text_ = attributes_->AttributeString(true);
    }
    Hide();
}

std::string frmCustomTagInsert::CleanTagName(const std::string& text) {
    long first = 1, last = vb::Len(text);
    auto white = [&](long i) { return modStringFunctions::IsWhiteSpace(vb::Mid(text, i, 1)); };
    while (first <= last && white(first)) ++first;
    while (last >= first && white(last)) --last;
    std::string out;
    for (long i = first; i <= last; ++i) {
        // A run of white space is dropped and the character after it is put in upper case, so "my
        // new tag" becomes "myNewTag". The text ends in a non-blank character after trimming, so
        // such a run is always followed by one.
        if (white(i)) {
            while (i <= last && white(i)) ++i;
            if (i > last) break;
            out += vb::UCase(vb::Mid(text, i, 1));
            continue;
        }
        const std::string c = vb::Mid(text, i, 1);
        // A character of more than one byte is turned into 0, which fails every test below and
        // yields a single "_". A hyphen fails them too: "my-tag" becomes "my_tag".
        const char ch = c.size() == 1 ? c[0] : 0;
        const bool keep = ch == '_' || ch == ':' || (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') ||
                          (ch >= 'a' && ch <= 'z');
        out += keep ? c : "_";
    }
    return out;
}

}  // namespace scrivane
