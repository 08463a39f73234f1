// frmCustomTagProperties.h - frmCustomTagProperties, the dialog that shows and changes the
// definition of custom tag kinds: type, the styles of the name and data parts, whether the name
// is shown, whether the contents are editable, and the glyph with its size.
//
// It lists all listable kinds of the collection or one kind alone. OK writes the kind selected
// at that moment straight into the collection (when changes are allowed); the document is not
// touched. The kind named as current may be shown locked (read-only) while the others can be
// changed. One form object serves every opening; Init resets it.
#pragma once

#include <string>

#include "editor/foundation/FrameworkForm.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/TextBox.h"

namespace scrivane {

class CConfigStore;
class CCustomTagsColl;
class CDOMFilterService;
class CLocale;
class CPath;

class frmCustomTagProperties : public platform::ui::Form, public IFrameworkForm {
public:
    explicit frmCustomTagProperties(platform::ui::MessageLoop* loop = nullptr);

    // False only when the configuration has no custom-tag element or switches the dialog off.
    bool Init(CConfigStore* config, CDOMFilterService* domFilter, CPath* path, CLocale* locale,
              const std::string& currentTag, bool onlyThisTag, bool forceAllowChange, bool protectActive);
    bool OkClicked() const { return okClicked_; }
    void OkClicked(bool v) { okClicked_ = v; }
    void Localize(CFramework& framework) override;
    // Whether the kind shown is read-only.
    bool Locked() const;

    platform::ui::Frame& Frame1;
    platform::ui::ListBox& listTags;
    platform::ui::TextBox& lblSelectedTag;
    platform::ui::ListBox& listRealTagNames;
    platform::ui::Frame& frameTagProp;
    platform::ui::Label& lblType;
    platform::ui::ComboBox& listTypes;
    platform::ui::Label& lblStyle;
    platform::ui::TextBox& txtStyleInfo;
    platform::ui::Label& lblDStyle;
    platform::ui::TextBox& txtDStyleInfo;
    platform::ui::CheckBox& chkTagVisible;
    platform::ui::CheckBox& chkTagEditable;
    platform::ui::CheckBox& chkTagRender;
    platform::ui::Frame& frameGlyphInfo;
    platform::ui::CheckBox& chkGlyphVisible;
    platform::ui::Label& lblGlyphSource;
    platform::ui::TextBox& txtGlyphSource;
    platform::ui::Label& lblGlyphWidth;
    platform::ui::TextBox& txtGlyphWidth;
    platform::ui::Label& lblGlyphHeight;
    platform::ui::TextBox& txtGlyphHeight;
    platform::ui::CommandButton& OKButton;
    platform::ui::CommandButton& CancelButton;

    void OkPressed();

private:
    void build();
    void FillList(const std::string& currentTag, bool single);
    void EnableControls(bool on);
    void GlyphRule(bool on);
    void TypeRule();
    void ShowSelectedKind();
    std::string SelectedName() const;
    CCustomTagsColl* Kinds() const;

    bool okClicked_ = false;
    bool changesAllowed_ = false;
    bool protectCurrent_ = false;
    std::string currentText_;
    CDOMFilterService* domFilter_ = nullptr;
    CLocale* locale_ = nullptr;
};

}  // namespace scrivane
