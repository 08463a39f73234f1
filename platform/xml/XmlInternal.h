// XmlInternal.h - what the XML layer's own sources share: the libxml2 handles behind the public
// classes, the resource policy in force on this thread, and error collection.
//
// Only platform/xml's .cpp files include this header; business code never sees libxml2.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxslt/security.h>
#include <libxslt/xsltInternals.h>

#include <chrono>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/xml/Access.h"
#include "platform/xml/Node.h"
#include "platform/xml/XmlError.h"

namespace platform::xml {

class Node;
class Document;
class SchemaCache;

namespace detail {

// Installs the process-wide hooks once: the external entity loader (which serves only what the
// thread's ResourceScope allows), the style sheet loader and the error sinks.
void ensureInit();

// One parsed tree. Nodes hold it alive; nodes taken out of the tree are kept until the tree
// goes, so that no handle ever points at freed memory.
struct Tree {
    xmlDocPtr doc = nullptr;
    // Nodes unlinked from the tree (removed, replaced, or created and not yet inserted).
    std::unordered_set<xmlNodePtr> detached;
    // Prefixes usable in XPath expressions on this tree.
    std::map<std::string, std::string> selectionNamespaces;
    std::vector<ParseError> errors;
    std::string url;
    // The source text when it was UTF-8 (for the offending line of a validation error).
    std::string source;

    Tree();
    explicit Tree(xmlDocPtr d);
    ~Tree();
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    void keepDetached(xmlNodePtr n) { if (n) detached.insert(n); }
};

using TreeRef = std::shared_ptr<Tree>;

// Handles from raw nodes and back (the classes' protected parts are reachable through this).
struct NodeAccess {
    static Node make(const TreeRef& tree, xmlNodePtr node);
    static Element makeElement(const TreeRef& tree, xmlNodePtr node);
    static Attribute makeAttribute(const TreeRef& tree, xmlNodePtr node);
    static Document makeDocument(const TreeRef& tree);
    static xmlNodePtr raw(const Node& node) { return static_cast<xmlNodePtr>(node.node_); }
    static const TreeRef& tree(const Node& node) { return node.tree_; }
    static void reset(Document& doc, TreeRef tree);
    static NodeList liveChildren(const Node& parent);
    static NodeList selection(std::vector<Node> nodes);
};

// The policy of the reads made on this thread while the scope lives; scopes nest.
class ResourceScope {
public:
    explicit ResourceScope(Access access);
    ~ResourceScope();
    ResourceScope(const ResourceScope&) = delete;
    ResourceScope& operator=(const ResourceScope&) = delete;

    static ResourceScope* current();

    // Files the caller named itself (always readable while the scope lives).
    void allowFile(const std::string& normalizedPath) { allowedFiles_.insert(normalizedPath); }
    // Resources already read: served from memory, never read again.
    void preload(const std::map<std::string, std::string>& sources) {
        for (auto& [k, v] : sources) preloaded_[k] = v;
    }
    // Only preloaded resources may be read (used while libxml2 compiles what we read ourselves).
    void preloadedOnly() { preloadedOnly_ = true; }
    const std::map<std::string, std::string>& read() const { return read_; }
    const Access& access() const { return access_; }
    const std::vector<std::string>& refusals() const { return refusals_; }
    void refuse(std::string why) { refusals_.push_back(std::move(why)); }

    // Reads a resource by normalized location under the policy; on refusal or failure answers
    // nothing and sets `number` and `error`.
    std::optional<std::string> fetch(const std::string& normalized, std::int32_t& number, std::string& error);
    // Whether the policy lets that resource be read (nothing is read).
    bool allows(const std::string& normalized) const;

private:
    std::unique_ptr<std::list<std::string>> keep_;
    Access access_;
    std::set<std::string> allowedFiles_;
    std::map<std::string, std::string> preloaded_;
    std::map<std::string, std::string> read_;
    std::vector<std::string> refusals_;
    bool preloadedOnly_ = false;
    ResourceScope* previous_ = nullptr;
};

// Collects libxml2's structured errors on this thread while it lives.
class ErrorSink {
public:
    ErrorSink();
    ~ErrorSink();
    ErrorSink(const ErrorSink&) = delete;
    ErrorSink& operator=(const ErrorSink&) = delete;

    struct Entry {
        int domain = 0;
        int code = 0;
        int level = 0;
        int line = 0;
        int column = 0;
        std::string message;
        std::string file;
        // The text of the offending line, as the parser saw it (decoded), when known.
        std::string lineText;
        bool hasLineText = false;
    };
    static void handler(void* sink, xmlErrorPtr error);
    // libxslt's generic messages (compile and transformation).
    static void genericHandler(void* sink, const char* fmt, ...);

    std::vector<Entry> entries;
    std::string generic;
    // The parser whose position locates errors that arrive without one (validation errors
    // raised while the parser streams the document).
    xmlParserCtxtPtr parser = nullptr;
    // All messages of level error and above, one per line.
    std::string messages() const;
    bool hasErrors() const;

private:
    ErrorSink* previousSink_ = nullptr;
    xmlStructuredErrorFunc previousHandler_ = nullptr;
    void* previousContext_ = nullptr;
};

// The style sheet security preferences of the layer: reads as the thread's scope allows,
// writing files, creating folders and writing to the network always forbidden.
xsltSecurityPrefsPtr securityPrefs();

// Parses bytes into a tree with the layer's fixed safety options; validation against `schemas`
// when given. Never throws for bad input: the tree then has no document element and its errors
// say why.
struct ParseRequest {
    std::string_view bytes;
    std::string url;
    bool forceUtf8 = false;
    bool keepBlanks = false;
    const SchemaCache* schemas = nullptr;
    std::uint64_t maxTreeBytes = 0;  // ParseOptions::maxTreeBytes
};
TreeRef parse(const ParseRequest& request);

// The parse options every document of the layer is read with: no network, no entity
// substitution, no DTD loading, no XInclude.
int safeParseOptions(bool keepBlanks);

// Why a document was refused for what its entities expand to, and the line where they went past
// the bound.
struct ExpansionRefusal {
    std::string reason;
    int line = 0;
};

// The bound of Document.h on what one document's entities expand to (kExpansionAllowance, or
// kExpansionFactor times the source's size), for one parse on this thread. Made before the parse,
// it counts the parameter entities the parser expands in the declarations and stops the parser
// once they pass the bound; check() then adds what the tree's entity references stand for when
// read. A refused tree is the caller's to free.
class ExpansionBound {
public:
    ExpansionBound(xmlParserCtxtPtr ctxt, std::size_t sourceBytes);
    ~ExpansionBound();
    ExpansionBound(const ExpansionBound&) = delete;
    ExpansionBound& operator=(const ExpansionBound&) = delete;

    // Nothing when the document keeps within the bound (a tree that did not parse: nothing more
    // than the parse itself found).
    std::optional<ExpansionRefusal> check(xmlDocPtr doc);

private:
    static xmlEntityPtr parameterEntity(void* ctx, const xmlChar* name);

    xmlParserCtxtPtr ctxt_;
    std::uint64_t bound_;
    std::uint64_t spent_ = 0;
    std::optional<ExpansionRefusal> refusal_;
    getParameterEntitySAXFunc original_ = nullptr;
    ExpansionBound* previous_;
};

// The bound of XslTemplate.h on one transformation running on this thread, while it lives. Every
// allocation libxml2 and libxslt make on the thread is counted (the layer's allocator hooks,
// installed by ensureInit), and every instruction the processor runs passes a checkpoint (its
// debugger hook, asked for on this transformation's context only). Once the bytes held since the
// bound began pass `bytes`, or the time passes `time`, the transformation is stopped: its context
// is marked stopped and its XPath evaluations fail at their next step, so it ends within the
// instruction it was running.
class TransformBound {
public:
    TransformBound(xsltTransformContextPtr ctxt, std::uint64_t bytes, std::chrono::milliseconds time);
    ~TransformBound();
    TransformBound(const TransformBound&) = delete;
    TransformBound& operator=(const TransformBound&) = delete;

    // Why the transformation was stopped (err::TooLarge or err::TooLong and a sentence), or
    // nothing while it kept within the bound.
    struct Exceeded {
        std::int32_t number = 0;
        std::string reason;
    };
    std::optional<Exceeded> exceeded() const;
    // The transformation's context is no longer this bound's business (it is freed; what is
    // counted afterwards, the output's serialisation, is held to the bound all the same).
    void release() { ctxt_ = nullptr; }

    // The bound in force on this thread, if any (for the hooks).
    static TransformBound*& active();
    void allocated(std::int64_t bytes);
    void checkpoint(xsltTransformContextPtr ctxt);

private:
    enum class Stop { None, Size, Time };
    void stop(Stop why);

    xsltTransformContextPtr ctxt_;
    std::int64_t limit_;
    std::int64_t held_ = 0;
    std::chrono::milliseconds time_;
    std::chrono::steady_clock::time_point deadline_;
    unsigned sinceClock_ = 0;
    Stop stopped_ = Stop::None;
    TransformBound* previous_;
};

// The bound of ParseOptions::maxTreeBytes on one parse running on this thread, while it lives.
// Every allocation libxml2 makes on the thread is counted (the layer's allocator hooks); once the
// bytes held since the bound began pass `bytes`, the parser builds nothing more (its SAX calls are
// switched off, which is safe from inside an allocation) and merely reads to the end of the bytes
// it was given; exceeded() then says so and the caller frees what was built.
class TreeBound {
public:
    TreeBound(xmlParserCtxtPtr ctxt, std::uint64_t bytes);
    ~TreeBound();
    TreeBound(const TreeBound&) = delete;
    TreeBound& operator=(const TreeBound&) = delete;

    // The sentence of the refusal, or nothing while the parse kept within the bound.
    std::optional<std::string> exceeded() const;

    static TreeBound*& active();
    void allocated(std::int64_t bytes);

private:
    xmlParserCtxtPtr ctxt_;
    std::int64_t limit_;
    std::int64_t held_ = 0;
    bool stopped_ = false;
    TreeBound* previous_;
};

// The layer's allocator for libxml2 (plain malloc underneath, counted for the thread's
// TransformBound and TreeBound); installed once, before the library allocates.
void installCountingAllocator();
// The processor's debugger hook that reaches TransformBound::checkpoint; installed once.
void installTransformCheckpoint();

// A file of the machine read whole; anything that is no regular file (a pipe, a device) is never
// read. False with `why` empty when there is nothing to read at that path, else a sentence.
bool readLocalFile(const std::string& path, std::string& bytes, std::string& why);

// The node after `n` in document order, without recursion (trees can be deep): its first child
// when `intoChildren` and it has one, else its next sibling or the next sibling of the nearest
// parent that has one; nullptr past the document's last node.
xmlNodePtr nextInDocument(xmlNodePtr n, xmlDocPtr doc, bool intoChildren);

// Text helpers.
std::string fromXml(const xmlChar* s);
inline const xmlChar* toXml(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }
bool isUtf8(std::string_view s);
long utf8Length(std::string_view s);

// A parse error entry turned into the report the document keeps.
ParseError makeParseError(const ErrorSink::Entry& e, const std::string& source, const std::string& url);

}  // namespace detail
}  // namespace platform::xml
