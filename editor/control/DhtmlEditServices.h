// DhtmlEditServices.h - what the editing surface needs of the framework hub, the Clean and
// style-block services and the component's container.
//
// The surface reaches them through these small faces so that it does not depend on how the hub
// and its services registry are put together; the hub implements IDhtmlEditFramework. Members
// added after the first version answer a harmless default, so an implementation written against
// an earlier face keeps building.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/dom/StyleSheet.h"

namespace platform::ui {
class MessageLoop;
class Prompt;
}  // namespace platform::ui

namespace scrivane {

class CConfigStore;
class CPath;
class CDOMFilterService;
class CDhtmlEdit;

// The service "Clean": cleans document texts with its clean commands.
class ICleanHtml {
public:
    virtual ~ICleanHtml() = default;
    // Cleans the text in place; false (text unchanged) for an unknown command.
    virtual bool ExecCleanCommand(std::string& html, const std::string& command) = 0;
    virtual void ProtectWord2000(bool on) = 0;
    virtual void ProtectWord2000Classes(bool on) = 0;
    // Cuts a document down to its body content: the body start tag, the CR LF pairs after it and
    // everything from the body end tag on go.
    virtual void ParseBodyFromDoc(std::string& html) = 0;
    // Wraps an edited body back into the whole document: the stored head part and footer.
    virtual void RestoreDoc(std::string& body) = 0;
    // The text is Word 2000 HTML by the service's markers.
    virtual bool IsWord2000(const std::string& html) = 0;
    // Removes the editing component's own additions and empty and adjacent repeated tags.
    virtual void FilterSourceCode(std::string& html) = 0;
    // Runs the Word HTML filter's passes over the live document of the surface.
    virtual void FilterWordDocument(CDhtmlEdit& surface) = 0;
    // The same passes over a whole-document text, on a document of its own: the text comes back
    // filtered and the live document is not touched.
    virtual void FilterWordHtml(std::string& /*html*/) {}
    // The errors the cleaner finds in a fragment of markup (its texts, one per error), the text
    // itself left alone; none when it finds none or cannot read it.
    virtual std::vector<std::string> MarkupErrors(const std::string& /*html*/) { return {}; }
};

// The service "CXMLService" as the document reads use it.
class IXmlService {
public:
    virtual ~IXmlService() = default;
    // An editing page becomes its XML document in place; false for a text already XML.
    virtual bool XhtmlToXml(std::string& html) = 0;
    virtual std::string TransformOutput() = 0;
    virtual std::string TransformDocument(const std::string& doc, const std::string& transform) = 0;
    // Why the last TransformDocument did not transform the document (the style sheet could not be
    // read, the document is no XML, the transformation failed, as the XML layer says); empty when
    // it did, or when transforms are off and it was meant to stay as it was.
    virtual std::string TransformFailure() const { return {}; }
    // What a document write and the head members use.
    virtual void BaseLocation(const std::string& url) = 0;
    virtual std::string TransformOnLoad() = 0;
    // An XML document becomes its editing form in place; other texts stay.
    virtual bool XmlToXhtml(std::string& doc) = 0;
    virtual bool IsXmlDocument() = 0;
    // Why the XML document that a source view's text stands for is not well-formed XML, with the
    // line of the text where it fails; empty when it is, or when the text is no XML document.
    virtual std::string SourceError(const std::string& /*source*/) { return {}; }
    // The XML declaration and DOCTYPE kept with an XML document (a default one when none is kept).
    virtual std::string XmlHeader() = 0;
    virtual void XmlHeader(const std::string& header) = 0;
    virtual bool TransformsEnabled() = 0;
    virtual void TransformsEnabled(bool on) = 0;
    // The service made the document from a schema's template (it counts as changed once).
    virtual bool DocumentChanged() const { return false; }
    virtual void DocumentChanged(bool) {}
};

// The style-block service.
class IStyleBlock {
public:
    virtual ~IStyleBlock() = default;
    virtual void StyleBlockEnabled(bool on) = 0;
    virtual void StyleBlockID(const std::string& id) = 0;
    virtual void StyleInBody(bool on) = 0;
    virtual bool StyleBlockEnabled() = 0;
    // Answers whether the style block of the document has been taken.
    virtual bool styleBlockStyle(CDhtmlEdit& surface) = 0;
    // The document text with the head's STYLE elements moved into the style block; empty when
    // nothing moved.
    virtual std::string styleBlock(const std::string& doc) = 0;
};

// The style part of a cached rule and the editor's own properties written in its declarations
// (a property named Caption, Visible, ...); each empty when the rule does not declare it.
struct StyleSheetRulesStyleType {
    std::string cssText;
    std::string Visible;
    std::string LocaleRef;
    std::string Caption;
    std::string IsStyleInternal;
    std::string equivClass;
};

// One cached rule of a style sheet.
struct StyleSheetRulesInfoType {
    std::string selectorText;
    StyleSheetRulesStyleType Style;
};

// The cached rules of one sheet, in sheet order, keyed by selector text without regard to case:
// the first rule of a selector is the one kept.
class StyleSheetRules {
public:
    // False, and nothing added, for an empty selector or one already present.
    bool Add(StyleSheetRulesInfoType rule) {
        if (rule.selectorText.empty() || !keys_.insert(rule.selectorText).second) return false;
        rules_.push_back(std::move(rule));
        return true;
    }
    bool Has(const std::string& selector) const { return keys_.count(selector) != 0; }
    std::size_t size() const { return rules_.size(); }
    bool empty() const { return rules_.empty(); }
    const StyleSheetRulesInfoType& operator[](std::size_t index) const { return rules_.at(index); }
    const StyleSheetRulesInfoType& front() const { return rules_.at(0); }
    // Removes rule `number` (from 1); raises 9 (subscript out of range) outside 1..size.
    void Remove(long number) {
        if (number < 1 || static_cast<std::size_t>(number) > rules_.size())
            platform::com::raise(platform::com::err::SubscriptOutOfRange);
        keys_.erase(rules_[static_cast<std::size_t>(number - 1)].selectorText);
        rules_.erase(rules_.begin() + (number - 1));
    }
    auto begin() const { return rules_.begin(); }
    auto end() const { return rules_.end(); }

private:
    std::vector<StyleSheetRulesInfoType> rules_;
    std::unordered_set<std::string, platform::com::NoCaseHash, platform::com::NoCaseEqual> keys_;
};

// The style-sheet service "CStyleSheetService": the rules of each sheet, cached.
class IStyleSheetService {
public:
    virtual ~IStyleSheetService() = default;
    // The sheet's rules (built and cached on first use); nothing when they cannot be read.
    virtual std::shared_ptr<StyleSheetRules> GetSheetRules(platform::dom::StyleSheet& sheet) = 0;
    virtual std::shared_ptr<StyleSheetRules> FindCachedRules(const std::string& key) = 0;
    virtual std::shared_ptr<StyleSheetRules> BuildSheetRules(platform::dom::StyleSheet& sheet, const std::string& key) = 0;
    // Removes rule `number` (1-based) from the cache and from the sheet.
    virtual void RemoveRule(platform::dom::StyleSheet& sheet, std::int32_t number) = 0;
    virtual void WaitForRules(platform::dom::StyleSheet& sheet) = 0;
    // A local copy of the sheet at the URL, or the URL itself when none can be made.
    virtual std::string LocalSheetCopy(const std::string& url) = 0;
};

// The hyperlink dialog as the hyperlink command uses it.
class IHyperlinkDialog {
public:
    virtual ~IHyperlinkDialog() = default;
    virtual std::string txtURL() = 0;
    virtual void txtURL(const std::string& url) = 0;
    virtual std::string TargetFrame() = 0;
    virtual void TargetFrame(const std::string& target) = 0;
    // The link text box and its label.
    virtual std::string Text() = 0;
    virtual void Text(const std::string& text) = 0;
    virtual void TextEnabled(bool on) = 0;
    // Lists the document's bookmarks through the surface's AddAnchors.
    virtual void Init(CDhtmlEdit& surface) = 0;
    virtual void ShowModal() = 0;
    virtual bool Cancelled() = 0;
};

// A long task run inside the progress dialog.
class IMsgDlgTask {
public:
    virtual ~IMsgDlgTask() = default;
    virtual void ExecuteTask() = 0;
    virtual void CancelSingle() = 0;
    virtual void CancelAll() = 0;
};

// The host of the editing component: its place and visibility in the control (twips) and focus.
class IEditorContainer {
public:
    virtual ~IEditorContainer() = default;
    virtual float Left() const = 0;
    virtual float Top() const = 0;
    virtual float Width() const = 0;
    virtual bool Visible() const = 0;
    virtual void Visible(bool on) = 0;
    virtual void SetFocus() = 0;
};

// The framework hub as the editing surface uses it.
class IDhtmlEditFramework {
public:
    virtual ~IDhtmlEditFramework() = default;
    virtual CConfigStore* Config() = 0;  // nothing when no store can be had
    virtual CPath* Path() = 0;
    virtual bool IsStateWYSIWYG() = 0;
    // The source view shows the body only.
    virtual bool IsStateBody() = 0;
    // The source view's text; false when no source view exists.
    virtual bool SourceViewText(std::string& text) = 0;
    // The service registered as "CXMLService", or nothing.
    virtual IXmlService* XMLService() = 0;
    // The service registered as "DOMFilter", or nothing.
    virtual CDOMFilterService* DOMFilter() = 0;
    // Creates the style-block service, registers it (no parent feature, no replace) and answers
    // the object the registry holds; nothing when it cannot.
    virtual std::shared_ptr<IStyleBlock> RegisterStyleBlock() = 0;
    // The style-sheet service owned by the surface: registered under "CStyleSheetService" with the
    // parent feature "CDhtmlEdit", replacing one registered before; and taken out again.
    virtual void RegisterStyleSheetService() = 0;
    virtual void UnregisterStyleSheetService() = 0;
    // Raises a framework event to the features' listeners; they may change the text.
    virtual void RaiseFeatureEvent(const std::string& event, const std::string& feature, std::string* text) = 0;

    // The window thread's loop that waits process (nothing: a wait polls once and ends).
    virtual platform::ui::MessageLoop* Loop() { return nullptr; }
    // Message boxes (nothing: none is shown and the style's default button counts as pressed).
    virtual platform::ui::Prompt* Prompt() { return nullptr; }
    // The locale's text under the identifier, else the default.
    virtual std::string LocalizeString(const std::string& /*id*/, const std::string& defaultString) {
        return defaultString;
    }
    // The URL qualified against the editor's paths.
    virtual std::string FullPath(const std::string& url) { return url; }
    // The event ClientNotify to the control (raised on to the page as onexeccommand).
    virtual void ClientNotify(const std::string& /*command*/, const std::string& /*text*/, std::int32_t /*number*/) {}
    // The registered "CStyleSheetService", or nothing.
    virtual IStyleSheetService* StyleSheetService() { return nullptr; }
    // Automatic upload of the local files an HTML text references; true when the text changed.
    virtual bool MayHoldLocalFiles(const std::string& /*html*/) { return false; }
    virtual bool CaptureLocalFiles(std::string& /*html*/, bool, bool, bool) { return false; }
    // The hyperlink dialog, loaded and localized; nothing when it cannot be had.
    virtual std::unique_ptr<IHyperlinkDialog> LoadHyperlinkDialog() { return nullptr; }
    // The progress dialog: one step of its animation, and a long task run inside it (returns when
    // the task has run) with its status line.
    virtual void MsgDlgUpdate() {}
    virtual void ExecuteLongTask(IMsgDlgTask& task) { task.ExecuteTask(); }
    virtual void MsgDlgStatus(const std::string& /*message*/) {}
};

}  // namespace scrivane
