// DhtmlEditServices.h - what the editing surface needs of the framework hub, the Clean and
// style-block services and the component's container.
//
// The surface reaches them through these small faces so that it does not depend on how the hub
// and its services registry are put together; the hub implements IDhtmlEditFramework.
#pragma once

#include <memory>
#include <string>

namespace scrivane {

class CConfigStore;
class CPath;
class CDOMFilterService;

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
};

// The service "CXMLService" as the document reads use it.
class IXmlService {
public:
    virtual ~IXmlService() = default;
    virtual void XhtmlToXml(std::string& html) = 0;
    virtual std::string TransformOutput() = 0;
    virtual std::string TransformDocument(const std::string& doc, const std::string& transform) = 0;
};

// The style-block service.
class IStyleBlock {
public:
    virtual ~IStyleBlock() = default;
    virtual void StyleBlockEnabled(bool on) = 0;
    virtual void StyleBlockID(const std::string& id) = 0;
    virtual void StyleInBody(bool on) = 0;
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
};

}  // namespace scrivane
