// EntityExpansion.cpp - what a document's entities expand to, held to the bound of Document.h.
//
// Two expansions happen. Parameter entities of the declarations are expanded by the parser as it
// reads them: those are counted while it parses, and the parser is stopped once they pass the
// bound. General entities stay references in the tree, so loading costs what the text costs, but
// every read of the text (text(), XPath string functions, a style sheet's value-of, attribute
// values) expands them again: what the tree's references stand for is counted once it is parsed.
// A small document that refers to a large entity many times, or to entities of entities, is so
// refused at load instead of making each read allocate gigabytes.
#include "platform/xml/XmlInternal.h"

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <unordered_map>

#include "platform/xml/Document.h"

namespace platform::xml::detail {

namespace {

// Past this many bytes a count stops growing (and is far past any bound).
constexpr std::uint64_t kSaturated = std::uint64_t(1) << 62;
// Entities referring to entities deeper than this are refused outright.
constexpr int kDeepest = 64;

std::uint64_t add(std::uint64_t a, std::uint64_t b) { return a > kSaturated - b ? kSaturated : a + b; }

std::string reasonFor(std::uint64_t bound) {
    return "The document's entities expand to more than " + std::to_string(bound) + " bytes (" +
           std::to_string(kExpansionFactor) + " times its own size); it is refused.";
}

// The bytes that references to the general entities of one tree stand for when read.
class ReferenceSizes {
public:
    explicit ReferenceSizes(xmlDocPtr doc) : doc_(doc) {}

    std::uint64_t ofReference(const xmlChar* name, int depth = 0) {
        xmlEntityPtr entity = name ? xmlGetDocEntity(doc_, name) : nullptr;
        if (!entity) return 0;
        switch (entity->etype) {
        case XML_INTERNAL_PREDEFINED_ENTITY: return 1;
        case XML_INTERNAL_GENERAL_ENTITY: break;
        default: return 0;  // external entities are never loaded: they read as nothing
        }
        auto known = sizes_.find(entity);
        if (known != sizes_.end()) return known->second;
        if (depth > kDeepest) return kSaturated;
        // Without end while its own text is counted: an entity that refers to itself.
        sizes_[entity] = kSaturated;
        std::uint64_t size = ofText(entity->content, depth + 1);
        sizes_[entity] = size;
        return size;
    }

private:
    // A replacement text: its own bytes, each reference in it counted as what it stands for.
    std::uint64_t ofText(const xmlChar* text, int depth) {
        if (!text) return 0;
        std::uint64_t size = 0;
        const xmlChar* p = text;
        while (*p) {
            if (*p != '&' || p[1] == '#') {
                ++p;
                ++size;
                continue;
            }
            const xmlChar* end = p + 1;
            while (*end && *end != ';' && *end != '&') ++end;
            if (*end != ';') {
                size += static_cast<std::uint64_t>(end - p);
                p = end;
                continue;
            }
            std::string name(reinterpret_cast<const char*>(p + 1), static_cast<std::size_t>(end - p - 1));
            size = add(size, ofReference(toXml(name), depth));
            if (size == kSaturated) return size;
            p = end + 1;
        }
        return size;
    }

    xmlDocPtr doc_;
    std::unordered_map<xmlEntityPtr, std::uint64_t> sizes_;
};

thread_local ExpansionBound* tlsBound = nullptr;

}  // namespace

ExpansionBound::ExpansionBound(xmlParserCtxtPtr ctxt, std::size_t sourceBytes)
    : ctxt_(ctxt),
      bound_(std::max<std::uint64_t>(kExpansionAllowance, kExpansionFactor * static_cast<std::uint64_t>(sourceBytes))),
      previous_(tlsBound) {
    if (ctxt_ && ctxt_->sax) {
        original_ = ctxt_->sax->getParameterEntity;
        ctxt_->sax->getParameterEntity = &ExpansionBound::parameterEntity;
    }
    tlsBound = this;
}

ExpansionBound::~ExpansionBound() {
    tlsBound = previous_;
    if (ctxt_ && ctxt_->sax && ctxt_->sax->getParameterEntity == &ExpansionBound::parameterEntity)
        ctxt_->sax->getParameterEntity = original_;
}

xmlEntityPtr ExpansionBound::parameterEntity(void* ctx, const xmlChar* name) {
    ExpansionBound* self = tlsBound;
    if (!self) return xmlSAX2GetParameterEntity(ctx, name);
    if (self->refusal_) return nullptr;
    xmlEntityPtr entity = self->original_ ? self->original_(ctx, name) : nullptr;
    if (!entity) return entity;
    // The parser reads the entity's text where the reference stands.
    self->spent_ = add(self->spent_, entity->content ? static_cast<std::uint64_t>(entity->length) : 0);
    if (self->spent_ <= self->bound_) return entity;
    ExpansionRefusal r;
    r.reason = reasonFor(self->bound_);
    r.line = self->ctxt_->input ? self->ctxt_->input->line : 0;
    self->refusal_ = std::move(r);
    xmlStopParser(self->ctxt_);
    return nullptr;
}

std::optional<ExpansionRefusal> ExpansionBound::check(xmlDocPtr doc) {
    if (refusal_) return refusal_;
    if (!doc || !doc->intSubset) return std::nullopt;  // no declarations: no entity of its own
    ReferenceSizes sizes(doc);
    std::uint64_t total = spent_;
    auto pastBound = [&](xmlNodePtr reference, xmlNodePtr holder) {
        total = add(total, sizes.ofReference(reference->name));
        if (total <= bound_) return false;
        ExpansionRefusal r;
        r.reason = reasonFor(bound_);
        r.line = holder ? static_cast<int>(xmlGetLineNo(holder)) : 0;
        refusal_ = std::move(r);
        return true;
    };
    // Every node of the tree and the values of its attributes, without recursion (trees can be
    // deep); neither the declarations nor a reference's own content (the entity) are walked into.
    xmlNodePtr n = doc->children;
    while (n) {
        if (n->type == XML_ENTITY_REF_NODE) {
            if (pastBound(n, n->parent)) return refusal_;
        } else if (n->type == XML_ELEMENT_NODE) {
            for (xmlAttrPtr a = n->properties; a; a = a->next)
                for (xmlNodePtr v = a->children; v; v = v->next)
                    if (v->type == XML_ENTITY_REF_NODE && pastBound(v, n)) return refusal_;
        }
        n = nextInDocument(n, doc, n->type == XML_ELEMENT_NODE);
    }
    return std::nullopt;
}

}  // namespace platform::xml::detail
