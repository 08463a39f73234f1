// Document.cpp - loading, node creation, selection namespaces, serialisation and saving.
#include "platform/xml/Document.h"

#include <libxml/xmlsave.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/com/ComError.h"
#include "platform/xml/XmlInternal.h"

namespace platform::xml {

using detail::fromXml;
using detail::NodeAccess;
using detail::toXml;
using platform::com::ComError;

namespace {

// Static, because parseError() hands out a reference that must outlive the call.
const ParseError& noError() {
    static const ParseError none;
    return none;
}

// Builds the tree for a load that fails before there is anything to parse. Its single entry is
// what parseError() reports, so callers see such a failure the same way as a syntax error. The URL
// is copied into the error before it is moved into the tree.
detail::TreeRef failedTree(std::int32_t code, std::string reason, std::string url) {
    auto tree = std::make_shared<detail::Tree>();
    ParseError p;
    p.code = code;
    p.reason = std::move(reason);
    p.url = url;
    tree->url = std::move(url);
    tree->errors.push_back(std::move(p));
    return tree;
}

// The declaration is looked for as a processing instruction named "xml" among the top-level nodes.
// Without one the answer is null, and save() falls back to UTF-8.
xmlNodePtr declarationNode(xmlDocPtr doc) {
    for (xmlNodePtr c = doc->children; c; c = c->next)
        if (c->type == XML_PI_NODE && fromXml(c->name) == "xml") return c;
    return nullptr;
}

// The value of a pseudo-attribute of the declaration ("encoding" -> "ISO-8859-1").
std::string pseudoAttribute(const std::string& content, const std::string& name) {
    // An occurrence of the name counts only when "=" and a quoted value follow, with blanks
    // allowed around the "="; otherwise the search moves on to the next occurrence. A missing or
    // unterminated value gives an empty string.
    std::size_t p = content.find(name);
    while (p != std::string::npos) {
        std::size_t q = content.find_first_not_of(" \t\r\n", p + name.size());
        if (q != std::string::npos && content[q] == '=') {
            std::size_t v = content.find_first_not_of(" \t\r\n", q + 1);
            if (v != std::string::npos && (content[v] == '"' || content[v] == '\'')) {
                std::size_t e = content.find(content[v], v + 1);
                if (e != std::string::npos) return content.substr(v + 1, e - v - 1);
            }
        }
        p = content.find(name, p + 1);
    }
    return {};
}

// The declaration without its encoding pseudo-attribute.
std::string withoutEncoding(const std::string& content) {
    // If the pseudo-attribute is absent or incomplete, the content is returned unchanged rather
    // than cut at a guess.
    std::size_t p = content.find("encoding");
    if (p == std::string::npos) return content;
    std::size_t q = content.find_first_not_of(" \t\r\n", p + 8);
    if (q == std::string::npos || content[q] != '=') return content;
    std::size_t v = content.find_first_not_of(" \t\r\n", q + 1);
    if (v == std::string::npos || (content[v] != '"' && content[v] != '\'')) return content;
    std::size_t e = content.find(content[v], v + 1);
    if (e == std::string::npos) return content;
    // The blanks before the name go too, so that no double space remains: version="1.0"
    // encoding="UTF-8" standalone="yes" becomes version="1.0" standalone="yes".
    std::size_t start = p;
    while (start > 0 && (content[start - 1] == ' ' || content[start - 1] == '\t')) --start;
    return content.substr(0, start) + content.substr(e + 1);
}

}  // namespace

Document detail::NodeAccess::makeDocument(const TreeRef& tree) {
    Document d;
    reset(d, tree);
    return d;
}

// Both members must change together, since the node belongs to the tree. The old tree is only
// released by this handle; other handles that share it keep it alive.
void detail::NodeAccess::reset(Document& doc, TreeRef tree) {
    doc.tree_ = std::move(tree);
    doc.node_ = doc.tree_->doc;
}

Document::Document() {
    // The library set-up has to run before the first tree is made.
    detail::ensureInit();
    tree_ = std::make_shared<detail::Tree>();
    node_ = tree_->doc;
}

bool Document::loadXml(std::string_view text, const ParseOptions& options) {
    detail::ParseRequest r;
    r.bytes = text;
    r.url = options.url;
    // The one setting that differs from loadBytes(): the text is already UTF-8, so a declaration
    // naming another encoding must not make the parser convert it again.
    r.forceUtf8 = true;
    r.keepBlanks = options.whiteSpace == WhiteSpace::Preserve;
    r.schemas = options.schemas;
    r.maxTreeBytes = options.maxTreeBytes;
    NodeAccess::reset(*this, detail::parse(r));
    return parseError().code == 0;
}

bool Document::loadBytes(std::string_view bytes, const ParseOptions& options) {
    detail::ParseRequest r;
    r.bytes = bytes;
    r.url = options.url;
    r.keepBlanks = options.whiteSpace == WhiteSpace::Preserve;
    r.schemas = options.schemas;
    r.maxTreeBytes = options.maxTreeBytes;
    // The new tree replaces the old one even when parsing failed, so the errors read on the next
    // line belong to this load.
    NodeAccess::reset(*this, detail::parse(r));
    return parseError().code == 0;
}

bool Document::loadFile(const std::string& path, const ParseOptions& options) {
    // `url` is only the address reported and used as base; the file read is always `path`. A
    // caller can thus load a copy from one place under the address of another.
    std::string url = options.url.empty() ? location::normalize(path) : options.url;
    std::string bytes, why;
    if (!detail::readLocalFile(location::normalize(path), bytes, why)) {
        NodeAccess::reset(*this, failedTree(err::NotFound, why.empty() ? "The system cannot locate the object specified." : why, url));
        return false;
    }
    // The options are the caller's and const, so the address is filled in on a copy.
    ParseOptions o = options;
    o.url = url;
    return loadBytes(bytes, o);
}

bool Document::load(const std::string& loc, const ParseOptions& options, const Access& access) {
    // `access` matters only for network addresses; a local location is the file the caller named
    // and goes straight to loadFile().
    if (!location::isNetwork(loc)) return loadFile(loc, options);
    std::string url = location::normalize(loc);
    if (!access.fetch) {
        NodeAccess::reset(*this, failedTree(err::AccessDenied, "Network access is not allowed: '" + url + "'.", url));
        return false;
    }
    std::string why;
    auto body = access.fetch(url, why);
    // Only a missing result is a fetch failure. An empty body is still handed to the parser, which
    // decides what to report.
    if (!body) {
        NodeAccess::reset(*this, failedTree(err::NotFound,
                                            "The resource '" + url + "' could not be read" + (why.empty() ? "." : ": " + why),
                                            url));
        return false;
    }
    ParseOptions o = options;
    if (o.url.empty()) o.url = url;
    return loadBytes(*body, o);
}

// The first error is the one reported. The reference points into the tree, so it can dangle after
// another load through this handle unless some other handle still holds the old tree.
const ParseError& Document::parseError() const { return tree_->errors.empty() ? noError() : tree_->errors.front(); }
const std::vector<ParseError>& Document::parseErrors() const { return tree_->errors; }
std::string Document::url() const { return tree_->url; }

Element Document::documentElement() const { return NodeAccess::makeElement(tree_, xmlDocGetRootElement(tree_->doc)); }

Element Document::createElement(std::string_view qualifiedName, std::string_view namespaceUri) {
    std::string qname(qualifiedName);
    if (qname.empty()) throw ComError(err::Hierarchy, "platform.xml", "An element needs a name.");
    std::string prefix, local = qname;
    std::size_t colon = qname.find(':');
    // The name is split only when a namespace URI is given; without one, "a:b" stays a plain name
    // with a colon in it.
    if (colon != std::string::npos && !namespaceUri.empty()) {
        prefix = qname.substr(0, colon);
        local = qname.substr(colon + 1);
    }
    xmlNodePtr n = xmlNewDocNode(tree_->doc, nullptr, toXml(local), nullptr);
    if (!n) throw ComError(err::Hierarchy, "platform.xml", "The element could not be created.");
    if (!namespaceUri.empty()) {
        std::string uri(namespaceUri);
        // The declaration is attached to the new element, which then owns it. "a:b" with "urn:x"
        // declares xmlns:a="urn:x"; a name without prefix declares "urn:x" as the default
        // namespace.
        xmlNsPtr ns = xmlNewNs(n, toXml(uri), prefix.empty() ? nullptr : toXml(prefix));
        xmlSetNs(n, ns);
    }
    // The new node is linked nowhere yet, so freeing the document would not reach it; the tree has
    // to keep track of it. The other create methods do the same.
    tree_->keepDetached(n);
    return NodeAccess::makeElement(tree_, n);
}

Node Document::createTextNode(std::string_view text) {
    xmlNodePtr n = xmlNewDocTextLen(tree_->doc, reinterpret_cast<const xmlChar*>(text.data()), static_cast<int>(text.size()));
    tree_->keepDetached(n);
    return NodeAccess::make(tree_, n);
}

Node Document::createComment(std::string_view text) {
    // The library expects a terminated string here, which a view does not promise, hence the copy.
    // Text and CDATA nodes pass a length instead.
    std::string t(text);
    xmlNodePtr n = xmlNewDocComment(tree_->doc, toXml(t));
    tree_->keepDetached(n);
    return NodeAccess::make(tree_, n);
}

Node Document::createCDATASection(std::string_view text) {
    xmlNodePtr n = xmlNewCDataBlock(tree_->doc, reinterpret_cast<const xmlChar*>(text.data()), static_cast<int>(text.size()));
    tree_->keepDetached(n);
    return NodeAccess::make(tree_, n);
}

Node Document::createProcessingInstruction(std::string_view target, std::string_view data) {
    std::string t(target), d(data);
    xmlNodePtr n = xmlNewDocPI(tree_->doc, toXml(t), toXml(d));
    tree_->keepDetached(n);
    return NodeAccess::make(tree_, n);
}

void Document::setSelectionNamespaces(std::string_view decls) {
    // Filled apart from the tree and moved in at the end, so malformed text raises the error and
    // leaves the previous prefixes in force.
    std::map<std::string, std::string> parsed;
    std::size_t i = 0;
    auto bad = [&] {
        throw ComError(err::XPath, "platform.xml", "The selection namespaces are not valid: " + std::string(decls));
    };
    while (true) {
        while (i < decls.size() && std::strchr(" \t\r\n", decls[i])) ++i;
        if (i >= decls.size()) break;
        if (decls.compare(i, 6, "xmlns:") != 0) bad();
        std::size_t eq = decls.find('=', i);
        if (eq == std::string_view::npos) bad();
        // For "xmlns:a = 'urn:a'", `i` is 0 and `eq` is 8, which cuts out "a " and then trims it
        // to "a".
        std::string prefix(decls.substr(i + 6, eq - i - 6));
        while (!prefix.empty() && (prefix.back() == ' ' || prefix.back() == '\t')) prefix.pop_back();
        std::size_t q = eq + 1;
        while (q < decls.size() && (decls[q] == ' ' || decls[q] == '\t')) ++q;
        if (q >= decls.size() || (decls[q] != '\'' && decls[q] != '"') || prefix.empty()) bad();
        // The value ends at the same kind of quote that opened it, so it may contain the other
        // kind. If a prefix is declared twice, the later one wins.
        std::size_t e = decls.find(decls[q], q + 1);
        if (e == std::string_view::npos) bad();
        parsed[prefix] = std::string(decls.substr(q + 1, e - q - 1));
        i = e + 1;
    }
    tree_->selectionNamespaces = std::move(parsed);
}

// Replaces the URI of a prefix already present. The prefixes live in the tree, so all handles on
// it see the change, while a later load does not carry them over.
void Document::addSelectionNamespace(std::string_view prefix, std::string_view uri) {
    tree_->selectionNamespaces[std::string(prefix)] = std::string(uri);
}

std::string Document::xml() const {
    std::string out;
    for (xmlNodePtr c = tree_->doc->children; c; c = c->next) {
        if (c->type == XML_PI_NODE && fromXml(c->name) == "xml") {
            // The library returns an allocated copy, which has to be released with xmlFree once
            // the text is taken.
            xmlChar* content = xmlNodeGetContent(c);
            out += "<?xml " + withoutEncoding(fromXml(content)) + "?>";
            if (content) xmlFree(content);
        } else {
            out += NodeAccess::make(tree_, c).xml();
        }
        out += "\n";
    }
    return out;
}

void Document::save(const std::string& path) const {
    std::string encoding = "UTF-8";
    if (xmlNodePtr decl = declarationNode(tree_->doc)) {
        xmlChar* content = xmlNodeGetContent(decl);
        std::string e = pseudoAttribute(fromXml(content), "encoding");
        if (content) xmlFree(content);
        if (!e.empty()) encoding = e;
    }
    xmlBufferPtr buf = xmlBufferCreate();
    if (!buf) throw ComError(err::Fail, "platform.xml", "Out of memory while saving the document.");
    // The declaration is a node of the tree and is written as such; without this flag the library
    // would add a second one.
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buf, encoding.c_str(), XML_SAVE_NO_DECL);
    if (!save) {
        xmlBufferFree(buf);
        throw ComError(err::Fail, "platform.xml", "The encoding '" + encoding + "' is not supported.");
    }
    long written = xmlSaveDoc(save, tree_->doc);
    // Closing flushes what is still pending into the buffer, so the bytes can be read only after
    // this. The result of the save is checked further down, once both objects are released.
    xmlSaveClose(save);
    std::string bytes(reinterpret_cast<const char*>(xmlBufferContent(buf)), static_cast<std::size_t>(xmlBufferLength(buf)));
    xmlBufferFree(buf);
    if (written < 0) throw ComError(err::Fail, "platform.xml", "The document could not be written.");

    // Write beside the target and rename, so that the file is replaced whole or not at all.
    std::string target = location::normalize(path);
    // The temporary name is in the target's own folder because a rename replaces a file atomically
    // only within one file system.
    std::string tmp = target + ".tmp-XXXXXX";
    // mkstemp writes the chosen name over the six X characters, so it needs a writable, terminated
    // buffer.
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0)
        throw ComError(err::Fail, "platform.xml", "Cannot write the file '" + target + "': " + std::strerror(errno));
    // mkstemp creates the file readable by its owner alone. The mode of the file being replaced is
    // carried over, and a new file gets 0644.
    struct stat st {};
    ::fchmod(fd, ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    std::size_t done = 0;
    // A write may take only part of the bytes, so the loop continues from `done`; an interrupted
    // call is simply repeated.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved first, because the clean-up calls can overwrite errno before the message is
            // built.
            int e = errno;
            ::close(fd);
            ::unlink(name.data());
            throw ComError(err::Fail, "platform.xml", "Cannot write the file '" + target + "': " + std::strerror(e));
        }
        done += static_cast<std::size_t>(n);
    }
    // The data is forced to disk before the rename, so that the target's name never points to a
    // file whose content could still be lost. A step that fails keeps the later ones from running,
    // and the old file stays in place.
    if (::fsync(fd) != 0 || ::close(fd) != 0 || std::rename(name.data(), target.c_str()) != 0) {
        int e = errno;
        ::unlink(name.data());
        throw ComError(err::Fail, "platform.xml", "Cannot write the file '" + target + "': " + std::strerror(e));
    }
}

std::string Document::sourceLine(int line) const {
    const std::string& s = tree_->source;
    if (line < 1 || s.empty()) return {};
    std::size_t pos = 0;
    // Skips line - 1 newlines from the start, so the cost grows with the line number; a line past
    // the end gives an empty string.
    for (int l = 1; l < line; ++l) {
        std::size_t nl = s.find('\n', pos);
        if (nl == std::string::npos) return {};
        pos = nl + 1;
    }
    std::size_t end = s.find('\n', pos);
    std::string text = s.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
}

}  // namespace platform::xml
