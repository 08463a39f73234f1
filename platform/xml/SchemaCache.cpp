// SchemaCache.cpp - schemas read under the layer's policy, checked by libxml2 and modelled.
#include "platform/xml/SchemaCache.h"

#include <libxml/uri.h>

#include <map>

#include "platform/xml/Escape.h"
#include "platform/xml/SchemaCacheInternal.h"
#include "platform/xml/SchemaReader.h"
#include "platform/xml/XmlInternal.h"

namespace platform::xml {

namespace {

// Keeps one checked schema per namespace, and one libxml2 schema compiled from all of them for
// validation. add() reads a schema with its includes and imports, compiles it alone as a check,
// builds the model, and only then stores an entry holding the model and the document texts.
// Storing an entry drops the composite; compiled() makes it again from the stored texts when it is
// next asked for. The model and the compiled form are thus two separate products of the same
// documents.
struct Entry {
    std::string ns;
    std::string location;
    std::unique_ptr<detail::SchemaSet> set;
    std::map<std::string, std::string> sources;
};

// Percent-escapes a file path but leaves its slashes: "/a b/x.xsd" becomes "/a%20b/x.xsd". Network
// locations count as URIs already; escaping them again would turn "%20" into "%2520".
std::string uriOf(const std::string& loc) {
    if (location::isNetwork(loc)) return loc;
    xmlChar* escaped = xmlURIEscapeStr(detail::toXml(loc), BAD_CAST "/");
    std::string out = detail::fromXml(escaped);
    if (escaped) xmlFree(escaped);
    return out;
}

// One schema that imports (or, for no namespace, includes) each schema given, compiled by
// libxml2 from the documents we read ourselves: the library reads nothing on its own.
xmlSchemaPtr compile(const std::vector<std::pair<std::string, std::string>>& schemas,
                     const std::map<std::string, std::string>& sources, std::string& error) {
    std::string text = "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>";
    for (auto& [ns, loc] : schemas) {
        if (ns.empty())
            text += "<xs:include schemaLocation=" + quoteAttribute(uriOf(loc)) + "/>";
        else
            text += "<xs:import namespace=" + quoteAttribute(ns) + " schemaLocation=" +
                    quoteAttribute(uriOf(loc)) + "/>";
    }
    text += "</xs:schema>";

    // The scope must be in place before the parse and outlive it, since its refusals are read for
    // the error text afterwards.
    detail::ResourceScope scope(Access{});
    scope.preload(sources);
    scope.preloadedOnly();
    detail::ErrorSink sink;
    // libxml2 keeps a pointer to this buffer instead of copying it, so text must stay unchanged
    // until the parse is done.
    xmlSchemaParserCtxtPtr pctxt = xmlSchemaNewMemParserCtxt(text.data(), static_cast<int>(text.size()));
    if (!pctxt) {
        error = "Out of memory while compiling the schema.";
        return nullptr;
    }
    xmlSchemaSetParserStructuredErrors(pctxt, &detail::ErrorSink::handler, &sink);
    xmlSchemaPtr schema = xmlSchemaParse(pctxt);
    xmlSchemaFreeParserCtxt(pctxt);
    // A reported error rejects the schema even if libxml2 returned one; that one is then freed
    // here.
    if (!schema || sink.hasErrors()) {
        error = sink.messages();
        for (auto& r : scope.refusals()) error += (error.empty() ? "" : "\r\n") + r;
        if (error.empty()) error = "The schema could not be compiled.";
        if (schema) xmlSchemaFree(schema);
        return nullptr;
    }
    // The caller owns the result and must release it with xmlSchemaFree().
    return schema;
}

}  // namespace

struct SchemaCache::Impl {
    std::vector<Entry> entries;
    UrlFetcher fetcher;
    xmlSchemaPtr composite = nullptr;
    std::string compositeError;
    // True once a compile was tried, not only when it succeeded: with composite still null,
    // compositeError holds the reason.
    bool compositeReady = false;

    ~Impl() { invalidate(); }
    void invalidate() {
        if (composite) xmlSchemaFree(composite);
        composite = nullptr;
        compositeError.clear();
        compositeReady = false;
    }
    Entry* find(std::string_view ns) {
        for (auto& e : entries)
            if (e.ns == ns) return &e;
        return nullptr;
    }
};

SchemaCache::SchemaCache() : impl_(std::make_unique<Impl>()) { detail::ensureInit(); }
SchemaCache::~SchemaCache() = default;

// Takes effect for later add() calls; entries already held keep the texts they were read with.
void SchemaCache::setUrlFetcher(UrlFetcher fetcher) { impl_->fetcher = std::move(fetcher); }

SchemaCache::Status SchemaCache::add(std::string_view namespaceUri, std::string_view where) {
    if (where.empty()) return {err::NotFound, "No schema location was given."};
    std::string loc = location::normalize(where);
    std::string ns(namespaceUri);

    // Includes and imports only from the folder of the schema itself.
    Access access;
    // A file schema gets no fetcher and a network schema gets no file root, so neither is given
    // the means to reach the other kind.
    if (location::isNetwork(loc)) {
        access.urlRoot = location::folderOf(loc);
        access.fetch = impl_->fetcher;
    } else {
        access.fileRoot = location::folderOf(loc);
    }
    detail::ResourceScope scope(access);
    if (!location::isNetwork(loc)) scope.allowFile(loc);

    auto set = std::make_unique<detail::SchemaSet>();
    detail::SchemaReader reader(*set, scope);
    Status st = reader.collect(loc, ns);
    if (!st.ok()) return st;

    std::map<std::string, std::string> sources = scope.read();
    std::string error;
    // Compiling the entry alone ties an error to this schema before it can spoil the composite of
    // all entries. The result serves only as a check.
    xmlSchemaPtr checked = compile({{ns, loc}}, sources, error);
    if (!checked) return {err::Fail, "The schema '" + loc + "' is not valid.\r\n" + error};
    xmlSchemaFree(checked);
    reader.build();

    // No step from here on reports a failure, and the steps before it leave the entries untouched.
    // Replacing an entry keeps its position but frees the old model, so Schema pointers handed out
    // for this namespace become invalid.
    if (Entry* e = impl_->find(ns)) {
        e->location = loc;
        e->set = std::move(set);
        e->sources = std::move(sources);
    } else {
        impl_->entries.push_back(Entry{ns, loc, std::move(set), std::move(sources)});
    }
    impl_->invalidate();
    return {};
}

// The model sits behind a unique_ptr, so the pointer returned survives the vector growing when
// other namespaces are added.
const Schema* SchemaCache::getSchema(std::string_view ns) const {
    Entry* e = impl_->find(ns);
    return e ? e->set->main() : nullptr;
}

std::vector<std::string> SchemaCache::namespaces() const {
    std::vector<std::string> out;
    for (auto& e : impl_->entries) out.push_back(e.ns);
    return out;
}

long SchemaCache::length() const { return static_cast<long>(impl_->entries.size()); }

xmlSchemaPtr detail::SchemaCacheAccess::compiled(const SchemaCache& cache, std::string& error) {
    SchemaCache::Impl& impl = *cache.impl_;
    if (!impl.compositeReady) {
        // Set before compiling, so that a failure is remembered too and not tried again on each
        // call until an add() succeeds.
        impl.compositeReady = true;
        if (impl.entries.empty()) {
            impl.compositeError = "No schema is loaded.";
        } else {
            std::vector<std::pair<std::string, std::string>> all;
            std::map<std::string, std::string> sources;
            for (auto& e : impl.entries) {
                all.emplace_back(e.ns, e.location);
                // insert() keeps the text already present, so a document shared by two entries is
                // used as the earlier entry read it.
                sources.insert(e.sources.begin(), e.sources.end());
            }
            impl.composite = compile(all, sources, impl.compositeError);
        }
    }
    error = impl.compositeError;
    // The cache keeps ownership: the pointer is valid until the next successful add() or the end
    // of the cache.
    return impl.composite;
}

}  // namespace platform::xml
