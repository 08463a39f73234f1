// CXMLSchemaStore_validation.cpp - validating a document (text or location) against the
// registered schemas, finding the namespace a document uses, and the composed error text.
#include "platform/xml/XmlError.h"
#include "platform/com/PassedOver.h"
#include "schemastore/CXMLSchemaStore.h"
#include "schemastore/DocumentScan.h"

namespace scrivane::schemastore {

namespace xml = platform::xml;

namespace {
const char* const kValidationFailed = "Validation of the XML document failed.";
}

bool CXMLSchemaStore::Validate(const std::string& strXmlDocument, const std::string& strSchemaFile,
                               const std::string& strNSTarget) {
    return ValidateDocument(strXmlDocument, strSchemaFile, strNSTarget);
}

bool CXMLSchemaStore::LoadDocument(xml::Document& dom, const std::string& document, bool validate,
                                   const std::string& nameSpace) {
    xml::ParseOptions options;
    // Schemas are attached only when a namespace is known; otherwise the document is parsed
    // without them, even if validation was asked for.
    if (validate && !nameSpace.empty()) options.schemas = &SchemaCache_;
    if (IsMarkupText(document)) {
        std::string text = document;
        // Works on a copy, so the caller's text keeps its form. A document given by location is
        // loaded as it stands.
        if (validate) InsertDefaultNameSpace(text, nameSpace);
        return dom.loadXml(text, options);
    }
    xml::Access access;
    access.fetch = fetcher_;
    return dom.load(document, options, access);
}

bool CXMLSchemaStore::ValidateDocument(const std::string& document, const std::string& schemaLocation,
                                       const std::string& nameSpace) {
    ClearError();
    xml::Document dom;
    try {
        std::string target = nameSpace;
        if (!schemaLocation.empty()) {
            // The namespace is taken from the caller, then from the document's root, and last from
            // the schema's folder: "schemas/order.xsd" gives "schemas".
            if (target.empty()) target = DocumentNameSpace(document, dom);
            if (target.empty()) target = FolderOfLocation(schemaLocation);
            std::int32_t id = AddSchema(schemaLocation, target);
            // Registration may have corrected the namespace, so the one now registered is read
            // back and used for loading.
            target = NameSpaceOf(CurrentSchemaId_);
            if (id == 0) {
                // An error set while registering is kept, as it says more than the parser's state.
                if (ErrVal_ == 0) ReportParseError(dom);
                return false;
            }
        }
        // Loading is synchronous here, so there is nothing to wait for.
        if (LoadDocument(dom, document, true, target) && dom.parseError().code == 0) {
            // Selecting the root element during AddSchema can leave an error that says nothing
            // about the document.
            ClearError();
            return true;
        }
        ReportParseError(dom);
        return false;
    } catch (const std::exception& e) {
        ReportParseError(dom, e.what());
        return false;
    }
}

void CXMLSchemaStore::ReportParseError(const xml::Document& dom, const std::string& failure) {
    const xml::ParseError& e = dom.parseError();
    // The exception's text is used only if the parser has no code of its own, since a parser error
    // also gives the position.
    if (!failure.empty() && e.code == 0) {
        SetError(failure, 3);
        return;
    }
    if (e.reason.empty()) {
        SetError(kValidationFailed, 3);
        return;
    }
    SetError(e.reason + "\r\n" + "File Position:  " + std::to_string(e.filepos) + "\r\n" + "Line:  " +
                 std::to_string(e.line) + "  --  " + "Column:  " + std::to_string(e.linepos) + "\r\n" + "Text:  " +
                 e.srcText,
             e.code);
}

std::string CXMLSchemaStore::DocumentNameSpace(const std::string& document, xml::Document& dom) {
    std::string ns;
    try {
        if (!LoadDocument(dom, document, false, "")) {
            ReportParseError(dom);
            return {};
        }
        ns = dom.documentElement().namespaceUri();
        // Starts the later validating load from a fresh document. After a failed parse the
        // document is kept, with its error.
        dom = xml::Document();
    } catch (...) {
        // The caller then falls back on the schema's folder.
        platform::com::passOver("the namespace is taken as empty");
    }
    return ns;
}

}  // namespace scrivane::schemastore
