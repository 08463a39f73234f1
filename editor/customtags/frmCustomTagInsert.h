// frmCustomTagInsert.h - frmCustomTagInsert, the dialog in which the user chooses the kind of
// custom tag to insert: the listed kinds by their descriptions, a new kind typed by name, kinds
// deleted, a kind's properties edited; Insert then asks for the new tag's attributes.
//
// In a document edited against a schema the caller offers instead the elements the schema allows
// where the caret stands; New, Delete and Properties work on them as on kinds.
//
// It hands back the chosen tag name and the encoded attribute text; the caller builds and inserts
// the markup. Deletions reach the collection only on Insert, so Cancel leaves every kind. The
// attributes and properties dialogs it opens are the caller's, handed to Init. One form object
// serves every opening; Init resets it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "editor/foundation/FrameworkForm.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/TextBox.h"

namespace scrivane {

class CConfigStore;
class CCustomTagsColl;
class CDOMFilterService;
class CDhtmlEdit;
class CLocale;
class CPath;
class CXMLService;
class frmCustomTagAttributes;
class frmCustomTagProperties;

class frmCustomTagInsert : public platform::ui::Form, public IFrameworkForm {
public:
    explicit frmCustomTagInsert(platform::ui::MessageLoop* loop = nullptr);

    // The two dialogs this one opens, and how it shows them modally; they must outlive its use.
    void Dialogs(frmCustomTagAttributes* attributes, frmCustomTagProperties* properties,
                 std::function<void(platform::ui::Form&)> showModal) {
        attributes_ = attributes;
        properties_ = properties;
        showModal_ = std::move(showModal);
    }
    // An entry offered in place of the collection's kinds: the tag name and the text shown for it.
    struct OfferedTag {
        std::string tagName;
        std::string shown;
    };
    // False when the configuration has no custom-tag element or switches the dialog off. The
    // list shows `offered` when given, else every kind of the collection the user may insert.
    bool Init(CDhtmlEdit* editor, CConfigStore* config, CDOMFilterService* domFilter, CPath* path, CLocale* locale,
              CXMLService* xmlService, CFramework* framework, const std::vector<OfferedTag>* offered = nullptr);
    bool OkClicked() const { return okClicked_; }
    void OkClicked(bool v) { okClicked_ = v; }
    const std::string& SelectedTag() const { return selectedTag_; }
    const std::string& Attributes() const { return attributes_text_; }
    void Localize(CFramework& framework) override;

    // Trimmed; a run of white space goes and the letter after it is upper-cased; "_", ":",
    // digits and ASCII letters stay; every other character becomes "_".
    static std::string CleanTagName(const std::string& text);

    platform::ui::Frame& frameTags;
    platform::ui::ListBox& listCustomTags;
    platform::ui::ListBox& listRealTagNames;
    platform::ui::TextBox& textNewTag;
    platform::ui::CommandButton& cmdNewTag;
    platform::ui::CommandButton& cmdDelete;
    platform::ui::CommandButton& cmdProperties;
    platform::ui::CommandButton& OKButton;
    platform::ui::CommandButton& CancelButton;

    void NewClicked();
    void EndNameEntry();
    void DeleteClicked();
    void InsertPressed();

private:
    static constexpr std::int32_t kDeleted = -1;
    void build();
    void FillList(const std::vector<OfferedTag>* offered);
    void ResetSelection();
    bool OpenProperties(const std::string& name);
    std::string NameOf(int index) const;
    CCustomTagsColl* Kinds() const;

    bool okClicked_ = false;
    std::string selectedTag_;
    std::string attributes_text_;
    bool deletionsPending_ = false;
    bool nameEntry_ = false;
    CDhtmlEdit* editor_ = nullptr;
    CConfigStore* config_ = nullptr;
    CDOMFilterService* domFilter_ = nullptr;
    CPath* path_ = nullptr;
    CLocale* locale_ = nullptr;
    CXMLService* xml_ = nullptr;
    CFramework* framework_ = nullptr;
    frmCustomTagAttributes* attributes_ = nullptr;
    frmCustomTagProperties* properties_ = nullptr;
    std::function<void(platform::ui::Form&)> showModal_;
};

}  // namespace scrivane
