// frmBookmark.h - frmBookmark, the bookmark dialog: the named anchors of the document, a name for
// a new one, and renaming, deleting and going to an existing one.
//
// The list holds the name of every anchor of the document in document order, so list entry i is
// anchor i. Go to, Delete and Rename act on the document at once while the dialog stays up (and
// their changes stay when it is then closed); Add only closes it, and the caller inserts the
// anchor named by AnchorName. A typed name keeps letters and digits only: every other character
// becomes "_". No messages; a step the document refuses is skipped. Rename asks for the new name
// through the hub's input box.
#pragma once

#include <string>

#include "editor/foundation/FrameworkForm.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/TextBox.h"

namespace scrivane {

class CDhtmlEdit;

class frmBookmark : public platform::ui::Form, public IFrameworkForm {
public:
    explicit frmBookmark(platform::ui::MessageLoop* loop = nullptr);

    // True unless Add closed the dialog.
    bool Cancelled() const { return !added_; }
    // Lists the document's anchors and keeps the editing surface for the buttons.
    void Init(CDhtmlEdit& objDhtmlEdit);
    void Localize(CFramework& framework) override;

    // Selects anchor `index`'s text and scrolls to it; nothing outside the list or for an object
    // selection.
    void GoToAnchor(int index);

    platform::ui::Label& Label1;
    platform::ui::TextBox& AnchorName;
    platform::ui::ListBox& lstBookmark;
    platform::ui::CommandButton& cmdAdd;
    platform::ui::CommandButton& cmdDelete;
    platform::ui::CommandButton& cmdRename;
    platform::ui::Label& Line1;
    platform::ui::CommandButton& cmdGoto;
    platform::ui::CommandButton& cmdCancel;

private:
    void build();
    void EnableItemButtons(bool on);
    void NameTyped();
    void ItemChosen();
    void DeleteAnchor();
    void RenameAnchor();

    CDhtmlEdit* host_ = nullptr;
    bool added_ = false;
    std::string renamePrompt_ = "Enter new name:";
    std::string renameTitle_ = "Rename Bookmark";
    platform::ui::Prompt* prompt_ = nullptr;
};

}  // namespace scrivane
