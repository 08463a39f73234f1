// SchemaReport.cpp - a saved XML document validated against the schema of its namespace.
#include "editor/container/SchemaReport.h"

#include "editor/control/Scrivane.h"
#include "editor/customtags/xml/CXMLService.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/ParseHtml.h"
#include "platform/xml/Document.h"

namespace scrivane::container {

namespace {

// Checks an XML document's text with the editor's XML service and a parser, answering with a
// message, or with an empty string when there is nothing to report. The service is looked up
// through the control's framework, either as the class itself or as the object it wraps; without
// it, or for a document that is not XML, both checks stay silent. Exceptions also end as an empty
// string, so a check that fails does not hold up a save.
CXMLService* xmlServiceOf(Scrivane& editor) {
    CFramework* framework = editor.Framework();
    auto service = framework ? framework->ServiceClass("CXMLService") : nullptr;
    auto* xml = dynamic_cast<CXMLService*>(service.get());
    if (!xml && service) xml = dynamic_cast<CXMLService*>(service->ServiceObject().get());
    return xml;
}

}  // namespace

std::string XmlReadBreak(Scrivane& editor, const std::string& text, const std::string& before) {
    try {
        CXMLService* xml = xmlServiceOf(editor);
        if (!xml || !xml->IsXmlDocument()) return {};
        platform::xml::Document doc;
        if (doc.loadXml(text)) return {};
        const std::string why = doc.parseError().reason;
        // The earlier text is parsed only after the new one has failed. When `before` is empty
        // there is nothing to compare with, and the break is reported.
        if (!before.empty() && !platform::xml::Document().loadXml(before)) return {};
        // The fallback sentence is needed because an empty result tells the caller that the text
        // may be written.
        return why.empty() ? "it does not read as XML" : why;
    } catch (...) {
        return {};
    }
}

std::string SchemaBreak(Scrivane& editor, const std::string& saved, const std::string& before) {
    try {
        CXMLService* xml = xmlServiceOf(editor);
        if (!xml || !xml->IsXmlDocument()) return {};
        // The namespace the document's root element declares names its schema.
        const std::string ns = modParseHtml::GetAttribute(xml->RootTag(), "xmlns", 1);
        if (ns.empty() || !xml->SchemaExists(ns)) return {};
        if (xml->Validate(saved, "", ns)) return {};
        // Fetched while the last validation is still that of `saved`; the next one is of `before`.
        const std::string errors = xml->BuildErrorDescEng();
        // A document that never followed its schema has not been broken by this edit.
        const bool followed = !before.empty() && xml->Validate(before, "", ns);
        return "The document was saved, but it " + std::string(followed ? "no longer follows" : "does not follow") +
               " its schema (" + ns + "):\r\n" + errors;
    } catch (...) {
        return {};
    }
}

}  // namespace scrivane::container
