// DOMFilterService.h - CDOMFilterService, the service "DOMFilter": HTML on its way into and out of
// the editing document, questions about custom tags, and the editor's library of HTML filters.
//
// It owns the custom-tag collection (made by the factory it is given, at the first Init) and
// reaches it for every caller. The filters work on elements of the document model (element
// filters), on HTML text (markup text filters) and on characters (character filters). Text
// arguments are changed in place. The progress callback stands for the "Please wait" dialog's
// Update; the prompt shows the one message box ("There was an error protecting.").
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "editor/foundation/AttributeCollection.h"
#include "editor/foundation/CustomTagsFace.h"
#include "editor/foundation/Service.h"
#include "platform/dom/Element.h"
#include "platform/ui/Prompt.h"

namespace scrivane {

class CDOMFilterService : public IService, public std::enable_shared_from_this<CDOMFilterService> {
public:
    using CustomTagsFactory = std::function<std::shared_ptr<ICustomTagsColl>()>;

    explicit CDOMFilterService(CustomTagsFactory factory = {}, platform::ui::Prompt* prompt = nullptr)
        : factory_(std::move(factory)), prompt_(prompt) {}
    ~CDOMFilterService() override { ReleaseCustomTags(); }

    void setProgress(std::function<void()> progress) { progress_ = std::move(progress); }

    // Makes the collection on the first call (when a factory was given), then initialises it.
    void Init(CConfigStore* config, CPath* path, CLocale* locale, IEditorDocument* editor,
              std::shared_ptr<IService> xmlService);
    std::int16_t TagCount(IEditorDocument* editor, const std::string& tagName);
    // Raises ComError 91 (object variable not set) before Init.
    ICustomTagsColl& Tags();
    std::shared_ptr<ICustomTagsColl> CustomTags() const { return customTags_; }

    void ReadyHtmlForDOM(std::string& html);
    void ReadyHtmlForPublish(std::string& html);
    bool ProtectHtml(std::string& html);
    bool UnprotectHtml(std::string& html);
    std::int16_t SelectedCustomTagType(IEditorDocument* editor);
    bool IsSelectionCustomTag(IEditorDocument* editor) { return SelectedCustomTagType(editor) >= 0; }
    std::string TagAttributeString(IEditorDocument* editor);

    // Element filters.
    bool PutOuterHtml(platform::dom::ElementPtr& element, std::string& html);
    bool RemoveOuterElem(platform::dom::ElementPtr& element);
    void FilterSpanTags(const platform::dom::ElementPtr& element);
    void FilterFontTags(const platform::dom::ElementPtr& element, CAttributeCollection inherited, bool takeOver);
    void FilterFormatTags(const platform::dom::ElementPtr& element, bool inBold, bool inItalic);
    // The FONT start and end tag a SPAN's outer HTML stands for; false when it stands for none.
    bool SpanStyleToFontTag(const std::string& outerHtml, std::string& startTag, std::string& endTag);

    // Markup text filters.
    void FilterSourceHtml(std::string& html);
    void FilterDhtmlBaggage(std::string& html);
    void FilterAttribute(std::string& html, const std::string& attributeName, const std::string& pattern);
    void FilterEmptyAndAdjacentTags(std::string& html);
    void FilterStyleToAttributes(std::string& html);

    // Character filters.
    void CharRefToUnicode(std::string& html);
    void FilterUnicodeChars(std::string& html, bool asReference);
    void ReplaceSpecialChars(std::string& html, const std::string& crTreatment, const std::string& lfTreatment,
                             bool asReference);
    static std::string EntityForCode(std::int32_t code);

    void XmlMode(bool value);
    bool XmlMode() const;
    void ReleaseCustomTags();

    // Service members: registered as "DOMFilter" unless given another name.
    void Registration() { fontAttributes_ = {"face", "size", "color"}; }
    void Registration(CConfigStore*, CLocale*, CPath*) override { Registration(); }
    std::string ServiceName() const override { return serviceName_.empty() ? "DOMFilter" : serviceName_; }
    void ServiceName(const std::string& name) override { serviceName_ = name; }
    std::string ParentFeature() const override { return parentFeature_; }
    void ParentFeature(const std::string& name) override { parentFeature_ = name; }
    std::shared_ptr<IService> ServiceObject() override { return shared_from_this(); }

    static constexpr const char* kGuard = "<!-- @Norvak@ -->";
    void AddCommentGuard(std::string& html);
    void RemoveCommentGuard(std::string& html);

private:
    void update() {
        if (progress_) progress_();
    }
    void filterDhtmlSteps(std::string& html);
    void removeGeneratorMeta(std::string& html);

    std::string serviceName_;
    std::string parentFeature_;
    std::shared_ptr<ICustomTagsColl> customTags_;
    std::array<std::string, 3> fontAttributes_;
    CustomTagsFactory factory_;
    platform::ui::Prompt* prompt_ = nullptr;
    std::function<void()> progress_;
};

}  // namespace scrivane
