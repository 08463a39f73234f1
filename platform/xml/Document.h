// Document.h - an XML document: loading from text, bytes, a file or a location, the parse
// error report, node creation, serialisation and saving.
//
// A Document is a handle like Node: copies share one tree. Loading gives the handle a fresh tree
// (nodes of the old tree stay valid and keep it alive). A failed load leaves an empty document
// and the reason in parseError(), and answers false; it never throws for bad input.
//
// Every load is made with external entities, document type definitions, XInclude and network
// access off. Loading by location reads a file, or a network address only through a fetcher the
// caller supplies (Access). Whitespace-only text between elements is dropped unless the caller
// asks to preserve it, as the old parser did by default.
//
// Entities declared in the document itself stay references in the tree, and reading the text
// (text(), attribute values, XPath string functions, a style sheet's value-of) expands them. So
// that a small document cannot make every read allocate without end, a document whose references
// would expand to more than kExpansionAllowance bytes and more than kExpansionFactor times its
// own size is refused: the load fails with err::Expansion and a reason that says so. Every read
// of the layer is held to it (documents, schemas and the documents a style sheet reads).
//
// Validation: given a SchemaCache, the document is validated against every schema in it while
// it is parsed; the first violation is the parse error, the others are in parseErrors().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/Access.h"
#include "platform/xml/Node.h"
#include "platform/xml/XmlError.h"

namespace platform::xml {

class SchemaCache;

enum class WhiteSpace { Drop, Preserve };

// The bound on entity expansion (see above).
inline constexpr std::uint64_t kExpansionAllowance = 1'000'000;
inline constexpr std::uint64_t kExpansionFactor = 5;

struct ParseOptions {
    WhiteSpace whiteSpace = WhiteSpace::Drop;
    // The document's address: base of its relative references, reported in parse errors.
    std::string url;
    // Validate against every schema of this cache while parsing (none: well-formedness only).
    const SchemaCache* schemas = nullptr;
    // The most memory the parse may take for the tree it builds (0: no bound). A document that
    // needs more is not read: the load fails with err::TooLarge and a reason that names the bound.
    std::uint64_t maxTreeBytes = 0;
};

class Document : public Node {
public:
    // An empty document.
    Document();

    // Markup text in UTF-8 (an encoding named by its declaration is ignored: the text is UTF-8).
    bool loadXml(std::string_view text, const ParseOptions& options = {});
    // Raw bytes: the encoding comes from a byte order mark or the XML declaration.
    bool loadBytes(std::string_view bytes, const ParseOptions& options = {});
    // A file, read as bytes; its path becomes the document's URL unless options name one.
    bool loadFile(const std::string& path, const ParseOptions& options = {});
    // A file path, "file:" URL or network URL (the latter only with access.fetch).
    bool load(const std::string& location, const ParseOptions& options = {}, const Access& access = {});

    // Code 0 when the last load succeeded.
    const ParseError& parseError() const;
    const std::vector<ParseError>& parseErrors() const;
    std::string url() const;

    Element documentElement() const;

    // New detached nodes of this document, to be inserted with appendChild or insertBefore.
    // A qualified name with a prefix and a namespace URI declares that prefix on the element.
    Element createElement(std::string_view qualifiedName, std::string_view namespaceUri = {});
    Node createTextNode(std::string_view text);
    Node createComment(std::string_view text);
    Node createCDATASection(std::string_view text);
    Node createProcessingInstruction(std::string_view target, std::string_view data);

    // Prefixes for XPath: "xmlns:a='urn:a' xmlns:b='urn:b'" replaces them all, as the old DOM's
    // selection namespaces property did; a malformed text raises ComError (err::XPath).
    void setSelectionNamespaces(std::string_view declarations);
    void addSelectionNamespace(std::string_view prefix, std::string_view uri);

    // The whole document's markup in UTF-8 (the declaration as written, without its encoding,
    // since the text is UTF-8 now).
    std::string xml() const;
    // Writes the document to a file in the encoding its declaration names (UTF-8 when none);
    // the file is replaced only once the whole text is written. Raises ComError on failure.
    void save(const std::string& path) const;

    // The text of a line of the source (1-based), when the source was UTF-8; empty otherwise.
    std::string sourceLine(int line) const;

private:
    friend struct detail::NodeAccess;
};

}  // namespace platform::xml
