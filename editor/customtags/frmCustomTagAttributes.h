// frmCustomTagAttributes.h - frmCustomTagAttributes, the dialog in which the user sets the
// attributes of one custom tag: the attributes in use with their values, the attributes the
// loaded schema offers for the element, and names the user types.
//
// With a schema loaded the schema's required attributes are in use at once with their default
// (or first valid) value and cannot be removed while unchanged; an attribute with several valid
// values is edited in a drop-down list; an element with nothing to ask answers OK by itself. The
// dialog writes nothing into the document or into the tag it is given: callers read OkClicked and
// AttributeString after it closed. One form object serves every opening; Init resets it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "editor/foundation/FrameworkForm.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/TextBox.h"

namespace scrivane {

class CConfigStore;
class CCustomTag;
class CCustomTagsColl;
class CDOMFilterService;
class CLocale;
class CPath;
class CXMLService;

class frmCustomTagAttributes : public platform::ui::Form, public IFrameworkForm {
public:
    explicit frmCustomTagAttributes(platform::ui::MessageLoop* loop = nullptr);

    // Prepares the dialog for the tag; true when it may be shown (the caller shows it unless
    // OkClicked is already true). False when the configuration switches it off: OkClicked then
    // tells whether a schema is loaded, so callers go on with the attributes prepared.
    bool Init(const CCustomTag& tag, CConfigStore* config, CDOMFilterService* domFilter, CPath* path,
              CLocale* locale, CXMLService* xmlService, bool forceShow);
    bool OkClicked() const { return okClicked_; }
    void OkClicked(bool v) { okClicked_ = v; }
    // The used attributes as name="value" pairs, each followed by a blank; encoded (quotes as
    // entity texts, one blank in front) when asked.
    std::string AttributeString(bool encode) const;
    void Localize(CFramework& framework) override;

    // Trimmed, with every white-space character inside made "_".
    static std::string CleanAttributeName(const std::string& text);
    static std::string UnquoteAttributeValue(const std::string& value);

    platform::ui::Label& Label1;
    platform::ui::ListBox& listActiveAttributes;
    platform::ui::TextBox& txtNewAttribute;
    platform::ui::Label& labelOffered;
    platform::ui::ListBox& listValidAttributes;
    platform::ui::CommandButton& cmdNewAttribute;
    platform::ui::CommandButton& cmdAddAttribute;
    platform::ui::CommandButton& cmdDelete;
    platform::ui::Label& lblValue;
    platform::ui::TextBox& editAttributeValueText;
    platform::ui::ComboBox& editAttributeValueSel;
    platform::ui::ListBox& listAttrValues;
    platform::ui::CommandButton& OKButton;
    platform::ui::CommandButton& CancelButton;

    // The buttons' actions, as their clicks run them.
    void AddClicked();
    void RemoveClicked();
    void NewClicked();
    void EndNameEntry();
    void OkPressed();

private:
    static constexpr std::int32_t kRequired = -2;
    void build();
    void ButtonMode(int mode);
    void ReadUsedAttributes(const CCustomTag& tag);
    void ReadOfferedAttributes(const std::string& localName);
    void OfferAttribute(const std::string& name, const std::vector<std::string>& values, bool required);
    void UsedClicked();
    void CommitPendingEdit();
    void StoreValue(int usedIndex, const std::string& text);
    void ShowEditorFor(const std::string& name, const std::string& value);
    void ShowValue(const std::string& text);
    std::string EditorText() const;
    std::string ValueOf(const platform::ui::ListBox& list, int index) const;
    int NewValueEntry(const std::string& text, bool required);
    bool IsRequiredEntry(const platform::ui::ListBox& list, int index) const;
    const std::vector<std::string>* OfferedValues(const std::string& name) const;
    std::string BareValue(std::string value) const;
    void Release();
    CCustomTagsColl* Collection() const;

    bool okClicked_ = false;
    bool nameEntry_ = false;
    bool valueEdited_ = false;
    bool listMode_ = false;
    int editorOwner_ = -1;
    bool showing_ = false;
    CDOMFilterService* domFilter_ = nullptr;
    CXMLService* xml_ = nullptr;
    std::vector<std::pair<std::string, std::vector<std::string>>> offered_;
};

}  // namespace scrivane
