// XmlInternal.cpp - the process-wide hooks of the XML layer, the thread's resource policy,
// error collection and the one parser entry that every load goes through.
#include "platform/xml/XmlInternal.h"

#include "platform/xml/SchemaCacheInternal.h"

#include <libxml/parserInternals.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlschemas.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/xsltutils.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <list>
#include <mutex>
#include <sstream>

#include "platform/fso/WholeFile.h"
#include "platform/net/Url.h"

namespace platform::xml::detail {

// XmlError.h writes the library's number out as 89 because it includes no libxml2 header; the
// build stops here if the two ever differ.
static_assert(err::Expansion == err::ParseBase + XML_ERR_ENTITY_LOOP);

namespace {

// A printf-style message of the libraries appended to `out`; a longer one is cut at 2 KB.
void appendFormatted(std::string& out, const char* fmt, va_list ap) {
    // vsnprintf ends the text with a null within the buffer, so a message over 2047 bytes loses
    // its tail and does not overrun.
    char buf[2048];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    out += buf;
}

// The innermost live ResourceScope of this thread, null outside one. The library's callbacks take
// no policy argument of ours, so they find it here.
thread_local ResourceScope* tlsScope = nullptr;
thread_local ErrorSink* tlsSink = nullptr;
// Bytes handed to the library's input buffers stay alive for the thread's lifetime of a scope.
thread_local std::list<std::string>* tlsKeep = nullptr;

// Set once by ensureInit, before entityLoader takes its place, so the fallback can never be
// entityLoader itself.
xmlExternalEntityLoader defaultLoader = nullptr;

// Returns null on failure. On success the input owns the buffer, and freeing the input or its
// parser context frees both.
xmlParserInputPtr inputFromBytes(xmlParserCtxtPtr ctxt, const std::string& bytes, const std::string& name) {
    xmlParserInputBufferPtr buf =
        xmlParserInputBufferCreateMem(bytes.data(), static_cast<int>(bytes.size()), XML_CHAR_ENCODING_NONE);
    if (!buf) return nullptr;
    xmlParserInputPtr in = xmlNewIOInputStream(ctxt, buf, XML_CHAR_ENCODING_NONE);
    if (!in) {
        // A stream that could not be made has not taken over the buffer, so it is released here.
        xmlFreeParserInputBuffer(buf);
        return nullptr;
    }
    // The name must come from the library's allocator, because the library frees it together with
    // the input.
    in->filename = reinterpret_cast<const char*>(xmlStrdup(toXml(name)));
    return in;
}

// Every load the library makes by itself comes here: the main document of a schema import,
// includes of a schema, external entities, external DTD subsets. Inside one of our own loads
// only what we read already (preloaded) is served; external entities and DTDs never are.
xmlParserInputPtr entityLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
    ResourceScope* scope = tlsScope;
    if (!scope) {
        // A load outside the layer's own calls: never the network.
        if (!url || location::isNetwork(url)) return nullptr;
        return defaultLoader ? defaultLoader(url, id, ctxt) : nullptr;
    }
    if (!url) return nullptr;
    // The same normalized spelling is the key for preloaded, allowed and read resources; a raw URL
    // could miss its entry.
    std::string key = location::normalize(url);
    std::int32_t number = 0;
    std::string error;
    auto bytes = scope->fetch(key, number, error);
    if (!bytes) {
        // A null return carries no reason, so the scope records it for whoever started the load.
        scope->refuse(error);
        return nullptr;
    }
    // The list belongs to the outermost scope, so the bytes outlive nested scopes that end while
    // the library still reads.
    if (!tlsKeep) return nullptr;
    tlsKeep->push_back(std::move(*bytes));
    return inputFromBytes(ctxt, tlsKeep->back(), key);
}

// libxslt's loader for xsl:include, xsl:import and document(): the same policy, and the
// layer's safe options instead of libxslt's own (which substitute entities and load DTDs).
xmlDocPtr styleLoader(const xmlChar* uri, xmlDictPtr dict, int, void*, xsltLoadType) {
    // Serves a document in four steps: fetch under the scope's policy, parse with our options,
    // check both bounds, then hand the tree to libxslt. On a refusal the reason goes to the scope
    // and to libxslt's error channel, and null is returned.
    ResourceScope* scope = tlsScope;
    if (!scope || !uri) return nullptr;
    std::string key = location::normalize(reinterpret_cast<const char*>(uri));
    std::int32_t number = 0;
    std::string error;
    auto bytes = scope->fetch(key, number, error);
    if (!bytes) {
        scope->refuse(error);
        xsltGenericError(xsltGenericErrorContext, "%s\n", error.c_str());
        return nullptr;
    }
    xmlParserCtxtPtr pctxt = xmlNewParserCtxt();
    if (!pctxt) return nullptr;
    if (dict) {
        // Documents of one transformation share the style sheet's dictionary.
        if (pctxt->dict) xmlDictFree(pctxt->dict);
        // The context drops one reference to its dictionary when freed, so the shared one gains a
        // reference here; without it the style sheet's dictionary would be released too early.
        pctxt->dict = dict;
        xmlDictReference(dict);
    }
    // Blanks are kept because whitespace stripping is governed by the style sheet; NOCDATA turns
    // CDATA sections into plain text nodes.
    xmlCtxtUseOptions(pctxt, safeParseOptions(true) | XML_PARSE_NOCDATA);
    xmlParserInputPtr in = inputFromBytes(pctxt, *bytes, key);
    if (!in) {
        xmlFreeParserCtxt(pctxt);
        return nullptr;
    }
    inputPush(pctxt, in);
    std::optional<ExpansionRefusal> expansion;
    std::optional<std::string> tooLarge;
    {
        // Both bounds live in this block so that they end before the parser context they point to
        // is freed.
        ExpansionBound bound(pctxt, bytes->size());
        std::optional<TreeBound> treeBound;
        if (scope->access().maxTreeBytes > 0) treeBound.emplace(pctxt, scope->access().maxTreeBytes);
        xmlParseDocument(pctxt);
        // A tree that is not well formed is not passed on for checking; null is given in its
        // place.
        expansion = bound.check(pctxt->wellFormed ? pctxt->myDoc : nullptr);
        if (treeBound) tooLarge = treeBound->exceeded();
    }
    xmlDocPtr doc = pctxt->myDoc;
    // Size has to be tested as well: TreeBound stops a parse by switching off the SAX calls, which
    // can leave wellFormed set on a tree that is cut short.
    if ((!pctxt->wellFormed || tooLarge) && doc) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    pctxt->myDoc = nullptr;
    xmlFreeParserCtxt(pctxt);
    // The tree is already freed here, while the expansion case below may still hold a well-formed
    // one and frees it itself.
    if (tooLarge) {
        const std::string why = "'" + key + "': " + *tooLarge;
        scope->refuse(why);
        xsltGenericError(xsltGenericErrorContext, "%s\n", why.c_str());
        return nullptr;
    }
    if (expansion) {
        if (doc) xmlFreeDoc(doc);
        const std::string why = "'" + key + "': " + expansion->reason;
        scope->refuse(why);
        xsltGenericError(xsltGenericErrorContext, "%s\n", why.c_str());
        return nullptr;
    }
    return doc;
}

// libxslt's question before a read: 1 permits, 0 refuses. Without a scope the answer is no, and
// the reading itself is left to styleLoader.
int checkRead(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char* value) {
    ResourceScope* scope = tlsScope;
    if (!scope || !value) return 0;
    return scope->allows(location::normalize(value)) ? 1 : 0;
}

// Collects libxslt's text in the thread's innermost sink. With no sink alive the text is dropped.
void xsltGeneric(void*, const char* fmt, ...) {
    if (!tlsSink) return;
    va_list ap;
    va_start(ap, fmt);
    appendFormatted(tlsSink->generic, fmt, ap);
    va_end(ap);
}

void quietGeneric(void*, const char*, ...) {}

std::once_flag initOnce;

}  // namespace

// Built at the first call and shared from then on. File and network reads use one callback, since
// the scope tells them apart by the key; writing files, creating directories and network writes
// are forbidden outright, so a style sheet can produce nothing but its result.
xsltSecurityPrefsPtr securityPrefs() {
    static xsltSecurityPrefsPtr prefs = [] {
        xsltSecurityPrefsPtr p = xsltNewSecurityPrefs();
        xsltSetSecurityPrefs(p, XSLT_SECPREF_READ_FILE, checkRead);
        xsltSetSecurityPrefs(p, XSLT_SECPREF_READ_NETWORK, checkRead);
        xsltSetSecurityPrefs(p, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
        xsltSetSecurityPrefs(p, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
        xsltSetSecurityPrefs(p, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
        return p;
    }();
    return prefs;
}

// Cheap to call repeatedly: the process-wide hooks are installed once, and concurrent first
// callers wait until that is done. ResourceScope, ErrorSink and parse call it before they use the
// libraries.
void ensureInit() {
    std::call_once(initOnce, [] {
        // Comes first because libxml2 wants its memory functions set before it is otherwise used,
        // so its start-up blocks go through them too.
        installCountingAllocator();
        xmlInitParser();
        defaultLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(entityLoader);
        xsltSetLoaderFunc(styleLoader);
        xsltSetGenericErrorFunc(nullptr, xsltGeneric);
        xsltSetDefaultSecurityPrefs(securityPrefs());
        installTransformCheckpoint();
    });
    // libxml2's generic channel is per thread; keep it off stderr on every thread we serve.
    static thread_local bool threadReady = false;
    if (!threadReady) {
        xmlSetGenericErrorFunc(nullptr, quietGeneric);
        threadReady = true;
    }
}

// ---------------------------------------------------------------------------------------------
// Tree

Tree::Tree() : doc(xmlNewDoc(BAD_CAST "1.0")) {}
// A null document is replaced by an empty one, so the result of a failed parse can still be used
// as a tree.
Tree::Tree(xmlDocPtr d) : doc(d ? d : xmlNewDoc(BAD_CAST "1.0")) {}

Tree::~Tree() {
    // Free the roots of detached subtrees first (their strings may live in the document's
    // dictionary), collected before any is freed so no freed node is read.
    std::vector<xmlNodePtr> roots;
    // A listed node that has a parent again is freed along with that parent; freeing it here too
    // would be a double free.
    for (xmlNodePtr n : detached)
        if (n->parent == nullptr) roots.push_back(n);
    for (xmlNodePtr n : roots) {
        // libxml2 frees attributes through a function of their own, as their record is laid out
        // differently from a node's.
        if (n->type == XML_ATTRIBUTE_NODE)
            xmlFreeProp(reinterpret_cast<xmlAttrPtr>(n));
        else
            xmlFreeNode(n);
    }
    // Last, because the document's dictionary may hold strings of the nodes freed above.
    if (doc) xmlFreeDoc(doc);
}

// ---------------------------------------------------------------------------------------------
// ResourceScope

ResourceScope::ResourceScope(Access access) : access_(std::move(access)), previous_(tlsScope) {
    // Makes this scope the thread's policy until it is destroyed. Scopes nest, and an inner one
    // replaces the outer policy without merging with it.
    ensureInit();
    tlsScope = this;
    // Just the outermost scope creates the list of kept bytes; nested scopes add to that same
    // list.
    if (!previous_) {
        keep_ = std::make_unique<std::list<std::string>>();
        tlsKeep = keep_.get();
    }
}

// Scopes must end in the reverse order of their creation and on the same thread, or tlsScope would
// point to a dead one. The list itself goes with the member keep_ after this body.
ResourceScope::~ResourceScope() {
    tlsScope = previous_;
    if (!previous_) tlsKeep = nullptr;
}

ResourceScope* ResourceScope::current() { return tlsScope; }

// The order decides: preloaded resources pass in every mode, then preloadedOnly refuses the rest,
// and after that network and file keys follow separate rules.
bool ResourceScope::allows(const std::string& key) const {
    if (preloaded_.count(key)) return true;
    if (preloadedOnly_) return false;
    if (location::isNetwork(key)) {
        // Network access needs both a root address and a function to fetch with; either one alone
        // refuses.
        if (access_.urlRoot.empty() || !access_.fetch) return false;
        // Decided as the server reads the address, so no escaped "..", "/" or backslash leaves the root.
        auto address = net::Url::parse(key), root = net::Url::parse(access_.urlRoot);
        // An address that cannot be parsed is refused, and so is everything when the root itself
        // cannot be parsed.
        return address && root && net::isBelow(*address, *root);
    }
    // A file passes if it was named individually or lies inside the root folder.
    return allowedFiles_.count(key) || location::isInside(key, access_.fileRoot);
}

// Returns the bytes, or nothing with `number` and `error` set; on success both are left as they
// were. Unlike allows(), it also reads and records the resource.
std::optional<std::string> ResourceScope::fetch(const std::string& key, std::int32_t& number, std::string& error) {
    auto pre = preloaded_.find(key);
    // Preloaded bytes are returned without an entry in read_, which holds what this scope fetched
    // or read from disk itself.
    if (pre != preloaded_.end()) return pre->second;
    if (!allows(key)) {
        number = err::AccessDenied;
        // The message follows the rule that refused, in the same order as allows() tests them.
        if (preloadedOnly_)
            error = "External entities and document type definitions are not loaded: '" + key + "'.";
        else if (location::isNetwork(key))
            error = "Network access is not allowed: '" + key + "'.";
        else if (!access_.fileRoot.empty())
            error = "Access is denied: '" + key + "' lies outside the folder '" +
                    location::normalize(access_.fileRoot) + "'.";
        else
            error = "Access is denied: '" + key + "'.";
        return std::nullopt;
    }
    if (location::isNetwork(key)) {
        std::string why;
        // The function is known to be set: a network key that is not preloaded passes allows()
        // only if it is.
        auto body = access_.fetch(key, why);
        if (!body) {
            number = err::NotFound;
            error = "The resource '" + key + "' could not be read" + (why.empty() ? "." : ": " + why);
            return std::nullopt;
        }
        read_[key] = *body;
        return body;
    }
    std::string bytes, why;
    if (!readLocalFile(key, bytes, why)) {
        number = err::NotFound;
        // An empty `why` is readLocalFile's sign for a file that is not there; otherwise its text
        // is used as it stands.
        error = why.empty() ? "The system cannot locate the object specified: '" + key + "'." : why;
        return std::nullopt;
    }
    read_[key] = bytes;
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// ErrorSink

ErrorSink::ErrorSink() : previousSink_(tlsSink) {
    // Redirects the library's structured errors to this sink and remembers the handler and context
    // in force, so sinks can nest. They must be destroyed in reverse order for the right one to
    // come back.
    ensureInit();
    previousHandler_ = xmlStructuredError;
    previousContext_ = xmlStructuredErrorContext;
    xmlSetStructuredErrorFunc(this, &ErrorSink::handler);
    tlsSink = this;
}

ErrorSink::~ErrorSink() {
    xmlSetStructuredErrorFunc(previousContext_, previousHandler_);
    tlsSink = previousSink_;
}

// Copies what is needed out of the library's record, which is reused for later errors, and adds a
// position and the line's text where a parser is known.
void ErrorSink::handler(void* data, xmlErrorPtr error) {
    auto* sink = static_cast<ErrorSink*>(data);
    if (!sink || !error) return;
    Entry e;
    e.domain = error->domain;
    e.code = error->code;
    e.level = error->level;
    e.line = error->line;
    // For parser errors libxml2 keeps the column in int2.
    e.column = error->int2;
    if (error->message) {
        e.message = error->message;
        // The library ends its messages with a line break, which would spoil the texts built from
        // them.
        while (!e.message.empty() && (e.message.back() == '\n' || e.message.back() == '\r' || e.message.back() == ' '))
            e.message.pop_back();
    }
    if (error->file) e.file = error->file;
    // Parser and namespace errors bring their own context. Others, such as those of validation,
    // use the parser noted in the sink, and only if they have no line themselves.
    xmlParserCtxtPtr pctxt = nullptr;
    if ((error->domain == XML_FROM_PARSER || error->domain == XML_FROM_NAMESPACE) && error->ctxt)
        pctxt = static_cast<xmlParserCtxtPtr>(error->ctxt);
    else if (e.line == 0 && sink->parser)
        pctxt = sink->parser;
    if (pctxt && pctxt->input) {
        xmlParserInputPtr in = pctxt->input;
        if (e.line == 0) {
            e.line = in->line;
            e.column = in->col;
        }
        // The line is cut from the parser's current buffer, so the cursor must lie within it. Text
        // before in->base is out of reach, and a line that began there loses its start.
        if (in->base && in->cur && in->end && in->cur >= in->base && in->cur <= in->end) {
            const xmlChar* start = in->cur;
            if (start == in->end && start > in->base) --start;
            while (start > in->base && *(start - 1) != '\n' && *(start - 1) != '\r') --start;
            const xmlChar* stop = in->cur;
            while (stop < in->end && *stop != '\n' && *stop != '\r') ++stop;
            e.lineText.assign(reinterpret_cast<const char*>(start), static_cast<std::size_t>(stop - start));
            e.hasLineText = true;
        }
    }
    sink->entries.push_back(std::move(e));
}

void ErrorSink::genericHandler(void* data, const char* fmt, ...) {
    // Does the same as xsltGeneric, but for the sink passed as `data` instead of the thread's
    // innermost one.
    auto* sink = static_cast<ErrorSink*>(data);
    if (!sink) return;
    va_list ap;
    va_start(ap, fmt);
    appendFormatted(sink->generic, fmt, ap);
    va_end(ap);
}

// Warnings lie below XML_ERR_ERROR and do not count, just as messages() leaves them out.
bool ErrorSink::hasErrors() const {
    for (auto& e : entries)
        if (e.level >= XML_ERR_ERROR) return true;
    return false;
}

std::string ErrorSink::messages() const {
    std::string out;
    for (auto& e : entries) {
        if (e.level < XML_ERR_ERROR) continue;
        if (!out.empty()) out += "\r\n";
        out += e.message;
        // For an XPath error no line is added, even if the record has one.
        if (e.line > 0 && e.domain != XML_FROM_XPATH) {
            out += " (";
            if (!e.file.empty()) out += e.file + ", ";
            out += "line " + std::to_string(e.line) + ")";
        }
    }
    std::string g = generic;
    while (!g.empty() && (g.back() == '\n' || g.back() == '\r')) g.pop_back();
    if (!g.empty()) {
        // libxslt writes one message per line; keep them as lines of the text.
        std::string lines;
        for (char c : g) {
            if (c == '\n')
                lines += "\r\n";
            else
                lines += c;
        }
        if (!out.empty()) out += "\r\n";
        out += lines;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Text helpers

bool readLocalFile(const std::string& path, std::string& bytes, std::string& why) {
    std::error_code ec;
    // The overload with an error code does not throw; a path that cannot be examined counts as
    // missing. `why` is left empty for that case and filled when the file exists but cannot be
    // read, which fetch() relies on.
    if (!std::filesystem::exists(path, ec)) {
        why.clear();
        return false;
    }
    std::string reason;
    if (platform::fso::ReadWholeFile(path, bytes, reason, platform::fso::kAnySize)) return true;
    why = "The file '" + path + "' cannot be read: " + reason + ".";
    return false;
}

// Walks the tree in document order without recursion and returns null at the end. With
// `intoChildren` false the subtree of `n` is skipped.
xmlNodePtr nextInDocument(xmlNodePtr n, xmlDocPtr doc, bool intoChildren) {
    if (intoChildren && n->children) return n->children;
    // Climbs until an ancestor has a next sibling: in a(b(c), d), c has none, so the walk goes up
    // to b and returns d. Reaching the document ends it.
    while (n && !n->next) {
        n = n->parent;
        if (n == reinterpret_cast<xmlNodePtr>(doc)) n = nullptr;
    }
    return n ? n->next : nullptr;
}

// A null string, as the library returns for absent values, becomes an empty one.
std::string fromXml(const xmlChar* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : std::string(); }

// Checks how lead and continuation bytes follow one another, not which characters they encode.
// Empty input passes.
bool isUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the number of bytes to follow: 0xC3 >> 5 is 6, so one. A
        // stray continuation byte such as 0xA9 matches no pattern and gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0) return false;
        for (int k = 1; k <= extra; ++k)
            if (i + static_cast<std::size_t>(k) >= s.size() || (static_cast<unsigned char>(s[i + k]) >> 6) != 0x2)
                return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

long utf8Length(std::string_view s) {
    long n = 0;
    // Counts the bytes that are not continuation bytes, one per character: C3 A9 counts as 1.
    for (char c : s)
        if ((static_cast<unsigned char>(c) >> 6) != 0x2) ++n;
    return n;
}

// Entity substitution and DTD loading stay off because their options are left out. BIG_LINES lets
// the tree keep line numbers above 65535.
int safeParseOptions(bool keepBlanks) {
    return XML_PARSE_NONET | XML_PARSE_BIG_LINES | (keepBlanks ? 0 : XML_PARSE_NOBLANKS);
}

namespace {

// The text of line `line` (1-based) of a UTF-8 source, and the characters before it.
bool lineOf(const std::string& source, int line, std::string& text, long& before) {
    if (line < 1 || source.empty()) return false;
    std::size_t pos = 0;
    int current = 1;
    while (current < line) {
        std::size_t nl = source.find('\n', pos);
        if (nl == std::string::npos) return false;
        pos = nl + 1;
        ++current;
    }
    std::size_t end = source.find('\n', pos);
    if (end == std::string::npos) end = source.size();
    text = source.substr(pos, end - pos);
    // The CR is left out of the text but still counts in `before` for the lines that follow, so
    // positions match the source.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    before = utf8Length(std::string_view(source).substr(0, pos));
    return true;
}

}  // namespace

ParseError makeParseError(const ErrorSink::Entry& e, const std::string& source, const std::string& url) {
    ParseError p;
    p.libraryCode = e.code;
    // Library number 89, for example, becomes ParseBase + 89, the value of err::Expansion.
    p.code = err::ParseBase + e.code;
    p.reason = e.message;
    p.line = e.line;
    p.linepos = e.column;
    p.url = url;
    std::string text;
    long before = 0;
    bool known = lineOf(source, e.line, text, before);
    // The line taken from the parser's buffer wins, since the source may be empty.
    p.srcText = e.hasLineText ? e.lineText : text;
    if (p.linepos <= 0 && e.line > 0) p.linepos = 1;
    p.filepos = known ? before + p.linepos : p.linepos;
    return p;
}

// ---------------------------------------------------------------------------------------------
// The parser

namespace {

// The declaration as written at the very start of a UTF-8 (or ASCII-compatible) source:
// "version=... encoding=..." without "<?xml" and "?>"; nothing when there is none.
std::optional<std::string> declarationOf(std::string_view bytes) {
    // A UTF-8 byte order mark may precede the declaration and is skipped.
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
        bytes.remove_prefix(3);
    if (bytes.size() < 6 || bytes.substr(0, 5) != "<?xml") return std::nullopt;
    // The blank after the name tells a declaration from an instruction such as <?xml-stylesheet
    // ...?>. The length test above makes this sixth byte readable.
    char c = bytes[5];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return std::nullopt;
    std::size_t end = bytes.find("?>");
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view body = bytes.substr(5, end - 5);
    std::size_t a = body.find_first_not_of(" \t\r\n");
    std::size_t b = body.find_last_not_of(" \t\r\n");
    // A declaration with nothing but blanks gives an empty string, which the caller can tell from
    // no declaration at all.
    if (a == std::string_view::npos) return std::string();
    return std::string(body.substr(a, b - a + 1));
}

bool hasUtf16Declaration(std::string_view bytes) {
    // Reads past the end as 0, so short input fails the comparison below without length checks.
    auto at = [&](std::size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u; };
    std::size_t i = 0;
    if ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF)) i = 2;
    // The first character is "<", so its zero byte shows the byte order: 3C 00 is little-endian,
    // 00 3C big-endian. This works with or without a byte order mark.
    bool le = at(i + 1) == 0;
    const char* decl = "<?xml";
    for (int k = 0; k < 5; ++k) {
        std::size_t p = i + static_cast<std::size_t>(k) * 2;
        if (le ? (at(p) != static_cast<unsigned char>(decl[k]) || at(p + 1) != 0)
               : (at(p) != 0 || at(p + 1) != static_cast<unsigned char>(decl[k])))
            return false;
    }
    return true;
}

// libxml2 keeps the declaration as fields of the document, not as a node, so one is added as a
// processing instruction named "xml".
void addDeclarationNode(xmlDocPtr doc, std::string_view bytes) {
    std::optional<std::string> content = declarationOf(bytes);
    if (!content && hasUtf16Declaration(bytes)) {
        // UTF-16 text cannot be searched byte by byte, so the declaration is put together from
        // what the parser stored. A standalone value other than 0 or 1 adds nothing.
        std::string c = "version=\"" + fromXml(doc->version ? doc->version : BAD_CAST "1.0") + "\"";
        if (doc->encoding) c += " encoding=\"" + fromXml(doc->encoding) + "\"";
        if (doc->standalone == 1) c += " standalone=\"yes\"";
        if (doc->standalone == 0) c += " standalone=\"no\"";
        content = c;
    }
    if (!content) return;
    xmlNodePtr pi = xmlNewDocPI(doc, BAD_CAST "xml", toXml(*content));
    if (!pi) return;
    // The node must come before comments, the document type and the root, as the declaration does
    // in the text.
    if (doc->children)
        xmlAddPrevSibling(doc->children, pi);
    else
        xmlAddChild(reinterpret_cast<xmlNodePtr>(doc), pi);
}

}  // namespace

// Returns a tree in every case: on success with the parsed document, on failure with an empty one
// and at least one entry in errors. A requested validation runs during the same parse.
TreeRef parse(const ParseRequest& request) {
    ensureInit();
    ErrorSink sink;
    static const char empty[] = "";
    // The library makes no buffer from a null pointer; with an empty string, empty input reaches
    // the parser and gets an ordinary error.
    std::string_view bytes = request.bytes.data() ? request.bytes : std::string_view(empty, 0);

    xmlDocPtr doc = nullptr;
    bool ok = false;
    std::optional<ExpansionRefusal> expansion;
    std::optional<std::string> tooLarge;
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (ctxt) {
        // With forceUtf8 the encoding named in the declaration is ignored here and UTF-8 set
        // below. Both are needed for text that was already converted but still declares its old
        // encoding.
        xmlCtxtUseOptions(ctxt, safeParseOptions(request.keepBlanks) | (request.forceUtf8 ? XML_PARSE_IGNORE_ENC : 0));
        xmlParserInputBufferPtr buf =
            xmlParserInputBufferCreateMem(bytes.data(), static_cast<int>(bytes.size()), XML_CHAR_ENCODING_NONE);
        xmlParserInputPtr in = buf ? xmlNewIOInputStream(ctxt, buf, XML_CHAR_ENCODING_NONE) : nullptr;
        if (!in && buf) xmlFreeParserInputBuffer(buf);
        if (in) {
            if (!request.url.empty()) in->filename = reinterpret_cast<const char*>(xmlStrdup(toXml(request.url)));
            inputPush(ctxt, in);
            if (request.forceUtf8) xmlSwitchEncoding(ctxt, XML_CHAR_ENCODING_UTF8);
            // Lets the handler give validation errors the parser's current line.
            sink.parser = ctxt;
            // Before the validation's hooks, which pass the parser's calls on to these.
            ExpansionBound bound(ctxt, bytes.size());

            // Validation runs inside the parse, so its errors carry the parser's line and column.
            xmlSchemaValidCtxtPtr vctxt = nullptr;
            xmlSchemaSAXPlugPtr plug = nullptr;
            std::string compileError;
            if (request.schemas) {
                // Compiling comes before the inner ResourceScope opens, so it still runs under the
                // caller's resource policy.
                if (xmlSchemaPtr schema = SchemaCacheAccess::compiled(*request.schemas, compileError)) {
                    vctxt = xmlSchemaNewValidCtxt(schema);
                    if (vctxt) {
                        xmlSchemaSetValidStructuredErrors(vctxt, &ErrorSink::handler, &sink);
                        // The plug puts itself between the parser and its SAX handlers, so
                        // validation sees each event as it is parsed.
                        plug = xmlSchemaSAXPlug(vctxt, &ctxt->sax, &ctxt->userData);
                    }
                    if (!plug) compileError = "The schemas could not be prepared for validation.";
                }
            }
            // If the schemas are unusable the document is not parsed at all; doc stays null and
            // the schema error is reported.
            if (compileError.empty()) {
                // Documents are read by us; the library itself loads nothing while parsing.
                ResourceScope scope(Access{});
                scope.preloadedOnly();
                std::optional<TreeBound> treeBound;
                // A limit of 0 means no bound on the tree.
                if (request.maxTreeBytes > 0) treeBound.emplace(ctxt, request.maxTreeBytes);
                xmlParseDocument(ctxt);
                if (treeBound) tooLarge = treeBound->exceeded();
            }
            expansion = bound.check(ctxt->wellFormed ? ctxt->myDoc : nullptr);
            bool valid = true;
            if (plug) {
                // Restores the parser's own handlers, and has to happen while both the parser and
                // the validation context still exist.
                xmlSchemaSAXUnplug(plug);
                valid = xmlSchemaIsValid(vctxt) == 1;
            }
            if (vctxt) xmlSchemaFreeValidCtxt(vctxt);
            if (!compileError.empty()) {
                valid = false;
                ErrorSink::Entry e;
                e.level = XML_ERR_FATAL;
                e.message = compileError;
                // Placed first so that it is the first error the caller sees. Its number stays 0,
                // which turns into err::Fail further down.
                sink.entries.insert(sink.entries.begin(), e);
            }
            // The sink outlives the parser context, so the pointer must not stay behind.
            sink.parser = nullptr;
            doc = ctxt->myDoc;
            ctxt->myDoc = nullptr;
            // Broken namespace use, such as an undeclared prefix, leaves wellFormed set, so
            // nsWellFormed is tested too.
            ok = doc && ctxt->wellFormed && ctxt->nsWellFormed && valid;
            if (!ctxt->wellFormed || !ctxt->nsWellFormed) {
                // A document that is not well formed reports that first, before what validation
                // noticed on the way.
                std::stable_partition(sink.entries.begin(), sink.entries.end(), [](const ErrorSink::Entry& e) {
                    return e.domain == XML_FROM_PARSER || e.domain == XML_FROM_NAMESPACE;
                });
            }
        }
        xmlFreeParserCtxt(ctxt);
    }
    // A tree over one of the bounds can still look well formed, so `ok` alone does not decide.
    if ((!ok || expansion || tooLarge) && doc) {
        xmlFreeDoc(doc);
        doc = nullptr;
        ok = false;
    }

    auto tree = std::make_shared<Tree>(doc);
    tree->url = request.url;
    // Line texts and positions are worked out on UTF-8; for other encodings the source stays empty
    // and errors rely on the parser's buffer.
    if (isUtf8(bytes)) tree->source = std::string(bytes);
    if (ok) {
        addDeclarationNode(tree->doc, bytes);
        return tree;
    }
    // The bounds are reported before the collected errors and in their place, because stopping a
    // parse can leave misleading errors behind.
    if (tooLarge) {
        ParseError p;
        p.code = err::TooLarge;
        p.reason = *tooLarge;
        p.url = request.url;
        tree->errors.push_back(std::move(p));
        return tree;
    }
    if (expansion) {
        // Goes through makeParseError like a library error, to gain the line's text and the
        // position in the source.
        ErrorSink::Entry e;
        e.code = XML_ERR_ENTITY_LOOP;
        e.line = expansion->line;
        e.message = expansion->reason;
        ParseError p = makeParseError(e, tree->source, request.url);
        p.code = err::Expansion;
        tree->errors.push_back(std::move(p));
        return tree;
    }
    for (auto& e : sink.entries) {
        if (e.level < XML_ERR_ERROR) continue;
        ParseError p = makeParseError(e, tree->source, request.url);
        // An entry without a library number would end up as the bare ParseBase, which names no
        // error.
        if (e.code == 0 && p.code == err::ParseBase) p.code = err::Fail;
        tree->errors.push_back(std::move(p));
    }
    // A failure with no message, such as a parser context that could not be created, still gets an
    // error, so it cannot pass for a success.
    if (tree->errors.empty()) {
        ParseError p;
        p.code = err::Fail;
        p.reason = "The document could not be read.";
        p.url = request.url;
        tree->errors.push_back(p);
    }
    return tree;
}

}  // namespace platform::xml::detail
