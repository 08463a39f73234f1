// frmBookmark.cpp - the bookmark dialog's controls, its typing rule and its three actions on the
// document's anchors.
#include "editor/commands/frmBookmark.h"

#include "editor/commands/DhtmlSel.h"
#include "editor/commands/DialogForm.h"

#include "editor/commands/DialogField.h"
#include "editor/control/DhtmlEdit.h"
#include "editor/control/StepRunner.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"
#include "platform/dom/TextRange.h"

namespace scrivane {

namespace ui = platform::ui;
using steps::Try;

namespace {

// Anchor `index` of the document, or nothing.
platform::dom::ElementPtr Anchor(CDhtmlEdit* host, int index) {
    // The anchors are read afresh on each call, so the index counts in the document as it stands
    // now. A missing host or document and an index out of range all give null, which the callers
    // test for.
    auto doc = host ? host->HtmlDocument() : nullptr;
    if (!doc || index < 0) return nullptr;
    auto anchors = doc->anchors();
    return index < static_cast<int>(anchors.size()) ? anchors[static_cast<std::size_t>(index)] : nullptr;
}

}  // namespace

frmBookmark::frmBookmark(ui::MessageLoop* loop)
    : ui::Form(loop),
      Label1(Add<ui::Label>("Label1")),
      AnchorName(Add<ui::TextBox>("AnchorName")),
      lstBookmark(Add<ui::ListBox>("lstBookmark")),
      cmdAdd(Add<ui::CommandButton>("cmdAdd")),
      cmdDelete(Add<ui::CommandButton>("cmdDelete")),
      cmdRename(Add<ui::CommandButton>("cmdRename")),
      Line1(Add<ui::Label>("Line1")),
      cmdGoto(Add<ui::CommandButton>("cmdGoto")),
      cmdCancel(Add<ui::CommandButton>("cmdCancel")) {
    build();
}

void frmBookmark::build() {
    MakeDialogForm(*this, "Bookmark", "bkm", ui::StartUpPosition::CenterOwner, 0, 0, 4830, 4080);
    Label1.Caption("&Bookmark name:");
    Label1.Tag("bkmNam");
    Label1.Move(120, 240, 4575, 255);
    AnchorName.Tag("x");
    AnchorName.Move(120, 480, 4575, 315);
    lstBookmark.Tag("x");
    lstBookmark.Move(120, 840, 4575, 1620);
    PlaceButton(cmdAdd, "&Add", "bkmAdd", 120, 2880, 1455);
    PlaceButton(cmdDelete, "&Delete", "bkmDel", 1680, 2880, 1455);
    PlaceButton(cmdRename, "&Rename", "bkmRen", 3240, 2880, 1455);
    Line1.Move(120, 3480, 4560, 15);
    Line1.BackColor(0x00808080);
    PlaceButton(cmdGoto, "&Go to", "bkmGo", 120, 3600, 1455);
    PlaceButton(cmdCancel, "Close", "stdClose", 3240, 3600, 1455);

    // Add ends it confirmed, Close (and the close box) not; other closes go ahead.
    ConfirmAndCancel(*this, cmdAdd, cmdCancel, added_);
    AnchorName.OnChange.connect([this] { NameTyped(); });
    lstBookmark.OnClick.connect([this] { ItemChosen(); });
    cmdGoto.OnClick.connect([this] {
        // The list gives -1 when nothing is chosen, and there is nowhere to go then.
        if (lstBookmark.ListIndex() >= 0) GoToAnchor(lstBookmark.ListIndex());
    });
    cmdDelete.OnClick.connect([this] { DeleteAnchor(); });
    cmdRename.OnClick.connect([this] { RenameAnchor(); });
    // After unloading, the surface is no longer used: choosing, deleting and renaming return at
    // once until Init supplies one again.
    OnUnload.connect([this](std::int16_t&) { host_ = nullptr; });
}

// Add stays off until a name is typed, and the item buttons until an entry is chosen. The host is
// kept last, so on a dialog not yet bound a click raised while the list fills is ignored by
// ItemChosen. A document whose anchors cannot be read still leaves a usable dialog.
void frmBookmark::Init(CDhtmlEdit& objDhtmlEdit) {
    lstBookmark.Clear();
    Try([&] { objDhtmlEdit.AddAnchors(lstBookmark, ""); });
    cmdAdd.Enabled(false);
    EnableItemButtons(false);
    host_ = &objDhtmlEdit;
}

void frmBookmark::Localize(CFramework& framework) {
    // The prompt is taken even when there is no locale, since RenameAnchor needs it for its
    // question; the English texts then stay as they are.
    prompt_ = framework.Prompt();
    if (CLocale* locale = framework.Locale()) {
        renamePrompt_ = locale->LocalizeString("bkmEnt", "Enter new name:");
        renameTitle_ = locale->LocalizeString("bkmRB", "Rename Bookmark");
        locale->LocalizeForm(*this);
    }
}

void frmBookmark::EnableItemButtons(bool on) {
    cmdDelete.Enabled(on);
    cmdRename.Enabled(on);
    cmdGoto.Enabled(on);
}

void frmBookmark::NameTyped() {
    const std::string name = KeepIdentifier(AnchorName);
    const int current = lstBookmark.ListIndex();
    // The name is compared with the chosen entry only. With "top" chosen, typing "top" keeps Add
    // off and "top2" turns it on; with nothing chosen, any name that is not empty will do.
    cmdAdd.Enabled(!name.empty() && (current < 0 || name != lstBookmark.List(current)));
}

void frmBookmark::ItemChosen() {
    if (!host_) return;
    const int current = lstBookmark.ListIndex();
    EnableItemButtons(current >= 0);
    if (current < 0) return;
    // The name as the document holds it now; a document that cannot be read leaves the box.
    Try([&] {
        if (auto anchor = Anchor(host_, current)) AnchorName.Text(anchor->attribute("name"));
    });
    // This has to come last. Filling the box can run NameTyped, and an anchor called "my mark"
    // becomes "my_mark" there, which differs from its list entry and would turn Add on.
    cmdAdd.Enabled(false);
}

// The range is first laid over the anchor's content, then made the selection, and only then
// scrolled to; the editor's selection object is told last, when the new selection is in place.
void frmBookmark::GoToAnchor(int index) {
    Try([&] {
        auto anchor = Anchor(host_, index);
        auto doc = host_ ? host_->HtmlDocument() : nullptr;
        if (!anchor || !doc) return;
        auto range = doc->selection().createRange();  // nothing for an object selection
        if (!range) return;
        range->moveToElementText(*anchor);
        range->select();
        range->scrollIntoView(true);
        if (CDhtmlSel* sel = host_->Selection()) sel->ShowInViews();
    });
}

void frmBookmark::DeleteAnchor() {
    if (!host_) return;
    const int current = lstBookmark.ListIndex();
    if (current < 0) return;
    // The anchor goes with whatever it encloses.
    Try([&] {
        if (auto anchor = Anchor(host_, current)) anchor->setOuterHTML("");
    });
    // The entry goes along with its anchor to keep entry i matched to anchor i: of entries 0, 1
    // and 2, deleting 1 moves the last one to 1, as it does in the document.
    Try([&] { lstBookmark.RemoveItem(current); });
    Try([&] { AnchorName.Text(""); });
    // With the entry gone nothing is chosen to act on, so the buttons wait for the next choice.
    EnableItemButtons(false);
}

void frmBookmark::RenameAnchor() {
    if (!host_) return;
    const int current = lstBookmark.ListIndex();
    if (current < 0) return;
    // The name stays empty when there is no prompt or the input box fails, so those cases end at
    // the same test as an empty answer.
    std::string name;
    Try([&] {
        if (prompt_) name = prompt_->inputBox(renamePrompt_, renameTitle_, AnchorName.Text());
    });
    // An empty answer, Cancel among them, changes nothing.
    if (name.empty()) return;
    // The document and the list keep the name as typed; the text box shows it as a name.
    Try([&] {
        if (auto anchor = Anchor(host_, current)) anchor->setAttribute("name", name);
    });
    // The entry's text is replaced in place. Its index must not change, because that index is what
    // finds the anchor.
    Try([&] { lstBookmark.List(current, name); });
    Try([&] { AnchorName.Text(name); });
}

}  // namespace scrivane
