// SchemaReport.cpp - a saved XML document validated against the schema of its namespace.
#include "editor/container/SchemaReport.h"

#include "editor/control/Scrivane.h"
#include "editor/customtags/xml/CXMLService.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/ParseHtml.h"

namespace scrivane::container {

std::string SchemaBreak(Scrivane& editor, const std::string& saved) {
    try {
        CFramework* framework = editor.Framework();
        auto service = framework ? framework->ServiceClass("CXMLService") : nullptr;
        auto* xml = dynamic_cast<CXMLService*>(service.get());
        if (!xml && service) xml = dynamic_cast<CXMLService*>(service->ServiceObject().get());
        if (!xml || !xml->IsXmlDocument()) return {};
        // The namespace the document's root element declares names its schema.
        const std::string ns = modParseHtml::GetAttribute(xml->RootTag(), "xmlns", 1);
        if (ns.empty() || !xml->SchemaExists(ns)) return {};
        if (xml->Validate(saved, "", ns)) return {};
        return "The document was saved, but it no longer follows its schema (" + ns + "):\r\n" + xml->BuildErrorDescEng();
    } catch (...) {
        return {};
    }
}

}  // namespace scrivane::container
