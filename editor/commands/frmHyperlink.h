// frmHyperlink.h - frmHyperlink, the hyperlink dialog: the link's type (its scheme), the link
// itself, a bookmark in the target page, the link's text and the target frame, with a list of
// quick links (the bookmarks of the current document, links from the configuration and the links
// the page handed the editor).
//
// The dialog only collects values: the editing surface's hyperlink command presets it, shows it
// and writes the link (CDhtmlEdit::InsertHyperlink). Its lists come from the "cmdhyperlink"
// command of the standard feature's configuration (selections "type", "target" and "quicklink"),
// else from the built-in lists. Choosing a type rewrites the scheme of the link; choosing a quick
// link fills the link (and, when the text was empty, the text); a bookmark keeps letters and
// digits only. OK and Cancel hide it, the close box counts as Cancel. No messages.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/commands/OptionBox.h"
#include "editor/control/DhtmlEditServices.h"
#include "editor/foundation/EditorClasses.h"
#include "editor/foundation/FrameworkForm.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/TextBox.h"

namespace scrivane {

class CDhtmlEdit;
class CEditorClasses;
class CFramework;

class frmHyperlink : public platform::ui::Form, public IFrameworkForm {
public:
    struct QuickLink {
        std::string caption, href, target;
    };

    explicit frmHyperlink(platform::ui::MessageLoop* loop = nullptr);

    bool Cancelled() const { return !confirmed_; }
    // The chosen target's value, or the text typed as the target.
    std::string TargetFrame() const { return targetBox_.Text(); }
    void TargetFrame(const std::string& target) { targetBox_.Text(target); }
    // The link and "#" and the bookmark; the let splits at the first "#".
    std::string txtURL() const;
    void txtURL(const std::string& url);
    // The link is only a listed scheme ("http:", "http://"): it names no page.
    bool IsBareScheme(const std::string& link) const;
    // After the presets: the quick-link list shown or not, the link of a new link, its type, the
    // quick links (the surface's document gives the bookmarks), the link selected.
    void Init(CDhtmlEdit* objDhtmlEdit);
    void Localize(CFramework& framework) override;

    const COptionBox& TypeBox() const { return typeBox_; }
    const COptionBox& TargetBox() const { return targetBox_; }
    const std::vector<QuickLink>& QuickLinks() const { return quickLinks_; }

    platform::ui::Frame& Frame1;
    platform::ui::Label& lblType;
    platform::ui::ComboBox& cboType;
    platform::ui::Label& lblLink;
    platform::ui::TextBox& txtLink;
    platform::ui::Label& lblBookmark;
    platform::ui::TextBox& txtBookmark;
    platform::ui::Label& lblText;
    platform::ui::TextBox& txtText;
    platform::ui::Label& lblTarget;
    platform::ui::ComboBox& cboTarget;
    platform::ui::Label& lblQuickLink;
    platform::ui::ComboBox& cboLink;
    platform::ui::CommandButton& cmdOk;
    platform::ui::CommandButton& cmdCancel;

private:
    void build();
    void InitLists(CFramework& framework);
    void ReadHyperlinkConfig(CFramework& framework, bool& types, bool& targets);
    void FillQuickLinks(CDhtmlEdit* host);
    void QuickLinkChosen();
    void TypeChosen();
    void UpdateTypeFromLink();
    // The type box set from code: its click must not rewrite the link.
    void SetType(const std::string& link);

    bool confirmed_ = false;
    COptionBox typeBox_, targetBox_;
    bool qlVisible_ = true, qlEnabled_ = true, qlBookmarks_ = true, qlTop_ = true;
    std::vector<QuickLink> quickLinks_;
    std::vector<PageHyperlink> pageLinks_;
    bool textFromLink_ = false;
    bool settingType_ = false;
    std::string thisPage_ = "(this page)";
    std::string selectLink_ = "(select link)";
    std::string top_ = "Top";
};

// The hyperlink dialog as the editing surface's hyperlink command uses it: loaded and localized
// by the hub, unloaded when the command lets go of it.
class HyperlinkDialogFace : public IHyperlinkDialog {
public:
    explicit HyperlinkDialogFace(CFramework& framework);
    ~HyperlinkDialogFace() override;
    std::string txtURL() override { return dialog_.txtURL(); }
    void txtURL(const std::string& url) override { dialog_.txtURL(url); }
    std::string TargetFrame() override { return dialog_.TargetFrame(); }
    void TargetFrame(const std::string& target) override { dialog_.TargetFrame(target); }
    std::string Text() override { return dialog_.txtText.Text(); }
    void Text(const std::string& text) override { dialog_.txtText.Text(text); }
    void TextEnabled(bool on) override;
    void Init(CDhtmlEdit& surface) override { dialog_.Init(&surface); }
    void ShowModal() override;
    bool Cancelled() override { return dialog_.Cancelled(); }
    frmHyperlink& Dialog() { return dialog_; }

private:
    frmHyperlink dialog_;
};

std::unique_ptr<IHyperlinkDialog> LoadHyperlinkDialog(CFramework& framework);

}  // namespace scrivane
