// SchemaReader.cpp - the schema model read from the schema documents themselves.
#include "platform/xml/SchemaReader.h"

#include <algorithm>
#include <cstdlib>

#include "platform/xml/XmlInternal.h"

namespace platform::xml::detail {

namespace {

// Turns schema documents into the model in two passes. collect() loads the main document, follows
// includes and imports depth first, and registers the top-level components as pending, each with
// its XML node and the context of its document. build() then fills every pending item, building on
// demand whatever an item must copy from, so declarations may refer to each other in any order and
// across documents. The documents must stay loaded between the passes; build() releases them, so
// it comes last and only after collect() has succeeded.
bool isXsd(const Element& e, std::string_view local) {
    return e.localName() == local && e.namespaceUri() == kXsdNamespace;
}

bool isTrue(const std::string& v) { return v == "true" || v == "1"; }

// Reads an occurrence limit. A missing, negative, oversized or non-numeric value counts as 1, the
// default of the standard: "0" gives 0, "unbounded" gives -1, and "-3" or "abc" give 1.
std::int32_t occurs(const Element& node, const char* name) {
    auto v = node.getAttribute(name);
    if (!v) return 1;
    if (*v == "unbounded") return kUnbounded;
    char* end = nullptr;
    long n = std::strtol(v->c_str(), &end, 10);
    if (end == v->c_str() || n < 0 || n > 0x7fffffff) return 1;
    return static_cast<std::int32_t>(n);
}

// Strips XML white space at both ends. For " ab " the first kept index is 1 and the last is 2, so
// 2 - 1 + 1 = 2 characters remain; a string of white space alone gives an empty one.
std::string trimmed(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    std::size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// The namespace of a local element or attribute: the target namespace when its own form, or else
// the schema's default form for its kind, is qualified.
std::string localNamespace(const Element& node, bool qualifiedByDefault, const std::string& targetNamespace) {
    // The node's own form decides whenever it is present: form="unqualified" gives no namespace
    // even where the schema's default is qualified.
    auto form = node.getAttribute("form");
    return (form ? *form == "qualified" : qualifiedByDefault) ? targetNamespace : std::string();
}

SchemaCache::Status failure(std::int32_t number, std::string text) { return {number, std::move(text)}; }

}  // namespace

SchemaReader::SchemaReader(SchemaSet& set, ResourceScope& scope) : set_(set), scope_(scope) {}
SchemaReader::~SchemaReader() = default;

// ---------------------------------------------------------------------------------------------
// Reading the documents

SchemaCache::Status SchemaReader::load(const std::string& loc, Context& context) {
    std::int32_t number = 0;
    std::string error;
    // Documents are fetched through the scope so that the access policy applies to each of them,
    // and so that add() can take the texts from the same scope for libxml2.
    auto bytes = scope_.fetch(loc, number, error);
    if (!bytes) return failure(number, error);
    ParseOptions options;
    options.url = loc;
    if (!context.doc.loadBytes(*bytes, options)) {
        const ParseError& e = context.doc.parseError();
        return failure(e.code, "The schema document '" + loc + "' is not well formed: " + e.reason + " (line " +
                                   std::to_string(e.line) + ", position " + std::to_string(e.linepos) + ").");
    }
    context.root = context.doc.documentElement();
    // Well-formed XML is not enough: the root must be "schema" in the XML Schema namespace,
    // whatever its prefix.
    if (!isXsd(context.root, "schema"))
        return failure(err::Fail, "'" + loc + "' is not a W3C XML Schema document: its root element is '" +
                                      context.root.nodeName() + "'.");
    context.location = loc;
    context.targetNamespace = context.root.attribute("targetNamespace");
    // These defaults belong to the document, not to the Schema: an included document applies its
    // own to its local declarations, even though its components join the includer's schema.
    context.elementsQualified = context.root.attribute("elementFormDefault") == "qualified";
    context.attributesQualified = context.root.attribute("attributeFormDefault") == "qualified";
    return {};
}

SchemaCache::Status SchemaReader::collect(const std::string& loc, const std::string& expectedNamespace) {
    auto context = std::make_unique<Context>();
    SchemaCache::Status st = load(loc, *context);
    if (!st.ok()) return st;
    // The comparison is exact, and an empty expected namespace matches only a document without a
    // target namespace.
    if (context->targetNamespace != expectedNamespace)
        return failure(err::Fail, "The namespace provided differs from the schema's targetNamespace '" +
                                      context->targetNamespace + "' (schema '" + loc + "', namespace provided '" +
                                      expectedNamespace + "').");
    auto schema = std::make_unique<Schema>();
    schema->targetNamespace_ = context->targetNamespace;
    schema->location_ = loc;
    context->schema = schema.get();
    // The main schema goes in before any import is followed, so it is the first one this reader
    // adds to the set.
    set_.schemas.push_back(std::move(schema));
    // Marked as read before its includes are followed, so an include or import leading back to the
    // main document stops there.
    visited_.insert(loc);
    contexts_.push_back(std::move(context));
    // The contexts are held by pointer, so this reference, and those kept in pending_, stay valid
    // while the recursion appends more contexts.
    return readTopLevel(*contexts_.back());
}

// Gives null for a namespace of which no document was read, such as an import without a location;
// the find methods then report the name as not found.
Schema* SchemaReader::schemaFor(const std::string& ns) {
    for (auto& s : set_.schemas)
        if (s->targetNamespace_ == ns) return s.get();
    return nullptr;
}

SchemaCache::Status SchemaReader::readTopLevel(Context& context) {
    Schema& schema = *context.schema;
    // Registers components without resolving any name, since a declaration may refer to one
    // further down or in a document not read yet. Only a failed include or import ends the pass
    // early.
    for (const Element& c : context.root.childElements()) {
        if (c.namespaceUri() != kXsdNamespace) continue;
        std::string n = c.localName();
        // A redefine is followed like an include; the definitions written inside it are not read.
        if (n == "include" || n == "redefine" || n == "import") {
            std::string where = trimmed(c.attribute("schemaLocation"));
            if (where.empty()) continue;  // an import by namespace alone brings nothing to read
            // A relative location counts from the document that contains it, which need not be the
            // main one.
            std::string loc = location::resolve(where, context.location);
            if (visited_.count(loc)) continue;
            // Marked before loading and recursing, so two documents that include each other are
            // each read once.
            visited_.insert(loc);
            auto next = std::make_unique<Context>();
            SchemaCache::Status st = load(loc, *next);
            if (!st.ok()) return st;
            if (n == "import") {
                std::string ns = c.attribute("namespace");
                if (next->targetNamespace != ns)
                    return failure(err::Fail, "The schema '" + loc + "' imported for the namespace '" + ns +
                                                  "' has the target namespace '" + next->targetNamespace + "'.");
                if (schemaFor(ns)) continue;  // the first document of a namespace counts
                auto imported = std::make_unique<Schema>();
                imported->targetNamespace_ = ns;
                imported->location_ = loc;
                next->schema = imported.get();
                set_.schemas.push_back(std::move(imported));
            } else {
                // An included document without a target namespace takes on the includer's, here
                // "urn:a" for example. Its own includes then see "urn:a" as well, so the adoption
                // carries on down the chain, and the flag tells qname() to treat references in the
                // same way.
                if (next->targetNamespace.empty() && !context.targetNamespace.empty()) {
                    next->chameleon = true;
                    next->targetNamespace = context.targetNamespace;
                } else if (next->targetNamespace != context.targetNamespace) {
                    return failure(err::Fail, "The schema '" + loc + "' included by '" + context.location +
                                                  "' has the target namespace '" + next->targetNamespace + "', not '" +
                                                  context.targetNamespace + "'.");
                }
                // Sharing the Schema object merges the included components into the includer's
                // lists.
                next->schema = context.schema;
            }
            contexts_.push_back(std::move(next));
            // Recursing at this point puts included elements before those that follow the include,
            // which keeps elements() in reading order.
            st = readTopLevel(*contexts_.back());
            if (!st.ok()) return st;
        } else if (n == "element") {
            auto* d = own<ElementDecl>(context);
            d->kind_ = SchemaItemKind::Element;
            d->name_ = c.attribute("name");
            d->namespace_ = context.targetNamespace;
            d->schema_ = &schema;
            d->topLevel_ = true;
            schema.elements_.push_back(d);
            // Only the name and the namespace are known so far; the node and its context are kept
            // for ensureBuilt() to fill in the rest.
            pending_[d] = {c, &context};
        } else if (n == "complexType" || n == "simpleType") {
            auto* t = own<TypeDefinition>(context);
            t->kind_ = n == "complexType" ? SchemaItemKind::ComplexType : SchemaItemKind::SimpleType;
            t->name_ = c.attribute("name");
            t->namespace_ = context.targetNamespace;
            t->schema_ = &schema;
            schema.types_.push_back(t);
            pending_[t] = {c, &context};
        } else if (n == "attribute") {
            auto* a = own<AttributeDecl>(context);
            a->kind_ = SchemaItemKind::Attribute;
            a->name_ = c.attribute("name");
            a->namespace_ = context.targetNamespace;
            a->schema_ = &schema;
            schema.attributes_.push_back(a);
            pending_[a] = {c, &context};
        } else if (n == "group") {
            // The kind is settled now because filling the group later sets only its particles,
            // while particleOf() copies the kind into each reference. A group without a compositor
            // stays a sequence.
            SchemaItemKind kind = SchemaItemKind::Sequence;
            for (const Element& g : c.childElements()) {
                if (isXsd(g, "choice")) kind = SchemaItemKind::Choice;
                if (isXsd(g, "all")) kind = SchemaItemKind::All;
            }
            ModelGroup* g = newGroup(kind, context);
            g->name_ = c.attribute("name");
            schema.groups_.emplace_back(g->name_, g);
            pending_[g] = {c, &context};
        } else if (n == "attributeGroup") {
            // Attribute groups have no item in the model. Their source is kept by schema and name,
            // and findAttributeGroup() expands it at the first reference.
            attributeGroupSource_[{&schema, c.attribute("name")}] = {c, &context};
        }
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Names

SchemaReader::QName SchemaReader::qname(const Element& at, const std::string& value, const Context& context) const {
    // Splits a name as written and resolves its prefix at the element that carries it: "xs:int"
    // gives the local name "int" and the namespace bound to "xs" there. Without a prefix, the
    // default namespace in scope applies.
    std::string v = trimmed(value);
    QName q;
    std::size_t colon = v.find(':');
    std::string prefix = colon == std::string::npos ? std::string() : v.substr(0, colon);
    q.local = colon == std::string::npos ? v : v.substr(colon + 1);
    q.ns = at.lookupNamespaceUri(prefix);
    // In a document that adopted its includer's namespace, a name that resolves to no namespace
    // means a component in the adopted one. Without this step its references to its own types
    // would find nothing.
    if (q.ns.empty() && context.chameleon) q.ns = context.targetNamespace;
    return q;
}

const ElementDecl* SchemaReader::findElement(const QName& q) {
    Schema* s = schemaFor(q.ns);
    return s ? s->findElement(q.local) : nullptr;
}

const TypeDefinition* SchemaReader::findType(const QName& q) {
    // Built-in types are answered from the shared table, as no Schema object is needed for the XML
    // Schema namespace itself.
    if (q.ns == kXsdNamespace) return builtin(q.local);
    Schema* s = schemaFor(q.ns);
    return s ? s->findType(q.local) : nullptr;
}

const AttributeDecl* SchemaReader::findAttribute(const QName& q) {
    Schema* s = schemaFor(q.ns);
    return s ? s->findAttribute(q.local) : nullptr;
}

const ModelGroup* SchemaReader::findGroup(const QName& q) {
    Schema* s = schemaFor(q.ns);
    return s ? s->findGroup(q.local) : nullptr;
}

// Expands the group at its first reference and keeps the list for later ones. An unknown namespace
// makes a key with a null schema, which matches no source, so it ends in null like an unknown
// name.
const std::vector<const AttributeDecl*>* SchemaReader::findAttributeGroup(const QName& q) {
    Schema* s = schemaFor(q.ns);
    auto key = std::make_pair(static_cast<const Schema*>(s), q.local);
    auto built = attributeGroups_.find(key);
    if (built != attributeGroups_.end()) return &built->second;
    auto source = attributeGroupSource_.find(key);
    if (source == attributeGroupSource_.end() || source->second.state != State::Pending) return nullptr;
    source->second.state = State::Building;  // a group that refers to itself gets nothing twice
    std::vector<const AttributeDecl*> decls;
    readAttributes(source->second.node, *source->second.context, decls);
    source->second.state = State::Built;
    return &(attributeGroups_[key] = std::move(decls));
}

// ---------------------------------------------------------------------------------------------
// Building

void SchemaReader::build() {
    std::vector<const SchemaItem*> items;
    // The items are listed first because ensureBuilt() works on pending_ itself while the loop
    // runs.
    for (auto& [item, p] : pending_) items.push_back(item);
    for (const SchemaItem* item : items) ensureBuilt(item);
    // Content types wait until all groups are filled, since a type may have been built while a
    // named group it uses was still empty. Simple content is tested first, then mixed: an empty
    // sequence gives Empty, but the same sequence in a mixed type gives Mixed.
    for (auto& f : complexTypes_) {
        const ModelGroup* m = f.type->contentModel_;
        if (f.simpleContent)
            f.type->contentType_ = ContentType::TextOnly;
        else if (f.mixed)
            f.type->contentType_ = ContentType::Mixed;
        else if (!m || m->particles().empty())
            f.type->contentType_ = ContentType::Empty;
        else
            f.type->contentType_ = ContentType::ElementOnly;
    }
    // The model holds copies of the strings and no nodes, so the documents can go. The nodes and
    // contexts kept in pending_ are unusable from here on.
    contexts_.clear();
}

// Builds an item at most once. Null and built-in types are not in pending_ and return at once, so
// callers pass on lookup results unchecked. An item already in progress also returns, which ends
// cycles; the caller then sees it partly filled.
void SchemaReader::ensureBuilt(const SchemaItem* item) {
    auto it = pending_.find(item);
    if (it == pending_.end() || it->second.state != State::Pending) return;
    it->second.state = State::Building;
    Element node = it->second.node;
    Context& context = *it->second.context;
    // The items were created non-const by readTopLevel(); only the pointers handed around are
    // const.
    auto* mutableItem = const_cast<SchemaItem*>(item);
    if (auto* e = dynamic_cast<ElementDecl*>(mutableItem))
        buildElement(*e, node, context, true);
    else if (auto* a = dynamic_cast<AttributeDecl*>(mutableItem))
        buildAttribute(*a, node, context, true);
    else if (auto* t = dynamic_cast<TypeDefinition*>(mutableItem))
        buildType(*t, node, context);
    else if (auto* g = dynamic_cast<ModelGroup*>(mutableItem)) {
        // The first compositor makes up the group's content; annotations before it are passed
        // over.
        for (const Element& c : node.childElements())
            if (isXsd(c, "sequence") || isXsd(c, "choice") || isXsd(c, "all")) {
                fillGroup(*g, c, context);
                break;
            }
    }
    pending_[item].state = State::Built;
}

ModelGroup* SchemaReader::newGroup(SchemaItemKind kind, Context& context) {
    auto* g = own<ModelGroup>(context);
    g->kind_ = kind;
    g->namespace_ = context.targetNamespace;
    g->schema_ = context.schema;
    return g;
}

// Settles the type by the first source that applies: the target of a ref, the type attribute, an
// inline type, the head of the substitution group, and finally anyType. The name of a top-level
// element was already set when it was registered.
void SchemaReader::buildElement(ElementDecl& d, const Element& node, Context& context, bool topLevel) {
    d.kind_ = SchemaItemKind::Element;
    d.schema_ = context.schema;
    d.topLevel_ = topLevel;
    if (!topLevel) {
        d.minOccurs_ = occurs(node, "minOccurs");
        d.maxOccurs_ = occurs(node, "maxOccurs");
        if (auto ref = node.getAttribute("ref")) {
            QName q = qname(node, *ref, context);
            d.reference_ = true;
            d.name_ = q.local;
            d.namespace_ = q.ns;
            const ElementDecl* target = findElement(q);
            // The target is built first because its values are copied, not looked up through
            // referenced_ later. If the target is unknown, the reference keeps its name and
            // namespace but has no type.
            ensureBuilt(target);
            d.referenced_ = target;
            if (target) {
                d.typeName_ = target->typeName_;
                d.typeNamespace_ = target->typeNamespace_;
                d.type_ = target->type_;
                d.default_ = target->default_;
                d.fixed_ = target->fixed_;
            }
            return;
        }
        d.name_ = node.attribute("name");
        d.namespace_ = localNamespace(node, context.elementsQualified, context.targetNamespace);
    } else {
        d.namespace_ = context.targetNamespace;
    }
    d.default_ = node.attribute("default");
    d.fixed_ = node.attribute("fixed");
    if (auto type = node.getAttribute("type")) {
        QName q = qname(node, *type, context);
        d.typeName_ = q.local;
        d.typeNamespace_ = q.ns;
        // The pointer is enough here, so the type need not be built yet; that also lets an element
        // name a type which contains that same element.
        d.type_ = findType(q);
        return;
    }
    for (const Element& c : node.childElements()) {
        if (isXsd(c, "complexType") || isXsd(c, "simpleType")) {
            // Set before building, so that a reference to this element met inside its own
            // content sees the type.
            auto* t = own<TypeDefinition>(context);
            d.type_ = t;
            buildType(*t, c, context);
            return;
        }
    }
    // Without a type of its own, a member of a substitution group takes that of its head. If the
    // head is unknown or has no type yet, anyType applies.
    if (auto head = node.getAttribute("substitutionGroup")) {
        const ElementDecl* h = findElement(qname(node, *head, context));
        ensureBuilt(h);
        if (h && h->type_) {
            d.typeName_ = h->typeName_;
            d.typeNamespace_ = h->typeNamespace_;
            d.type_ = h->type_;
            return;
        }
    }
    d.typeName_ = "anyType";
    d.typeNamespace_ = std::string(kXsdNamespace);
    d.type_ = builtin("anyType");
}

void SchemaReader::buildAttribute(AttributeDecl& a, const Element& node, Context& context, bool topLevel) {
    a.kind_ = SchemaItemKind::Attribute;
    a.schema_ = context.schema;
    // Read before the ref is handled, so a reference keeps its own default, fixed value and use.
    // This differs from elements, where a reference takes the default and fixed value of its
    // target.
    a.default_ = node.attribute("default");
    a.fixed_ = node.attribute("fixed");
    std::string use = node.attribute("use");
    // A missing or unrecognized use counts as optional.
    a.use_ = use == "required" ? AttributeUse::Required : use == "prohibited" ? AttributeUse::Prohibited
                                                                               : AttributeUse::Optional;
    if (!topLevel) {
        if (auto ref = node.getAttribute("ref")) {
            QName q = qname(node, *ref, context);
            a.reference_ = true;
            a.name_ = q.local;
            a.namespace_ = q.ns;
            const AttributeDecl* target = findAttribute(q);
            // The type is copied from the target, so the target must be built by then.
            ensureBuilt(target);
            a.referenced_ = target;
            if (target) {
                a.typeName_ = target->typeName_;
                a.type_ = target->type_;
            }
            return;
        }
        a.name_ = node.attribute("name");
        a.namespace_ = localNamespace(node, context.attributesQualified, context.targetNamespace);
    } else {
        a.namespace_ = context.targetNamespace;
    }
    if (auto type = node.getAttribute("type")) {
        QName q = qname(node, *type, context);
        a.typeName_ = q.local;
        a.type_ = findType(q);
        return;
    }
    for (const Element& c : node.childElements()) {
        if (isXsd(c, "simpleType")) {
            auto* t = own<TypeDefinition>(context);
            a.type_ = t;
            buildType(*t, c, context);
            return;
        }
    }
    a.typeName_ = "anySimpleType";
    a.type_ = builtin("anySimpleType");
}

void SchemaReader::buildType(TypeDefinition& t, const Element& node, Context& context) {
    t.schema_ = context.schema;
    t.namespace_ = context.targetNamespace;
    if (isXsd(node, "complexType"))
        buildComplexType(t, node, context);
    else
        buildSimpleType(t, node, context);
}

void SchemaReader::buildSimpleType(TypeDefinition& t, const Element& node, Context& context) {
    t.kind_ = SchemaItemKind::SimpleType;
    // Stays the base when there is no restriction: lists and unions are not looked into and get no
    // enumeration values.
    t.base_ = builtin("anySimpleType");
    for (const Element& c : node.childElements()) {
        if (!isXsd(c, "restriction")) continue;
        if (auto base = c.getAttribute("base")) {
            const TypeDefinition* b = findType(qname(c, *base, context));
            // The base must be complete before its enumeration values can be copied further down.
            ensureBuilt(b);
            if (b) t.base_ = b;
        }
        for (const Element& f : c.childElements()) {
            // A restriction may hold its base as an inline type in place of a base attribute.
            if (isXsd(f, "simpleType")) {
                auto* inner = own<TypeDefinition>(context);
                buildType(*inner, f, context);
                t.base_ = inner;
            } else if (isXsd(f, "enumeration")) {
                t.enumeration_.push_back(f.attribute("value"));
            }
        }
        // Values of its own replace the inherited ones. With a base listing "a" and "b", a type
        // that only adds a length limit gets both, while one that lists "a" keeps "a" alone.
        // Built-in bases have no values to copy.
        if (t.enumeration_.empty() && t.base_ && t.base_->kind_ == SchemaItemKind::SimpleType)
            t.enumeration_ = t.base_->enumeration_;
    }
}

namespace {
// The namespace counts too: a referenced attribute of another namespace may share its local name
// with a local attribute and still be a different one.
bool sameAttribute(const AttributeDecl* a, const AttributeDecl* b) {
    return a->name() == b->name() && a->namespaceUri() == b->namespaceUri();
}
}  // namespace

// Handles two shapes: a derivation inside simpleContent or complexContent, which ends the method,
// or particles and attributes written directly in the type, which keep anyType as the base.
void SchemaReader::buildComplexType(TypeDefinition& t, const Element& node, Context& context) {
    t.kind_ = SchemaItemKind::ComplexType;
    t.base_ = builtin("anyType");
    bool mixed = isTrue(node.attribute("mixed"));
    bool simpleContent = false;
    // Hides the helper own<T>() for the rest of this method, so new groups are made through
    // newGroup().
    std::vector<const AttributeDecl*> own;
    for (const Element& c : node.childElements()) {
        bool simple = isXsd(c, "simpleContent");
        if (simple || isXsd(c, "complexContent")) {
            simpleContent = simple;
            // A mixed attribute on the content element overrides the one on the type, in either
            // direction.
            if (auto m = c.getAttribute("mixed")) mixed = isTrue(*m);
            for (const Element& deriv : c.childElements()) {
                bool extension = isXsd(deriv, "extension");
                if (!extension && !isXsd(deriv, "restriction")) continue;
                const TypeDefinition* base = nullptr;
                if (auto b = deriv.getAttribute("base")) {
                    base = findType(qname(deriv, *b, context));
                    // The base's attributes and content model are copied below, so it has to be
                    // built first.
                    ensureBuilt(base);
                }
                if (base) t.base_ = base;
                const ModelGroup* ownModel = nullptr;
                // Takes the first child that yields a particle as the type's own model. Attributes
                // and annotations yield none, and simple content has no model at all.
                for (const Element& p : deriv.childElements()) {
                    Particle particle;
                    if (!simple && particleOf(p, context, particle)) {
                        ownModel = particle.group;
                        break;
                    }
                }
                readAttributes(deriv, context, own);
                std::vector<const AttributeDecl*> attrs;
                if (base && base->isComplex()) attrs = base->attributes_;
                if (extension) {
                    // An extension appends to its base: with (a, b) in the base and (c) here, the
                    // model is a new sequence holding both groups in that order. If only one side
                    // has a model, that group is shared as it is. The base's group is never
                    // changed, as other types may use it.
                    const ModelGroup* baseModel = base && base->isComplex() && !simple ? base->contentModel_ : nullptr;
                    if (baseModel && ownModel) {
                        ModelGroup* both = newGroup(SchemaItemKind::Sequence, context);
                        both->particles_.push_back({baseModel->kind(), 1, 1, nullptr, baseModel});
                        both->particles_.push_back({ownModel->kind(), 1, 1, nullptr, ownModel});
                        t.contentModel_ = both;
                    } else {
                        t.contentModel_ = baseModel ? baseModel : ownModel;
                    }
                    attrs.insert(attrs.end(), own.begin(), own.end());
                } else {
                    // A restriction restates its whole content model, so nothing is taken over
                    // from the base.
                    t.contentModel_ = simple ? nullptr : ownModel;
                    // Attributes the restriction does not mention stay inherited. With id and lang
                    // in the base, a restriction that makes id required and prohibits lang ends up
                    // with the new id alone, in its old place. An attribute the base lacks is
                    // added unless it is prohibited.
                    for (const AttributeDecl* a : own) {
                        auto it = std::find_if(attrs.begin(), attrs.end(),
                                               [&](const AttributeDecl* b) { return sameAttribute(a, b); });
                        bool prohibited = a->use() == AttributeUse::Prohibited;
                        if (it != attrs.end()) {
                            if (prohibited)
                                attrs.erase(it);
                            else
                                *it = a;
                        } else if (!prohibited) {
                            attrs.push_back(a);
                        }
                    }
                }
                t.attributes_ = std::move(attrs);
                break;
            }
            // Queued for build(), which works out the content type once the groups are complete.
            complexTypes_.push_back({&t, simpleContent, mixed});
            return;
        }
        Particle particle;
        if (particleOf(c, context, particle)) t.contentModel_ = particle.group;
    }
    readAttributes(node, context, own);
    t.attributes_ = std::move(own);
    complexTypes_.push_back({&t, false, mixed});
}

// Makes a particle from one child, or answers false for anything that is not one, such as an
// annotation, an attribute or a reference to an unknown group. Callers pass over such children
// without an error.
bool SchemaReader::particleOf(const Element& node, Context& context, Particle& out) {
    if (node.namespaceUri() != kXsdNamespace) return false;
    std::string n = node.localName();
    if (n == "element") {
        auto* d = own<ElementDecl>(context);
        buildElement(*d, node, context, false);
        out = {SchemaItemKind::Element, d->minOccurs_, d->maxOccurs_, d, nullptr};
        return true;
    }
    if (n == "group") {
        auto ref = node.getAttribute("ref");
        if (!ref) return false;
        const ModelGroup* g = findGroup(qname(node, *ref, context));
        if (!g) return false;
        ensureBuilt(g);
        // Occurrence limits come from the reference, while the group itself is shared: two
        // references to one group may differ in limits but point to the same particles.
        out = {g->kind(), occurs(node, "minOccurs"), occurs(node, "maxOccurs"), nullptr, g};
        return true;
    }
    SchemaItemKind kind;
    if (n == "sequence")
        kind = SchemaItemKind::Sequence;
    else if (n == "choice")
        kind = SchemaItemKind::Choice;
    else if (n == "all")
        kind = SchemaItemKind::All;
    else if (n == "any")
        kind = SchemaItemKind::Any;
    else
        return false;
    ModelGroup* g = newGroup(kind, context);
    // A wildcard stays a group without particles; its limits are held by the particle around it.
    if (kind != SchemaItemKind::Any) fillGroup(*g, node, context);
    out = {kind, occurs(node, "minOccurs"), occurs(node, "maxOccurs"), nullptr, g};
    return true;
}

// Calls particleOf() for each child, which calls back here for nested compositors, so the model
// follows the nesting and the order of the document.
void SchemaReader::fillGroup(ModelGroup& group, const Element& compositor, Context& context) {
    for (const Element& c : compositor.childElements()) {
        Particle p;
        if (particleOf(c, context, p)) group.particles_.push_back(p);
    }
}

void SchemaReader::readAttributes(const Element& parent, Context& context, std::vector<const AttributeDecl*>& out) {
    for (const Element& c : parent.childElements()) {
        if (isXsd(c, "attribute")) {
            auto* a = own<AttributeDecl>(context);
            buildAttribute(*a, c, context, false);
            // Prohibited attributes are listed too, with their use; only a restriction in
            // buildComplexType() drops them.
            out.push_back(a);
        } else if (isXsd(c, "attributeGroup")) {
            if (auto ref = c.getAttribute("ref"))
                if (auto* group = findAttributeGroup(qname(c, *ref, context)))
                    out.insert(out.end(), group->begin(), group->end());
        }
    }
}

}  // namespace platform::xml::detail
